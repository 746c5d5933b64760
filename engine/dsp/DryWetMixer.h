#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vlm::dsp
{
// Keeps the dry copy of the block and blends the wet signal back against it.
struct DryWetMixer
{
    // Sizes the dry buffer (reusing its allocation when large enough) and sets a
    // 20 ms mix ramp, at 44100 Hz when the rate is not positive; value and target 1.
    void prepare (double sampleRate, int numChannels, int maxBlockSize);

    // Copies as much of the block as the dry buffer holds.
    void storeDry (const juce::AudioBuffer<float>& buffer) noexcept;

    // Ramps the mix toward clamp(targetMix, 0, 1) and writes (wet - dry) * m + dry
    // into the buffer; one ramp step per sample period, shared by all channels.
    void mixInto (juce::AudioBuffer<float>& buffer, float targetMix) noexcept;

    juce::AudioBuffer<float> dryBuffer;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mix { 1.0f };
};
} // namespace vlm::dsp
