#include "engine/dsp/GainRamps.h"

#include <cmath>

namespace vlm::dsp
{
namespace
{
    constexpr float clipFloor = 1.0e-9f;

    inline float clipToLevel (float x, float level) noexcept
    {
        return x < -level ? -level : juce::jmin (level, x);
    }

    // The ratio |x| / |y| of a clipped sample; the gain reduction in dB grows with it,
    // so the block's largest reduction is the decibel value of its largest ratio.
    inline void trackClipRatio (float x, float y, float& maxRatio) noexcept
    {
        const auto absX = std::abs (x);
        const auto absY = std::abs (y);

        if (absY < absX && absX > clipFloor)
            maxRatio = juce::jmax (maxRatio, absX / juce::jmax (clipFloor, absY));
    }
} // namespace

int rampStepsFor (double sampleRate, double seconds) noexcept
{
    return static_cast<int> (std::floor (sampleRate * seconds));
}

void applyRampedGain (GainRamp& gain, juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (! gain.isSmoothing())
    {
        // Unity leaves every sample exactly as it is.
        if (gain.getTargetValue() == 1.0f)
            return;

        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), gain.getTargetValue(), numSamples);
        return;
    }

    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto g = gain.getNextValue();

        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel][i] *= g;
    }
}

float applyCeilingClip (GainRamp& ceiling, juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    auto* const* channels = buffer.getArrayOfWritePointers();
    auto maxRatio = 1.0f;

    if (! ceiling.isSmoothing())
    {
        const auto level = ceiling.getTargetValue();

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = channels[channel];

            for (int i = 0; i < numSamples; ++i)
            {
                const auto x = samples[i];
                const auto y = clipToLevel (x, level);
                trackClipRatio (x, y, maxRatio);
                samples[i] = y;
            }
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto level = ceiling.getNextValue();

            for (int channel = 0; channel < numChannels; ++channel)
            {
                const auto x = channels[channel][i];
                const auto y = clipToLevel (x, level);
                trackClipRatio (x, y, maxRatio);
                channels[channel][i] = y;
            }
        }
    }

    return maxRatio > 1.0f ? juce::Decibels::gainToDecibels (maxRatio) : 0.0f;
}
} // namespace vlm::dsp
