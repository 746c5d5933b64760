#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vlm
{
// A float parameter with a linear range whose only attribute is its unit label.
std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const char* id,
                                                               const juce::String& name,
                                                               juce::NormalisableRange<float> range,
                                                               float defaultValue,
                                                               const juce::String& label);

// Sets a parameter from a plain value as one complete, host-notified gesture:
// the value is snapped to the parameter's legal values first. An identifier
// that names no parameter changes nothing.
void setPlainParameterValue (juce::AudioProcessorValueTreeState& state, const juce::String& id, float plainValue);
} // namespace vlm
