#include "engine/dsp/CeilingClip.h"

#include "engine/dsp/VectorMath.h"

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
        const F4 upper = level;
        const F4 lower = -level;
        F4 ratios = 1.0f;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = channels[channel];

            for (int i = 0; i < whole; i += 4)
            {
                const auto x = loadLanes (samples + i);
                const auto y = select (lessThan (x, lower), lower, minimum (upper, x));
                const auto absX = absolute (x);
                const auto absY = absolute (y);
                const auto clipped = lessThan (absY, absX) & greaterThan (absX, clipFloor);
                const auto ratio = absX / maximum (clipFloor, absY);
                ratios = maximum (ratios, clipped & ratio);
                storeLanes (samples + i, y);
            }

            for (int i = whole; i < numSamples; ++i)
            {
                const auto x = samples[i];
                const auto y = clipToLevel (x, level);
                trackClipRatio (x, y, maxRatio);
                samples[i] = y;
            }
        }

        float laneRatios[4];
        storeLanes (laneRatios, ratios);

        for (const auto ratio : laneRatios)
            maxRatio = juce::jmax (maxRatio, ratio);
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
