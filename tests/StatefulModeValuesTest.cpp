/*
 * Pins the numbers behind the four saturation modes that keep state between samples: points on
 * their curves, filter coefficients and per-block amounts. Modes are reached in two ways. The
 * shared tests build them by name or in turn through allModes(), while the others construct the
 * concrete class to read getCoefficients() and getBlockValues(). In both cases settings go in
 * through setParameters(), after which the derived values are compared with the shared coefficient
 * helpers or with numbers written in tables. Tests that run audio call prepare() and then
 * setParameters() before the first processSample().
 */
#include "ModeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using namespace vlm::dsp;
using namespace vlm::dsp::testing;

constexpr auto quotedTolerance = 5.0e-4f; // the quoted curve values have three digits

struct CurveRow
{
    std::string mode;
    float atHalf; // shape (0.5), default parameters
    float atTen; // shape (10), default parameters
    float biasedZero; // shape (0) with bias, drive and character 0.5
};

TEST (StatefulModeValues, CurvesMatchTheirQuotedValues)
{
    const std::vector<CurveRow> rows {
        { "VelmorLift", 0.679f, 0.929f, 0.0096f },
        { "ClubHeat", 0.907f, 0.942f, 0.124f },
        { "BassForge", 0.605f, 1.05f, -0.031f },
        { "TapeAlloy", 0.661f, 1.05f, -0.051f },
    };

    const auto modes = allModes();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.mode);
        const auto entry = std::find_if (modes.begin(), modes.end(), [&] (auto& e)
                                         { return e.name == row.mode; });
        // Stops the test when a name in the table matches no mode, since the next line
        // dereferences the iterator.
        ASSERT_NE (entry, modes.end());
        const auto mode = entry->make();

        // The first three checks read the curve before setParameters() runs, because the quoted
        // points belong to the defaults of a newly made mode. Moving them below the biased
        // settings would test another curve.
        EXPECT_NEAR (mode->shape (0.5f), row.atHalf, quotedTolerance);
        EXPECT_NEAR (mode->shape (10.0f), row.atTen, quotedTolerance);
        EXPECT_EQ (mode->shape (0.0f), 0.0f) << "no bias, no offset";

        ModeParameters biased;
        biased.bias = 0.5f;
        biased.drive = 0.5f;
        biased.character = 0.5f;
        mode->setParameters (biased);
        EXPECT_NEAR (mode->shape (0.0f), row.biasedZero, quotedTolerance);
    }

    // Past its knee the curve sits exactly on the 1.05 threshold.
    EXPECT_EQ (BassForgeMode().shape (10.0f), 1.05f);
    EXPECT_EQ (TapeAlloyMode().shape (10.0f), 1.05f);
}

TEST (StatefulModeValues, SilenceStaysSilentWithoutBias)
{
    for (const auto& entry : allModes())
    {
        SCOPED_TRACE (entry.name);
        auto mode = entry.make();
        auto p = liveParameters();
        // The bias is overwritten whatever the shared parameters hold, as a bias would by itself
        // give an output at zero input. The comparison with zero is exact over 256 samples, so an
        // offset building up in a filter's state fails it too.
        p.bias = 0.0f;
        mode->prepare (makeProcessSpec (48000.0, 1));
        mode->setParameters (p);

        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (mode->processSample (0.0f, 0), 0.0f) << "sample " << i;
    }
}

struct ToneRow
{
    float tone;
    double cutoffHz;
};

// A mode's tone coefficient for each tone setting, against the low-pass
// coefficient of the cutoff its range promises.
template <typename Mode>
void expectToneCutoffs (const std::vector<ToneRow>& rows)
{
    for (const auto& row : rows)
    {
        SCOPED_TRACE ("tone " + std::to_string (row.tone));
        Mode mode;
        auto p = liveParameters (48000.0);
        p.tone = row.tone;
        mode.setParameters (p);
        // Exact equality makes the mode and the helper agree to the last bit, so a change in the
        // order of operations or the precision of either can fail here.
        EXPECT_EQ (mode.getCoefficients().toneCoefficient, toneLowpassCoefficient (row.cutoffHz, 48000.0));
    }
}

