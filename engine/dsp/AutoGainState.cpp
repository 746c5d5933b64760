/*
 * Offsets the level difference between input and wet signal with a gain ramped in decibels.
 * updateTarget picks where the ramp heads and apply advances it while scaling the block; prepare
 * comes first, since it sets the ramp's length.
 */
#include "engine/dsp/AutoGainState.h"

#include "engine/dsp/GainRamps.h"
#include "engine/dsp/Levels.h"

namespace vlm::dsp
{
void AutoGainState::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    gainDb.reset (rampStepsFor (sampleRate, 0.75));
    // Setting the ramp length keeps the old target as the current value, so the return to 0 dB has
    // to follow it.
    reset();
}

void AutoGainState::reset() noexcept
{
    gainDb.setCurrentAndTargetValue (0.0f);
    currentDb = 0.0f;
}

void AutoGainState::updateTarget (float inputRms, float wetRms) noexcept
{
    if (! isUsableLevel (inputRms) || ! isUsableLevel (wetRms))
        return;

    const auto difference = juce::Decibels::gainToDecibels (inputRms) - juce::Decibels::gainToDecibels (wetRms);
    // Input RMS 0.5 against wet 0.25 gives about +6 dB; against 0.05 the difference of 20 dB is
    // held at 12.
    gainDb.setTargetValue (juce::jlimit (-12.0f, 12.0f, difference));
}

void AutoGainState::apply (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    auto* const* channels = buffer.getArrayOfWritePointers();

    if (! gainDb.isSmoothing())
    {
        // An empty block leaves the last applied value standing.
        if (numSamples > 0)
            currentDb = gainDb.getTargetValue();

        const auto factor = juce::Decibels::decibelsToGain (currentDb);

        if (factor != 1.0f)
            for (int channel = 0; channel < numChannels; ++channel)
                juce::FloatVectorOperations::multiply (channels[channel], factor, numSamples);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        currentDb = gainDb.getNextValue();
        const auto factor = juce::Decibels::decibelsToGain (currentDb);

        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel][i] *= factor;
    }
}
} // namespace vlm::dsp
