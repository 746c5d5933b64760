/*
 * Drives the saturation engine with synthetic buffers and checks the samples, the meters and the
 * parameters handed to the modes, partly against references computed in the tests. An engine is
 * prepared first and then fed block by block; its ramps, smoothing and filters carry over between
 * calls, so tests that need steady gains run silence through settle beforehand. makeBuffer builds
 * the input, readMeters copies the levels, and expectBitIdentical compares whole buffers without
 * tolerance. The ramps, the ceiling clip, the level measurement and the auto gain are also tested
 * directly, without an engine. No engine is shared between tests.
 */
#include "engine/dsp/AutoGainState.h"
#include "engine/dsp/EngineChoices.h"
#include "engine/dsp/CeilingClip.h"
#include "engine/dsp/GainRamps.h"
#include "engine/dsp/Levels.h"
#include "engine/dsp/SaturationEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

namespace vlm::dsp
{
namespace
{
    // -0.3 dBFS as a gain, about 0.966, since -0.3 / 20 = -0.015. Reference ramps start from it
    // and one of them is compared exactly with the engine's output, so a rounded constant would
    // not do.
    const float initialCeiling = std::pow (10.0f, -0.015f);

    // The share of the way to its target a smoothed value moves in one block when
    // the engine is prepared for 512-sample blocks at 44.1 kHz:
    // 1 - exp(-512 / (44100 * 0.03)).
    constexpr float smoothingCoefficient = 0.3209f;

    // Unity gains, a 0 dBFS ceiling, auto gain off, host rate, fully dry.
    EngineSettings drySettings()
    {
        // Fields not set here, such as mode, drive and low guard, keep the defaults of
        // EngineSettings.
        EngineSettings s;
        s.inputDb = 0.0f;
        s.outputDb = 0.0f;
        s.ceilingDb = 0.0f;
        s.mix = 0.0f;
        s.autoGain = false;
        s.oversampling = 0;
        return s;
    }

    // The callback receives (channel, sample) and runs through one whole channel before the next.
    // Callbacks that draw random numbers depend on this order for a repeatable signal.
    juce::AudioBuffer<float> makeBuffer (int numChannels, int numSamples, const std::function<float (int, int)>& sample)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, sample (channel, i));

        return buffer;
    }

    float sine (double amplitude, double cyclesPerSample, int i)
    {
        // Computed in double and rounded once at the end, so large sample indices, as used for
        // later blocks, keep an accurate phase.
        return static_cast<float> (amplitude * std::sin (juce::MathConstants<double>::twoPi * cyclesPerSample * i));
    }

    // Runs silence until every gain, mix and ceiling ramp has reached its target.
    void settle (SaturationEngine& engine, const EngineSettings& settings, int numChannels, double sampleRate)
    {
        // 30 ms, longer than the 10 ms ceiling ramp; at 44.1 kHz it rounds up to six blocks, 1536
        // samples. The 0.75 second auto gain ramp is not covered. The engine must have been
        // prepared for at least 256 samples per block.
        const auto total = static_cast<int> (sampleRate * 0.03);

        for (int done = 0; done < total; done += 256)
        {
            juce::AudioBuffer<float> silence (numChannels, 256);
            silence.clear();
            engine.process (silence, settings);
        }
    }

    // A plain copy of the engine's atomic meters. readMeters fills it by position, so the member
    // order here and the order of the loads there have to change together.
    struct Meters
    {
        float inputPeak, outputPeak, inputRms, outputRms, gainReductionDb, autoGainDb;
    };

    Meters readMeters (const SaturationEngine& engine)
    {
        const auto& m = engine.meters;
        return { m.inputPeak.load(), m.outputPeak.load(), m.inputRms.load(), m.outputRms.load(), m.gainReductionDb.load(), m.autoGainDb.load() };
    }

    // Compares with float equality: a NaN fails even against itself, and zeros of either sign
    // count as equal. A failed ASSERT leaves this helper but not the calling test, which goes on.
    void expectBitIdentical (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
    {
        ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());
        ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());

        for (int channel = 0; channel < actual.getNumChannels(); ++channel)
            for (int i = 0; i < actual.getNumSamples(); ++i)
                ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i)) << "channel " << channel << ", sample " << i;
    }
} // namespace

// The input peaks near 1.75, far above the -20 dB ceiling of 0.1, and the input gain is set to +12
// dB. If bypass let either stage through, the samples would change visibly.
TEST (SaturationEngineTest, BypassLeavesAudioBitIdenticalWithMatchingMeters)
{
    SaturationEngine engine;
    engine.prepare (44100.0, 256, 2);

    auto settings = drySettings();
    settings.bypass = true;
    settings.inputDb = 12.0f;
    settings.ceilingDb = -20.0f;

    const auto input = makeBuffer (2, 200, [] (int c, int i)
                                   { return sine (1.5, 0.013 * (c + 1), i) + 0.25f; });
    auto buffer = input;
    engine.process (buffer, settings);

    expectBitIdentical (buffer, input);

    // Both pairs of meters are expected to equal the levels of the untouched input exactly, which
    // holds as long as the engine measures bypassed audio in the same way as measureLevels.
    float peak = 0.0f, rms = 0.0f;
    measureLevels (input, peak, rms);
    const auto m = readMeters (engine);
    EXPECT_EQ (m.inputPeak, peak);
    EXPECT_EQ (m.outputPeak, peak);
    EXPECT_EQ (m.inputRms, rms);
    EXPECT_EQ (m.outputRms, rms);
    EXPECT_EQ (m.gainReductionDb, 0.0f);
    EXPECT_EQ (m.autoGainDb, 0.0f);
}

