#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vlm::dsp
{
// Automatic gain compensation: steers a dB ramp toward the level the mode took
// away (or added), within +/-12 dB, over 0.75 s.
struct AutoGainState
{
    // Ramp of 0.75 s at the rate (44100 Hz when not positive); back to 0 dB.
    void prepare (double newSampleRate);

    // Ramp value, target and running count 0 dB.
    void reset() noexcept;

    // Target = input level minus wet level in dB, limited to +/-12 dB; unusable
    // levels (silence, non-finite) leave the target where it is.
    void updateTarget (float inputRms, float wetRms) noexcept;

    // One ramp step per sample period, the same factor on every channel.
    void apply (juce::AudioBuffer<float>& buffer) noexcept;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gainDb { 0.0f };
    float currentDb = 0.0f;
    double sampleRate = 44100.0;
};
} // namespace vlm::dsp
