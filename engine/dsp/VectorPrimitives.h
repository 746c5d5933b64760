#pragma once

#include "engine/dsp/ShapingPrimitives.h"
#include "engine/dsp/VectorMath.h"

// The shaping primitives over four lanes, each lane computed with the same
// operations in the same order as the scalar form in ShapingPrimitives.h, and
// without branches, so that a mode's chain written once as a template runs on
// float (the plain path) and on F4 (the block loops) alike. Arguments that are
// the same for every lane (limits, thresholds, per-block amounts) stay float.
namespace vlm::dsp
{
inline F4 finiteOrZero (F4 x) noexcept
{
    return _mm_and_ps (isFinite (x).v, x.v);
}

// Known finite: the guard is the identity.
inline FiniteF4 finiteOrZero (FiniteF4 x) noexcept
{
    return x;
}

// A parameter taken from the lanes of the first one, so that a float converts.
template <typename Lanes>
struct SameLanes
{
    using Type = Lanes;
};

template <bool guarded>
using LanesArgument = typename SameLanes<BasicF4<guarded>>::Type;

// v < lo ? lo : (v > hi ? hi : v), NaN passing through, as a maximum and a minimum.
template <bool guarded>
VLM_LANES_INLINE BasicF4<guarded> clampTo (BasicF4<guarded> v, LanesArgument<guarded> lo, LanesArgument<guarded> hi) noexcept
{
    return minimum (maximum (v, lo), hi);
}

template <bool guarded>
VLM_LANES_INLINE BasicF4<guarded> clamp01 (BasicF4<guarded> v) noexcept
{
    return clampTo (v, 0.0f, 1.0f);
}

template <bool guarded>
VLM_LANES_INLINE BasicF4<guarded> shapeHardClip (BasicF4<guarded> x, float limit) noexcept
{
    x = finiteOrZero (x);
    const auto l = std::max (std::abs (finiteOrZero (limit)), 1.0e-6f);
    return clampTo (x, -l, l);
}

template <bool guarded>
VLM_LANES_INLINE BasicF4<guarded> ceilingCurveArgument (BasicF4<guarded> x, LanesArgument<guarded> drive, float ceiling) noexcept
{
    x = finiteOrZero (x);
    const auto k = clampTo (finiteOrZero (drive), 0.0f, 64.0f);
    return (x * k) / ceilingCurveLevel (ceiling);
}

template <bool guarded>
VLM_LANES_INLINE BasicF4<guarded> tanhCeilingFromTanh (BasicF4<guarded> tanhOfArgument, float ceiling) noexcept
{
    return tanhOfArgument * ceilingCurveLevel (ceiling);
}

template <bool guarded>
VLM_LANES_INLINE BasicF4<guarded> atanCeilingFromAtan (BasicF4<guarded> atanOfArgument, float ceiling) noexcept
{
    return atanOfArgument * (ceilingCurveLevel (ceiling) * 0.63661975f);
}

template <bool guarded>
VLM_LANES_INLINE BasicF4<guarded> shapeCubic (BasicF4<guarded> x) noexcept
{
    x = finiteOrZero (x);
    const auto polynomial = x - x * x * x / 3.0f;
    return select (greaterThan (x, 1.0f), 0.6666667f, select (lessThan (x, -1.0f), -0.6666667f, polynomial));
}

template <bool guarded>
VLM_LANES_INLINE BasicF4<guarded> shapeRational (BasicF4<guarded> x, float amount) noexcept
{
    x = finiteOrZero (x);
    const auto a = clampTo (finiteOrZero (amount), 0.0f, 1.0f);
    return x / (a * absolute (x) + 1.0f);
}

template <bool guarded>
VLM_LANES_INLINE BasicF4<guarded> shapeSoftKnee (BasicF4<guarded> x, float threshold, float knee) noexcept
{
    x = finiteOrZero (x);
    const auto t = std::max (std::abs (finiteOrZero (threshold)), 1.0e-6f);
    const auto k = std::max (1.0e-6f, std::abs (finiteOrZero (knee)));
    const auto m = absolute (x);
    const auto lo = t - k;

    const auto width = 2.0f * k;
    const auto p = (m - lo) / width;
    const auto y = (p - 0.5f * p * p) * width + lo;
    const BasicF4<guarded> inKnee = signOf (x) * minimum (y, t);

    return select (lessOrEqual (m, lo), x, select (greaterOrEqual (m, t + k), shapeHardClip (x, t), inKnee));
}

template <bool guarded>
struct AsymmetricTanhArguments4
{
    BasicF4<guarded> curve;
    BasicF4<guarded> biasPoint;
};

template <bool guarded>
VLM_LANES_INLINE AsymmetricTanhArguments4<guarded> asymmetricTanhArguments (BasicF4<guarded> x, LanesArgument<guarded> drive, LanesArgument<guarded> bias, float asymmetry) noexcept
{
    x = finiteOrZero (x);
    const auto k = clampTo (finiteOrZero (drive), 0.0f, 64.0f);
    const auto b = clampTo (finiteOrZero (bias), -1.0f, 1.0f);
    const auto s = clampTo (finiteOrZero (asymmetry), -1.0f, 1.0f);
    const auto h = 0.5f * b;
    const auto u = x + h;
    const auto m = select (greaterOrEqual (u, 0.0f), std::max (0.0f, s), std::max (0.0f, -s));
    return { (m + 1.0f) * k * u, h * k };
}

template <bool guarded>
VLM_LANES_INLINE BasicF4<guarded> onePoleStep (BasicF4<guarded>& state, LanesArgument<guarded> input, float coefficient) noexcept
{
    const auto s = finiteOrZero (state);
    state = (finiteOrZero (input) - s) * finiteOrZero (coefficient) + s;
    return state;
}

template <bool guarded>
VLM_LANES_INLINE BasicF4<guarded> envelopeStep (BasicF4<guarded>& envelope, LanesArgument<guarded> level, float attackKeep, float releaseKeep) noexcept
{
    const auto e = finiteOrZero (envelope);
    const auto a = finiteOrZero (level);
    const auto kept = select (greaterThan (a, e), finiteOrZero (attackKeep), finiteOrZero (releaseKeep));
    envelope = (e - a) * kept + a;
    return envelope;
}
} // namespace vlm::dsp
