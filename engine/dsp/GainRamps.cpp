#include "engine/dsp/GainRamps.h"

#include <cmath>

namespace vlm::dsp
{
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
} // namespace vlm::dsp