TEST (SaturationEngineTest, MeasureLevelsGivesPeakAndRms)
{
    const struct
    {
        // The -0.5 row shows that the peak uses absolute values. The rows without channels or
        // samples must give zero levels instead of dividing by a sample count of zero.
        int channels, samples;
        float value, peak, rms;
    } cases[] = { { 2, 4, -0.5f, 0.5f, 0.5f }, { 1, 3, 2.0f, 2.0f, 2.0f }, { 0, 16, 1.0f, 0.0f, 0.0f }, { 2, 0, 1.0f, 0.0f, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.channels << " x " << c.samples);
        const auto buffer = makeBuffer (c.channels, c.samples, [&] (int, int)
                                        { return c.value; });
        // Starts at -1, a level that cannot occur, so that an empty buffer passes just when both
        // results are really written as 0.
        float peak = -1.0f, rms = -1.0f;
        measureLevels (buffer, peak, rms);
        EXPECT_FLOAT_EQ (peak, c.peak);
        EXPECT_FLOAT_EQ (rms, c.rms);
    }

    // A full-scale sine: peak 1, RMS 1/sqrt(2).
    const auto tone = makeBuffer (2, 400, [] (int, int i)
                                  { return sine (1.0, 0.01, i); });
    // 400 samples at 0.01 cycles per sample are four whole periods, so the RMS has no remainder
    // from a partial cycle. Sample 25 falls on a quarter period, where the sine reaches its peak.
    float peak = 0.0f, rms = 0.0f;
    measureLevels (tone, peak, rms);
    EXPECT_NEAR (peak, 1.0f, 1.0e-6f);
    EXPECT_NEAR (rms, 0.70710678f, 1.0e-6f);
}

// Rebuilds the dry path by hand and asks for identical bits. With oversampling on, this also shows
// that the dry signal is neither resampled nor delayed against the input.
TEST (SaturationEngineTest, MixZeroPassesInputThroughDcBlockerAndCeilingOnly)
{
    const struct
    {
        int channels, oversampling;
        float ceilingDb;
    } cases[] = { { 2, 0, 0.0f }, { 1, 0, -6.0f }, { 2, 1, -3.0f }, { 2, 2, -9.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.channels << " channels, oversampling " << c.oversampling << ", ceiling " << c.ceilingDb);
        SaturationEngine engine;
        engine.prepare (44100.0, 256, c.channels);
        auto settings = drySettings();
        settings.oversampling = c.oversampling;
        settings.ceilingDb = c.ceilingDb;
        // Full drive changes the wet signal strongly, so even a small remainder of it in the mix
        // would break the exact comparison.
        settings.drive = 1.0f;
        // The mix starts fully wet after prepare and the ceiling at -0.3 dBFS. Without settling,
        // both would still be moving during the compared block.
        settle (engine, settings, c.channels, 44100.0);

        const auto input = makeBuffer (c.channels, 256, [] (int ch, int i)
                                       { return sine (0.9, 0.007 + 0.003 * ch, i) + 0.1f; });

        // The DC blocker starts from rest after silence.
        const auto level = juce::Decibels::decibelsToGain (c.ceilingDb);
        auto expected = input;

        for (int ch = 0; ch < c.channels; ++ch)
        {
            // Last input and last output of the blocker, separate for each channel and zero at the
            // start.
            float x1 = 0.0f, y1 = 0.0f;

            for (int i = 0; i < expected.getNumSamples(); ++i)
            {
                const auto x = expected.getSample (ch, i);
                // On channel 0 the first input is 0.1, so y = 0.1; the second is about 0.1396, so
                // y = 0.0995 + 0.0396 = 0.1391. The grouping of the operations matters, because
                // another order could round differently.
                const auto y = 0.995f * y1 + (x - x1);
                x1 = x;
                // The feedback keeps the value before clipping. Storing the limited sample would
                // let the ceiling alter the filter's later output.
                y1 = y;
                expected.setSample (ch, i, juce::jlimit (-level, level, y));
            }
        }

        auto buffer = input;
        engine.process (buffer, settings);
        expectBitIdentical (buffer, expected);
    }
}

TEST (SaturationEngineTest, CeilingClipsAndReportsGainReductionAfterOutputMeters)
{
    const struct
    {
        // A full-scale sine against a -6 dB ceiling is cut to 10^(-6/20) = 0.501, a reduction of 6
        // dB. The 0.3 sine stays below that ceiling, so its reduction is 0.
        double amplitude;
        float ceilingDb, clippedPeak, gainReductionDb;
    } cases[] = { { 1.0, -6.0f, 0.501f, 6.0f }, { 1.0, -12.0f, 0.251f, 12.0f }, { 0.3, -6.0f, 0.3f, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "amplitude " << c.amplitude << ", ceiling " << c.ceilingDb);
        SaturationEngine engine;
        engine.prepare (44100.0, 512, 2);
        auto settings = drySettings();
        settings.ceilingDb = c.ceilingDb;
        settle (engine, settings, 2, 44100.0);

        // The blocker's start-up transient has died away by the last block.
        juce::AudioBuffer<float> buffer;

        // 2000 samples pass before the last block, by which time the blocker's transient has
        // shrunk by 0.995^2000, to about 0.00004 of its start.
        for (int block = 0; block < 5; ++block)
        {
            buffer = makeBuffer (2, 500, [&] (int, int i)
                                 { return sine (c.amplitude, 0.01, block * 500 + i); });
            engine.process (buffer, settings);
        }

        // At 0.01 cycles per sample the DC blocker lowers the sine by less than 0.1 %, which the
        // tolerances here and below absorb.
        EXPECT_NEAR (buffer.getMagnitude (0, 0, 500), c.clippedPeak, 0.002f);
        EXPECT_NEAR (buffer.getMagnitude (1, 0, 500), c.clippedPeak, 0.002f);

        const auto m = readMeters (engine);
        EXPECT_NEAR (m.gainReductionDb, c.gainReductionDb, 0.05f);
        EXPECT_NEAR (m.outputPeak, c.amplitude, 0.01) << "output meters read the signal before the ceiling";
        EXPECT_NEAR (m.inputPeak, c.amplitude, 0.01);
        EXPECT_NEAR (m.outputRms, c.amplitude / std::sqrt (2.0), 0.01);
    }
}

