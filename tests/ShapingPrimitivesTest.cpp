/*
 * Pins the exact numeric behaviour of the shaping curves, coefficient rules and one-sample filter
 * steps, then ties their four-lane forms to the plain float forms. The table tests compute their
 * results while building a list of rows and hand it to expectCases, which compares row by row.
 * Expected values are literals, formulas written out, or a second call with the argument already
 * clamped. The step tests pass state by reference, so there the order of calls matters. The lane
 * test runs generic lambdas on float, F4 and FiniteF4 and takes the float result as the reference.
 */
#include "engine/dsp/DcBlocker.h"
#include "engine/dsp/ShapingPrimitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace vlm::dsp;

constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
constexpr auto inf = std::numeric_limits<float>::infinity();

// One table row. The call under test has already run when the row is built, so only the comparison
// happens in expectCases.
struct Case
{
    std::string what;
    float actual;
    float expected;
    float tolerance = 0.0f; // 0: the exact float
};

void expectCases (const std::vector<Case>& cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // A non-zero tolerance is an absolute bound, not a relative one. The exact branch uses ==,
        // so it accepts -0 for 0. A NaN result fails in either branch, because no comparison with
        // NaN holds.
        if (c.tolerance == 0.0f)
            EXPECT_EQ (c.actual, c.expected);
        else
            EXPECT_NEAR (c.actual, c.expected, c.tolerance);
    }
}

TEST (ShapingPrimitives, NonFiniteValuesBecomeZero)
{
    // Infinity has to become 0 rather than saturate, while the largest float must pass unchanged,
    // so the cut lies strictly between the two.
    expectCases ({
        { "NaN", finiteOrZero (nan), 0.0f },
        { "+inf", finiteOrZero (inf), 0.0f },
        { "-inf", finiteOrZero (-inf), 0.0f },
        { "finite", finiteOrZero (-1.5f), -1.5f },
        { "largest float", finiteOrZero (std::numeric_limits<float>::max()), std::numeric_limits<float>::max() },
    });
}

TEST (ShapingPrimitives, HardClip)
{
    // The limit is taken by magnitude and floored at 1e-6, and a NaN limit falls to that same
    // floor, with the output keeping the input's sign. An infinite input gives 0, not the limit:
    // non-finite input counts as silence here instead of as a very loud sample.
    expectCases ({
        { "above", shapeHardClip (2.0f, 1.0f), 1.0f },
        { "below", shapeHardClip (-2.0f, 1.0f), -1.0f },
        { "inside", shapeHardClip (0.5f, 1.0f), 0.5f },
        { "negative limit counts by magnitude", shapeHardClip (0.5f, -0.25f), 0.25f },
        { "zero limit", shapeHardClip (2.0f, 0.0f), 1.0e-6f },
        { "NaN limit", shapeHardClip (0.5f, nan), 1.0e-6f },
        { "NaN limit, negative input", shapeHardClip (-0.5f, nan), -1.0e-6f },
        { "NaN input", shapeHardClip (nan, 1.0f), 0.0f },
        { "infinite input", shapeHardClip (inf, 1.0f), 0.0f },
    });
}

