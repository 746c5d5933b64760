#include "engine/dsp/GainRamps.h"

#include <cmath>

#include <emmintrin.h>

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
        const auto whole = numSamples - numSamples % 4;

        // Four samples at a time with the same comparisons as the scalar steps;
        // a clipped sample's ratio is worked out whether or not it is the largest.
        const auto upper = _mm_set1_ps (level);
        const auto lower = _mm_set1_ps (-level);
        const auto floorLanes = _mm_set1_ps (clipFloor);
        const auto signBit = _mm_set1_ps (-0.0f);
        auto ratios = _mm_set1_ps (1.0f);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = channels[channel];

            for (int i = 0; i < whole; i += 4)
            {
                const auto x = _mm_loadu_ps (samples + i);
                const auto belowLower = _mm_cmplt_ps (x, lower);
                const auto y = _mm_or_ps (_mm_and_ps (belowLower, lower), _mm_andnot_ps (belowLower, _mm_min_ps (x, upper)));
                const auto absX = _mm_andnot_ps (signBit, x);
                const auto absY = _mm_andnot_ps (signBit, y);
                const auto clipped = _mm_and_ps (_mm_cmplt_ps (absY, absX), _mm_cmpgt_ps (absX, floorLanes));
                const auto ratio = _mm_div_ps (absX, _mm_max_ps (absY, floorLanes));
                ratios = _mm_max_ps (_mm_and_ps (clipped, ratio), ratios);
                _mm_storeu_ps (samples + i, y);
            }

            for (int i = whole; i < numSamples; ++i)
            {
                const auto x = samples[i];
                const auto y = clipToLevel (x, level);
                trackClipRatio (x, y, maxRatio);
                samples[i] = y;
            }
        }

        alignas (16) float laneRatios[4];
        _mm_store_ps (laneRatios, ratios);

        for (const auto ratio : laneRatios)
            maxRatio = juce::jmax (maxRatio, ratio);
    }
    else
    {
        // A multiplied ramp can round past its target on the way up; there it
        // ends, so the ceiling never opens further than the level it heads for.
        const auto target = ceiling.getTargetValue();
        const auto rising = ceiling.getCurrentValue() < target;

        for (int i = 0; i < numSamples; ++i)
        {
            auto level = ceiling.getNextValue();

            if (rising && level >= target)
            {
                ceiling.setCurrentAndTargetValue (target);
                level = target;
            }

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
