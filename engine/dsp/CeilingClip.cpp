#include "engine/dsp/CeilingClip.h"

#include "engine/dsp/VectorMath.h"

#include <cmath>

namespace vlm::dsp
{
namespace
{
    constexpr float clipFloor = 1.0e-9f;

    // Clips x to +/- level and keeps in maxRatio the largest ratio |x| / |y| of
    // a clipped sample; the gain reduction in dB grows with it, so the block's
    // largest reduction is the decibel value of its largest ratio. On float or
    // on four samples at once, through the same comparisons.
    template <typename V>
    VLM_LANES_INLINE V clipStep (V x, float level, V& maxRatio) noexcept
    {
        const V y = select (lessThan (x, -level), V (-level), minimum (V (level), x));
        const V absX = absolute (x);
        const V absY = absolute (y);
        const auto clipped = bothOf (lessThan (absY, absX), greaterThan (absX, clipFloor));
        maxRatio = maximum (maxRatio, keepWhere (clipped, absX / maximum (V (clipFloor), absY)));
        return y;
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

        // Four samples at a time; a clipped sample's ratio is worked out whether
        // or not it is the largest.
        F4 ratios = 1.0f;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = channels[channel];

            for (int i = 0; i < whole; i += 4)
                storeLanes (samples + i, clipStep (loadLanes (samples + i), level, ratios));

            for (int i = whole; i < numSamples; ++i)
                samples[i] = clipStep (samples[i], level, maxRatio);
        }

        float laneRatios[4];
        storeLanes (laneRatios, ratios);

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
                channels[channel][i] = clipStep (channels[channel][i], level, maxRatio);
        }
    }

    return maxRatio > 1.0f ? juce::Decibels::gainToDecibels (maxRatio) : 0.0f;
}
} // namespace vlm::dsp
