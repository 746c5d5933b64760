// A soak of the whole processor under a hostile host: for every mode and
// oversampling choice at sample rates from 22.05 to 192 kHz, blocks of 1 to
// 4096 samples whose length changes every block (also beyond the size the host
// prepared for), parameters set at random
// every block as a host sets them (normalised values, the extremes 0 and 1 and
// values outside them, NaN and infinities included), and input that switches between noise, silence,
// full-scale square waves and denormals with single NaN and infinite samples
// thrown in. Checked after every block: output finite, no denormals, never above
// the ceiling, meters finite, and no allocation while the host's parameter
// changes and the block run. A bypassed block must pass its input unchanged
// instead (non-finite samples included: the host's own audio is not ours to
// mend).
//
//     VelmorShaverRynSoak [--seconds S] [--seed N]
//
// S is the audio per case (default 60); the exit status is 1 when any check
// failed.

#include "engine/ParameterIDs.h"
#include "engine/PluginProcessor.h"
#include "tests/CountingAllocator.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace
{
constexpr int largestBlock = 4096;
constexpr double sampleRates[] { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

struct Case
{
    double sampleRate;
    int numChannels;
    int mode; // -1: automated like the rest
    int oversampling; // -1: automated like the rest
    int preparedBlock; // blocks longer than this are still sent

    std::string describe() const
    {
        return juce::String::formatted ("%.0f Hz, %d ch, prepared for %d, mode %s, oversampling %s", sampleRate, numChannels, preparedBlock, mode < 0 ? "automated" : juce::String (mode).toRawUTF8(), oversampling < 0 ? "automated" : juce::String (oversampling).toRawUTF8())
            .toStdString();
    }
};

enum class Signal
{
    noise,
    silence,
    square,
    denormals,
};

class Soak
{
public:
    Soak (const Case& c, double secondsOfAudio, std::uint64_t seed)
        : soakCase (c), seconds (secondsOfAudio), random (seed)
    {
    }

    // Returns the number of failed checks.
    int run()
    {
        auto& processor = *created;
        const auto set = soakCase.numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);

        if (! processor.setBusesLayout (layout))
            return fail (-1, "layout refused");

        processor.prepareToPlay (soakCase.sampleRate, soakCase.preparedBlock);

        if (soakCase.mode >= 0)
            setChoice (vlm::ParameterIDs::mode, soakCase.mode);

        if (soakCase.oversampling >= 0)
            setChoice (vlm::ParameterIDs::oversampling, soakCase.oversampling);

        input.setSize (soakCase.numChannels, largestBlock);
        buffer.setSize (soakCase.numChannels, largestBlock);
        ceilingRampSteps = (long long) std::floor (soakCase.sampleRate * 0.01);

        const auto totalSamples = (long long) (seconds * soakCase.sampleRate);
        float lastCeiling = std::numeric_limits<float>::quiet_NaN();
        long long stepsSinceCeilingChange = 0;

        for (long long done = 0, blockIndex = 0; done < totalSamples && failures < 10; ++blockIndex)
        {
            const auto length = nextBlockLength();
            fillInput (length);

            {
                vlm::test::CountedRegion counted;
                automateParameters();
                hostParameterAllocations = vlm::test::countedAllocations() + vlm::test::countedDeallocations();
            }

            // A bypassed block freezes the ceiling's ramp: only processed
            // blocks move it towards a new ceiling.
            const auto settings = processor.readEngineSettings();

            if (! settings.bypass && ! (settings.ceilingDb == lastCeiling))
            {
                stepsSinceCeilingChange = 0;
                lastCeiling = settings.ceilingDb;
            }

            buffer.setSize (soakCase.numChannels, length, false, false, true);

            for (int channel = 0; channel < soakCase.numChannels; ++channel)
                buffer.copyFrom (channel, 0, input, channel, 0, length);

            {
                vlm::test::CountedRegion counted;
                processor.processBlock (buffer, midi);

                if (vlm::test::countedAllocations() + vlm::test::countedDeallocations() + hostParameterAllocations > 0)
                    fail (blockIndex, "memory allocated or freed on the audio thread");
            }

            const auto settledCeiling = stepsSinceCeilingChange >= ceilingRampSteps;
            checkBlock (blockIndex, length, settings.bypass, settledCeiling ? juce::Decibels::decibelsToGain (settings.ceilingDb) : 1.0f);
            checkMeters (blockIndex, settings.bypass);

            // Counted in sample frames: the slowest a ramp may take.
            if (! settings.bypass)
                stepsSinceCeilingChange += length;
            done += length;
            samplesProcessed += length;
        }

        processor.releaseResources();
        return failures;
    }

    long long samplesProcessed = 0;

private:
    int fail (long long blockIndex, const juce::String& what)
    {
        if (failures++ < 3)
            std::printf ("  FAILED (%s), block %lld: %s\n", soakCase.describe().c_str(), blockIndex, what.toRawUTF8());

        return failures;
    }

    int nextBlockLength()
    {
        // Log-uniform, so that short blocks are as common as long ones.
        const auto exponent = std::uniform_real_distribution<double> (0.0, std::log2 ((double) largestBlock)) (random);
        return juce::jlimit (1, largestBlock, (int) std::pow (2.0, exponent));
    }

    float uniform (float low, float high) { return std::uniform_real_distribution<float> (low, high) (random); }
    bool chance (double p) { return std::bernoulli_distribution (p) (random); }

    void fillInput (int length)
    {
        if (segmentLeft <= 0)
        {
            signal = (Signal) std::uniform_int_distribution<int> (0, 3) (random);
            segmentLeft = (long long) (soakCase.sampleRate * uniform (0.05f, 1.0f));
            level = uniform (0.0f, 1.0f);
            squarePeriod = juce::jmax (2.0, soakCase.sampleRate / uniform (20.0f, (float) soakCase.sampleRate / 4.0f));
        }

        for (int channel = 0; channel < soakCase.numChannels; ++channel)
        {
            auto* data = input.getWritePointer (channel);

            for (int i = 0; i < length; ++i)
            {
                switch (signal)
                {
                    case Signal::noise:
                        data[i] = level * uniform (-1.0f, 1.0f);
                        break;
                    case Signal::silence:
                        data[i] = 0.0f;
                        break;
                    case Signal::square:
                        data[i] = std::fmod ((double) (squarePhase + i), squarePeriod) < squarePeriod / 2 ? 1.0f : -1.0f;
                        break;
                    case Signal::denormals:
                        data[i] = (chance (0.5) ? 1.0f : -1.0f) * uniform (std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min());
                        break;
                }
            }
        }

        squarePhase += length;
        segmentLeft -= length;

        if (chance (0.05))
        {
            const float specials[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
            const auto channel = std::uniform_int_distribution<int> (0, soakCase.numChannels - 1) (random);
            const auto index = std::uniform_int_distribution<int> (0, length - 1) (random);
            input.setSample (channel, index, specials[std::uniform_int_distribution<int> (0, 2) (random)]);
        }
    }

    // What a host may send as a normalised value.
    float hostValue()
    {
        switch (std::uniform_int_distribution<int> (0, 9) (random))
        {
            case 0:
                return 0.0f;
            case 1:
                return 1.0f;
            case 2:
                return -uniform (0.0f, 2.0f);
            case 3:
                return 1.0f + uniform (0.0f, 2.0f);
            case 4:
                return -1.0e30f;
            case 5:
                return 1.0e30f;
            case 6:
                return std::numeric_limits<float>::quiet_NaN();
            case 7:
                return std::numeric_limits<float>::infinity();
            default:
                return uniform (0.0f, 1.0f);
        }
    }

    void automateParameters()
    {
        auto& state = created->getParameterState();

        for (const auto* id : vlm::ParameterIDs::all)
        {
            const auto fixed = (std::strcmp (id, vlm::ParameterIDs::mode) == 0 && soakCase.mode >= 0)
                               || (std::strcmp (id, vlm::ParameterIDs::oversampling) == 0 && soakCase.oversampling >= 0);

            // Bypass is set less often, so that most blocks run the signal path.
            const auto isBypass = std::strcmp (id, vlm::ParameterIDs::bypass) == 0;

            if (! fixed && chance (isBypass ? 0.05 : 0.5))
                state.getParameter (id)->setValueNotifyingHost (isBypass ? (chance (0.1) ? 1.0f : 0.0f) : hostValue());
        }
    }

    void setChoice (const char* id, int index)
    {
        auto* parameter = created->getParameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
    }

    void checkBlock (long long blockIndex, int length, bool bypassed, float ceiling)
    {
        for (int channel = 0; channel < soakCase.numChannels; ++channel)
        {
            const auto* out = buffer.getReadPointer (channel);
            const auto* in = input.getReadPointer (channel);

            if (bypassed)
            {
                if (std::memcmp (out, in, sizeof (float) * (size_t) length) != 0)
                    fail (blockIndex, "a bypassed block changed its input");

                continue;
            }

            for (int i = 0; i < length; ++i)
            {
                if (! std::isfinite (out[i]))
                    return (void) fail (blockIndex, "output not finite");

                if (std::fpclassify (out[i]) == FP_SUBNORMAL)
                    return (void) fail (blockIndex, "denormal output");

                if (std::abs (out[i]) > 1.0f || std::abs (out[i]) > ceiling * (1.0f + 1.0e-6f))
                    return (void) fail (blockIndex, juce::String::formatted ("output %g above the ceiling %g at sample %d of %d", out[i], ceiling, i, length));
            }
        }
    }

    void checkMeters (long long blockIndex, bool bypassed)
    {
        const auto& m = created->getMeterLevels();
        const std::pair<const char*, const std::atomic<float>*> meters[] {
            { "input peak", &m.inputPeak },
            { "output peak", &m.outputPeak },
            { "input RMS", &m.inputRms },
            { "output RMS", &m.outputRms },
            { "gain reduction", &m.gainReductionDb },
            { "auto gain", &m.autoGainDb },
        };

        for (const auto& [name, meter] : meters)
            if (! std::isfinite (meter->load()))
                return (void) fail (blockIndex, juce::String (name) + " meter not finite" + (bypassed ? " (bypassed)" : ""));
    }

    const Case soakCase;
    const double seconds;
    std::mt19937_64 random;
    std::unique_ptr<vlm::VelmorDeckShaverAudioProcessor> created = std::make_unique<vlm::VelmorDeckShaverAudioProcessor>();
    juce::AudioBuffer<float> input, buffer;
    juce::MidiBuffer midi;
    int failures = 0;
    int hostParameterAllocations = 0;
    long long ceilingRampSteps = 0;

    Signal signal = Signal::silence;
    long long segmentLeft = 0;
    long long squarePhase = 0;
    double squarePeriod = 100.0;
    float level = 0.5f;
};
} // namespace

int main (int argc, char** argv)
{
    double seconds = 60.0;
    std::uint64_t seed = 1;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp (argv[i], "--seconds") == 0)
            seconds = std::atof (argv[i + 1]);
        else if (std::strcmp (argv[i], "--seed") == 0)
            seed = std::strtoull (argv[i + 1], nullptr, 10);
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    std::vector<Case> cases;

    // Hosts may send blocks longer than they prepared for; a third of the
    // cases prepare for the longest block, the rest for shorter ones.
    const int preparedBlocks[] { largestBlock, 512, 64 };

    for (const auto rate : sampleRates)
    {
        for (int mode = 0; mode < 5; ++mode)
            for (int oversampling = 0; oversampling < 3; ++oversampling)
                cases.push_back ({ rate, 2, mode, oversampling, preparedBlocks[cases.size() % 3] });

        cases.push_back ({ rate, 2, -1, -1, preparedBlocks[cases.size() % 3] });
        cases.push_back ({ rate, 1, -1, -1, preparedBlocks[cases.size() % 3] });
    }

    int failedCases = 0;
    long long samples = 0;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (size_t i = 0; i < cases.size(); ++i)
    {
        Soak soak (cases[i], seconds, seed * 1000003u + i);
        failedCases += soak.run() > 0 ? 1 : 0;
        samples += soak.samplesProcessed;
    }

    std::printf ("%zu cases, %.0f s of audio each (seed %llu), %lld sample frames in %.1f s: %d cases failed\n", cases.size(), seconds, (unsigned long long) seed, samples, (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, failedCases);
    return failedCases == 0 ? 0 : 1;
}