// For a constant x the blocker's difference term is 0.5 on the first sample and 0 afterwards. What
// remains is y = 0.995 * y1, so sample n is 0.5 * 0.995^n, for example about 0.303 at n = 100.
TEST (SaturationEngineTest, ConstantInputDecaysThroughDcBlocker)
{
    SaturationEngine engine;
    engine.prepare (44100.0, 512, 1);
    const auto settings = drySettings();
    settle (engine, settings, 1, 44100.0);

    juce::AudioBuffer<float> output (1, 2048);

    for (int block = 0; block < 4; ++block)
    {
        auto buffer = makeBuffer (1, 512, [] (int, int)
                                  { return 0.5f; });
        engine.process (buffer, settings);
        // The four blocks are joined so that samples 1000 and 2047 can be checked: they match the
        // formula just when the filter state survives the block edges.
        output.copyFrom (0, block * 512, buffer, 0, 0, 512);
    }

    for (int n : { 0, 1, 10, 100, 1000, 2047 })
        EXPECT_NEAR (output.getSample (0, n), 0.5 * std::pow (0.995, n), 1.0e-5) << "sample " << n;
}

TEST (SaturationEngineTest, SmoothingCoefficientFollowsPreparedBlockSizeOnly)
{
    const struct
    {
        // The same step is expected for a full block, a single sample, an odd length with
        // oversampling and even an empty block. The coefficient comes from the prepared 512
        // samples, not from the length passed to process.
        int blockLength, oversampling;
    } cases[] = { { 512, 0 }, { 1, 0 }, { 37, 2 }, { 0, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "block " << c.blockLength << ", oversampling " << c.oversampling);
        SaturationEngine engine;
        engine.prepare (44100.0, 512, 2);

        EngineSettings from;
        // The first block after prepare takes its targets directly, so this sets a known start at
        // 0 from which the second block makes one smoothing step.
        from.drive = from.character = from.tone = from.bias = from.dynamics = from.mix = 0.0f;
        from.ceilingDb = 0.0f;
        from.lowGuard = 1;
        from.oversampling = c.oversampling;
        juce::AudioBuffer<float> buffer (2, c.blockLength);
        buffer.clear();
        engine.process (buffer, from);

        auto to = from;
        to.drive = to.character = to.tone = to.bias = to.dynamics = to.mix = 1.0f;
        to.ceilingDb = -10.0f;
        to.lowGuard = 4;
        engine.process (buffer, to);

        const auto& p = engine.getMode (0).getParameters();

        for (auto value : { p.drive, p.character, p.tone, p.bias, p.dynamics, p.mix })
            EXPECT_NEAR (value, smoothingCoefficient, 1.0e-4f);

        // One step from 0 towards -10 dB lands at about -3.21 dB.
        EXPECT_NEAR (p.ceilingDb, -10.0f * smoothingCoefficient, 1.0e-3f);
        EXPECT_EQ (p.lowGuardHz, 120.0f) << "the low guard is not smoothed";
    }
}

// A block that changes the mode hands the new mode its targets at once, while blocks that stay in
// a mode approach them gradually. The test alternates between the two kinds.
TEST (SaturationEngineTest, ModeChangeTakesTargetsAndNextBlockSmoothsAgain)
{
    SaturationEngine engine;
    engine.prepare (44100.0, 512, 2);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();

    EngineSettings settings;
    settings.mode = 0;
    settings.drive = 0.0f;
    engine.process (buffer, settings);
    EXPECT_EQ (engine.getMode (0).getParameters().drive, 0.0f) << "the first block takes the targets";

    settings.drive = 1.0f;
    engine.process (buffer, settings);
    const auto steelClipDrive = engine.getMode (0).getParameters().drive;
    EXPECT_GT (steelClipDrive, 0.0f);
    EXPECT_LT (steelClipDrive, 1.0f);

    const struct
    {
        int mode;
        // The last row leaves mode 4 for index 7, which is handled as mode 0, so it counts as a
        // mode change too.
        float drive, tone;
    } changes[] = { { 1, 0.8f, -0.5f }, { 2, 0.1f, 0.4f }, { 3, 0.6f, 1.0f }, { 4, 0.3f, -1.0f }, { 7, 0.9f, 0.2f } };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (testing::Message() << "mode " << change.mode);
        settings.mode = change.mode;
        settings.drive = change.drive;
        settings.tone = change.tone;
        engine.process (buffer, settings);

        // A reference to the mode's live parameters, not a copy: the check after the second
        // process call sees the values of that later block.
        const auto& p = engine.getMode (change.mode).getParameters();
        EXPECT_EQ (p.drive, change.drive);
        EXPECT_EQ (p.tone, change.tone);

        settings.drive = 0.0f;
        engine.process (buffer, settings);
        // With a target of 0, one step leaves 1 - 0.3209 of the old value: 0.8 becomes about
        // 0.543.
        EXPECT_NEAR (p.drive, change.drive * (1.0f - smoothingCoefficient), 1.0e-4f) << "smoothing resumes after the change";
    }

    EXPECT_EQ (&engine.getMode (7), &engine.getMode (0)) << "indices outside 0..4 address Steel Clip";
    EXPECT_EQ (engine.getMode (1).getParameters().tone, -0.5f) << "a mode that was left keeps what it was given";
}

