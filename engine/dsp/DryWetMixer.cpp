/*
 * Blends a processed block with a copy of its unprocessed self. storeDry has to run before the
 * buffer is overwritten with the wet signal, and mixInto afterwards on the same block, because the
 * dry buffer holds just the latest copy.
 */
#include "engine/dsp/DryWetMixer.h"

#include "engine/dsp/GainRamps.h"

namespace vlm::dsp
{
void DryWetMixer::prepare (double sampleRate, int numChannels, int maxBlockSize)
{
    dryBuffer.setSize (juce::jmax (numChannels, 0), juce::jmax (maxBlockSize, 0), false, false, true);
    // The resize neither keeps nor clears old content, so stale samples are wiped here.
    dryBuffer.clear();

    mix.reset (rampStepsFor (sampleRate > 0.0 ? sampleRate : 44100.0, 0.02));
    mix.setCurrentAndTargetValue (1.0f);
}

void DryWetMixer::storeDry (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = juce::jmin (dryBuffer.getNumChannels(), buffer.getNumChannels());
    const auto numSamples = juce::jmin (dryBuffer.getNumSamples(), buffer.getNumSamples());

    for (int channel = 0; channel < numChannels; ++channel)
        dryBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);
}

void DryWetMixer::mixInto (juce::AudioBuffer<float>& buffer, float targetMix) noexcept
{
    mix.setTargetValue (juce::jlimit (0.0f, 1.0f, targetMix));

    const auto numChannels = juce::jmin (dryBuffer.getNumChannels(), buffer.getNumChannels());
    // Channels or samples beyond the dry buffer have nothing to blend with and stay fully wet.
    const auto numSamples = juce::jmin (dryBuffer.getNumSamples(), buffer.getNumSamples());
    auto* const* wet = buffer.getArrayOfWritePointers();
    const auto* const* dry = dryBuffer.getArrayOfReadPointers();

    if (! mix.isSmoothing())
    {
        const auto m = mix.getTargetValue();

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* w = wet[channel];
            const auto* d = dry[channel];

            // With wet 0.8, dry 0.2 and m 0.25 this gives 0.6 * 0.25 + 0.2 = 0.35.
            for (int i = 0; i < numSamples; ++i)
                w[i] = (w[i] - d[i]) * m + d[i];
        }
        return;
    }

    // Samples form the outer loop so that every channel uses the same ramp step.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto m = mix.getNextValue();

        for (int channel = 0; channel < numChannels; ++channel)
            wet[channel][i] = (wet[channel][i] - dry[channel][i]) * m + dry[channel][i];
    }
}
} // namespace vlm::dsp
