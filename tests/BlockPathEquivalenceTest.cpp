#include "ModeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

// The engine runs each mode through its block loop (processBlock), which
// evaluates tanh and atan with our own inline four-lane functions and skips the
// finiteness guards on chunks whose values are all moderate; the plain
// per-sample path (process, one processSample per sample with the standard
// functions) stays the reference. Over a minute of driven stereo noise at every
// oversampled rate, with every parameter moving from block to block, the two may
// differ by the rounding of those functions only.
namespace
{
using namespace vlm::dsp;
using namespace vlm::dsp::testing;

constexpr double hostRate = 48000.0;
constexpr int hostBlock = 509; // not a multiple of four nor of the loop's chunk
constexpr int seconds = 60;
constexpr float tolerance = 1.0e-5f;

// Parameters that sweep their whole ranges over the minute, each at its own pace.
ModeParameters parametersAt (double phase, double rate)
{
    const auto wave = [phase] (double cycles, double offset)
    { return static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * (phase * cycles + offset))); };

    ModeParameters p;
    p.drive = 0.65f + 0.35f * wave (3.0, 0.0);
    p.character = 0.5f + 0.5f * wave (5.0, 0.1);
    p.tone = wave (7.0, 0.2);
    p.bias = wave (2.0, 0.3);
    p.dynamics = 0.5f + 0.5f * wave (4.0, 0.4);
    p.ceilingDb = -12.0f + 12.0f * wave (6.0, 0.5);
    const float guards[] = { 0.0f, 40.0f, 60.0f, 80.0f, 120.0f };
    p.lowGuardHz = guards[static_cast<int> (phase * 25.0) % 5];
    p.sampleRate = rate;
    p.numChannels = 2;
    return p;
}

// Noise whose level sweeps from about -30 dBFS to +8 dBFS and back, with a
// few non-finite samples.
void fillDrivenNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, double phase)
{
    const auto levelDb = -11.0 + 19.0 * std::sin (juce::MathConstants<double>::twoPi * phase * 9.0);
    const auto level = static_cast<float> (std::pow (10.0, levelDb / 20.0));

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, (random.nextFloat() * 2.0f - 1.0f) * level);

    if (random.nextInt (50) == 0)
        buffer.setSample (random.nextInt (buffer.getNumChannels()), random.nextInt (buffer.getNumSamples()), random.nextBool() ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity());
}

struct Comparison
{
    float largestDifference = 0.0f;
    bool finite = true;
};

template <typename Mode>
Comparison compareOverAMinute (int factor, int numChannels)
{
    const auto rate = hostRate * factor;
    const auto blockLength = hostBlock * factor;
    const auto numBlocks = static_cast<int> (seconds * hostRate) / hostBlock;

    Mode fast, plain;
    fast.prepare (makeProcessSpec (rate, numChannels));
    plain.prepare (makeProcessSpec (rate, numChannels));

    juce::AudioBuffer<float> input (numChannels, blockLength), fastBuffer (numChannels, blockLength), plainBuffer (numChannels, blockLength);
    juce::Random random (factor * 10 + numChannels);
    Comparison result;

    for (int block = 0; block < numBlocks; ++block)
    {
        const auto phase = static_cast<double> (block) / numBlocks;
        const auto p = parametersAt (phase, rate);
        fast.setParameters (p);
        plain.setParameters (p);

        fillDrivenNoise (input, random, phase);
        fastBuffer.makeCopyOf (input, true);
        plainBuffer.makeCopyOf (input, true);

        fast.processBlock (fastBuffer);
        plain.process (plainBuffer);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* a = fastBuffer.getReadPointer (channel);
            const auto* b = plainBuffer.getReadPointer (channel);

            for (int i = 0; i < blockLength; ++i)
            {
                result.finite = result.finite && std::isfinite (a[i]);
                result.largestDifference = std::max (result.largestDifference, std::abs (a[i] - b[i]));
            }
        }
    }

    return result;
}

template <typename Mode>
class BlockPathEquivalence : public ::testing::Test
{
};

TYPED_TEST_SUITE (BlockPathEquivalence, EveryMode, ModeTypeNames);

TYPED_TEST (BlockPathEquivalence, StereoStaysWithinRoundingOfThePlainPathAtEveryRate)
{
    for (const auto factor : { 1, 2, 4 })
    {
        SCOPED_TRACE (std::to_string (factor) + "x the host rate");
        const auto comparison = compareOverAMinute<TypeParam> (factor, 2);
        EXPECT_TRUE (comparison.finite);
        EXPECT_LE (comparison.largestDifference, tolerance);
        this->RecordProperty ("largestDifference" + std::to_string (factor) + "x", juce::String (comparison.largestDifference, 2, true).toStdString());
    }
}

