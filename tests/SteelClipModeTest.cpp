/*
 * Checks the hard-clipping mode through its output, one sample at a time. With no drive the mode
 * must equal the shared soft-knee function exactly; for odd ceilings it must equal a second
 * instance given the ceiling it should fall back to. The remaining tests cover non-finite input
 * and the peak level of a sweep across drive, character and ceiling. A mode is ready once
 * setParameters() has run, and prepare() is not called here.
 */
#include "engine/dsp/modes/SteelClipMode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace
{
using vlm::dsp::ModeParameters;
using vlm::dsp::SteelClipMode;

constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
constexpr auto inf = std::numeric_limits<float>::infinity();

// Covers both signs, the near-linear middle, and inputs far past the threshold. The values 0.9,
// 0.97 and 0.99 sit close to the -0.3 dB threshold of about 0.966, where the knee bends.
const float inputs[] = { -8.0f, -1.2f, -0.97f, -0.5f, -0.05f, 0.0f, 0.01f, 0.3f, 0.9f, 0.99f, 1.0f, 1.5f, 20.0f };

ModeParameters makeParameters (float drive, float character, float ceilingDb)
{
    ModeParameters p;
    p.drive = drive;
    p.character = character;
    p.ceilingDb = ceilingDb;
    return p;
}

TEST (SteelClipMode, WithoutDriveIsTheSoftKneeAtTheCeiling)
{
    for (const auto character : { 0.0f, 0.5f, 1.0f })
    {
        for (const auto ceilingDb : { -0.3f, -6.0f })
        {
            SteelClipMode mode;
            mode.setParameters (makeParameters (0.0f, character, ceilingDb));
            const auto threshold = juce::Decibels::decibelsToGain (ceilingDb);

            for (const auto x : inputs)
            {
                SCOPED_TRACE ("character " + std::to_string (character) + ", ceiling " + std::to_string (ceilingDb)
                              + " dB, x " + std::to_string (x));
                // The knee widens with character from 0.015 to 0.235, and is 0.125 at the middle
                // setting.
                EXPECT_EQ (mode.processSample (x, 0), vlm::dsp::shapeSoftKnee (x, threshold, 0.015f + 0.22f * character));
            }
        }
    }
}

TEST (SteelClipMode, CeilingOutsideItsRangeOrNotFinite)
{
    struct Row
    {
        float ceilingDb;
        float behavesAsDb;
    };

    // Finite ceilings are limited to -24..0 dB, while NaN and infinity fall back to -0.3 dB.
    // Infinity must not be taken for a very high ceiling, which would give 0 dB.
    for (const auto row : { Row { -30.0f, -24.0f }, Row { 3.0f, 0.0f }, Row { nan, -0.3f }, Row { inf, -0.3f } })
    {
        for (const auto drive : { 0.0f, 0.6f, 1.0f })
        {
            SteelClipMode mode, reference;
            mode.setParameters (makeParameters (drive, 0.5f, row.ceilingDb));
            reference.setParameters (makeParameters (drive, 0.5f, row.behavesAsDb));

            for (const auto x : inputs)
            {
                SCOPED_TRACE ("ceiling " + std::to_string (row.ceilingDb) + " dB, drive " + std::to_string (drive)
                              + ", x " + std::to_string (x));
                EXPECT_EQ (mode.processSample (x, 0), reference.processSample (x, 0));
            }
        }
    }

    // At -24 dB full drive lowers the threshold to 0.88 * 0.063, still above its 0.05 floor.
    SteelClipMode lowest;
    lowest.setParameters (makeParameters (1.0f, 0.0f, -30.0f));
    // Had -30 dB been used as it stands, the product would be about 0.028 and the floor would show
    // instead of 0.0555.
    EXPECT_NEAR (lowest.getBlockValues().threshold, 0.88f * 0.0630957f, 1.0e-6f);
}

TEST (SteelClipMode, NonFiniteInputGivesSilence)
{
    SteelClipMode mode;
    mode.setParameters (makeParameters (0.8f, 0.7f, -3.0f));

    for (const auto x : { nan, inf, -inf })
    {
        // A NaN compares unequal to everything, so a NaN leaking through fails this check as well.
        EXPECT_EQ (mode.processSample (x, 0), 0.0f);
        EXPECT_EQ (mode.shape (x), 0.0f);
    }
}

TEST (SteelClipMode, OutputNeverExceedsFourPercentAboveTheThreshold)
{
    for (const auto drive : { 0.0f, 0.5f, 1.0f })
    {
        for (const auto character : { 0.0f, 1.0f })
        {
            for (const auto ceilingDb : { -24.0f, -6.0f, -0.3f, 0.0f })
            {
                SteelClipMode mode;
                mode.setParameters (makeParameters (drive, character, ceilingDb));
                // Full drive takes 12 percent off the threshold: at -6 dB it is 0.88 * 0.501, or
                // 0.441, so the peak has to lie between about 0.397 and 0.459. The lower bound
                // keeps a silent mode from passing.
                const auto threshold = std::clamp ((1.0f - 0.12f * drive) * juce::Decibels::decibelsToGain (ceilingDb), 0.05f, 1.0f);
                auto largest = 0.0f;

                for (auto x = -4.0f; x <= 4.0f; x += 0.001f)
                    largest = std::max (largest, std::abs (mode.processSample (x, 0)));

                SCOPED_TRACE ("drive " + std::to_string (drive) + ", character " + std::to_string (character)
                              + ", ceiling " + std::to_string (ceilingDb) + " dB");
                EXPECT_LE (largest, 1.04f * threshold);
                EXPECT_GT (largest, 0.9f * threshold) << "loud input reaches the threshold's neighbourhood";
            }
        }
    }
}
} // namespace
