#pragma once

#include "engine/dsp/VectorMath.h"

#include <algorithm>
#include <cmath>

// The stateless kit the saturation modes are built from. Every mode's sound
// depends on these constants, clamps and evaluation orders, so they are kept
// exact: single precision per sample, coefficients worked out in double and
// rounded to float before clamping. Each function first replaces non-finite
// arguments by 0.
// The shaping functions are templates over the value type V: float for the
// plain per-sample path, F4 or FiniteF4 (VectorMath.h) for four lanes in the
// block loops. They take no branch on a value, so every lane goes through the
// same operations in the same order as a float would. Arguments that are the
// same for every lane (limits, thresholds, per-block amounts) stay float.
namespace vlm::dsp
{
// A parameter of the first one's type that takes no part in deducing it, so
// that a float converts to the lanes.
template <typename V>
struct SameTypeAs
{
    using Type = V;
};

template <typename V>
using SameAs = typename SameTypeAs<V>::Type;

// lo below the range, hi above it, else v (a NaN passes through), for lo <= hi.
template <typename V>
VLM_LANES_INLINE constexpr V clampTo (V v, SameAs<V> lo, SameAs<V> hi) noexcept
{
    return minimum (maximum (v, lo), hi);
}

template <typename V>
VLM_LANES_INLINE constexpr V clamp01 (V v) noexcept
{
    return clampTo (v, V (0.0f), V (1.0f));
}

template <typename V>
VLM_LANES_INLINE V shapeHardClip (V x, float limit) noexcept
{
    x = finiteOrZero (x);
    const auto l = std::max (std::abs (finiteOrZero (limit)), 1.0e-6f);
    return clampTo (x, V (-l), V (l));
}

// The two ceiling curves are split into the argument of their tanh or atan and
// the scaling after it, so that a mode can pair the tanh and atan of one
// argument; shapeTanhCeiling and shapeAtanCeiling are the whole curves.
inline float ceilingCurveLevel (float ceiling) noexcept
{
    return std::max (std::abs (finiteOrZero (ceiling)), 1.0e-6f);
}

template <typename V>
VLM_LANES_INLINE V ceilingCurveArgument (V x, SameAs<V> drive, float ceiling) noexcept
{
    x = finiteOrZero (x);
    const auto k = clampTo (finiteOrZero (drive), V (0.0f), V (64.0f));
    return (x * k) / ceilingCurveLevel (ceiling);
}

template <typename V>
VLM_LANES_INLINE V tanhCeilingFromTanh (V tanhOfArgument, float ceiling) noexcept
{
    return tanhOfArgument * ceilingCurveLevel (ceiling);
}

template <typename V>
VLM_LANES_INLINE V atanCeilingFromAtan (V atanOfArgument, float ceiling) noexcept
{
    return atanOfArgument * (ceilingCurveLevel (ceiling) * 0.63661975f);
}

// Approaches +-ceiling; slope drive at 0.
template <typename V>
VLM_LANES_INLINE V shapeTanhCeiling (V x, SameAs<V> drive, float ceiling) noexcept
{
    return tanhCeilingFromTanh (tanhOf (ceilingCurveArgument (x, drive, ceiling)), ceiling);
}

// Approaches +-ceiling; slope drive * 2/pi at 0.
template <typename V>
VLM_LANES_INLINE V shapeAtanCeiling (V x, SameAs<V> drive, float ceiling) noexcept
{
    return atanCeilingFromAtan (atanOf (ceilingCurveArgument (x, drive, ceiling)), ceiling);
}

// x - x^3/3, flat beyond +-1 where the two pieces meet with zero slope.
template <typename V>
VLM_LANES_INLINE V shapeCubic (V x) noexcept
{
    x = finiteOrZero (x);
    const V polynomial = x - x * x * x / 3.0f;
    return select (greaterThan (x, 1.0f), V (0.6666667f), select (lessThan (x, -1.0f), V (-0.6666667f), polynomial));
}

template <typename V>
VLM_LANES_INLINE V shapeRational (V x, float amount) noexcept
{
    x = finiteOrZero (x);
    const auto a = clampTo (finiteOrZero (amount), 0.0f, 1.0f);
    return x / (a * absolute (x) + 1.0f);
}

// Identity up to threshold - knee, a quadratic knee of width 2 * knee centred on
// the threshold, the threshold itself beyond threshold + knee. When the knee is
// wider than the threshold even 0 lies inside the knee and comes out offset.
template <typename V>
VLM_LANES_INLINE V shapeSoftKnee (V x, float threshold, float knee) noexcept
{
    x = finiteOrZero (x);
    const auto t = std::max (std::abs (finiteOrZero (threshold)), 1.0e-6f);
    const auto k = std::max (1.0e-6f, std::abs (finiteOrZero (knee)));
    const V m = absolute (x);
    const auto lo = t - k;

    const auto width = 2.0f * k;
    const V p = (m - lo) / width;
    const V y = (p - 0.5f * p * p) * width + lo;
    const V inKnee = signOf (x) * minimum (y, V (t));

    return select (lessOrEqual (m, lo), x, select (greaterOrEqual (m, t + k), shapeHardClip (x, t), inKnee));
}

// The two tanh arguments of shapeAsymmetricTanh: the curve's and the bias point's.
template <typename V>
struct AsymmetricTanhArguments
{
    V curve;
    V biasPoint;
};

template <typename V>
VLM_LANES_INLINE AsymmetricTanhArguments<V> asymmetricTanhArguments (V x, SameAs<V> drive, SameAs<V> bias, float asymmetry) noexcept
{
    x = finiteOrZero (x);
    const V k = clampTo (finiteOrZero (drive), V (0.0f), V (64.0f));
    const V b = clampTo (finiteOrZero (bias), V (-1.0f), V (1.0f));
    const auto s = clampTo (finiteOrZero (asymmetry), -1.0f, 1.0f);
    const V h = 0.5f * b;
    const V u = x + h;
    const V m = select (greaterOrEqual (u, 0.0f), V (std::max (0.0f, s)), V (std::max (0.0f, -s)));
    return { (m + 1.0f) * k * u, h * k };
}

// tanh with a bias point and one half-wave up to twice as steep; the bias's own
// output offset is removed.
template <typename V>
VLM_LANES_INLINE V shapeAsymmetricTanh (V x, SameAs<V> drive, SameAs<V> bias, float asymmetry) noexcept
{
    const auto a = asymmetricTanhArguments (x, drive, bias, asymmetry);
    return tanhOf (a.curve) - tanhOf (a.biasPoint);
}

namespace detail
{
    inline float onePoleFromCorner (double frequencyHz, double sampleRate) noexcept
    {
        constexpr double twoPi = 6.283185307179586476925286766559;
        return static_cast<float> (1.0 - std::exp (-(frequencyHz * twoPi / sampleRate)));
    }
} // namespace detail

// 1 (the lowpass follows its input) when the guard is off or there is no rate.
inline float lowGuardCoefficient (float frequencyHz, double sampleRate) noexcept
{
    frequencyHz = finiteOrZero (frequencyHz);
    sampleRate = finiteOrZero (sampleRate);

    if (frequencyHz <= 0.0f || sampleRate <= 0.0)
        return 1.0f;

    return clampTo (detail::onePoleFromCorner (frequencyHz, sampleRate), 1.0e-4f, 1.0f);
}

// A rate of 0 or below counts as 1 Hz, which yields 1.
inline float toneLowpassCoefficient (double cutoffHz, double sampleRate) noexcept
{
    cutoffHz = finiteOrZero (cutoffHz);
    sampleRate = finiteOrZero (sampleRate);
    return clampTo (detail::onePoleFromCorner (cutoffHz, std::max (sampleRate, 1.0)), 0.001f, 1.0f);
}

// The corner is kept within [10 Hz, 0.45 * rate], the lower bound tested first.
inline float bandCoefficient (float frequencyHz, double sampleRate) noexcept
{
    frequencyHz = finiteOrZero (frequencyHz);
    sampleRate = finiteOrZero (sampleRate);

    const auto g = static_cast<float> (sampleRate * 0.45);
    const auto f = frequencyHz < 10.0f ? 10.0f : (frequencyHz > g ? g : frequencyHz);

    if (sampleRate <= 0.0)
        return 1.0f;

    return clampTo (detail::onePoleFromCorner (f, sampleRate), 1.0e-4f, 1.0f);
}

template <typename V>
VLM_LANES_INLINE V onePoleStep (V& state, SameAs<V> input, float coefficient) noexcept
{
    const auto s = finiteOrZero (state);
    state = (finiteOrZero (input) - s) * finiteOrZero (coefficient) + s;
    return state;
}

// The input stage of the modes with a low guard: the band below the guard's
// corner, a one-pole lowpass of the input, is scaled by lowGain and the rest
// passes. lowState holds that band afterwards.
template <typename V>
VLM_LANES_INLINE V lowGuardStep (V& lowState, V x, float coefficient, float lowGain) noexcept
{
    const V low = onePoleStep (lowState, x, coefficient);
    return low * lowGain + (x - low);
}

// The keep factors are the share of the old envelope that survives one sample:
// attackKeep while the level rises above it, releaseKeep otherwise.
template <typename V>
VLM_LANES_INLINE V envelopeStep (V& envelope, SameAs<V> level, float attackKeep, float releaseKeep) noexcept
{
    const V e = finiteOrZero (envelope);
    const V a = finiteOrZero (level);
    const V kept = select (greaterThan (a, e), V (finiteOrZero (attackKeep)), V (finiteOrZero (releaseKeep)));
    envelope = (e - a) * kept + a;
    return envelope;
}
} // namespace vlm::dsp
