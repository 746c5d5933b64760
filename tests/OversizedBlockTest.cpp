#include "ProcessorTestSupport.h"

#include "engine/ParameterLayout.h"

#include <random>

// Hosts that break their promise from prepareToPlay: blocks longer than the
// prepared size and more channels than prepared. Run under AddressSanitizer
// (VSR_SANITIZER=address,undefined) these also prove nothing is written past
// the engine's buffers.

using namespace vlm;
using namespace vlm::test;

namespace
{
constexpr int preparedSize = 256;

struct Row
{
    int oversampling;
    int multiple;
    float mix;
};

std::ostream& operator<< (std::ostream& out, const Row& row)
{
    return out << "oversampling " << row.oversampling << ", blocks of " << row.multiple << "x the prepared size, mix " << row.mix;
}

void configure (VelmorDeckShaverAudioProcessor& processor, const Row& row, int numChannels)
{
    auto& state = processor.getParameterState();
    setPlainParameterValue (state, ParameterIDs::mode, 2.0f);
    setPlainParameterValue (state, ParameterIDs::drive, 0.8f);
    setPlainParameterValue (state, ParameterIDs::input, 6.0f);
    setPlainParameterValue (state, ParameterIDs::mix, row.mix);
    setPlainParameterValue (state, ParameterIDs::oversampling, static_cast<float> (row.oversampling));
    processor.setPlayConfigDetails (numChannels, numChannels, 44100.0, preparedSize);
    processor.prepareToPlay (44100.0, preparedSize);
}

juce::AudioBuffer<float> makeSignal (int numChannels, int numSamples)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
    juce::AudioBuffer<float> signal (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            signal.setSample (channel, i, 0.6f * std::sin (0.031f * static_cast<float> (i * (channel + 1))) + noise (random));

    return signal;
}

// The signal through the processor in consecutive blocks of blockSize samples.
juce::AudioBuffer<float> runInBlocks (VelmorDeckShaverAudioProcessor& processor, const juce::AudioBuffer<float>& signal, int blockSize)
{
    juce::AudioBuffer<float> output (signal);
    juce::MidiBuffer midi;

    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        // A block of its own, as a host hands it over, so that anything written
        // past its end lands outside it.
        const auto length = juce::jmin (blockSize, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getNumChannels(), length);

        for (int channel = 0; channel < output.getNumChannels(); ++channel)
            block.copyFrom (channel, 0, output, channel, start, length);

        processor.processBlock (block, midi);

        for (int channel = 0; channel < output.getNumChannels(); ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }

    return output;
}
// Stops at the first sample that differs, but only for the row at hand.
void expectSameFirstChannels (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected, int numChannels)
{
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i)) << "channel " << channel << ", sample " << i;
}
} // namespace

TEST (OversizedBlocks, SoundTheSameAsBlocksOfThePreparedSize)
{
    const Row rows[] = {
        { 0, 2, 1.0f },
        { 0, 10, 1.0f },
        { 1, 2, 1.0f },
        { 1, 10, 0.7f },
        { 2, 2, 1.0f },
        { 2, 10, 0.7f },
        // Fully dry: every sample past the prepared size must be dry too, not wet.
        { 0, 2, 0.0f },
        { 0, 10, 0.0f },
        { 1, 10, 0.0f },
        { 2, 10, 0.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row);
        const auto signal = makeSignal (2, preparedSize * row.multiple * 3);

        VelmorDeckShaverAudioProcessor oversized, reference;
        configure (oversized, row, 2);
        configure (reference, row, 2);

        const auto actual = runInBlocks (oversized, signal, preparedSize * row.multiple);
        const auto expected = runInBlocks (reference, signal, preparedSize);

        expectSameFirstChannels (actual, expected, 2);

        const auto& meters = oversized.getMeterLevels();
        EXPECT_GT (meters.outputPeak.load(), 0.0f);
        EXPECT_GT (meters.outputRms.load(), 0.0f);
    }
}

TEST (OversizedBlocks, ChannelsPastThePreparedOnesComeOutSilent)
{
    for (int oversampling : { 0, 1, 2 })
    {
        SCOPED_TRACE (testing::Message() << "oversampling " << oversampling);
        const Row row { oversampling, 1, 0.7f };
        const auto signal = makeSignal (3, preparedSize * 4);
        const auto stereoSignal = makeSignal (2, preparedSize * 4);

        VelmorDeckShaverAudioProcessor threeChannels, stereo;
        configure (threeChannels, row, 2);
        configure (stereo, row, 2);

        const auto actual = runInBlocks (threeChannels, signal, preparedSize);
        const auto expected = runInBlocks (stereo, stereoSignal, preparedSize);

        expectSameFirstChannels (actual, expected, 2);
        EXPECT_EQ (actual.getMagnitude (2, 0, actual.getNumSamples()), 0.0f);
    }
}