TEST (SaturationEngineTest, SelectingAModeAgainStartsItFromCleanState)
{
    // Two engines see the same audio; one ran the mode before leaving it, the other
    // never ran it. Once the mode is selected again both must sound the same.
    for (int mode = 1; mode <= 4; ++mode)
    {
        SCOPED_TRACE (testing::Message() << "mode " << mode);
        // Picks another mode from 1 to 4: 1 gives 2, and 4 wraps round to 1. Mode 0 is kept free
        // for the block in between.
        const auto otherMode = mode % 4 + 1;
        SaturationEngine usedBefore, neverUsed;
        usedBefore.prepare (44100.0, 256, 2);
        neverUsed.prepare (44100.0, 256, 2);

        EngineSettings settings;
        settings.oversampling = 0;
        settings.drive = 0.8f;
        // Each row gives the modes of usedBefore and neverUsed. They differ in the first two
        // blocks, meet in mode 0 in the third and both select the tested mode in the fourth, so
        // the two engines enter it by the same kind of change.
        const int modesPerBlock[][2] = { { mode, otherMode }, { mode, otherMode }, { 0, 0 }, { mode, mode }, { mode, mode } };

        for (int block = 0; block < 5; ++block)
        {
            auto a = makeBuffer (2, 256, [&] (int c, int i)
                                 { return sine (0.9, 0.003 + 0.002 * c, block * 256 + i) + 0.2f; });
            auto b = a;
            settings.mode = modesPerBlock[block][0];
            usedBefore.process (a, settings);
            settings.mode = modesPerBlock[block][1];
            neverUsed.process (b, settings);

            // From the fourth block on, filter memory left in the mode from the first two blocks
            // would show up as a difference between the engines.
            if (block >= 3)
                expectBitIdentical (a, b);
        }
    }
}

TEST (SaturationEngineTest, ChoicesMapToRatesAndFrequencies)
{
    const struct
    {
        // One number is tried as an index into both lists. 3 and 4 are valid low guard choices but
        // lie outside the oversampling choices and give factor 1; 5 and -1 lie outside both and
        // give factor 1 and 0 Hz.
        int choice, factor;
        float lowGuardHz;
    } cases[] = { { 0, 1, 0.0f }, { 1, 2, 40.0f }, { 2, 4, 60.0f }, { 3, 1, 80.0f }, { 4, 1, 120.0f }, { 5, 1, 0.0f }, { -1, 1, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "choice " << c.choice);
        EXPECT_EQ (oversamplingFactorForChoice (c.choice), c.factor);
        EXPECT_EQ (lowGuardFrequencyForChoice (c.choice), c.lowGuardHz);

        EngineSettings settings;
        settings.lowGuard = c.choice;
        settings.drive = 0.7f;
        settings.ceilingDb = -4.0f;
        // The rate passed in is already multiplied by the factor, and the function is expected to
        // hand it on unchanged.
        const auto p = makeModeParameters (settings, 48000.0 * c.factor, 1);
        EXPECT_EQ (p.lowGuardHz, c.lowGuardHz);
        EXPECT_EQ (p.sampleRate, 48000.0 * c.factor);
        EXPECT_EQ (p.numChannels, 1);
        EXPECT_EQ (p.drive, 0.7f);
        EXPECT_EQ (p.ceilingDb, -4.0f);
    }
}

