#include "engine/dsp/SaturationEngine.h"

#include "engine/dsp/CeilingClip.h"
#include "engine/dsp/EngineChoices.h"
#include "engine/dsp/Levels.h"

#include <algorithm>
#include <cmath>

namespace vlm::dsp
{
namespace
{
    // The ceiling level of -0.3 dBFS that every fresh preparation starts from.
    const float initialCeilingGain = std::pow (10.0f, -0.015f);

    constexpr double parameterTimeConstantSeconds = 0.03;

    // A pass over the block, only taken once a level says something overflowed.
    void zeroNonFiniteSamples (juce::AudioBuffer<float>& buffer) noexcept
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
                samples[i] = std::isfinite (samples[i]) ? samples[i] : 0.0f;
        }
    }

    // An oversampler whose filter memory overflowed gives nothing but infinity
    // and NaN from then on, so its block's last samples tell.
    bool lastSamplesFinite (const juce::AudioBuffer<float>& buffer) noexcept
    {
        const auto last = buffer.getNumSamples() - 1;

        for (int channel = 0; last >= 0 && channel < buffer.getNumChannels(); ++channel)
            if (! std::isfinite (buffer.getSample (channel, last)))
                return false;

        return true;
    }
} // namespace

void SaturationEngine::prepare (double newSampleRate, int newMaxBlockSize, int newNumChannels)
{
    sampleRate = newSampleRate;
    maxBlockSize = newMaxBlockSize;
    numChannels = newNumChannels;

    for (auto* gain : { &inputGain, &outputGain })
    {
        gain->reset (rampStepsFor (sampleRate, 0.02));
        gain->setCurrentAndTargetValue (1.0f);
    }

    dcState.assign (static_cast<size_t> (juce::jmax (numChannels, 0)), DcBlockerState {});

    dryWetMixer.prepare (sampleRate, numChannels, maxBlockSize);

    ceilingGain.reset (rampStepsFor (sampleRate, 0.01));
    ceilingGain.setCurrentAndTargetValue (initialCeilingGain);

    autoGainState.prepare (sampleRate);

    oversamplers.prepare (sampleRate, maxBlockSize, numChannels);

    const juce::dsp::ProcessSpec processSpec { sampleRate,
                                               static_cast<juce::uint32> (juce::jmax (maxBlockSize, 0)),
                                               static_cast<juce::uint32> (juce::jmax (numChannels, 0)) };
    steelClip.prepare (processSpec);
    velmorLift.prepare (processSpec);
    clubHeat.prepare (processSpec);
    bassForge.prepare (processSpec);
    tapeAlloy.prepare (processSpec);

    reset();
}

void SaturationEngine::reset()
{
    inputGain.setCurrentAndTargetValue (inputGain.getTargetValue());
    outputGain.setCurrentAndTargetValue (outputGain.getTargetValue());

    std::fill (dcState.begin(), dcState.end(), DcBlockerState {});
    dryWetMixer.dryBuffer.clear();

    dryWetMixer.mix.setCurrentAndTargetValue (dryWetMixer.mix.getTargetValue());
    ceilingGain.setCurrentAndTargetValue (ceilingGain.getTargetValue());

    autoGainState.reset();

    storeMeters ({});

    oversamplers.reset();

    velmorLift.reset();
    clubHeat.reset();
    bassForge.reset();
    tapeAlloy.reset();

    paramsInitialised = false;
    currentMode = -1;
}