TEST (VelmorLiftMode, CoefficientsAndToneAmounts)
{
    VelmorLiftMode mode;
    EXPECT_EQ (mode.getCoefficients().lowCoefficient, 1.0f);
    EXPECT_EQ (mode.getCoefficients().toneCoefficient, 0.1f);

    // The cutoff runs 900 Hz either way from 2200 Hz. Tone 4 would give 5800 Hz if it were not
    // limited to 1, so it must land on the same 3100 Hz.
    expectToneCutoffs<VelmorLiftMode> ({ { -1.0f, 1300.0 }, { 0.0f, 2200.0 }, { 1.0f, 3100.0 }, { 4.0f, 3100.0 } });

    auto p = liveParameters (48000.0);
    p.lowGuardHz = 0.0f;
    mode.setParameters (p);
    EXPECT_EQ (mode.getCoefficients().lowCoefficient, 1.0f) << "guard off: the low band is the whole signal";
    p.lowGuardHz = 60.0f;
    mode.setParameters (p);
    EXPECT_EQ (mode.getCoefficients().lowCoefficient, lowGuardCoefficient (60.0f, 48000.0));

    struct Row
    {
        float tone, emphasis, deEmphasis;
    };

    // Tone works in one direction here: the rows for -1 and 0 are equal, and going up to 1 adds
    // 0.22 of emphasis and 0.12 of de-emphasis.
    for (const auto row : { Row { -1.0f, 0.08f, 0.04f }, Row { 0.0f, 0.08f, 0.04f }, Row { 1.0f, 0.3f, 0.16f } })
    {
        SCOPED_TRACE ("tone " + std::to_string (row.tone));
        p.tone = row.tone;
        mode.setParameters (p);
        EXPECT_FLOAT_EQ (mode.getBlockValues().emphasis, row.emphasis);
        EXPECT_FLOAT_EQ (mode.getBlockValues().deEmphasis, row.deEmphasis);
    }
}

TEST (ClubHeatMode, CoefficientsAndTilt)
{
    ClubHeatMode mode;
    EXPECT_EQ (mode.getCoefficients().toneCoefficient, 0.1f);
    EXPECT_EQ (mode.getCoefficients().lowCoefficient, 1.0f);

    expectToneCutoffs<ClubHeatMode> ({ { -1.0f, 900.0 }, { 0.0f, 1800.0 }, { 1.0f, 2700.0 } });

    struct Row
    {
        float tone, tilt, darkening;
    };

    auto p = liveParameters (48000.0);
    p.character = 0.5f;

    // The tilt follows 0.06 + 0.18 * tone, which crosses zero at tone -1/3. The darkening is 0.35
    // times the size of a negative tone but a fixed 0.12 from tone 0 upwards, so it jumps at zero
    // instead of passing smoothly through it.
    for (const auto row : { Row { -1.0f, -0.12f, 0.35f }, Row { -1.0f / 3.0f, 0.0f, 0.35f / 3.0f }, Row { 0.0f, 0.06f, 0.12f }, Row { 1.0f, 0.24f, 0.12f } })
    {
        SCOPED_TRACE ("tone " + std::to_string (row.tone));
        p.tone = row.tone;
        mode.setParameters (p);
        // An absolute tolerance, because one expected tilt is zero: EXPECT_FLOAT_EQ allows a few
        // representable steps, and around zero these are far smaller than ordinary rounding
        // residue.
        EXPECT_NEAR (mode.getBlockValues().tilt, row.tilt, 1.0e-7f);
        EXPECT_FLOAT_EQ (mode.getBlockValues().darkening, row.darkening);
    }
}

TEST (ClubHeatMode, DcBlockerLetsTheBiasOffsetDecay)
{
    ClubHeatMode mode;
    ModeParameters p;
    p.bias = 0.5f;
    p.drive = 0.5f;
    p.character = 0.5f;
    mode.prepare (makeProcessSpec (44100.0, 1));
    mode.setParameters (p);

    // These are the settings whose curve value at zero input is quoted above as 0.124, so the
    // first sample still shows a clear offset. Another 2000 samples, about 45 ms at 44.1 kHz, must
    // bring it below 0.001.
    const auto first = mode.processSample (0.0f, 0);
    EXPECT_GT (std::abs (first), 0.05f);

    auto last = first;

    for (int i = 0; i < 2000; ++i)
        last = mode.processSample (0.0f, 0);

    EXPECT_LT (std::abs (last), 1.0e-3f);
}

TEST (BassForgeMode, Coefficients)
{
    const BassForgeMode initial;
    EXPECT_EQ (fieldsOf (initial.getCoefficients()), (std::vector<float> { 0.01f, 0.02f, 0.05f, 0.02f, 0.3f }));

    struct SubRow
    {
        float lowGuardHz, cornerHz;
    };

    // The "lowGuard" choices Off, 40, 60, 80 and 120 Hz.
    for (const auto row : { SubRow { 0.0f, 90.0f }, SubRow { 40.0f, 70.0f }, SubRow { 60.0f, 70.0f }, SubRow { 80.0f, 80.0f }, SubRow { 120.0f, 120.0f } })
    {
        SCOPED_TRACE ("low guard " + std::to_string (row.lowGuardHz));
        BassForgeMode mode;
        auto p = liveParameters (48000.0);
        p.lowGuardHz = row.lowGuardHz;
        mode.setParameters (p);
        EXPECT_EQ (mode.getCoefficients().subCoefficient, bandCoefficient (row.cornerHz, 48000.0));
    }

    struct BandRow
    {
        float character, tone, lowMidHz, bodyHz, aboveSubHz, toneHz;
    };

    // Character and tone move together, so each row pins one end of all four corners at once.
    for (const auto row : { BandRow { 0.0f, -1.0f, 180.0f, 650.0f, 140.0f, 1700.0f },
                            BandRow { 1.0f, 1.0f, 700.0f, 1500.0f, 560.0f, 5500.0f } })
    {
        SCOPED_TRACE ("character " + std::to_string (row.character));
        BassForgeMode mode;
        auto p = liveParameters (48000.0);
        p.character = row.character;
        p.tone = row.tone;
        mode.setParameters (p);
        const auto& c = mode.getCoefficients();
        EXPECT_EQ (c.lowMidCoefficient, bandCoefficient (row.lowMidHz, 48000.0));
        EXPECT_EQ (c.bodyCoefficient, bandCoefficient (row.bodyHz, 48000.0));
        EXPECT_EQ (c.aboveSubCoefficient, bandCoefficient (row.aboveSubHz, 48000.0));
        EXPECT_EQ (c.toneCoefficient, bandCoefficient (row.toneHz, 48000.0));
    }

    // Below about 22 Hz every corner takes 0.45 times the rate: 9 Hz at 20 Hz.
    BassForgeMode slow;
    slow.setParameters (liveParameters (20.0));

    // The expected value is 1 - exp(-2 pi * 9 / 20), about 0.941, and all five coefficients share
    // it because even the lowest corner lies above the 9 Hz cap.
    for (const auto c : fieldsOf (slow.getCoefficients()))
        EXPECT_NEAR (c, 1.0 - std::exp (-9.0 * juce::MathConstants<double>::twoPi / 20.0), 1.0e-6);
}

