#include "engine/dsp/SaturationEngine.h"

namespace vlm::dsp
{
void SaturationEngine::prepare (double newSampleRate, int newMaxBlockSize, int newNumChannels)
{
    sampleRate = newSampleRate;
    maxBlockSize = newMaxBlockSize;
    numChannels = newNumChannels;
    reset();
}

void SaturationEngine::reset()
{
    meters.inputPeak = 0.0f;
    meters.outputPeak = 0.0f;
    meters.inputRms = 0.0f;
    meters.outputRms = 0.0f;
    meters.gainReductionDb = 0.0f;
    meters.autoGainDb = 0.0f;
}

void SaturationEngine::process (juce::AudioBuffer<float>&, const EngineSettings&)
{
}
} // namespace vlm::dsp
