#include "engine/dsp/Levels.h"

#include <cmath>

namespace vlm::dsp
{
void measureLevels (const juce::AudioBuffer<float>& buffer, float& peak, float& rms) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    // Four running sums and maxima, so that the additions do not wait on each
    // other; the squares are exact in double, so only the sums' rounding moves.
    float maxima[4] {};
    double sums[4] {};

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        int i = 0;

        for (; i + 4 <= numSamples; i += 4)
        {
            for (int k = 0; k < 4; ++k)
            {
                const auto x = samples[i + k];
                maxima[k] = juce::jmax (maxima[k], std::abs (x));
                sums[k] += static_cast<double> (x) * static_cast<double> (x);
            }
        }

        for (; i < numSamples; ++i)
        {
            const auto x = samples[i];
            maxima[0] = juce::jmax (maxima[0], std::abs (x));
            sums[0] += static_cast<double> (x) * static_cast<double> (x);
        }
    }

    const auto count = static_cast<double> (numChannels) * static_cast<double> (numSamples);
    const auto sumOfSquares = (sums[0] + sums[1]) + (sums[2] + sums[3]);
    peak = juce::jmax (juce::jmax (maxima[0], maxima[1]), juce::jmax (maxima[2], maxima[3]));
    rms = count > 0.0 ? static_cast<float> (std::sqrt (sumOfSquares / count)) : 0.0f;
}

bool isUsableLevel (float level) noexcept
{
    return std::isfinite (level) && level > 0.00001f;
}
} // namespace vlm::dsp
