// CPU cost of the whole signal path, measured against a floor reference in the
// same run: std::tanh on every sample inside the same 4x oversampler set-up.
// Ratios to that floor hold on a noisy or slower machine where absolute
// figures do not. Counters: ns_per_sample_ch (CPU time per sample and channel),
// realtime_factor (CPU seconds per second of audio), floor_ns (the floor's
// ns_per_sample_ch, measured alongside) and floor_ratio (the first over the last).

#include "bench/PinkNoise.h"
#include "engine/FactoryPresets.h"
#include "engine/ParameterIDs.h"
#include "engine/ParameterLayout.h"
#include "engine/PluginProcessor.h"
#include "engine/dsp/OversamplingPair.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int signalSeconds = 10;
constexpr int signalLength = static_cast<int> (sampleRate) * signalSeconds;

const juce::AudioBuffer<float>& pinkNoise (int numChannels)
{
    static const auto stereo = vlm::bench::makePinkNoise (2, signalLength, -12.0f);
    static const auto mono = vlm::bench::makePinkNoise (1, signalLength, -12.0f);
    return numChannels == 1 ? mono : stereo;
}

double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return double (ts.tv_sec) + double (ts.tv_nsec) * 1.0e-9;
}

// The floor reference: std::tanh on every sample inside the processor's own 4x
// oversampler, stereo, over the same signal.
struct FloorRig
{
    static constexpr int numChannels = 2;

    void processWholeSignal()
    {
        const auto& signal = pinkNoise (numChannels);

        for (int start = 0; start < signalLength; start += blockSize)
        {
            for (int channel = 0; channel < numChannels; ++channel)
                block.copyFrom (channel, 0, signal, channel, start, blockSize);

            juce::dsp::AudioBlock<float> hostBlock (block);
            auto up = oversampler->processSamplesUp (hostBlock);

            for (size_t channel = 0; channel < up.getNumChannels(); ++channel)
            {
                auto* samples = up.getChannelPointer (channel);
                for (size_t i = 0; i < up.getNumSamples(); ++i)
                    samples[i] = std::tanh (samples[i]);
            }

            oversampler->processSamplesDown (hostBlock);
        }

        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler = vlm::dsp::makeOversampler (numChannels, 2, blockSize);
    juce::AudioBuffer<float> block { numChannels, blockSize };
};

FloorRig& floorRig()
{
    static FloorRig rig;
    return rig;
}

double timeCpu (const std::function<void()>& work)
{
    const auto start = threadCpuSeconds();
    work();
    return threadCpuSeconds() - start;
}

// Runs `processWholeSignal` once per iteration over the 10 s signal, and after
// each iteration, untimed by the framework, one pass of the floor reference,
// so that the ratio compares figures taken moments apart under the same load.
template <typename Process>
void measure (benchmark::State& state, int numChannels, Process&& processWholeSignal)
{
    double cpuSeconds = 0.0, floorSeconds = 0.0;

    for (auto _ : state)
    {
        cpuSeconds += timeCpu (processWholeSignal);

        state.PauseTiming();
        floorSeconds += timeCpu ([]
                                 { floorRig().processWholeSignal(); });
        state.ResumeTiming();
    }

    const auto iterations = double (state.iterations());
    const auto nsPerSample = cpuSeconds * 1.0e9 / (iterations * signalLength * numChannels);
    const auto floorNsPerSample = floorSeconds * 1.0e9 / (iterations * signalLength * FloorRig::numChannels);
    state.counters["ns_per_sample_ch"] = nsPerSample;
    state.counters["realtime_factor"] = cpuSeconds / (iterations * signalSeconds);
    state.counters["floor_ns"] = floorNsPerSample;
    state.counters["floor_ratio"] = nsPerSample / floorNsPerSample;
}

void FloorReference_Tanh4x (benchmark::State& state)
{
    measure (state, FloorRig::numChannels, []
             { floorRig().processWholeSignal(); });
}

// A prepared processor with one factory program applied, processing the
// pink-noise signal in host-sized blocks through the real processBlock.
struct ProcessorRig
{
    ProcessorRig (int numChannels)
        : channels (numChannels)
    {
        const auto layout = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout);
        buses.outputBuses.add (layout);
        processor.setBusesLayout (buses);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void setPlain (const char* id, float value) { vlm::setPlainParameterValue (processor.getParameterState(), id, value); }