TEST (SaturationEngineTest, ModeParametersCarryProcessingRate)
{
    const struct
    {
        int maxBlockSize, channels, oversampling;
        // The rate the mode's parameters should name: 48000 times 1, 2 or 4 for choices 0, 1 and
        // 2. Choice 3 is out of range and stays at the host rate.
        double rate;
        bool oversamplerBuilt;
    } cases[] = {
        { 256, 2, 0, 48000.0, false },
        { 256, 2, 1, 96000.0, true },
        { 256, 1, 2, 192000.0, true },
        { 256, 2, 3, 48000.0, false },
        // Without channels or block size there is no oversampler: the mode runs at
        // the host rate while its parameters still name the raised rate.
        { 256, 0, 2, 192000.0, false },
        { 0, 2, 1, 96000.0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "block " << c.maxBlockSize << ", channels " << c.channels << ", oversampling " << c.oversampling);
        SaturationEngine engine;
        engine.prepare (48000.0, c.maxBlockSize, c.channels);

        EngineSettings settings;
        settings.mode = 2;
        settings.oversampling = c.oversampling;
        // In the last two rows the buffer has no channels or no samples; process has to accept it
        // and still update the mode's parameters.
        auto buffer = makeBuffer (c.channels, c.maxBlockSize, [] (int, int i)
                                  { return sine (0.5, 0.01, i); });
        engine.process (buffer, settings);

        const auto& p = engine.getMode (2).getParameters();
        EXPECT_EQ (p.sampleRate, c.rate);
        EXPECT_EQ (p.numChannels, c.channels);
        EXPECT_EQ (engine.getOversamplers().getActive() != nullptr, c.oversamplerBuilt);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
}

// Unlike a change of mode, a change of oversampling must not make the parameters jump. Drive goes
// from 0 to 1 in the same block as the switch from factor 2 to 4 and still moves just 0.3209 of
// the way.
TEST (SaturationEngineTest, OversamplingChangeKeepsParameterSmoothing)
{
    SaturationEngine engine;
    engine.prepare (44100.0, 512, 2);
    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();

    EngineSettings settings;
    settings.mode = 1;
    settings.oversampling = 1;
    settings.drive = 0.0f;
    engine.process (buffer, settings);

    settings.oversampling = 2;
    settings.drive = 1.0f;
    engine.process (buffer, settings);

    const auto& p = engine.getMode (1).getParameters();
    EXPECT_NEAR (p.drive, smoothingCoefficient, 1.0e-4f) << "the switch smooths instead of jumping";
    EXPECT_EQ (p.sampleRate, 4 * 44100.0);
    EXPECT_EQ (engine.getOversamplers().getActiveIndex(), 2);
}

TEST (SaturationEngineTest, AutoGainTargetFollowsLevelDifferenceWithinLimits)
{
    const struct
    {
        // The target is the input level over the wet level in dB, limited to 12 dB either way: 20
        // log10(0.5 / 0.25) = 6.02, while 1.0 against 0.001 would be 60 and is held at 12.
        float inputRms, wetRms, expectedTarget;
    } steps[] = {
        { 0.5f, 0.25f, 6.0206f }, // wet 6 dB below the input
        { 0.0f, 0.0f, 6.0206f }, // silence holds the target
        { 0.5f, 0.0f, 6.0206f }, // silent wet signal holds it too
        { std::numeric_limits<float>::quiet_NaN(), 0.5f, 6.0206f },
        { 0.25f, 0.5f, -6.0206f },
        { 1.0f, 0.001f, 12.0f },
        { 0.001f, 1.0f, -12.0f },
        { 1.0e-6f, 1.0f, -12.0f }, // below the usable level
    };

    // A single state goes through the rows, so their order matters: the silent and NaN rows expect
    // the target left by the row before them.
    AutoGainState autoGain;
    autoGain.prepare (44100.0);

    for (const auto& step : steps)
    {
        SCOPED_TRACE (testing::Message() << "input " << step.inputRms << ", wet " << step.wetRms);
        autoGain.updateTarget (step.inputRms, step.wetRms);
        EXPECT_NEAR (autoGain.gainDb.getTargetValue(), step.expectedTarget, 1.0e-3f);
    }
}

TEST (SaturationEngineTest, AutoGainRampsOverThreeQuarterSecondsAndResetsToZero)
{
    AutoGainState autoGain;
    autoGain.prepare (44100.0);
    autoGain.updateTarget (0.5f, 0.25f);

    // 0.75 s at 44.1 kHz is 33075 samples. With an input of ones, the output samples are the
    // applied gains themselves.
    auto buffer = makeBuffer (2, 33075, [] (int, int)
                              { return 1.0f; });
    autoGain.apply (buffer);

    EXPECT_NEAR (autoGain.currentDb, 6.0206f, 1.0e-3f);
    // The last sample carries the full 6.02 dB, a factor of 2. Halfway the gain is 3.01 dB, a
    // factor of about 1.414, where a ramp linear in gain would give 1.5.
    EXPECT_NEAR (buffer.getSample (0, 33074), 2.0f, 1.0e-3f);
    EXPECT_NEAR (buffer.getSample (1, 16537), juce::Decibels::decibelsToGain (3.0103f), 1.0e-3f) << "linear in dB halfway";
    EXPECT_EQ (buffer.getSample (0, 16537), buffer.getSample (1, 16537));

    // Reset drops the target as well as the current value: no ramp may remain that would move the
    // gain in the next block.
    autoGain.reset();
    EXPECT_EQ (autoGain.currentDb, 0.0f);
    EXPECT_EQ (autoGain.gainDb.getCurrentValue(), 0.0f);
    EXPECT_FALSE (autoGain.gainDb.isSmoothing());
}

TEST (SaturationEngineTest, AutoGainOffReportsZero)
{
    SaturationEngine engine;
    engine.prepare (44100.0, 256, 2);
    auto settings = drySettings();
    settings.mix = 1.0f;

    // Two blocks with auto gain on come first, so the last one checks that switching it off
    // reports 0 in the same block, whatever gain was in use before.
    for (bool on : { true, true, false })
    {
        settings.autoGain = on;
        auto buffer = makeBuffer (2, 256, [] (int, int i)
                                  { return sine (0.5, 0.01, i); });
        engine.process (buffer, settings);
        EXPECT_TRUE (std::isfinite (engine.meters.autoGainDb.load()));

        if (! on)
        {
            EXPECT_EQ (engine.meters.autoGainDb.load(), 0.0f);
        }
    }
}

TEST (SaturationEngineTest, CeilingRampStartsFromMinusPointThreeAfterPrepare)
{
    for (bool preparedTwice : { false, true })
    {
        SCOPED_TRACE (preparedTwice ? "prepared again after settling" : "first prepare");
        SaturationEngine engine;
        engine.prepare (44100.0, 512, 2);
        auto settings = drySettings();
        settings.ceilingDb = -12.0f;

        // Settling at -12 dB first proves that prepare puts the ceiling back to its starting value
        // instead of going on from the last one.
        if (preparedTwice)
        {
            settle (engine, settings, 2, 44100.0);
            engine.prepare (44100.0, 512, 2);
        }

        // A reference ramp of the engine's own kind, 441 steps for 10 ms at 44.1 kHz. The same
        // start, target and step count make exact equality possible.
        GainRamp expectedCeiling;
        expectedCeiling.reset (441);
        expectedCeiling.setCurrentAndTargetValue (initialCeiling);
        expectedCeiling.setTargetValue (juce::Decibels::decibelsToGain (-12.0f));

        // The mix still ramps in from fully wet, so the dry part alone must stay far
        // above the ceiling for every sample of the 10 ms ramp, whatever the mode does.
        auto buffer = makeBuffer (2, 500, [] (int, int)
                                  { return 1.0e4f; });
        engine.process (buffer, settings);

        // While the signal exceeds the ceiling, the output is the ceiling. The ramp steps once per
        // sample for both channels together; stepping per channel would finish it in half the
        // time.
        for (int i = 0; i < 441; ++i)
        {
            const auto level = expectedCeiling.getNextValue();
            ASSERT_EQ (buffer.getSample (0, i), level) << "sample " << i;
            ASSERT_EQ (buffer.getSample (1, i), level) << "sample " << i;
        }

        EXPECT_NEAR (buffer.getSample (0, 0), 0.966f, 0.005f);
        EXPECT_EQ (buffer.getSample (1, 440), juce::Decibels::decibelsToGain (-12.0f)) << "the ramp ends after 10 ms of stereo audio";
    }
}

// Tests the ramp helpers on their own: a ramp takes one step per sample period and applies it to
// both channels, however many channels the buffer has.
TEST (SaturationEngineTest, RampsStepOncePerSamplePeriodOnAllChannels)
{
    GainRamp gain;
    gain.reset (882);
    gain.setCurrentAndTargetValue (1.0f);
    gain.setTargetValue (2.0f);

    auto buffer = makeBuffer (2, 1000, [] (int, int)
                              { return 1.0f; });
    applyRampedGain (gain, buffer);

    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << "sample " << i;

    // Step 882 of 882 falls on index 881, which must equal the target exactly, while index 880 is
    // still below it. Index 440 is step 441, half the ramp, where a multiplicative ramp from 1 to
    // 2 has reached the square root of 2.
    EXPECT_LT (buffer.getSample (1, 880), 2.0f);
    EXPECT_EQ (buffer.getSample (0, 881), 2.0f) << "a 20 ms ramp lasts 882 sample periods";
    EXPECT_NEAR (buffer.getSample (0, 440), std::sqrt (2.0f), 0.01f) << "multiplicative halfway";

    GainRamp ceiling;
    ceiling.reset (441);
    ceiling.setCurrentAndTargetValue (1.0f);
    ceiling.setTargetValue (0.5f);
    // Opposite signs at twice the starting ceiling keep both channels clipped throughout, so the
    // output traces the ramp upwards on one side and downwards on the other.
    auto loud = makeBuffer (2, 441, [] (int c, int)
                            { return c == 0 ? 2.0f : -2.0f; });
    const auto gainReductionDb = applyCeilingClip (ceiling, loud);

    for (int i = 0; i < 441; ++i)
        ASSERT_EQ (loud.getSample (0, i), -loud.getSample (1, i)) << "sample " << i;

    EXPECT_EQ (loud.getSample (0, 440), 0.5f);
    // At the end of the ramp a level of 2.0 meets a ceiling of 0.5: 20 log10(4) = 12.04 dB.
    // Against the starting ceiling of 1.0 it would be 6.02 dB.
    EXPECT_NEAR (gainReductionDb, 12.041f, 1.0e-3f) << "measured on the ramped level";
}

TEST (SaturationEngineTest, IdenticalChannelsStayIdenticalThroughEveryRamp)
{
    for (int oversampling : { 0, 1, 2 })
    {
        SCOPED_TRACE (testing::Message() << "oversampling " << oversampling);
        SaturationEngine stereo, mono;
        stereo.prepare (44100.0, 300, 2);
        mono.prepare (44100.0, 300, 1);

        // A fixed seed gives the same noise in each run, and the generator starts afresh for each
        // oversampling choice.
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

        for (int block = 0; block < 12; ++block)
        {
            EngineSettings settings;
            settings.oversampling = oversampling;
            // The periods of 3, 4, 2 and 5 blocks make the gains change at different times, so
            // ramps overlap in varying combinations. Auto gain joins from block 6 on.
            settings.inputDb = block % 3 == 0 ? 12.0f : -6.0f;
            settings.outputDb = block % 4 == 0 ? -9.0f : 3.0f;
            settings.ceilingDb = block % 2 == 0 ? -12.0f : -1.0f;
            settings.mix = block % 5 == 0 ? 0.2f : 0.9f;
            settings.autoGain = block > 5;

            // The product is taken before the remainder: lengths go from 50 to 275 in steps of 25
            // and then start again, staying within the prepared 300.
            const auto length = 50 + 25 * block % 250;
            auto monoBuffer = makeBuffer (1, length, [&] (int, int)
                                          { return noise (random); });
            // The stereo input has to be copied before the mono engine runs, because process
            // overwrites its buffer.
            auto stereoBuffer = makeBuffer (2, length, [&] (int, int i)
                                            { return monoBuffer.getSample (0, i); });

            mono.process (monoBuffer, settings);
            stereo.process (stereoBuffer, settings);

            for (int i = 0; i < length; ++i)
            {
                ASSERT_EQ (stereoBuffer.getSample (0, i), stereoBuffer.getSample (1, i)) << "block " << block << ", sample " << i;
                ASSERT_EQ (stereoBuffer.getSample (0, i), monoBuffer.getSample (0, i)) << "block " << block << ", sample " << i;
            }
        }
    }
}

// Runs two engines side by side, one with bad samples and one with zeros in their place. Output
// and meters must agree exactly in that block and in the two that follow, so nothing of the bad
// value may stay in a filter, a ramp or the auto gain.
TEST (SaturationEngineTest, NonFiniteInputSamplesAreTreatedAsSilence)
{
    const float badValues[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };

    for (auto bad : badValues)
    {
        for (int oversampling : { 0, 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << "value " << bad << ", oversampling " << oversampling);
            SaturationEngine engine, reference;
            engine.prepare (44100.0, 128, 2);
            reference.prepare (44100.0, 128, 2);

            EngineSettings settings;
            settings.oversampling = oversampling;
            // Auto gain is on because it derives its target from measured levels and keeps it
            // across blocks, so a NaN taken up there would outlast the bad block.
            settings.autoGain = true;
            settings.inputDb = 6.0f;

            for (int block = 0; block < 4; ++block)
            {
                auto buffer = makeBuffer (2, 128, [&] (int c, int i)
                                          { return sine (0.7, 0.02 + 0.01 * c, block * 128 + i); });
                auto expected = buffer;

                if (block == 1)
                {
                    // One bad sample lies inside the block on the left channel and one on the very
                    // last sample of the right, whose value is what a filter would carry into the
                    // next block.
                    buffer.setSample (0, 5, bad);
                    buffer.setSample (1, 127, bad);
                    expected.setSample (0, 5, 0.0f);
                    expected.setSample (1, 127, 0.0f);
                }

                engine.process (buffer, settings);
                reference.process (expected, settings);
                expectBitIdentical (buffer, expected);

                const auto m = readMeters (engine);
                const auto r = readMeters (reference);

                for (auto pair : { std::make_pair (m.inputPeak, r.inputPeak), std::make_pair (m.outputPeak, r.outputPeak), std::make_pair (m.inputRms, r.inputRms), std::make_pair (m.outputRms, r.outputRms), std::make_pair (m.gainReductionDb, r.gainReductionDb), std::make_pair (m.autoGainDb, r.autoGainDb) })
                {
                    EXPECT_TRUE (std::isfinite (pair.first)) << "block " << block;
                    EXPECT_EQ (pair.first, pair.second) << "block " << block;
                }
            }
        }
    }
}

TEST (SaturationEngineTest, OutputStaysFiniteAndUnderRampedCeilingAcrossRatesAndBlockSizes)
{
    const struct
    {
        double sampleRate;
        int maxBlockSize, channels;
    } preparations[] = { { 8000.0, 64, 1 }, { 44100.0, 512, 2 }, { 96000.0, 1, 2 }, { 192000.0, 333, 2 }, { 384000.0, 1024, 1 }, { 22050.0, 128, 2 } };

    std::mt19937 random (11);
    const auto uniform = [&] (float low, float high)
    { return std::uniform_real_distribution<float> (low, high) (random); };

    // One engine prepared again and again, each time with other sizes.
    SaturationEngine engine;

    for (const auto& prep : preparations)
    {
        SCOPED_TRACE (testing::Message() << prep.sampleRate << " Hz, block " << prep.maxBlockSize << ", " << prep.channels << " channels");
        engine.prepare (prep.sampleRate, prep.maxBlockSize, prep.channels);

        GainRamp ceiling;
        // Prepare restarts the engine's ceiling ramp, so its reference is made anew too. The step
        // count is rounded down: 22050 Hz gives 220 steps, not 220.5.
        ceiling.reset (static_cast<int> (std::floor (prep.sampleRate * 0.01)));
        ceiling.setCurrentAndTargetValue (initialCeiling);

        for (int block = 0; block < 10; ++block)
        {
            EngineSettings settings;
            // Yields 0 to 5; 5 lies outside the modes and runs as mode 0.
            settings.mode = static_cast<int> (random() % 6);
            settings.oversampling = static_cast<int> (random() % 3);
            settings.inputDb = uniform (-24.0f, 24.0f);
            settings.outputDb = uniform (-24.0f, 24.0f);
            settings.ceilingDb = uniform (-24.0f, 0.0f);
            settings.mix = uniform (0.0f, 1.0f);
            settings.drive = uniform (0.0f, 1.0f);
            settings.autoGain = random() % 2 == 0;
            settings.bypass = block == 4;

            // Gives 1 to maxBlockSize samples. The cast keeps the remainder in unsigned
            // arithmetic, as the generator's values are unsigned.
            const auto length = 1 + static_cast<int> (random() % static_cast<unsigned> (prep.maxBlockSize));
            const auto input = makeBuffer (prep.channels, length, [&] (int, int)
                                           { return uniform (-2.0f, 2.0f); });
            auto buffer = input;
            engine.process (buffer, settings);

            if (settings.bypass)
            {
                expectBitIdentical (buffer, input);
                // The reference ramp gets neither a target nor steps for a bypassed block: the
                // engine's ceiling is expected to stand still during bypass and to go on from
                // there.
                continue;
            }

            ceiling.setTargetValue (juce::Decibels::decibelsToGain (settings.ceilingDb));

            for (int i = 0; i < length; ++i)
            {
                // Drawn once per sample, outside the channel loop, to match the engine's one step
                // per sample period.
                const auto level = ceiling.getNextValue();

                for (int ch = 0; ch < prep.channels; ++ch)
                {
                    const auto y = buffer.getSample (ch, i);
                    ASSERT_TRUE (std::isfinite (y)) << "block " << block << ", sample " << i;
                    ASSERT_LE (std::abs (y), level) << "block " << block << ", sample " << i;
                }
            }

            const auto m = readMeters (engine);

            for (auto value : { m.inputPeak, m.outputPeak, m.inputRms, m.outputRms, m.gainReductionDb, m.autoGainDb })
                ASSERT_TRUE (std::isfinite (value)) << "block " << block;
        }
    }
}

TEST (SaturationEngineTest, BypassedNonFiniteSamplesLeaveTheMetersFinite)
{
    const float badValues[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };

    for (auto bad : badValues)
    {
        SCOPED_TRACE (testing::Message() << "value " << bad);
        SaturationEngine engine;
        engine.prepare (48000.0, 64, 2);

        auto settings = drySettings();
        settings.bypass = true;

        // The bad sample is the tenth on the second channel; the other 127 of the 128 samples are
        // 0.5.
        const auto input = makeBuffer (2, 64, [&] (int c, int i)
                                       { return c == 1 && i == 9 ? bad : 0.5f; });
        // Kept apart from the input for a comparison by bytes, since a NaN would fail
        // expectBitIdentical even when passed through unchanged.
        auto buffer = input;
        engine.process (buffer, settings);

        // The host's own audio passes as it came, bad sample included.
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (1), input.getReadPointer (1), 64 * sizeof (float)), 0);

        // The levels count the bad sample as silence.
        const auto m = readMeters (engine);
        // The bad sample adds nothing to the sum but still counts in the divisor: sqrt(127 * 0.25
        // / 128), about 0.498.
        const auto rms = 0.5f * std::sqrt (127.0f / 128.0f);
        EXPECT_EQ (m.inputPeak, 0.5f);
        EXPECT_EQ (m.outputPeak, 0.5f);
        EXPECT_NEAR (m.inputRms, rms, 1.0e-6f);
        EXPECT_NEAR (m.outputRms, rms, 1.0e-6f);
    }
}

