/*
 * Pins down what the saturation modes remember between samples and which parameters reach their
 * sound. The typed tests run once for each type in StatefulModes: they prepare a mode, feed it
 * seeded noise and read its channel states back as plain floats. Several rules are checked against
 * a twin mode that gets the same preparation and the input the rule calls equivalent, so results
 * are compared exactly, without a tolerance. The plain tests at the end render whole buffers
 * through the entries of allModes() and compare two parameter sets.
 */
#include "ModeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace vlm::dsp;
using namespace vlm::dsp::testing;

constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
constexpr auto inf = std::numeric_limits<float>::infinity();

template <typename Mode>
class StatefulModeRules : public ::testing::Test
{
protected:
    using State = typename Mode::ChannelState;

    static Mode makePrepared (int numChannels)
    {
        Mode mode;
        mode.prepare (makeProcessSpec (48000.0, numChannels));
        mode.setParameters (liveParameters());
        return mode;
    }

    static std::vector<float> entry (const Mode& mode, size_t index)
    {
        return fieldsOf (mode.getChannelStates().at (index));
    }

    // Also true when there are no entries at all, so callers check the entry count separately. A
    // NaN field counts as non-zero because it compares unequal to 0.0f.
    static bool allZero (const Mode& mode)
    {
        for (const auto& state : mode.getChannelStates())
            for (const auto f : fieldsOf (state))
                if (f != 0.0f)
                    return false;

        return true;
    }
};

TYPED_TEST_SUITE (StatefulModeRules, StatefulModes, ModeTypeNames);

TYPED_TEST (StatefulModeRules, WithoutChannelsEverySampleGoesThroughTheCurve)
{
    // Two ways to have no channel entries: prepare was not called, or it was called with zero
    // channels. Both must fall back to the stateless curve.
    TypeParam neverPrepared, preparedEmpty;
    preparedEmpty.prepare (makeProcessSpec (48000.0, 0));

    for (auto* mode : { &neverPrepared, &preparedEmpty })
    {
        mode->setParameters (liveParameters());

        for (const auto x : { -3.0f, -0.4f, 0.0f, 0.02f, 0.5f, 0.9f, 6.0f, nan, inf })
        {
            SCOPED_TRACE ("x " + std::to_string (x));
            // EXPECT_EQ uses ==, and NaN is unequal to itself, so the nan input passes only if
            // both calls return a real number.
            EXPECT_EQ (mode->processSample (x, 0), mode->shape (x));
            EXPECT_EQ (mode->processSample (x, 3), mode->shape (x));
        }

        EXPECT_TRUE (mode->getChannelStates().empty());
    }
}

TYPED_TEST (StatefulModeRules, ChannelIndexIsClampedToThePreparedEntries)
{
    struct Row
    {
        int channel;
        size_t entryUsed, entryUntouched;
    };

    const auto noise = makeNoise (300, 0.9f);

    // With two entries the valid indices are 0 and 1, so channel 5 must land on entry 1 and
    // channel -3 on entry 0.
    for (const auto row : { Row { 5, 1, 0 }, Row { -3, 0, 1 } })
    {
        SCOPED_TRACE ("channel " + std::to_string (row.channel));
        auto mode = this->makePrepared (2);
        auto reference = this->makePrepared (2);

        for (const auto x : noise)
            ASSERT_EQ (mode.processSample (x, row.channel), reference.processSample (x, static_cast<int> (row.entryUsed)));

        EXPECT_EQ (this->entry (mode, row.entryUsed), this->entry (reference, row.entryUsed));
        // The other entry must still be all zeros, which shows the stray index did not leak into
        // it. Entries share one type, so entry 0 supplies the field count.
        EXPECT_EQ (this->entry (mode, row.entryUntouched), std::vector<float> (this->entry (mode, 0).size(), 0.0f));
    }
}