void SaturationEngine::process (juce::AudioBuffer<float>& buffer, const EngineSettings& settings)
{
    const auto numSamples = buffer.getNumSamples();
    const auto usedChannels = juce::jmin (buffer.getNumChannels(), numChannels);

    // No filter state, dry copy or oversampler channel exists for a channel past
    // the prepared ones: it comes out silent instead of reaching past them.
    for (int channel = usedChannels; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    if (usedChannels == buffer.getNumChannels() && (numSamples <= maxBlockSize || maxBlockSize <= 0))
    {
        storeMeters (processSlice (buffer, settings));
        return;
    }

    // A host that sends more than it promised in prepare: slices of the prepared
    // size, each a view on the host's channels, so nothing is copied or allocated.
    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto sliceLength = maxBlockSize > 0 ? maxBlockSize : numSamples;
    BlockLevels total;
    auto inputSquares = 0.0, outputSquares = 0.0;

    for (int start = 0; start < numSamples; start += sliceLength)
    {
        const auto length = juce::jmin (sliceLength, numSamples - start);
        juce::AudioBuffer<float> slice (channels, usedChannels, start, length);
        const auto levels = processSlice (slice, settings);

        total.inputPeak = juce::jmax (total.inputPeak, levels.inputPeak);
        total.outputPeak = juce::jmax (total.outputPeak, levels.outputPeak);
        total.gainReductionDb = juce::jmax (total.gainReductionDb, levels.gainReductionDb);
        total.autoGainDb = levels.autoGainDb;
        inputSquares += static_cast<double> (levels.inputRms) * levels.inputRms * length;
        outputSquares += static_cast<double> (levels.outputRms) * levels.outputRms * length;
    }

    if (numSamples > 0)
    {
        total.inputRms = static_cast<float> (std::sqrt (inputSquares / numSamples));
        total.outputRms = static_cast<float> (std::sqrt (outputSquares / numSamples));
    }

    storeMeters (total);
}

SaturationEngine::BlockLevels SaturationEngine::processSlice (juce::AudioBuffer<float>& buffer, const EngineSettings& settings)
{
    if (settings.bypass)
    {
        float peak = 0.0f, rms = 0.0f;
        measureFiniteLevels (buffer, peak, rms);
        return { peak, peak, rms, rms, 0.0f, 0.0f };
    }

    inputGain.setTargetValue (juce::Decibels::decibelsToGain (settings.inputDb));
    outputGain.setTargetValue (juce::Decibels::decibelsToGain (settings.outputDb));
    ceilingGain.setTargetValue (juce::Decibels::decibelsToGain (settings.ceilingDb));

    if (settings.mode != currentMode)
    {
        resetModeState (settings.mode);
        currentMode = settings.mode;
        paramsInitialised = false;
    }

    smoothParameters (settings, oversamplingFactorForChoice (settings.oversampling));
    setModeParameters (settings.mode);

    applyRampedGain (inputGain, buffer);
    applyDcBlocker (dcState, dcCoefficient, buffer);

    float inputPeak = 0.0f, inputRms = 0.0f;
    measureLevels (buffer, inputPeak, inputRms);

    // Huge finite samples can overflow the DC blocker: those samples go silent
    // before they reach the dry copy and the mode.
    if (! std::isfinite (inputRms))
    {
        zeroNonFiniteSamples (buffer);
        measureLevels (buffer, inputPeak, inputRms);
    }

    dryWetMixer.storeDry (buffer);

    oversamplers.setActiveIndex (oversamplingIndexForChoice (settings.oversampling));

    const auto mode = settings.mode;
    auto oversamplerOverflowed = false;
    const auto ranOversampled = oversamplers.process (buffer, [this, mode, &oversamplerOverflowed] (juce::AudioBuffer<float>& upsampled)
                                                      {
                                                          oversamplerOverflowed = ! lastSamplesFinite (upsampled);
                                                          processWithMode (mode, upsampled); });

    if (! ranOversampled)
        processWithMode (mode, buffer);

    modeForIndex (mode).clearNonFiniteState();

    // The wet level only steers the automatic gain: no pass over the block without it.
    auto wetRms = 0.0f;

    if (settings.autoGain)
    {
        auto wetPeak = 0.0f;
        measureLevels (buffer, wetPeak, wetRms);
    }

    dryWetMixer.mixInto (buffer, settings.mix);

    auto autoGainDb = 0.0f;

    if (settings.autoGain)
    {
        autoGainState.updateTarget (inputRms, wetRms);
        autoGainState.apply (buffer);
        autoGainDb = autoGainState.currentDb;
    }
    else
    {
        // Switching auto gain on again starts from 0 dB.
        autoGainState.reset();
    }

    applyRampedGain (outputGain, buffer);

    float outputPeak = 0.0f, outputRms = 0.0f;
    measureLevels (buffer, outputPeak, outputRms);

    // Something on the way overflowed: the oversamplers start again from rest
    // rather than keep an infinite memory, and no such sample leaves.
    if (oversamplerOverflowed || ! std::isfinite (outputRms))
    {
        oversamplers.reset();
        zeroNonFiniteSamples (buffer);
        measureLevels (buffer, outputPeak, outputRms);
    }

    const auto gainReductionDb = applyCeilingClip (ceilingGain, buffer);

    return { inputPeak, outputPeak, inputRms, outputRms, gainReductionDb, autoGainDb };
}

const SaturationMode& SaturationEngine::getMode (int index) const noexcept
{
    return const_cast<SaturationEngine*> (this)->modeForIndex (index);
}

SaturationMode& SaturationEngine::modeForIndex (int index) noexcept
{
    switch (index)
    {
        case 1:
            return velmorLift;
        case 2:
            return clubHeat;
        case 3:
            return bassForge;
        case 4:
            return tapeAlloy;
        default:
            return steelClip;
    }
}

void SaturationEngine::resetModeState (int index) noexcept
{
    modeForIndex (index).reset();
}

void SaturationEngine::smoothParameters (const EngineSettings& settings, int oversamplingFactor) noexcept
{
    const auto targets = makeModeParameters (settings, sampleRate * oversamplingFactor, numChannels);
    auto& s = smoothedParameters;

    if (! paramsInitialised)
    {
        // The first block after a reset or a mode change takes its targets at once.
        s = targets;
        paramsInitialised = true;
        return;
    }

    // A 30 ms time constant applied once per block of the prepared maximum
    // size, so the glide does not depend on how the host slices its blocks.
    const auto blockLength = static_cast<double> (juce::jmax (maxBlockSize, 1));
    const auto timeConstantSamples = juce::jmax (sampleRate, 1.0) * parameterTimeConstantSeconds;
    const auto g = juce::jlimit (0.0f, 1.0f, static_cast<float> (1.0 - std::exp (-blockLength / timeConstantSamples)));

    for (auto field : { &ModeParameters::drive, &ModeParameters::character, &ModeParameters::tone, &ModeParameters::bias, &ModeParameters::dynamics, &ModeParameters::ceilingDb, &ModeParameters::mix })
        s.*field = (targets.*field - s.*field) * g + s.*field;

    s.lowGuardHz = targets.lowGuardHz;
    s.sampleRate = targets.sampleRate;
    s.numChannels = targets.numChannels;
}

void SaturationEngine::setModeParameters (int index) noexcept
{
    modeForIndex (index).setParameters (smoothedParameters);
}

// Each mode's own block loop, so that its chain is inlined into the loop rather
// than reached through a virtual call per sample.
void SaturationEngine::processWithMode (int index, juce::AudioBuffer<float>& buffer) noexcept
{
    switch (index)
    {
        case 1:
            velmorLift.processBlock (buffer);
            break;
        case 2:
            clubHeat.processBlock (buffer);
            break;
        case 3:
            bassForge.processBlock (buffer);
            break;
        case 4:
            tapeAlloy.processBlock (buffer);
            break;
        default:
            steelClip.processBlock (buffer);
            break;
    }
}

void SaturationEngine::storeMeters (const BlockLevels& levels) noexcept
{
    meters.inputPeak.store (levels.inputPeak, std::memory_order_relaxed);
    meters.outputPeak.store (levels.outputPeak, std::memory_order_relaxed);
    meters.inputRms.store (levels.inputRms, std::memory_order_relaxed);
    meters.outputRms.store (levels.outputRms, std::memory_order_relaxed);
    meters.gainReductionDb.store (levels.gainReductionDb, std::memory_order_relaxed);
    meters.autoGainDb.store (levels.autoGainDb, std::memory_order_relaxed);
}
} // namespace vlm::dsp
