#pragma once

#include "engine/dsp/AutoGainState.h"
#include "engine/dsp/DcBlocker.h"
#include "engine/dsp/DryWetMixer.h"
#include "engine/dsp/EngineRecords.h"
#include "engine/dsp/GainRamps.h"
#include "engine/dsp/OversamplingPair.h"
#include "engine/dsp/modes/BassForgeMode.h"
#include "engine/dsp/modes/ClubHeatMode.h"
#include "engine/dsp/modes/SteelClipMode.h"
#include "engine/dsp/modes/TapeAlloyMode.h"
#include "engine/dsp/modes/VelmorLiftMode.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace vlm::dsp
{
// The signal path: input gain, DC blocker, the selected mode (optionally
// oversampled), dry/wet mix, auto gain, output gain, ceiling and metering.
//
// prepare and reset run while no block is processed; process runs on the audio
// thread, allocates nothing and takes no lock.
class SaturationEngine
{
public:
    SaturationEngine() = default;
    SaturationEngine (const SaturationEngine&) = delete;
    SaturationEngine& operator= (const SaturationEngine&) = delete;

    // Sizes every buffer, ramp and oversampler for the host rate, maximum block
    // size and channel count, then resets.
    void prepare (double sampleRate, int maxBlockSize, int numChannels);

    // Returns running state to rest; sizes and the gain, mix and ceiling targets stay.
    void reset();

    // Processes one block in place and publishes its levels in meters. A block
    // longer than prepared runs as consecutive slices of the prepared size;
    // channels past the prepared count come out silent.
    void process (juce::AudioBuffer<float>& buffer, const EngineSettings& settings);

    // Read-only views for diagnostics and tests.
    const SaturationMode& getMode (int index) const noexcept;
    const OversamplingPair& getOversamplers() const noexcept { return oversamplers; }

    MeterLevels meters;

private:
    struct BlockLevels
    {
        float inputPeak = 0.0f, outputPeak = 0.0f, inputRms = 0.0f, outputRms = 0.0f, gainReductionDb = 0.0f, autoGainDb = 0.0f;
    };

    // One block within the prepared size and channel count.
    BlockLevels processSlice (juce::AudioBuffer<float>& buffer, const EngineSettings& settings);
    SaturationMode& modeForIndex (int index) noexcept;
    void resetModeState (int index) noexcept;
    void smoothParameters (const EngineSettings& settings, int oversamplingFactor) noexcept;
    void setModeParameters (int index) noexcept;
    void processWithMode (int index, juce::AudioBuffer<float>& buffer) noexcept;
    void storeMeters (const BlockLevels& levels) noexcept;

    double sampleRate = 44100.0;
    int numChannels = 2;
    int maxBlockSize = 0;
    int currentMode = -1;
    bool paramsInitialised = false;
    ModeParameters smoothedParameters;
    GainRamp inputGain { 1.0f };
    GainRamp outputGain { 1.0f };
    float dcCoefficient = 0.995f;
    std::vector<DcBlockerState> dcState;
    DryWetMixer dryWetMixer;
    GainRamp ceilingGain { 1.0f };
    AutoGainState autoGainState;
    OversamplingPair oversamplers;

    SteelClipMode steelClip;
    VelmorLiftMode velmorLift;
    ClubHeatMode clubHeat;
    BassForgeMode bassForge;
    TapeAlloyMode tapeAlloy;
};
} // namespace vlm::dsp