    void processWholeSignal()
    {
        const auto& signal = pinkNoise (channels);
        for (int start = 0; start < signalLength; start += blockSize)
        {
            for (int channel = 0; channel < channels; ++channel)
                block.copyFrom (channel, 0, signal, channel, start, blockSize);
            processor.processBlock (block, midi);
        }
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    int channels;
    vlm::VelmorDeckShaverAudioProcessor processor;
    juce::AudioBuffer<float> block { channels, blockSize };
    juce::MidiBuffer midi;
};

// The processor's factory program of this mode with the highest drive.
int mostDrivenProgram (const vlm::VelmorDeckShaverAudioProcessor& processor, int mode)
{
    const auto& presets = processor.getFactoryPresets();
    int best = -1;
    float bestDrive = -1.0f;

    for (int index = 0; index < int (presets.size()); ++index)
    {
        const auto& values = presets[size_t (index)].values;
        if (int (vlm::findPresetValue (values, vlm::ParameterIDs::mode, -1.0f)) != mode)
            continue;
        if (const auto drive = vlm::findPresetValue (values, vlm::ParameterIDs::drive, 0.0f); drive > bestDrive)
        {
            best = index;
            bestDrive = drive;
        }
    }

    return best;
}

void ProcessBlock (benchmark::State& state, int mode, int oversampling, int numChannels)
{
    ProcessorRig rig (numChannels);
    if (const auto program = mostDrivenProgram (rig.processor, mode); program >= 0)
        rig.processor.setCurrentProgram (program);
    rig.setPlain (vlm::ParameterIDs::mode, float (mode));
    rig.setPlain (vlm::ParameterIDs::oversampling, float (oversampling));
    rig.setPlain (vlm::ParameterIDs::bypass, 0.0f);

    measure (state, numChannels, [&]
             { rig.processWholeSignal(); });
}

void ProcessBlock_Bypass (benchmark::State& state)
{
    ProcessorRig rig (2);
    rig.setPlain (vlm::ParameterIDs::bypass, 1.0f);
    measure (state, 2, [&]
             { rig.processWholeSignal(); });
}

void ConstructProcessor (benchmark::State& state)
{
    for (auto _ : state)
    {
        vlm::VelmorDeckShaverAudioProcessor processor;
        benchmark::DoNotOptimize (&processor);
    }
}

void StateSaveAndRestore (benchmark::State& state)
{
    vlm::VelmorDeckShaverAudioProcessor processor;
    juce::MemoryBlock chunk;

    for (auto _ : state)
    {
        processor.getStateInformation (chunk);
        processor.setStateInformation (chunk.getData(), int (chunk.getSize()));
    }
}

void ProgramChange (benchmark::State& state)
{
    vlm::VelmorDeckShaverAudioProcessor processor;
    int program = 0;

    for (auto _ : state)
    {
        processor.setCurrentProgram (program);
        program = (program + 1) % processor.getNumPrograms();
    }
}

const char* const modeNames[] = { "SteelClip", "VelmorLift", "ClubHeat", "BassForge", "TapeAlloy" };
const char* const oversamplingNames[] = { "Off", "2x", "4x" };
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);

    benchmark::RegisterBenchmark ("FloorReference/Tanh4x/stereo", FloorReference_Tanh4x)->Unit (benchmark::kMillisecond);

    for (int mode = 0; mode < 5; ++mode)
        for (int oversampling = 0; oversampling < 3; ++oversampling)
            benchmark::RegisterBenchmark ((juce::String ("ProcessBlock/") + modeNames[mode] + "/" + oversamplingNames[oversampling] + "/stereo").toRawUTF8(),
                                          ProcessBlock,
                                          mode,
                                          oversampling,
                                          2)
                ->Unit (benchmark::kMillisecond);

    // Mono at 4x, where a lone channel has no partner to share the vector work with.
    for (int mode = 0; mode < 5; ++mode)
        benchmark::RegisterBenchmark ((juce::String ("ProcessBlock/") + modeNames[mode] + "/4x/mono").toRawUTF8(),
                                      ProcessBlock,
                                      mode,
                                      2,
                                      1)
            ->Unit (benchmark::kMillisecond);

    benchmark::RegisterBenchmark ("ProcessBlock/Bypass/stereo", ProcessBlock_Bypass)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("ConstructProcessor", ConstructProcessor)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("StateSaveAndRestore", StateSaveAndRestore)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("ProgramChange", ProgramChange)->Unit (benchmark::kMicrosecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
