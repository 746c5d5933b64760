/*
 * Exercises the 2x and 4x oversamplers that sit behind one active index, where other indices mean
 * no oversampling. The tests follow the order a caller uses: prepare builds both, setActiveIndex
 * picks one, and process raises the block, hands it to a callback and brings it back down in
 * place. Sine blocks show that the level survives the round trip, and silent blocks show whether
 * old filter history is still ringing.
 */
#include "engine/dsp/OversamplingPair.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vlm::dsp
{
namespace
{
    // A sine of amplitude 0.5, the same in each channel. startSample keeps the phase running
    // across blocks: with 100-sample blocks, block 3 starts at sample 300, where block 2 stopped.
    juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double cyclesPerSample, int startSample = 0)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, static_cast<float> (0.5 * std::sin (juce::MathConstants<double>::twoPi * cyclesPerSample * (startSample + i))));

        return buffer;
    }

    float largestMagnitude (const juce::AudioBuffer<float>& buffer)
    {
        auto peak = 0.0f;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            peak = juce::jmax (peak, buffer.getMagnitude (channel, 0, buffer.getNumSamples()));

        return peak;
    }

    // Runs a block through the pair with nothing between up- and down-sampling.
    bool runIdentity (OversamplingPair& pair, juce::AudioBuffer<float>& buffer)
    {
        return pair.process (buffer, [] (juce::AudioBuffer<float>&) {});
    }
} // namespace

// Choices outside 0 to 2 fall back to index 0, which is the index without an oversampler.
TEST (OversamplingPairTest, ChoiceMapsToIndex)
{
    const struct
    {
        int choice, index;
    } cases[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 0 }, { -1, 0 } };

    for (const auto& c : cases)
        EXPECT_EQ (oversamplingIndexForChoice (c.choice), c.index) << "choice " << c.choice;
}

TEST (OversamplingPairTest, MakeOversamplerNeedsChannelsAndBlockSize)
{
    // Both the channel count and the block size must be at least 1. The second row shows that the
    // smallest legal sizes still build.
    const struct
    {
        int channels, stages, blockSize;
        bool built;
    } cases[] = { { 2, 1, 512, true }, { 1, 2, 1, true }, { 0, 1, 512, false }, { 2, 1, 0, false }, { -1, 2, 512, false }, { 2, 2, -5, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "channels " << c.channels << ", stages " << c.stages << ", block " << c.blockSize);
        const auto oversampler = makeOversampler (c.channels, c.stages, c.blockSize);
        ASSERT_EQ (oversampler != nullptr, c.built);

        if (oversampler != nullptr)
        {
            // Each stage doubles the rate, so 1 stage gives 1 << 1 = 2x and 2 stages give 1 << 2 =
            // 4x.
            EXPECT_EQ (oversampler->getOversamplingFactor(), std::size_t (1) << c.stages);
            EXPECT_EQ (oversampler->numChannels, static_cast<size_t> (c.channels));
        }
    }
}

TEST (OversamplingPairTest, ActiveIndexSelectsOversampler)
{
    OversamplingPair pair;
    EXPECT_EQ (pair.getActive(), nullptr) << "nothing exists before prepare";

    pair.prepare (48000.0, 256, 2);

    const struct
    {
        int index;
        size_t factor; // 0: none
    } cases[] = { { 1, 2 }, { 2, 4 }, { 0, 0 }, { 3, 0 }, { -1, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "index " << c.index);
        pair.setActiveIndex (c.index);
        // The index is stored as given, even 3 or -1. It is getActive() that answers null for an
        // index with no oversampler.
        EXPECT_EQ (pair.getActiveIndex(), c.index);

        auto* active = pair.getActive();
        ASSERT_EQ (active != nullptr, c.factor != 0);

        if (active != nullptr)
        {
            EXPECT_EQ (active->getOversamplingFactor(), c.factor);
        }
    }
}

TEST (OversamplingPairTest, NoChannelsOrNoBlockSizeLeavesBothAbsent)
{
    const struct
    {
        int blockSize, channels;
    } cases[] = { { 512, 0 }, { 0, 2 }, { -1, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "block " << c.blockSize << ", channels " << c.channels);
        OversamplingPair pair;
        pair.prepare (44100.0, c.blockSize, c.channels);

        for (int index : { 1, 2 })
        {
            pair.setActiveIndex (index);
            EXPECT_EQ (pair.getActive(), nullptr);

            // The samples are left unset because only the return value counts here: process
            // reports false when there is no active oversampler.
            juce::AudioBuffer<float> buffer (2, 16);
            EXPECT_FALSE (runIdentity (pair, buffer));
        }
    }
}