TEST (SaturationEngineTest, ARisingCeilingNeverLetsASampleAboveItsNewLevel)
{
    // The ceiling's ramp multiplies its way up; its rounding once carried long
    // ramps past their target, above 0 dBFS, and a ramp that had passed it went
    // on unclipped in the blocks that followed.
    for (const auto sampleRate : { 44100.0, 96000.0, 176400.0, 192000.0 })
    {
        for (const auto toDb : { 0.0f, -0.3f, -6.0f })
        {
            const auto target = juce::Decibels::decibelsToGain (toDb);
            auto loudest = 0.0f;

            // Many starting levels are tried, because how the rounding adds up depends on the
            // ratio between start and target. For a target of -6 dB this makes 17 ramps.
            for (auto fromDb = -12.0f; fromDb < toDb; fromDb += 0.37f)
            {
                GainRamp ceiling;
                ceiling.reset (rampStepsFor (sampleRate, 0.01));
                ceiling.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (fromDb));
                ceiling.setTargetValue (target);

                // Short blocks, so that the ramp goes on in a later block than
                // the one in which its rounding passes the target.
                for (int done = 0; done < static_cast<int> (sampleRate * 0.011); done += 37)
                {
                    // A level of 2.0 lies above the highest target of 1.0, so the samples are
                    // clipped throughout and the output shows the ramp's own value.
                    auto buffer = makeBuffer (2, 37, [] (int c, int)
                                              { return c == 0 ? 2.0f : -2.0f; });
                    applyCeilingClip (ceiling, buffer);
                    loudest = juce::jmax (loudest, buffer.getMagnitude (0, 37), buffer.getMagnitude (1, 37));
                }
            }

            // Compared without tolerance: a single rounding step above the target already counts
            // as a failure.
            EXPECT_LE (loudest, target) << sampleRate << " Hz, up to " << toDb << " dBFS";
        }
    }
}
} // namespace vlm::dsp

