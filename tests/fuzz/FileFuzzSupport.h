#pragma once

// The file side of the preset and bank targets: a home folder of the run's own
// (so the user's Documents folder is never touched), a place for the input file
// outside it, and a record of every file under the home folder.

#include "TemporaryHome.h"

#include <map>

namespace vlm::fuzz
{
// Created on first use, before anything looks up the Documents folder; removed
// when the run ends.
const test::TemporaryHome& fuzzHome();

// Writes the input to a file of the given name outside the home folder.
juce::File writeInputFile (const std::uint8_t* data, std::size_t size, const juce::String& fileName);

// Every file under the folder, with its content.
std::map<juce::String, juce::MemoryBlock> filesUnder (const juce::File& folder);
} // namespace vlm::fuzz