TEST (OversamplingPairTest, ProcessHandsTheModeTheRaisedBlockAndRestoresTheSignal)
{
    for (int index : { 1, 2 })
    {
        SCOPED_TRACE (testing::Message() << "index " << index);
        OversamplingPair pair;
        pair.prepare (44100.0, 128, 2);
        pair.setActiveIndex (index);
        const auto factor = index == 1 ? 2 : 4;

        auto calls = 0;
        juce::AudioBuffer<float> buffer;

        // A low tone goes up and down again unchanged in level once the filters settled.
        for (int block = 0; block < 8; ++block)
        {
            // At 0.01 cycles per sample, 100 samples hold exactly one cycle, including its peak at
            // sample 25. The tone is built anew for each block because process overwrites the
            // buffer.
            buffer = makeSine (2, 100, 0.01, block * 100);
            ASSERT_TRUE (pair.process (buffer, [&] (juce::AudioBuffer<float>& raised)
                                       {
                                           ++calls;
                                           EXPECT_EQ (raised.getNumChannels(), 2);
                                           EXPECT_EQ (raised.getNumSamples(), 100 * factor); }));
        }

        // One callback per process call, so the raised block is handed over whole and not in
        // pieces.
        EXPECT_EQ (calls, 8);
        // The buffer now holds only the eighth block, so the start-up of the filters in the
        // earlier ones does not disturb the level.
        EXPECT_NEAR (largestMagnitude (buffer), 0.5f, 0.01f);
    }
}

TEST (OversamplingPairTest, SwitchingResetsBothOversamplers)
{
    // After a tone, a silent block carries the filters' tail unless they were reset.
    const auto tailAfterSilence = [] (OversamplingPair& pair)
    {
        // Sending this block through also pushes silence into the active filters, so calling the
        // helper changes the history it measures.
        juce::AudioBuffer<float> silence (2, 64);
        silence.clear();
        runIdentity (pair, silence);
        return largestMagnitude (silence);
    };

    OversamplingPair pair;
    pair.prepare (44100.0, 64, 2);

    auto tone = makeSine (2, 64, 0.2);
    pair.setActiveIndex (1);
    runIdentity (pair, tone);
    // Selecting the index that is already active must not count as a switch, otherwise a caller
    // that sets it before each block would cut the tail every time.
    pair.setActiveIndex (1);
    EXPECT_GT (tailAfterSilence (pair), 1.0e-4f) << "an unchanged index keeps the filter history";

    // Both oversamplers are given history before the switch back: the 2x one here, the 4x one
    // after the next switch. A zero tail on each then means it was cleared, not that it was
    // unused.
    tone = makeSine (2, 64, 0.2);
    runIdentity (pair, tone);
    pair.setActiveIndex (2);
    tone = makeSine (2, 64, 0.2);
    runIdentity (pair, tone);
    pair.setActiveIndex (1);
    EXPECT_EQ (tailAfterSilence (pair), 0.0f) << "2x starts from silence after 2x -> 4x -> 2x";

    pair.setActiveIndex (2);
    EXPECT_EQ (tailAfterSilence (pair), 0.0f) << "4x was reset by the switch back to it";

    // Fills the 4x history again, because the silent block before it has already passed through
    // those filters. The explicit reset is then the only thing that can empty them.
    tone = makeSine (2, 64, 0.2);
    runIdentity (pair, tone);
    pair.reset();
    EXPECT_EQ (pair.getActiveIndex(), 2) << "reset keeps the active index";
    EXPECT_EQ (tailAfterSilence (pair), 0.0f);
}

TEST (OversamplingPairTest, SecondPrepareRebuildsForNewSizesAndKeepsIndex)
{
    OversamplingPair pair;
    pair.prepare (44100.0, 64, 2);
    pair.setActiveIndex (2);

    // Changes rate, block size and channel count at once and does not set the index again, so what
    // follows shows that the choice outlives a rebuild.
    pair.prepare (96000.0, 300, 1);
    EXPECT_EQ (pair.getActiveIndex(), 2);
    ASSERT_NE (pair.getActive(), nullptr);
    EXPECT_EQ (pair.getActive()->numChannels, 1u);

    // Uses the full new block size, which is larger than the earlier 64. At 4x the callback must
    // see 300 * 4 = 1200 samples.
    auto tone = makeSine (1, 300, 0.01);
    EXPECT_TRUE (pair.process (tone, [] (juce::AudioBuffer<float>& raised)
                               {
                                   EXPECT_EQ (raised.getNumChannels(), 1);
                                   EXPECT_EQ (raised.getNumSamples(), 1200); }));
}
} // namespace vlm::dsp