TYPED_TEST (StatefulModeRules, PrepareAndResetZeroEveryEntry)
{
    auto mode = this->makePrepared (2);
    const auto noise = makeNoise (200, 0.8f);

    // Reads the entry count on each pass, so the same lambda also fills the third entry after the
    // second prepare.
    const auto run = [&]
    {
        for (const auto x : noise)
            for (int channel = 0; channel < static_cast<int> (mode.getChannelStates().size()); ++channel)
                mode.processSample (x, channel);
    };

    run();
    // Without this check the zero tests below would pass even if the noise never touched the
    // state.
    ASSERT_FALSE (this->allZero (mode));

    mode.prepare (makeProcessSpec (48000.0, 3));
    EXPECT_EQ (mode.getChannelStates().size(), 3u);
    EXPECT_TRUE (this->allZero (mode)) << "old entries are cleared along with the new ones";

    run();
    const auto coefficients = fieldsOf (mode.getCoefficients());
    mode.reset();
    EXPECT_EQ (mode.getChannelStates().size(), 3u);
    EXPECT_TRUE (this->allZero (mode));
    EXPECT_EQ (fieldsOf (mode.getCoefficients()), coefficients) << "reset keeps the coefficients";

    mode.prepare (makeProcessSpec (48000.0, 1));
    EXPECT_EQ (mode.getChannelStates().size(), 1u);
}

TYPED_TEST (StatefulModeRules, NonFiniteInputActsAsSilence)
{
    // Different seeds, so the samples after the bad input are not a replay of the warm-up.
    const auto warmUp = makeNoise (300, 0.9f, 7);
    const auto after = makeNoise (100, 0.9f, 8);

    for (const auto bad : { nan, inf, -inf })
    {
        SCOPED_TRACE ("input " + std::to_string (bad));
        auto mode = this->makePrepared (1);
        auto reference = this->makePrepared (1);

        for (const auto x : warmUp)
        {
            mode.processSample (x, 0);
            reference.processSample (x, 0);
        }

        const auto out = mode.processSample (bad, 0);
        // The twin gets 0.0f at the same moment. Output, stored state and the next 100 samples
        // must then agree, so a bad sample leaves no later trace.
        EXPECT_EQ (out, reference.processSample (0.0f, 0));
        EXPECT_TRUE (std::isfinite (out));

        const auto state = this->entry (mode, 0);
        EXPECT_EQ (state, this->entry (reference, 0));

        for (const auto f : state)
            EXPECT_TRUE (std::isfinite (f));

        for (const auto x : after)
            ASSERT_EQ (mode.processSample (x, 0), reference.processSample (x, 0));
    }
}

// Runs the same stereo noise through a mode prepared and parameterised as given.
std::vector<float> render (const ModeEntry& entry, const ModeParameters& p)
{
    auto mode = entry.make();
    mode->prepare (makeProcessSpec (p.sampleRate, 2));
    mode->setParameters (p);

    // 1024 samples make two blocks of 512. The length must stay a multiple of 512, or the inner
    // loop would read past the end of the noise.
    const auto noise = makeNoise (1024, 1.5f, 99);
    juce::AudioBuffer<float> buffer (2, 512);
    std::vector<float> out;

    for (size_t start = 0; start < noise.size(); start += 512)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (channel, i, noise[start + static_cast<size_t> (i)] * (channel == 0 ? 1.0f : -0.7f));

        mode->process (buffer);

        for (int channel = 0; channel < 2; ++channel)
            out.insert (out.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + 512);
    }

    return out;
}

TEST (SaturationModes, MixAndChannelCountInTheParametersChangeNothing)
{
    for (const auto& entry : allModes())
    {
        SCOPED_TRACE (entry.name);
        auto other = liveParameters();
        other.mix = 0.25f;
        // Differs from the two channels that render() passes to prepare, so a mode that took its
        // channel count from the parameters would show up here.
        other.numChannels = 1;
        EXPECT_EQ (render (entry, liveParameters()), render (entry, other));
    }
}

TEST (SaturationModes, OnlySteelClipFollowsTheCeiling)
{
    for (const auto& entry : allModes())
    {
        SCOPED_TRACE (entry.name);
        auto lowered = liveParameters();
        lowered.ceilingDb = -12.0f;
        // One comparison covers both directions: lowering the ceiling from -1 to -12 dB must alter
        // SteelClip and must leave the others bit-identical.
        const auto changed = render (entry, liveParameters()) != render (entry, lowered);
        EXPECT_EQ (changed, entry.name == "SteelClip");
    }
}
} // namespace