namespace vlm::dsp
{
// Huge but finite samples, beside the non-finite ones above: no filter state
// may overflow and stay there. Every mode at every oversampling choice must
// give finite output and meters, and fall back to silence (-80 dBFS) within
// two seconds of silence after the bad block: the filters decay from a level
// far beyond any signal, at their usual rate.
TEST (SaturationEngineTest, HugeFiniteSamplesLeaveNoStateStuck)
{
    // Close to the largest float, about 3.4e38, so doubling it or subtracting its negative already
    // overflows.
    const auto huge = 3.0e38f;
    const auto largest = std::numeric_limits<float>::max();

    const struct
    {
        const char* name;
        // Written to both channels from sample 100 on. The longest row, 40 values, ends at sample
        // 139, well inside the block.
        std::vector<float> values;
    } rows[] = {
        { "one +3e38", { huge } },
        { "one -3e38", { -huge } },
        { "+3e38 then -3e38", { huge, -huge } },
        { "alternating largest floats", { largest, -largest, largest, -largest, largest, -largest } },
        { "a run of +3e38", std::vector<float> (40, huge) },
    };

    constexpr int blockSize = 256;
    constexpr double sampleRate = 44100.0;

    for (const auto& row : rows)
    {
        for (int mode = 0; mode < 5; ++mode)
        {
            for (int oversampling : { 0, 1, 2 })
            {
                SCOPED_TRACE (testing::Message() << row.name << ", mode " << mode << ", oversampling " << oversampling);
                SaturationEngine engine;
                engine.prepare (sampleRate, blockSize, 2);

                EngineSettings settings;
                settings.mode = mode;
                settings.oversampling = oversampling;
                settings.autoGain = true;
                settings.inputDb = 0.0f; // unity: the values reach the DC blocker as they are
                // Mostly dry and loud: the dry copy of a huge sample overflows at the output gain.
                settings.mix = 0.3f;
                // +12 dB is a factor of about 3.98: 0.7 * 3.0e38 * 3.98 is about 8.4e38, beyond
                // the float range.
                settings.outputDb = 12.0f;

                // After every gain ramp has reached its target.
                constexpr int badBlock = 5;
                // 88200 / 256 gives 344, plus 5 makes 349 blocks. A blocker state of 3e38 that
                // shrinks by 0.995 per sample needs about 19500 samples, 0.44 s, to fall to 1e-4,
                // so the two seconds leave ample room.
                const auto blocks = 2 * static_cast<int> (sampleRate) / blockSize + badBlock;

                for (int block = 0; block < blocks; ++block)
                {
                    // A tone runs up to and including the bad block, so filters and auto gain are
                    // working when the huge values arrive; silence follows to let them decay.
                    auto buffer = makeBuffer (2, blockSize, [&] (int c, int i)
                                              { return block <= badBlock ? sine (0.5, 0.01 + 0.005 * c, block * blockSize + i) : 0.0f; });

                    if (block == badBlock)
                        for (size_t k = 0; k < row.values.size(); ++k)
                            for (int c = 0; c < 2; ++c)
                                buffer.setSample (c, 100 + static_cast<int> (k), row.values[k]);

                    engine.process (buffer, settings);

                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < blockSize; ++i)
                            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << "block " << block << ", channel " << c << ", sample " << i;

                    const auto m = readMeters (engine);

                    for (auto value : { m.inputPeak, m.outputPeak, m.inputRms, m.outputRms, m.gainReductionDb, m.autoGainDb })
                        ASSERT_TRUE (std::isfinite (value)) << "block " << block;

                    if (block == blocks - 1)
                    {
                        // 1e-4 is -80 dBFS. A state stuck at a large finite value would pass the
                        // finite checks above and fail here.
                        EXPECT_LT (buffer.getMagnitude (0, blockSize), 1.0e-4f);
                        EXPECT_LT (m.outputPeak, 1.0e-4f);
                    }
                }
            }
        }
    }
}
} // namespace vlm::dsp
