/*
 * Checks five saturation modes for exact equality with plain reference functions, both for the
 * running signal and for the static shaping curve. Each test hands two lambdas to one shared
 * template, which builds a fresh mode and a fresh reference state per parameter case and then
 * feeds both the same samples. Mode and reference state must advance in lockstep: one skipped or
 * extra sample on either side would shift everything after it. Parameters change only between
 * blocks, through setParameters().
 */
#include "ModeReference.h"
#include "ModeTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace vlm::dsp;
using namespace vlm::dsp::testing;

std::vector<ModeParameters> parameterCases()
{
    std::vector<ModeParameters> cases { ModeParameters {}, liveParameters (44100.0) };

    struct Values
    {
        float drive, character, tone, bias, dynamics, ceilingDb, lowGuardHz;
        double sampleRate;
    };

    // The last row lies outside the parameters' ranges: it shows where a term is clamped and where not.
    for (const auto v : { Values { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, -24.0f, 120.0f, 176400.0 },
                          Values { 1.0f, 0.0f, -1.0f, -1.0f, 0.0f, 0.0f, 0.0f, 88200.0 },
                          Values { 0.0f, 0.3f, 0.35f, 0.6f, 0.7f, -6.0f, 40.0f, 44100.0 },
                          Values { 1.3f, -0.2f, 1.5f, -2.0f, 1.4f, 4.0f, 200.0f, 96000.0 } })
    {
        ModeParameters p;
        p.drive = v.drive;
        p.character = v.character;
        p.tone = v.tone;
        p.bias = v.bias;
        p.dynamics = v.dynamics;
        p.ceilingDb = v.ceilingDb;
        p.lowGuardHz = v.lowGuardHz;
        p.sampleRate = v.sampleRate;
        cases.push_back (p);
    }

    return cases;
}

std::vector<float> testInput()
{
    auto input = makeNoise (1024, 1.6f, 42);
    // The two non-finite samples fall in blocks 0 and 1 (100 and 500 with 256 per block), so
    // blocks 2 and 3 show whether the state has survived them.
    input[100] = std::numeric_limits<float>::quiet_NaN();
    input[500] = std::numeric_limits<float>::infinity();
    return input;
}

// The mode against its plain chain, sample for sample, with the parameters
// moving from block to block as the engine's smoothing moves them.
template <typename Mode, typename State, typename Chain, typename Shape>
void expectMatchesReference (Chain chain, Shape shape)
{
    const auto input = testInput();
    int caseIndex = 0;

    for (const auto& base : parameterCases())
    {
        SCOPED_TRACE ("parameter case " + std::to_string (caseIndex++));
        Mode mode;
        // The spec stays at 44100 for all cases; a case's own rate reaches the mode through
        // p.sampleRate in setParameters().
        mode.prepare (makeProcessSpec (44100.0, 1));
        State state;

        for (size_t block = 0; block < 4; ++block)
        {
            auto p = base;
            // Drive is scaled by 0.85, 0.90, 0.95 and 1.00 over the four blocks, while tone falls
            // by 0, 0.1, 0.2 and 0.3.
            p.drive *= 0.85f + 0.05f * static_cast<float> (block);
            p.tone -= 0.1f * static_cast<float> (block);
            mode.setParameters (p);

            // Exact equality also rejects NaN, which never equals itself, so a NaN output fails
            // even if both sides produce it.
            for (size_t i = block * 256; i < (block + 1) * 256; ++i)
                ASSERT_EQ (mode.processSample (input[i], 0), chain (input[i], state, p)) << "sample " << i;

            // The step is a power of two, so x stays exact and reaches 3.0. The sweep sits between
            // blocks, so a shape() that disturbed the running state would show in the next block.
            for (auto x = -3.0f; x <= 3.0f; x += 0.0625f)
                ASSERT_EQ (mode.shape (x), shape (x, p)) << "shape at " << x;
        }
    }
}

// Stands in as the state of a chain that keeps none, so that the template can still construct one
// and pass it on.
struct NoState
{
};

TEST (ModeReference, SteelClipMatchesItsPlainChain)
{
    expectMatchesReference<SteelClipMode, NoState> ([] (float x, NoState&, const ModeParameters& p)
                                                    { return reference::steelClip (x, p); },
                                                    [] (float x, const ModeParameters& p)
                                                    { return reference::steelClip (x, p); });
}

TEST (ModeReference, VelmorLiftMatchesItsPlainChain)
{
    expectMatchesReference<VelmorLiftMode, reference::VelmorLiftState> (
        [] (float x, reference::VelmorLiftState& s, const ModeParameters& p)
        { return reference::velmorLift (x, s, p); },
        [] (float x, const ModeParameters& p)
        {
            // The last two arguments are made from x itself here, as the curve has no running
            // state to take them from; x is filtered first so that all three agree.
            x = finiteOrZero (x);
            return reference::velmorLiftSaturate (x, p, std::abs (x), x);
        });
}

TEST (ModeReference, ClubHeatMatchesItsPlainChain)
{
    expectMatchesReference<ClubHeatMode, reference::ClubHeatState> (
        [] (float x, reference::ClubHeatState& s, const ModeParameters& p)
        { return reference::clubHeat (x, s, p); },
        [] (float x, const ModeParameters& p)
        { return reference::clubHeatShape (x, p); });
}

TEST (ModeReference, BassForgeMatchesItsPlainChain)
{
    expectMatchesReference<BassForgeMode, reference::BassForgeState> (
        [] (float x, reference::BassForgeState& s, const ModeParameters& p)
        { return reference::bassForge (x, s, p); },
        [] (float x, const ModeParameters& p)
        { return reference::bassForgeShape (x, p); });
}

TEST (ModeReference, TapeAlloyMatchesItsPlainChain)
{
    expectMatchesReference<TapeAlloyMode, reference::TapeAlloyState> (
        [] (float x, reference::TapeAlloyState& s, const ModeParameters& p)
        { return reference::tapeAlloy (x, s, p); },
        [] (float x, const ModeParameters& p)
        { return reference::tapeAlloyShape (x, p); });
}
} // namespace