TEST (ShapingPrimitives, TanhAndAtanCeilings)
{
    const auto twoOverPi = 0.63661975f;

    // Near 0 the ceiling drops out of the result: 1e-4 * 3 = 3e-4 although the ceiling is 0.5. The
    // drive rows use x = 0.01 to stay off the plateau, since 0.01 * 100 = 1 and 0.01 * 64 = 0.64
    // give clearly different curve values unless the drive is clamped. The atan row needs an input
    // as large as 1e6 because atan nears its limit only like 1/x, whereas tanh does so
    // exponentially.
    expectCases ({
        { "tanh: slope drive near 0", shapeTanhCeiling (1.0e-4f, 3.0f, 0.5f), 3.0e-4f, 1.0e-8f },
        { "tanh: approaches the ceiling", shapeTanhCeiling (50.0f, 2.0f, 0.5f), 0.5f, 1.0e-6f },
        { "tanh: negative ceiling by magnitude", shapeTanhCeiling (-50.0f, 2.0f, -0.5f), -0.5f, 1.0e-6f },
        { "tanh: drive 100 acts as 64", shapeTanhCeiling (0.01f, 100.0f, 1.0f), shapeTanhCeiling (0.01f, 64.0f, 1.0f) },
        { "tanh: negative drive acts as 0", shapeTanhCeiling (0.5f, -3.0f, 1.0f), 0.0f },
        { "tanh: NaN drive acts as 0", shapeTanhCeiling (0.5f, nan, 1.0f), 0.0f },
        { "atan: slope drive * 2/pi near 0", shapeAtanCeiling (1.0e-4f, 3.0f, 0.5f), 3.0e-4f * twoOverPi, 1.0e-8f },
        { "atan: approaches the ceiling", shapeAtanCeiling (1.0e6f, 2.0f, 0.5f), 0.5f, 1.0e-6f },
        { "atan: drive 100 acts as 64", shapeAtanCeiling (0.01f, 100.0f, 1.0f), shapeAtanCeiling (0.01f, 64.0f, 1.0f) },
        { "atan: NaN input", shapeAtanCeiling (nan, 2.0f, 1.0f), 0.0f },
    });

    // A ceiling of 0 leaves a tiny output of at most 1e-6 instead of dividing by zero. The lower
    // check on tanh shows that the ceiling is floored, not treated as a mute.
    for (const auto x : { -10.0f, -0.3f, 0.3f, 10.0f })
    {
        SCOPED_TRACE ("ceiling 0, x = " + std::to_string (x));
        EXPECT_LE (std::abs (shapeTanhCeiling (x, 4.0f, 0.0f)), 1.0e-6f);
        EXPECT_LE (std::abs (shapeAtanCeiling (x, 4.0f, 0.0f)), 1.0e-6f);
        EXPECT_GT (std::abs (shapeTanhCeiling (x, 4.0f, 0.0f)), 0.0f);
    }
}

TEST (ShapingPrimitives, CubicAndRational)
{
    // The first two rows tell the branches apart by one float step: 1 - 1/3 in float rounds to
    // about 0.66666663, while the constant is about 0.66666669. So the input 1 must still take the
    // polynomial x - x^3/3. The rational curve is x / (1 + amount * |x|), giving -3 / (1 + 0.5 *
    // 3) = -1.2. Without the clamp, amount -1 at x = 1 would divide by 0.
    expectCases ({
        { "cubic at 1 from the polynomial", shapeCubic (1.0f), 1.0f - 1.0f / 3.0f },
        { "cubic just above 1 from the constant", shapeCubic (1.0001f), 0.6666667f },
        { "cubic below -1", shapeCubic (-2.0f), -0.6666667f },
        { "cubic inside", shapeCubic (0.5f), 0.5f - 0.125f / 3.0f },
        { "cubic of infinity", shapeCubic (inf), 0.0f },
        { "cubic of NaN", shapeCubic (nan), 0.0f },
        { "rational amount 1", shapeRational (1.0f, 1.0f), 0.5f },
        { "rational amount clamped to 1", shapeRational (1.0f, 2.0f), 0.5f },
        { "rational amount clamped to 0", shapeRational (1.0f, -1.0f), 1.0f },
        { "rational is odd", shapeRational (-3.0f, 0.5f), -3.0f / 2.5f },
        { "rational of NaN", shapeRational (nan, 0.5f), 0.0f },
    });
}

