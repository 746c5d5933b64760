#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vlm
{
// A host state chunk comes from outside the plug-in (a project file, a host
// preset), so it is read defensively.

// Reads the chunk's XML like juce::AudioProcessor::getXmlFromBinary, but first
// refuses text that the framework's recursive parser cannot take safely:
// elements nested deeper than maxStateNesting, document type declarations
// (their entities expand recursively) and text that is not well-formed UTF-8
// (the parser can step over markup in it). Returns nullptr for anything
// unreadable.
std::unique_ptr<juce::XmlElement> readStateChunkXml (const void* data, int sizeInBytes);

inline constexpr int maxStateNesting = 32;

// Makes every value in a parameter tree that the parameter state will read
// usable before it is handed to replaceState: a "value" that is not a plain
// decimal number or not finite becomes the parameter's default, any other value
// is snapped to the parameter's legal values. Entries that name no parameter
// are left as they are.
void sanitiseParameterValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state);
} // namespace vlm
