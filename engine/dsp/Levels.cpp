#include "engine/dsp/Levels.h"

#include <cmath>

namespace vlm::dsp
{
void measureLevels (const juce::AudioBuffer<float>& buffer, float& peak, float& rms) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    auto maxMagnitude = 0.0f;
    auto sumOfSquares = 0.0;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            maxMagnitude = juce::jmax (maxMagnitude, std::abs (x));
            sumOfSquares += static_cast<double> (x) * static_cast<double> (x);
        }
    }

    const auto count = static_cast<double> (numChannels) * static_cast<double> (numSamples);
    peak = maxMagnitude;
    rms = count > 0.0 ? static_cast<float> (std::sqrt (sumOfSquares / count)) : 0.0f;
}

bool isUsableLevel (float level) noexcept
{
    return std::isfinite (level) && level > 0.00001f;
}
} // namespace vlm::dsp