// Mono runs in one lane; three channels on a two-channel preparation take the
// plain path, the third channel continuing from the second one's state.
TYPED_TEST (BlockPathEquivalence, MonoAndSurplusChannelsMatchThePlainPath)
{
    for (const auto& [prepared, processed] : { std::pair { 1, 1 }, std::pair { 2, 3 } })
    {
        TypeParam fast, plain;
        fast.prepare (makeProcessSpec (hostRate, prepared));
        plain.prepare (makeProcessSpec (hostRate, prepared));
        const auto p = parametersAt (0.37, hostRate);
        fast.setParameters (p);
        plain.setParameters (p);

        juce::Random random (7);
        juce::AudioBuffer<float> fastBuffer (processed, 4096);
        fillDrivenNoise (fastBuffer, random, 0.25);
        juce::AudioBuffer<float> plainBuffer (fastBuffer);

        fast.processBlock (fastBuffer);
        plain.process (plainBuffer);

        for (int channel = 0; channel < processed; ++channel)
            for (int i = 0; i < 4096; ++i)
                ASSERT_NEAR (fastBuffer.getSample (channel, i), plainBuffer.getSample (channel, i), tolerance)
                    << processed << " channels on " << prepared << ", channel " << channel << ", sample " << i;
    }
}

// Chunks whose values are all moderate skip the finiteness guards; that must
// not change a single bit. A lane's result never depends on the other lanes, so
// the left channel of a stereo pair whose right channel is all NaN (every
// chunk guarded) must equal the left channel of an ordinary pair and the same
// signal in mono (chunks unguarded wherever the values allow), at levels up to
// the bound and with every shaping parameter at the ends of its range.
template <typename Mode>
std::vector<float> leftChannelOf (const juce::AudioBuffer<float>& signal, float rightValue, bool extremes, int numChannels)
{
    Mode mode;
    mode.prepare (makeProcessSpec (hostRate * 4, 2));
    juce::AudioBuffer<float> buffer (numChannels, hostBlock);
    std::vector<float> left;

    for (int start = 0; start + hostBlock <= signal.getNumSamples(); start += hostBlock)
    {
        const auto block = start / hostBlock;
        auto p = parametersAt (static_cast<double> (block) / 97.0, hostRate * 4);

        if (extremes)
        {
            p.drive = 1.0f;
            p.character = block % 2 == 0 ? 1.0f : 0.0f;
            p.tone = block % 3 == 0 ? -1.0f : 1.0f;
            p.bias = block % 5 == 0 ? -1.0f : 1.0f;
            p.dynamics = 1.0f;
        }

        mode.setParameters (p);
        buffer.copyFrom (0, 0, signal, 0, start, hostBlock);

        if (numChannels == 2)
            for (int i = 0; i < hostBlock; ++i)
                buffer.setSample (1, i, std::isnan (rightValue) ? rightValue : signal.getSample (1, start + i));

        mode.processBlock (buffer);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + hostBlock);
    }

    return left;
}

template <typename Mode>
class StatefulBlockPath : public ::testing::Test
{
};

TYPED_TEST_SUITE (StatefulBlockPath, StatefulModes, ModeTypeNames);

TYPED_TEST (StatefulBlockPath, UnguardedChunksGiveTheGuardedOutputBitForBit)
{
    for (const auto level : { 0.5f, 8.0f, 40000.0f })
        for (const auto extremes : { false, true })
        {
            SCOPED_TRACE ("level " + std::to_string (level) + (extremes ? ", parameters at their ends" : ""));
            juce::AudioBuffer<float> signal (2, hostBlock * 97);
            juce::Random random (11);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < signal.getNumSamples(); ++i)
                    signal.setSample (channel, i, (random.nextFloat() * 2.0f - 1.0f) * level);

            const auto nan = std::numeric_limits<float>::quiet_NaN();
            const auto guarded = leftChannelOf<TypeParam> (signal, nan, extremes, 2);
            const auto stereo = leftChannelOf<TypeParam> (signal, 0.0f, extremes, 2);
            const auto mono = leftChannelOf<TypeParam> (signal, 0.0f, extremes, 1);

            ASSERT_EQ (guarded.size(), stereo.size());
            EXPECT_EQ (0, std::memcmp (guarded.data(), stereo.data(), guarded.size() * sizeof (float)));
            EXPECT_EQ (0, std::memcmp (guarded.data(), mono.data(), guarded.size() * sizeof (float)));
            EXPECT_TRUE (std::all_of (mono.begin(), mono.end(), [] (float x)
                                      { return std::isfinite (x); }));
        }
}
} // namespace
