#pragma once

#include "engine/GuardedXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vlm
{
// A host state chunk comes from outside the plug-in (a project file, a host
// preset), so it is read defensively.

// Reads the chunk's XML like juce::AudioProcessor::getXmlFromBinary, through
// the guarded reader (parseGuardedXml). Returns nullptr for anything
// unreadable.
std::unique_ptr<juce::XmlElement> readStateChunkXml (const void* data, int sizeInBytes);

inline constexpr int maxStateNesting = maxXmlNesting;

// The largest chunk worth reading: the magic and length, the most text the
// reader takes (stateXmlBounds) and the closing zero.
inline constexpr size_t maxStateChunkSize = 8 + stateXmlBounds.maxBytes + 1;

// The parameter state's type: the root of every state chunk and the tag of a
// preset file's parameters. Code that needs it names it here rather than asking
// the parameter state, whose tree another thread may be replacing.
inline constexpr const char* parameterStateType = "PARAMETERS";

// Makes every value in a parameter tree that the parameter state will read
// usable before it is handed to replaceState: a "value" that is not a plain
// decimal number or not finite becomes the parameter's default, any other value
// is snapped to the parameter's legal values. Entries that name no parameter
// are left as they are.
void sanitiseParameterValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state);

// The tree that replaceState can take from an element holding a parameter
// state (a host chunk's root, a preset file's "PARAMETERS" child), whatever
// the letter case of its tag: in the form the plug-in writes, typed as the
// state's own tree and holding one "PARAM" entry for every parameter: its
// identifier and its sanitised value from the element, exactly as the
// parameter holds it, or its default where the element gives none. Later saves
// and preset files then agree, write the same text on every platform and
// never outgrow what the reader takes.
juce::ValueTree makeParameterStateTree (const juce::XmlElement& element, juce::AudioProcessorValueTreeState& state);
} // namespace vlm