TEST (ShapingPrimitives, SoftKnee)
{
    // Inside the knee the magnitude follows |x| - (|x| - (threshold - knee))^2 / (4 * knee). With
    // threshold 1 and knee 0.2 the knee spans 0.8 to 1.2, and x = 1 gives 1 - 0.04 / 0.8 = 0.95.
    // With threshold 0.05 the knee would start at -0.15, so an input of 0 already lies inside it
    // and gives -0.0225 / 0.8 = -0.0281.
    expectCases ({
        { "identity at threshold - knee exactly", shapeSoftKnee (0.8f, 1.0f, 0.2f), 0.8f },
        { "threshold at threshold + knee exactly", shapeSoftKnee (1.2f, 1.0f, 0.2f), 1.0f },
        { "threshold beyond the knee", shapeSoftKnee (7.0f, 1.0f, 0.2f), 1.0f },
        { "negative beyond the knee", shapeSoftKnee (-7.0f, 1.0f, 0.2f), -1.0f },
        { "knee centre lies a quarter knee below the threshold", shapeSoftKnee (1.0f, 1.0f, 0.2f), 0.95f, 1.0e-6f },
        { "knee is odd", shapeSoftKnee (-1.0f, 1.0f, 0.2f), -0.95f, 1.0e-6f },
        { "silence inside a knee wider than the threshold", shapeSoftKnee (0.0f, 0.05f, 0.2f), -0.0281f, 1.0e-4f },
        { "negative threshold and knee count by magnitude", shapeSoftKnee (7.0f, -1.0f, -0.2f), 1.0f },
        { "NaN input", shapeSoftKnee (nan, 1.0f, 0.2f), 0.0f },
    });

    // The knee joins both pieces without a jump.
    EXPECT_NEAR (shapeSoftKnee (0.8001f, 1.0f, 0.2f), 0.8001f, 1.0e-6f);
    // A distance of 0.0001 inside an edge bends the curve by only 0.0001^2 / 0.8, about 1.25e-8,
    // so the tolerance would expose any real step.
    EXPECT_NEAR (shapeSoftKnee (1.1999f, 1.0f, 0.2f), 1.0f, 1.0e-6f);
}

TEST (ShapingPrimitives, AsymmetricTanh)
{
    // Asymmetry raises the gain of one half-wave by 1 + |asymmetry| and its sign picks which: 0.5
    // * 2 * (1 + 1) = 2 for the positive half, while the negative half stays at -0.5 * 2 = -1. The
    // bias row shows that the curve's value at the bias point is subtracted, so silence stays at
    // exactly 0 even with bias 0.6.
    expectCases ({
        { "positive half-wave doubled", shapeAsymmetricTanh (0.5f, 2.0f, 0.0f, 1.0f), std::tanh (2.0f) },
        { "negative half-wave plain", shapeAsymmetricTanh (-0.5f, 2.0f, 0.0f, 1.0f), std::tanh (-1.0f) },
        { "negative asymmetry doubles the negative half-wave", shapeAsymmetricTanh (-0.5f, 2.0f, 0.0f, -1.0f), std::tanh (-2.0f) },
        { "asymmetry clamped to 1", shapeAsymmetricTanh (0.5f, 2.0f, 0.0f, 5.0f), std::tanh (2.0f) },
        { "bias point gives 0", shapeAsymmetricTanh (0.0f, 3.0f, 0.6f, 0.0f), 0.0f },
        { "drive 100 acts as 64", shapeAsymmetricTanh (0.01f, 100.0f, 0.0f, 0.0f), shapeAsymmetricTanh (0.01f, 64.0f, 0.0f, 0.0f) },
        { "NaN bias acts as 0", shapeAsymmetricTanh (0.5f, 2.0f, nan, 0.0f), std::tanh (1.0f) },
    });

    // With bias and asymmetry at 0 the curve must reduce to std::tanh exactly, so the extra terms
    // may not change even the rounding. The second check asks for exact odd symmetry.
    for (const auto x : { 0.05f, 0.3f, 1.7f })
    {
        SCOPED_TRACE ("symmetric, x = " + std::to_string (x));
        EXPECT_EQ (shapeAsymmetricTanh (x, 2.5f, 0.0f, 0.0f), std::tanh (2.5f * x));
        EXPECT_EQ (shapeAsymmetricTanh (-x, 2.5f, 0.0f, 0.0f), -shapeAsymmetricTanh (x, 2.5f, 0.0f, 0.0f));
    }
}