TEST (BassForgeMode, WithoutSampleRateOnlyTheSubPasses)
{
    BassForgeMode mode;
    ModeParameters p;
    p.drive = 0.5f;
    p.sampleRate = 0.0;
    mode.prepare (makeProcessSpec (0.0, 1));
    mode.setParameters (p);

    // The round brackets matter: they make five elements of 1, where braces would make a list of
    // the two numbers 5 and 1.
    EXPECT_EQ (fieldsOf (mode.getCoefficients()), std::vector<float> (5, 1.0f));

    // With coefficients of 1 the filters have nothing left to settle, so four equal inputs must
    // give the same output from the first sample on.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (mode.processSample (0.5f, 0), 0.49125f, 1.0e-6f) << "sample " << i;
}

TEST (TapeAlloyMode, Coefficients)
{
    const TapeAlloyMode initial;
    EXPECT_EQ (fieldsOf (initial.getCoefficients()), (std::vector<float> { 1.0f, 0.02f, 0.2f, 0.99f }));

    struct SmearRow
    {
        double sampleRate;
        float character, smear, bumpHz;
    };

    // The smear values are exp(-1 / n), n being the time constant in samples: 4 ms at 48 kHz is
    // 192 samples and gives 0.99480, 18 ms is 864 and gives 0.99884. Without a sample rate n falls
    // back to 1, hence 0.36788. The bump corner climbs from 260 Hz by 220 Hz times the character.
    for (const auto row : { SmearRow { 48000.0, 0.0f, 0.99480f, 260.0f }, SmearRow { 48000.0, 1.0f, 0.99884f, 480.0f }, SmearRow { 0.0, 0.5f, 0.36788f, 370.0f } })
    {
        SCOPED_TRACE ("rate " + std::to_string (row.sampleRate) + ", character " + std::to_string (row.character));
        TapeAlloyMode mode;
        auto p = liveParameters (row.sampleRate);
        p.character = row.character;
        mode.setParameters (p);
        EXPECT_NEAR (mode.getCoefficients().smearCoefficient, row.smear, 1.0e-5f);
        EXPECT_EQ (mode.getCoefficients().bumpCoefficient, bandCoefficient (row.bumpHz, row.sampleRate));
    }

    expectToneCutoffs<TapeAlloyMode> ({ { -1.0f, 1100.0 }, { 0.0f, 2600.0 }, { 1.0f, 4100.0 } });
}

TEST (TapeAlloyMode, BumpGainAndRollOff)
{
    struct Row
    {
        float tone, character, bumpWeight, rollOff;
    };

    // From tone 0.35 upwards the bump weight is cut to 0.72 of its value, and the first two rows
    // hold the edge from both sides. The roll-off ignores tone in the rows from 0 up, where
    // character alone lifts it from 0.1 to 0.21, and is much stronger at tone -1.
    for (const auto row : { Row { 0.35f, 0.0f, 0.04f * 0.72f, 0.1f },
                            Row { 0.3499f, 0.0f, 0.04f, 0.1f },
                            Row { 1.0f, 1.0f, 0.17f * 0.72f, 0.21f },
                            Row { 0.0f, 1.0f, 0.17f, 0.21f },
                            Row { -1.0f, 0.0f, 0.04f, 0.62f },
                            Row { -1.0f, 1.0f, 0.17f, 0.74f } })
    {
        SCOPED_TRACE ("tone " + std::to_string (row.tone) + ", character " + std::to_string (row.character));
        TapeAlloyMode mode;
        auto p = liveParameters();
        p.tone = row.tone;
        p.character = row.character;
        mode.setParameters (p);
        EXPECT_FLOAT_EQ (mode.getBlockValues().bumpWeight, row.bumpWeight);
        EXPECT_FLOAT_EQ (mode.getBlockValues().rollOff, row.rollOff);
    }
}
} // namespace
