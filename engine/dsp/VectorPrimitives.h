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

// v < lo ? lo : (v > hi ? hi : v), NaN passing through, as a maximum and a minimum.
inline F4 clampTo (F4 v, F4 lo, F4 hi) noexcept
{
    return minimum (maximum (v, lo), hi);
}

inline F4 clamp01 (F4 v) noexcept
{
    return clampTo (v, 0.0f, 1.0f);
}

inline F4 shapeHardClip (F4 x, float limit) noexcept
{
    x = finiteOrZero (x);
    const auto l = std::max (std::abs (finiteOrZero (limit)), 1.0e-6f);
    return clampTo (x, F4 (-l), F4 (l));
}

inline F4 ceilingCurveArgument (F4 x, F4 drive, float ceiling) noexcept
{
    x = finiteOrZero (x);
    const auto k = clampTo (finiteOrZero (drive), 0.0f, 64.0f);
    return (x * k) / ceilingCurveLevel (ceiling);
}

inline F4 tanhCeilingFromTanh (F4 tanhOfArgument, float ceiling) noexcept
{
    return tanhOfArgument * ceilingCurveLevel (ceiling);
}

inline F4 atanCeilingFromAtan (F4 atanOfArgument, float ceiling) noexcept
{
    return atanOfArgument * (ceilingCurveLevel (ceiling) * 0.63661975f);
}

inline F4 shapeCubic (F4 x) noexcept
{
    x = finiteOrZero (x);
    const auto polynomial = x - x * x * x / 3.0f;
    return select (greaterThan (x, 1.0f), 0.6666667f, select (lessThan (x, -1.0f), -0.6666667f, polynomial));
}

inline F4 shapeRational (F4 x, float amount) noexcept
{
    x = finiteOrZero (x);
    const auto a = clampTo (finiteOrZero (amount), 0.0f, 1.0f);
    return x / (a * absolute (x) + 1.0f);
}

inline F4 shapeSoftKnee (F4 x, float threshold, float knee) noexcept
{
    x = finiteOrZero (x);
    const auto t = std::max (std::abs (finiteOrZero (threshold)), 1.0e-6f);
    const auto k = std::max (1.0e-6f, std::abs (finiteOrZero (knee)));
    const auto m = absolute (x);
    const auto lo = t - k;

    const auto width = 2.0f * k;
    const auto p = (m - F4 (lo)) / width;
    const auto y = (p - F4 (0.5f) * p * p) * width + lo;
    const auto inKnee = signOf (x) * minimum (y, t);

    return select (lessOrEqual (m, lo), x, select (greaterOrEqual (m, t + k), shapeHardClip (x, t), inKnee));
}

struct AsymmetricTanhArguments4
{
    F4 curve;
    F4 biasPoint;
};

inline AsymmetricTanhArguments4 asymmetricTanhArguments (F4 x, F4 drive, F4 bias, float asymmetry) noexcept
{
    x = finiteOrZero (x);
    const auto k = clampTo (finiteOrZero (drive), 0.0f, 64.0f);
    const auto b = clampTo (finiteOrZero (bias), -1.0f, 1.0f);
    const auto s = clampTo (finiteOrZero (asymmetry), -1.0f, 1.0f);
    const auto h = F4 (0.5f) * b;
    const auto u = x + h;
    const auto m = select (greaterOrEqual (u, 0.0f), std::max (0.0f, s), std::max (0.0f, -s));
    return { (m + 1.0f) * k * u, h * k };
}

inline F4 onePoleStep (F4& state, F4 input, float coefficient) noexcept
{
    const auto s = finiteOrZero (state);
    state = (finiteOrZero (input) - s) * finiteOrZero (coefficient) + s;
    return state;
}

inline F4 envelopeStep (F4& envelope, F4 level, float attackKeep, float releaseKeep) noexcept
{
    const auto e = finiteOrZero (envelope);
    const auto a = finiteOrZero (level);
    const auto kept = select (greaterThan (a, e), finiteOrZero (attackKeep), finiteOrZero (releaseKeep));
    envelope = (e - a) * kept + a;
    return envelope;
}
} // namespace vlm::dsp
