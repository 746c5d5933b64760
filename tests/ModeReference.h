/*
 * Turns one input sample into one output sample for five saturation chains built from shared
 * shaping curves. steelClip is memoryless; the other chains keep filter and envelope memory in a
 * state struct that the caller owns and passes by reference, so a state has to follow one signal,
 * sample by sample, in order. Inside such a chain the input is made finite, split by one-pole
 * filters, followed by an envelope that eases the drive, shaped, smoothed again and limited. The
 * functions ending in Shape give a static curve for three of the chains, with no state to advance.
 */
#pragma once

#include "engine/dsp/EngineRecords.h"
#include "engine/dsp/ShapingPrimitives.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// A second copy of the five modes' maths, kept on purpose as the oracle for the
// modes' plain and block paths: each per-sample chain written out plainly, every
// parameter term evaluated where it is used, every coefficient worked out on the
// spot. The modes work parameter terms out once per block; they must still match
// these bit for bit. Only the modes' sound may change this file, and it holds
// nothing else: helpers for tests belong in ModeTestSupport.h.
namespace vlm::dsp::reference
{
inline float steelClip (float x, const ModeParameters& p)
{
    const auto d = p.drive;
    const auto cd = clamp01 (d);
    const auto ch = clamp01 (p.character);

    // NaN and infinity both come out as 0, so an infinite input is silenced and not held at the
    // ceiling.
    if (! std::isfinite (x))
        return 0.0f;

    // The finite check comes before the clamp, so a NaN or infinite ceiling becomes -0.3 dB and
    // never reaches the gain conversion.
    auto c = p.ceilingDb;
    c = std::isfinite (c) ? clampTo (c, -24.0f, 0.0f) : -0.3f;
    const auto t0 = juce::Decibels::decibelsToGain (c);
    // Drive lowers the threshold by up to 12%. A 0 dB ceiling at full drive gives 0.88; -24 dB
    // gives about 0.063 * 0.88 = 0.056, still above the 0.05 floor.
    const auto t = clampTo ((1.0f - 0.12f * cd) * t0, 0.05f, 1.0f);
    const auto g = juce::Decibels::decibelsToGain (11.5f * cd);
    const auto u = g * x;
    const auto m = shapeSoftKnee (u, t, 0.015f + 0.22f * ch);
    const auto o = shapeAtanCeiling (u, 3.0f * d + 1.0f, t);
    // Moves from the soft knee towards the arctangent curve, then scales down for the drive. With
    // drive and character at 1 the arctangent share is 22% and the divisor 1.08. The raw drive is
    // used here, while the threshold and input gain use the clamped one.
    const auto y = ((o - m) * d * (0.1f + 0.12f * ch) + m) / (1.0f + 0.08f * d);
    return shapeHardClip (y, 1.04f * t);
}

// pre and post run with the same tone coefficient but need separate memories, because one filters
// the signal before saturation and the other after it.
struct VelmorLiftState
{
    float low = 0, pre = 0, post = 0, envelope = 0;
};

// Crossfades from the tanh curve at a = 0 to the arctangent curve at a = 1; a is clamped, so the
// result stays between the two.
inline float velmorLiftBlend (float v, float k, float a)
{
    const auto t = shapeTanhCeiling (v, k, 1.0f);
    const auto at = shapeAtanCeiling (v, k, 1.0f);
    return t + (at - t) * clamp01 (a);
}

inline float velmorLiftSaturate (float x, const ModeParameters& p, float envelope, float low)
{
    const auto d = p.drive;
    const auto cd = clamp01 (d);
    const auto ch = clamp01 (p.character);
    const auto dyn = clamp01 (p.dynamics);
    x = finiteOrZero (x);
    // Bias ends up within -0.03 to 0.03, as 0.25 * 0.12 = 0.03.
    const auto b = clampTo (p.bias, -0.25f, 0.25f) * 0.12f;
    const auto e = clampTo (finiteOrZero (envelope), 0.0f, 2.0f);
    const auto eFull = clamp01 (2.0f * e);
    const auto eDuck = clampTo (0.18f * e, 0.0f, 0.35f);
    // With the low guard on, strong lows reduce the drive: a low band of 1 gives 0.8, and from
    // 2.25 upwards the factor stays at 0.55. With the guard off it is 1.
    const auto r = p.lowGuardHz > 0.0f ? 1.0f - std::min (0.45f, 0.2f * std::abs (low)) : 1.0f;
    // Quiet passages get extra drive that fades out as the envelope reaches 0.5: with dynamics and
    // character at 1 the first factor falls from 2.4 to 1. The eDuck term works the other way,
    // taking off 18% at an envelope of 1 and at most 35%.
    const auto k = (1.4f * dyn * ch * (1.0f - eFull) + 1.0f) * (1.0f + 8.5f * cd) * (1.0f - eDuck * dyn) * r;
    const auto a = clamp01 (0.4f * ch + 0.35f + 0.2f * d);
    const auto xb = b + x;
    // Subtracting the curve's value at the bias alone makes core exactly 0 for a zero input.
    const auto core = velmorLiftBlend (xb, k, a) - velmorLiftBlend (b, k, a);
    const auto rat = shapeRational ((2.0f * d + 1.0f) * xb, 0.65f * ch + 0.25f);
    const auto cub = shapeCubic ((1.2f * ch + 1.0f) * xb);
    const auto m = (cub - core) * ch * 0.26f + core;
    const auto y = ((rat - m) * d * (0.1f * ch + 0.1f) + m) / (0.1f * d + 1.0f);
    return shapeSoftKnee (y, 1.0f, 0.08f * ch + 0.08f);
}

// The untouched low band goes on to velmorLiftSaturate for its drive reduction, while the signal
// that is shaped carries the lows already turned down.
inline float velmorLift (float x, VelmorLiftState& s, const ModeParameters& p)
{
    x = finiteOrZero (x);
    const auto t = clampTo (p.tone, -1.0f, 1.0f);
    const auto lowC = lowGuardCoefficient (p.lowGuardHz, p.sampleRate);
    const auto toneC = toneLowpassCoefficient (clampTo (2200.0 + 900.0 * static_cast<double> (t), 800.0, 6000.0), p.sampleRate);
    const auto low = onePoleStep (s.low, x, lowC);
    // With the guard on, 35% of the low band is kept. With it off the weight is 1 and the sum
    // gives back x apart from rounding, so replacing it with x could change the last bits.
    const auto u = low * (p.lowGuardHz > 0.0f ? 0.35f : 1.0f) + (x - low);
    const auto pre = onePoleStep (s.pre, u, toneC);
    const auto v = (0.08f + 0.22f * std::max (p.tone, 0.0f)) * (u - pre) + u;
    const auto envelope = envelopeStep (s.envelope, std::abs (v), 0.18f, 0.9975f);
    const auto y = velmorLiftSaturate (v, p, envelope, low);
    const auto post = onePoleStep (s.post, y, toneC);
    // Takes off part of what lies above the tone filter: 4% at tone 0 or below, 16% at tone 1.
    const auto out = y - (0.04f + 0.12f * std::max (p.tone, 0.0f)) * (y - post);
    return shapeHardClip (out, 1.15f);
}

// dcX1 and dcY1 hold the DC blocker's previous input and output; the remaining fields are one-pole
// and envelope memories.
struct ClubHeatState
{
    float toneLowpass = 0, post = 0, low = 0, envelope = 0, dcX1 = 0, dcY1 = 0;
};

// Shared by clubHeat and clubHeatShape, so a change here moves both. The offset o reaches 0.3 at
// full character and bias, and it shifts the asymmetric and rational curves but not the cubic one.
inline float clubHeatCore (float v, float k, const ModeParameters& p)
{
    const auto ch = clamp01 (p.character);
    const auto d = p.drive;
    const auto b = p.bias;
    const auto o = (0.22f * ch + 0.08f) * clampTo (b, -1.0f, 1.0f);
    const auto q = clamp01 (0.2f * std::abs (b) + 0.85f * ch);
    const auto at = shapeAsymmetricTanh (v, k, o, q);
    const auto rat = shapeRational ((o + v) * (1.5f * ch + 1.0f), 0.65f * ch + 0.25f);
    const auto cub = shapeCubic ((0.75f * ch + 1.0f) * v);
    const auto w = (cub - at) * ch * 0.3f + at;
    return (rat - w) * d * (0.12f * ch + 0.08f) + w;
}

inline float clubHeat (float x, ClubHeatState& s, const ModeParameters& p)
{
    x = finiteOrZero (x);
    const auto ch = clamp01 (p.character);
    const auto t = clampTo (p.tone, -1.0f, 1.0f);
    const auto toneC = toneLowpassCoefficient (clampTo (1800.0 + 900.0 * static_cast<double> (t), 500.0, 4500.0), p.sampleRate);
    const auto lowC = lowGuardCoefficient (p.lowGuardHz, p.sampleRate);
    const auto low = onePoleStep (s.low, x, lowC);
    const auto e = low * (p.lowGuardHz > 0.0f ? 0.45f : 1.0f) + (x - low);
    const auto tl = onePoleStep (s.toneLowpass, e, toneC);
    // The weight of the highs runs from -0.12 at tone -1 to 0.24 at tone 1, so it cuts below a
    // tone of about -0.33 and boosts above it.
    const auto e2 = (e - tl) * (0.18f * t + 0.06f) + e;
    const auto envelope = envelopeStep (s.envelope, std::abs (e2), 0.12f, 0.996f);
    const auto u = clampTo (0.2f * envelope, 0.0f, 0.28f);
    // Full drive gives 12.5. An envelope of 1.4 or more takes the largest cut, 28% at dynamics 1,
    // which leaves 9.
    const auto k = (1.0f + 11.5f * clamp01 (p.drive)) * (1.0f - u * p.dynamics);
    const auto v = clubHeatCore (e2, k, p);
    // One-pole DC blocker: a constant v decays to 0 by the factor 0.995 per sample. Both memories
    // are overwritten only after y is worked out, and dcY1 keeps y from before the soft knee, so
    // the limiting stays out of the feedback.
    const auto y = (v - s.dcX1) + 0.995f * s.dcY1;
    s.dcX1 = v;
    s.dcY1 = y;
    const auto c = shapeSoftKnee (y, 1.0f, 0.1f * ch + 0.12f);
    const auto post = onePoleStep (s.post, c, toneC);
    // Below zero the tone alone sets the cut of the highs, up to 35%; from zero up only character
    // does, from 8% to 16%.
    const auto a = t < 0.0f ? 0.35f * std::abs (t) : 0.08f * ch + 0.08f;
    return shapeHardClip (c - (c - post) * a, 1.1f);
}

// With no filters to work on, tone becomes a bend that grows with level: x = 0.5 at tone 1 gives
// 0.5 + 0.02 = 0.52. There is no envelope either, so drive alone sets k.
inline float clubHeatShape (float x, const ModeParameters& p)
{
    x = finiteOrZero (x);
    const auto t = clampTo (p.tone, -1.0f, 1.0f);
    const auto ch = clamp01 (p.character);
    const auto e = std::abs (x) * (t * 0.08f * x) + x;
    const auto k = 1.0f + 11.5f * clamp01 (p.drive);
    const auto v = clubHeatCore (e, k, p);
    return shapeHardClip (shapeSoftKnee (v, 1.0f, 0.1f * ch + 0.12f), 1.1f);
}

struct BassForgeState
{
    float sub = 0, lowMid = 0, bodyLowpass = 0, aboveSubLowpass = 0, post = 0, envelope = 0, subEnvelope = 0;
};

// Expects u with the bias b already added, as both callers do. The curves are blended in one after
// another, each into the result so far, so their order affects the sound; the arctangent of the
// bias alone is subtracted last.
inline float bassForgeCore (float u, float k, float b, const ModeParameters& p)
{
    const auto ch = clamp01 (p.character);
    const auto d = p.drive;
    const auto a = shapeAtanCeiling (u, k, 1.0f);
    const auto t = shapeTanhCeiling (u, 6.5f * d + 1.0f, 1.0f);
    const auto r = shapeRational ((1.2f * ch + 1.0f) * u, 0.75f * ch + 0.25f);
    const auto b1 = (t - a) * (0.38f * ch + 0.18f) + a;
    const auto s = shapeAsymmetricTanh (u, (0.25f * ch + 0.65f) * k, 0.35f * b, 0.42f * ch + 0.18f);
    const auto b2 = (0.18f * ch + 0.3f) * (r - b1) + b1;
    const auto c = shapeCubic ((1.4f * ch + 1.0f) * u);
    const auto b3 = (c - b2) * d * (0.08f * ch + 0.12f) + b2;
    const auto b4 = (s - b3) * d * (0.12f * ch + 0.1f) + b3;
    return b4 - shapeAtanCeiling (b, k, 1.0f);
}

inline float bassForge (float x, BassForgeState& st, const ModeParameters& p)
{
    x = finiteOrZero (x);
    const auto ch = clamp01 (p.character);
    const auto t = clampTo (p.tone, -1.0f, 1.0f);
    const auto d = p.drive;
    const auto cd = clamp01 (d);
    const auto dyn = clamp01 (p.dynamics);
    // Unlike in the other chains, the split stays active with the low guard off, then at 90 Hz.
    const auto subC = bandCoefficient (p.lowGuardHz > 0.0f ? clampTo (p.lowGuardHz, 70.0f, 140.0f) : 90.0f, p.sampleRate);
    const auto lowMidC = bandCoefficient (180.0f + 520.0f * ch, p.sampleRate);
    const auto bodyC = bandCoefficient (650.0f + 850.0f * ch, p.sampleRate);
    const auto aboveC = bandCoefficient (140.0f + 420.0f * ch, p.sampleRate);
    const auto toneC = bandCoefficient (clampTo (3600.0f + 1900.0f * t, 1500.0f, 6000.0f), p.sampleRate);

    const auto sub = onePoleStep (st.sub, x, subC);
    const auto lm = onePoleStep (st.lowMid, x, lowMidC);
    const auto lowMidBand = lm - sub;
    const auto body = onePoleStep (st.bodyLowpass, lowMidBand, bodyC);
    const auto mid = (0.55f * ch + 0.25f) * body + lowMidBand;
    const auto above = onePoleStep (st.aboveSubLowpass, x - sub, aboveC);
    // The sub band is left out of what gets shaped and returns only in the output mix.
    const auto v = (0.75f * ch + 0.65f) * mid + (x - sub) + (0.35f * ch + 0.25f) * above;
    const auto envelope = envelopeStep (st.envelope, std::abs (v), 0.16f, 0.9965f);
    const auto subEnvelope = envelopeStep (st.subEnvelope, std::abs (sub), 0.08f, 0.9992f);
    const auto k = (1.0f - dyn * clampTo (0.18f * envelope, 0.0f, 0.28f)) * (1.0f + 9.5f * cd);
    const auto b = clampTo (0.18f * p.bias, -0.18f, 0.18f);
    const auto w = bassForgeCore (v + b, k, b, p);
    const auto post = onePoleStep (st.post, w, toneC);
    // A separate, slower envelope on the sub band turns down the mid and shaped parts by at most
    // 18%, making room for the sub, which is not scaled by g.
    const auto g = 1.0f - dyn * clampTo (0.16f * subEnvelope, 0.0f, 0.18f);
    const auto out = (0.06f * d + 0.08f * ch + 0.04f) * g * mid + (0.99f - 0.015f * d) * sub + (0.54f * d + 0.3f + 0.34f * ch) * g * post;
    return shapeSoftKnee (out, 1.05f, 0.08f);
}

inline float bassForgeShape (float x, const ModeParameters& p)
{
    x = finiteOrZero (x);
    const auto ch = clamp01 (p.character);
    const auto d = p.drive;
    const auto k = 1.0f + 9.5f * clamp01 (d);
    const auto b = clampTo (0.18f * p.bias, -0.18f, 0.18f);
    const auto w = bassForgeCore (x + b, k, b, p);
    // Moves from the dry input towards the shaped one. The weight is 0.34 with drive and character
    // at 0 and 1.19 with both at 1, which goes beyond the shaped value.
    const auto out = (0.55f * d + 0.34f + 0.3f * ch) * (w - x) + x;
    return shapeSoftKnee (out, 1.05f, 0.08f);
}

struct TapeAlloyState
{
    float low = 0, bump = 0, toneLowpass = 0, smear = 0, envelope = 0, post = 0;
};

inline float tapeAlloy (float x, TapeAlloyState& st, const ModeParameters& p)
{
    x = finiteOrZero (x);
    const auto ch = clamp01 (p.character);
    const auto t = clampTo (p.tone, -1.0f, 1.0f);
    const auto d = p.drive;
    const auto k = 1.0f + 8.5f * clamp01 (d);
    const auto dyn = clamp01 (p.dynamics);

    const auto lowC = lowGuardCoefficient (p.lowGuardHz, p.sampleRate);
    const auto bumpC = bandCoefficient (260.0f + 220.0f * ch, p.sampleRate);
    const auto toneC = toneLowpassCoefficient (clampTo (2600.0 + 1500.0 * static_cast<double> (t), 700.0, 6500.0), p.sampleRate);
    // Smear time constant in samples, 4 to 18 ms: 192 to 864 samples at 48 kHz. The floor of one
    // sample below keeps the division valid at very low rates.
    const auto n = (14.0 * static_cast<double> (ch) + 4.0) * p.sampleRate * 0.001;
    const auto smearC = clampTo (static_cast<float> (std::exp (-1.0 / std::max (n, 1.0))), 0.0f, 0.9999f);

    const auto low = onePoleStep (st.low, x, lowC);
    const auto f = (x - low) + low * (p.lowGuardHz > 0.0f ? 0.55f : 1.0f);
    const auto bump = onePoleStep (st.bump, f, bumpC);
    const auto bumpBand = bump - low;
    const auto tl = onePoleStep (st.toneLowpass, f, toneC);
    const auto q = t >= 0.35f ? 0.72f : 1.0f;
    const auto s = (0.1f * std::max (t, 0.0f) + 0.03f) * (f - tl) + f + (0.13f * ch + 0.04f) * q * bumpBand;
    // This has to follow s and precede m, since the terms below use the smear that already
    // includes the current sample.
    st.smear = (1.0f - smearC) * s + smearC * st.smear;
    const auto m = st.smear;
    const auto b = clampTo (0.12f * p.bias, -0.12f, 0.12f);
    const auto r = (m - s) * ch * 0.12f + (m * ((0.32f * d + 0.16f) * ch) + s) + b;
    const auto envelope = envelopeStep (st.envelope, std::abs (r), 0.1f, 0.998f);
    // Gain reduction from the envelope, applied to the tanh curve's input only. An envelope of 1
    // with dynamics and character at 1 gives 1 / 2.03, about 0.49.
    const auto pc = 1.0f / (envelope * dyn * (0.48f * ch + 0.55f) + 1.0f);
    const auto tt = shapeTanhCeiling (pc * r, k, 1.0f);
    const auto a = shapeAtanCeiling (r, (0.18f * ch + 0.55f) * k, 1.0f);
    const auto rr = shapeRational ((0.75f * ch + 1.0f) * r, 0.46f * ch + 0.14f);
    const auto ss = shapeAsymmetricTanh (r, (0.22f * ch + 0.42f) * k, ch * m * 0.035f + b, 0.2f * ch + 0.06f);
    const auto b1 = (0.38f * ch + 0.34f) * (a - tt) + tt;
    const auto b2 = (rr - b1) * d * (0.1f * ch + 0.05f) + b1;
    const auto b3 = (ss - b2) * d * (0.12f * ch + 0.07f) + b2;
    const auto w = b3 - shapeTanhCeiling (b, k, 1.0f);
    const auto post = onePoleStep (st.post, w, toneC);
    const auto ra = t < 0.0f ? 0.4f * std::abs (t) + 0.22f + 0.12f * ch : 0.11f * ch + 0.1f;
    // Mixes against s, the signal before smear and bias, with 54% to 94% of the shaped signal.
    const auto out = ((w - (w - post) * ra) - s) * (0.4f * ch + 0.54f) + s + bumpBand * ch * 0.035f;
    return shapeSoftKnee (out, 1.05f, 0.08f * ch + 0.12f);
}

// Matches tapeAlloy's curve with the smear equal to the input and the level of v itself in place
// of the envelope. The bias correction is subtracted before the last two blends here but after
// them in tapeAlloy, so the two sequences are not interchangeable.
inline float tapeAlloyShape (float x, const ModeParameters& p)
{
    x = finiteOrZero (x);
    const auto ch = clamp01 (p.character);
    const auto d = p.drive;
    const auto k = 1.0f + 8.5f * clamp01 (d);
    const auto dyn = clamp01 (p.dynamics);
    const auto b = clampTo (0.12f * p.bias, -0.12f, 0.12f);
    const auto v = (0.32f * d + 0.16f) * ch * x + x + b;
    const auto tt = shapeTanhCeiling (v / (std::abs (v) * dyn * (0.48f * ch + 0.55f) + 1.0f), k, 1.0f);
    const auto a = shapeAtanCeiling (v, (0.18f * ch + 0.55f) * k, 1.0f);
    const auto r = shapeRational ((0.75f * ch + 1.0f) * v, 0.46f * ch + 0.14f);
    const auto s = shapeAsymmetricTanh (v, (0.22f * ch + 0.42f) * k, ch * x * 0.035f + b, 0.2f * ch + 0.06f);
    const auto b1 = (0.38f * ch + 0.34f) * (a - tt) + tt - shapeTanhCeiling (b, k, 1.0f);
    const auto b2 = (r - b1) * d * (0.1f * ch + 0.05f) + b1;
    const auto b3 = (s - b2) * d * (0.12f * ch + 0.07f) + b2;
    return shapeSoftKnee ((b3 - x) * (0.4f * ch + 0.54f) + x, 1.05f, 0.08f * ch + 0.12f);
}
} // namespace vlm::dsp::reference
