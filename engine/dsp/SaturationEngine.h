#pragma once

#include "engine/dsp/EngineRecords.h"
#include "engine/dsp/modes/BassForgeMode.h"
#include "engine/dsp/modes/ClubHeatMode.h"
#include "engine/dsp/modes/SteelClipMode.h"
#include "engine/dsp/modes/TapeAlloyMode.h"
#include "engine/dsp/modes/VelmorLiftMode.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vlm::dsp
{
// The signal path: gains, DC blocker, the selected mode (optionally
// oversampled), dry/wet mix, auto gain, ceiling and metering.
class SaturationEngine
{
public:
    SaturationEngine() = default;
    SaturationEngine (const SaturationEngine&) = delete;
    SaturationEngine& operator= (const SaturationEngine&) = delete;

    void prepare (double sampleRate, int maxBlockSize, int numChannels);
    void reset();
    void process (juce::AudioBuffer<float>& buffer, const EngineSettings& settings);

    MeterLevels meters;

private:
    double sampleRate = 44100.0;
    int numChannels = 2;
    int maxBlockSize = 0;

    SteelClipMode steelClip;
    VelmorLiftMode velmorLift;
    ClubHeatMode clubHeat;
    BassForgeMode bassForge;
    TapeAlloyMode tapeAlloy;
};
} // namespace vlm::dsp
