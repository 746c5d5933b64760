#pragma once

#include <atomic>
#include <cstdint>

namespace vlm::dsp
{
// The per-block copy of the parameters' raw values that the processor hands to the engine.
struct EngineSettings
{
    std::int32_t mode = 0;
    float inputDb = 0.0f;
    float drive = 0.25f;
    float character = 0.5f;
    float tone = 0.0f;
    float bias = 0.0f;
    float dynamics = 0.2f;
    float ceilingDb = -0.3f;
    float mix = 1.0f;
    float outputDb = 0.0f;
    bool autoGain = false;
    bool bypass = false;
    std::int32_t oversampling = 1;
    std::int32_t lowGuard = 2;
};

// The smoothed values every mode works from.
struct ModeParameters
{
    float drive = 0.25f;
    float character = 0.5f;
    float tone = 0.0f;
    float bias = 0.0f;
    float dynamics = 0.2f;
    float ceilingDb = -0.3f;
    float mix = 1.0f;
    float lowGuardHz = 60.0f;
    double sampleRate = 44100.0;
    std::int32_t numChannels = 2;
};

// Written by the audio thread once per block, read by the editor's timer.
struct MeterLevels
{
    std::atomic<float> inputPeak { 0.0f };
    std::atomic<float> outputPeak { 0.0f };
    std::atomic<float> inputRms { 0.0f };
    std::atomic<float> outputRms { 0.0f };
    std::atomic<float> gainReductionDb { 0.0f };
    std::atomic<float> autoGainDb { 0.0f };
};
} // namespace vlm::dsp
