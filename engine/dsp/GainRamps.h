#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vlm::dsp
{
using GainRamp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

// A ramp length in steps for a duration at a rate: floor(rate * seconds), so a
// rate that is not positive gives a ramp that jumps straight to its target.
int rampStepsFor (double sampleRate, double seconds) noexcept;

// Multiplies the buffer by the ramp. The ramp moves one step per sample period and
// every channel gets the same gain at a sample, so automation keeps the stereo image.
void applyRampedGain (GainRamp& gain, juce::AudioBuffer<float>& buffer) noexcept;
} // namespace vlm::dsp