TEST (ShapingPrimitives, CoefficientRules)
{
    const auto dnan = std::numeric_limits<double>::quiet_NaN();

    // The coefficients follow 1 - exp(-2 * pi * f / rate): 60 Hz at 48 kHz gives 1 - exp(-0.00785)
    // = 0.0078232. An unusable rate gives 1, which makes a one-pole follow its input. For bands
    // the upper bound wins over the lower one: at rate 10, 0.45 * 10 = 4.5 Hz is used although it
    // is below 10 Hz. The floors differ, 1e-4 for low guard and band but 0.001 for tone.
    expectCases ({
        { "low guard off", lowGuardCoefficient (0.0f, 48000.0), 1.0f },
        { "low guard without a rate", lowGuardCoefficient (60.0f, 0.0), 1.0f },
        { "low guard with a NaN rate", lowGuardCoefficient (60.0f, dnan), 1.0f },
        { "low guard 60 Hz at 48 kHz", lowGuardCoefficient (60.0f, 48000.0), 0.0078232f, 1.0e-6f },
        { "low guard floor", lowGuardCoefficient (0.001f, 384000.0), 1.0e-4f },
        { "tone without a rate", toneLowpassCoefficient (3000.0, 0.0), 1.0f },
        { "tone 2200 Hz at 44.1 kHz", toneLowpassCoefficient (2200.0, 44100.0), 0.269077f, 1.0e-5f },
        { "tone floor", toneLowpassCoefficient (1.0, 48000.0), 0.001f },
        { "band without a rate", bandCoefficient (100.0f, 0.0), 1.0f },
        { "band uses 4.5 Hz when 0.45 * rate is below 10 Hz", bandCoefficient (180.0f, 10.0), 0.94084f, 1.0e-5f },
        { "band lower bound 10 Hz", bandCoefficient (5.0f, 48000.0), bandCoefficient (10.0f, 48000.0) },
        { "band 10 Hz at 48 kHz", bandCoefficient (10.0f, 48000.0), 0.0013081f, 1.0e-7f },
        { "band upper bound 0.45 * rate", bandCoefficient (30000.0f, 48000.0), bandCoefficient (21600.0f, 48000.0) },
        { "band floor", bandCoefficient (10.0f, 1.0e6), 1.0e-4f },
    });
}

TEST (ShapingPrimitives, OnePoleAndEnvelopeSteps)
{
    // The checks below share this state, so each expected value depends on the calls before it.
    // The step is state += coefficient * (input - state): 0.25 + 0.25 * 0.75 = 0.4375.
    auto state = 0.0f;
    EXPECT_EQ (onePoleStep (state, 1.0f, 0.25f), 0.25f);
    EXPECT_EQ (onePoleStep (state, 1.0f, 0.25f), 0.4375f);
    EXPECT_EQ (state, 0.4375f);
    EXPECT_EQ (onePoleStep (state, -2.0f, 1.0f), -2.0f) << "a coefficient of 1 follows the input";
    // The NaN pulls the state halfway from -2 towards 0. Were it let through, it would stay in the
    // state for good.
    EXPECT_EQ (onePoleStep (state, nan, 0.5f), -1.0f) << "a NaN input counts as 0";

    struct EnvelopeCase
    {
        const char* what;
        float envelope, level, expected;
    };

    // Attack 0.2 and release 0.9 are the shares of the old envelope that are kept, not the shares
    // of the new level. Rising gives 0 * 0.2 + 1 * 0.8 = 0.8, falling gives 1 * 0.9 + 0 * 0.1 =
    // 0.9.
    for (const auto& c : { EnvelopeCase { "level equal to the envelope", 0.3f, 0.3f, 0.3f },
                           EnvelopeCase { "rising level keeps the attack share", 0.0f, 1.0f, 0.8f },
                           EnvelopeCase { "falling level keeps the release share", 1.0f, 0.0f, 0.9f },
                           EnvelopeCase { "NaN level counts as 0", 1.0f, nan, 0.9f } })
    {
        SCOPED_TRACE (c.what);
        auto envelope = c.envelope;
        EXPECT_FLOAT_EQ (envelopeStep (envelope, c.level, 0.2f, 0.9f), c.expected);
        EXPECT_FLOAT_EQ (envelope, c.expected) << "the follower keeps its new value";
    }
}

