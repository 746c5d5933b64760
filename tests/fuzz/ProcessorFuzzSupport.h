#pragma once

// One processor for the whole fuzzing run, as a host keeps an instance, and
// what the fuzz targets check on it.

#include "engine/PluginProcessor.h"

#include <vector>

namespace vlm::fuzz
{
// The instance, created on first use (with the framework) and never destroyed:
// libFuzzer leaves through exit(), and tearing the framework down from an exit
// handler is no part of what is tested.
VelmorDeckShaverAudioProcessor& fuzzProcessor();

// Puts the instance in the same place before every input: a factory program,
// slot B active and an edit to undo, so that a refusal has things to leave alone.
void startFromKnownState (VelmorDeckShaverAudioProcessor& processor);

// Everything an input could change: values, the saved chunk, program, slot and
// undo history.
struct Observed
{
    std::vector<float> values;
    juce::MemoryBlock chunk;
    int program = 0;
    int slot = 0;
    bool canUndo = false;
    bool canRedo = false;

    bool operator== (const Observed& other) const;
};

Observed observe (VelmorDeckShaverAudioProcessor& processor);
std::vector<float> plainValues (VelmorDeckShaverAudioProcessor& processor);

// Every parameter finite and inside its range.
void requireUsableValues (VelmorDeckShaverAudioProcessor& processor);
} // namespace vlm::fuzz
