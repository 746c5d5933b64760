/*
 * Shared base behaviour of the modes: it stores the parameters and runs processSample over a
 * block, one whole channel after another.
 */
#include "engine/dsp/SaturationMode.h"

namespace vlm::dsp
{
void SaturationMode::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    // Holds only until setParameters, which replaces the whole record, rate and channel count
    // included.
    params.sampleRate = processSpec.sampleRate;
    params.numChannels = static_cast<std::int32_t> (processSpec.numChannels);
}

void SaturationMode::setParameters (const ModeParameters& p)
{
    params = p;
}

void SaturationMode::process (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
            samples[i] = processSample (samples[i], channel);
    }
}
} // namespace vlm::dsp