// The block loops run the same templates on four lanes: each lane must give the
// very float the plain path gives, through the guarded lanes for any value and
// through the unguarded ones for moderate values. The curves' tanh and atan
// are left out: only their lane forms are allowed to round differently.
template <typename Primitive>
void expectLanesGiveTheFloat (const char* what, Primitive primitive)
{
    // Groups of four are loaded together, so order matters: 123 shares a load with 1e20, -3e38 and
    // NaN, which shows whether one lane's special value disturbs its neighbour. Values such as 1
    // and 1.0001 sit on either side of a branch.
    const float values[] = { 0.0f, -0.0f, 1.0e-7f, 0.3f, -0.8f, 0.95f, 1.0f, -1.0f, 1.0001f, -1.2f, 2.5f, -7.0f, 123.0f, 1.0e20f, -3.0e38f, nan, inf, -inf, 0.05f, -0.15f };
    constexpr int count = static_cast<int> (std::size (values));
    // Each load reads four floats from the start index, so a count that is not a multiple of 4
    // would read past the array.
    static_assert (count % 4 == 0);

    // Comparing bytes tells 0 from -0, which == would not. NaNs are matched by kind, since their
    // payload bits may differ.
    const auto sameBits = [] (float a, float b)
    { return std::memcmp (&a, &b, sizeof (float)) == 0 || (std::isnan (a) && std::isnan (b)); };

    for (int start = 0; start < count; start += 4)
    {
        float guarded[4], unguarded[4];
        storeLanes (guarded, primitive (loadLanes<F4> (values + start)));
        storeLanes (unguarded, primitive (loadLanes<FiniteF4> (values + start)));

        for (int lane = 0; lane < 4; ++lane)
        {
            const auto x = values[start + lane];
            const auto expected = primitive (x);
            EXPECT_TRUE (sameBits (guarded[lane], expected)) << what << " (" << x << "): lanes " << guarded[lane] << ", float " << expected;

            // NaN fails this comparison too, so it is skipped along with the infinities, 1e20 and
            // -3e38. Their lanes are still computed, only not compared.
            if (std::abs (x) <= 65536.0f)
            {
                EXPECT_TRUE (sameBits (unguarded[lane], expected)) << what << " unguarded (" << x << "): lanes " << unguarded[lane] << ", float " << expected;
            }
        }
    }
}

