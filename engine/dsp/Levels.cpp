/*
 * Measures peak and RMS of a buffer and decides whether a level can be worked with. The fast pass
 * takes eight samples at a time and finishes each channel with a plain loop, then folds both
 * partial results together. The finite variant runs that pass first and repeats the work sample by
 * sample only when a result is not finite. No state is kept between calls.
 */
#include "engine/dsp/Levels.h"

#include "engine/dsp/VectorMath.h"

#include <cmath>

namespace vlm::dsp
{
void measureLevels (const juce::AudioBuffer<float>& buffer, float& peak, float& rms) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    // Eight running sums and four running maxima, so that the additions do not
    // wait on each other; the squares are exact in double, so only the sums'
    // rounding moves. A NaN sample leaves the peak alone, as in a plain loop.
    F4 maxima = 0.0f;
    D2 sums[4];
    auto tailMaximum = 0.0f;
    auto tailSum = 0.0;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        int i = 0;

        // With 19 samples this loop takes 0 to 15 and leaves i at 16, so the loop below takes 16
        // to 18.
        for (; i + 8 <= numSamples; i += 8)
        {
            const auto a = loadLanes (samples + i);
            const auto b = loadLanes (samples + i + 4);
            maxima = maximum (maxima, absolute (a));
            maxima = maximum (maxima, absolute (b));

            const D2 parts[4] { widenLowerLanes (a), widenUpperLanes (a), widenLowerLanes (b), widenUpperLanes (b) };

            for (int k = 0; k < 4; ++k)
                sums[k] = sums[k] + parts[k] * parts[k];
        }

        for (; i < numSamples; ++i)
        {
            const auto x = samples[i];
            tailMaximum = juce::jmax (tailMaximum, std::abs (x));
            tailSum += static_cast<double> (x) * static_cast<double> (x);
        }
    }

    float laneMaxima[4];
    storeLanes (laneMaxima, maxima);
    double laneSums[2];
    storeLanes (laneSums, (sums[0] + sums[1]) + (sums[2] + sums[3]));

    // Multiplied as doubles, so a large channel and sample count cannot overflow an int.
    const auto count = static_cast<double> (numChannels) * static_cast<double> (numSamples);
    const auto sumOfSquares = (laneSums[0] + laneSums[1]) + tailSum;
    peak = juce::jmax (juce::jmax (juce::jmax (laneMaxima[0], laneMaxima[1]), juce::jmax (laneMaxima[2], laneMaxima[3])), tailMaximum);
    rms = count > 0.0 ? static_cast<float> (std::sqrt (sumOfSquares / count)) : 0.0f;
}

void measureFiniteLevels (const juce::AudioBuffer<float>& buffer, float& peak, float& rms) noexcept
{
    measureLevels (buffer, peak, rms);

    // Both are tested because a NaN sample shows only in the RMS.
    if (std::isfinite (peak) && std::isfinite (rms))
        return;

    auto maximum = 0.0f;
    auto sum = 0.0;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // A replaced sample still counts in the divisor: 1 and NaN give sqrt (1 / 2), about
            // 0.707.
            const auto x = std::isfinite (samples[i]) ? samples[i] : 0.0f;
            maximum = juce::jmax (maximum, std::abs (x));
            sum += static_cast<double> (x) * static_cast<double> (x);
        }
    }

    const auto count = static_cast<double> (buffer.getNumChannels()) * static_cast<double> (buffer.getNumSamples());
    peak = maximum;
    rms = count > 0.0 ? static_cast<float> (std::sqrt (sum / count)) : 0.0f;
}

bool isUsableLevel (float level) noexcept
{
    // The comparison is strict, so silence is refused.
    return std::isfinite (level) && level > 0.00001f;
}
} // namespace vlm::dsp