TEST (ShapingPrimitives, LanesGiveTheFloatBitForBit)
{
    expectLanesGiveTheFloat ("clamp01", [] (auto x)
                             { return clamp01 (x); });
    // Writing constants as decltype (x) gives them the type of x, so one lambda serves both the
    // float and the lane calls.
    expectLanesGiveTheFloat ("clampTo", [] (auto x)
                             { return clampTo (x, decltype (x) (-0.5f), decltype (x) (2.0f)); });
    expectLanesGiveTheFloat ("shapeHardClip", [] (auto x)
                             { return shapeHardClip (x, 0.7f); });
    expectLanesGiveTheFloat ("ceilingCurveArgument", [] (auto x)
                             { return ceilingCurveArgument (x, 3.0f, 0.8f); });
    // Here the drive varies per lane and meets both clamps: 2.5 * 40 = 100 exceeds 64 and -0.8 *
    // 40 is negative, while 0.3 * 40 = 12 lies between them.
    expectLanesGiveTheFloat ("ceilingCurveArgument, lanes as drive", [] (auto x)
                             { return ceilingCurveArgument (decltype (x) (0.5f), x * 40.0f, 1.0f); });
    expectLanesGiveTheFloat ("tanhCeilingFromTanh", [] (auto x)
                             { return tanhCeilingFromTanh (x, -0.8f); });
    expectLanesGiveTheFloat ("atanCeilingFromAtan", [] (auto x)
                             { return atanCeilingFromAtan (x, 0.8f); });
    expectLanesGiveTheFloat ("shapeCubic", [] (auto x)
                             { return shapeCubic (x); });
    expectLanesGiveTheFloat ("shapeRational", [] (auto x)
                             { return shapeRational (x, 0.6f); });
    expectLanesGiveTheFloat ("shapeSoftKnee", [] (auto x)
                             { return shapeSoftKnee (x, 1.0f, 0.2f); });
    // The knee reaches up to 0.05 + 0.2 = 0.25, so 0 and -0 fall inside it and give a non-zero
    // result. Lanes and float must therefore agree on the sign chosen for each zero.
    expectLanesGiveTheFloat ("shapeSoftKnee, knee wider than the threshold", [] (auto x)
                             { return shapeSoftKnee (x, 0.05f, 0.2f); });
    // The arguments are compared before tanh is applied, as everything up to that point must match
    // bit for bit.
    expectLanesGiveTheFloat ("asymmetric curve argument", [] (auto x)
                             { return asymmetricTanhArguments (x, 2.0f, 0.3f, 0.7f).curve; });
    expectLanesGiveTheFloat ("asymmetric curve argument, negative asymmetry", [] (auto x)
                             { return asymmetricTanhArguments (x, 2.0f, -0.3f, -0.7f).curve; });
    expectLanesGiveTheFloat ("asymmetric bias point, lanes as bias and drive", [] (auto x)
                             { return asymmetricTanhArguments (decltype (x) (0.1f), x * 30.0f, x, 0.2f).biasPoint; });
    // Returns the state written through the reference; the next case checks the return value
    // instead.
    expectLanesGiveTheFloat ("onePoleStep", [] (auto x)
                             { auto state = decltype (x) (0.25f); onePoleStep (state, x, 0.3f); return state; });
    expectLanesGiveTheFloat ("onePoleStep, lanes as state", [] (auto x)
                             { auto state = x; return onePoleStep (state, decltype (x) (0.5f), 0.3f); });
    expectLanesGiveTheFloat ("envelopeStep", [] (auto x)
                             { auto envelope = decltype (x) (0.4f); return envelopeStep (envelope, absolute (x), 0.2f, 0.9f); });
    // In the second group -0.8 and -1 rise towards 0.4 while 0.95 and 1 fall, so attack and
    // release must be chosen per lane.
    expectLanesGiveTheFloat ("envelopeStep, lanes as envelope", [] (auto x)
                             { auto envelope = x; return envelopeStep (envelope, decltype (x) (0.4f), 0.2f, 0.9f); });
    expectLanesGiveTheFloat ("lowGuardStep", [] (auto x)
                             { auto low = decltype (x) (0.1f); return lowGuardStep (low, finiteOrZero (x), 0.01f, 0.45f) + low; });
    // Non-finite inputs reach the step as 0. The history starts at non-zero values, so that it
    // contributes to the result even for an input of 0.
    expectLanesGiveTheFloat ("dcBlockStep", [] (auto x)
                             { auto x1 = decltype (x) (0.2f), y1 = decltype (x) (-0.1f); return dcBlockStep (x1, y1, finiteOrZero (x), 0.995f); });
}
} // namespace
