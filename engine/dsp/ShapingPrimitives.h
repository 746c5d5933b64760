#pragma once

#include <algorithm>
#include <cmath>
#include <type_traits>

// The stateless kit the saturation modes are built from. Every mode's sound
// depends on these constants, clamps and evaluation orders, so they are kept
// exact: single precision per sample, coefficients worked out in double and
// rounded to float before clamping. Each function first replaces non-finite
// arguments by 0.
namespace vlm::dsp
{
// lo below the range, hi above it, else v (a NaN passes through).
template <typename Type, typename = std::enable_if_t<std::is_arithmetic_v<Type>>>
constexpr Type clampTo (Type v, Type lo, Type hi) noexcept
{
    return v < lo ? lo : (v > hi ? hi : v);
}

constexpr float clamp01 (float v) noexcept
{
    return clampTo (v, 0.0f, 1.0f);
}

inline float finiteOrZero (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

inline double finiteOrZero (double x) noexcept
{
    return std::isfinite (x) ? x : 0.0;
}

inline float shapeHardClip (float x, float limit) noexcept
{
    x = finiteOrZero (x);
    const auto l = std::max (std::abs (finiteOrZero (limit)), 1.0e-6f);
    return clampTo (x, -l, l);
}

// The two ceiling curves are split into the argument of their tanh or atan and
// the scaling after it, so that a mode can evaluate several of them in one run
// (see VectorMath.h); shapeTanhCeiling and shapeAtanCeiling are the whole curves.
inline float ceilingCurveLevel (float ceiling) noexcept
{
    return std::max (std::abs (finiteOrZero (ceiling)), 1.0e-6f);
}

inline float ceilingCurveArgument (float x, float drive, float ceiling) noexcept
{
    x = finiteOrZero (x);
    const auto k = clampTo (finiteOrZero (drive), 0.0f, 64.0f);
    return (x * k) / ceilingCurveLevel (ceiling);
}

inline float tanhCeilingFromTanh (float tanhOfArgument, float ceiling) noexcept
{
    return tanhOfArgument * ceilingCurveLevel (ceiling);
}

inline float atanCeilingFromAtan (float atanOfArgument, float ceiling) noexcept
{
    return atanOfArgument * (ceilingCurveLevel (ceiling) * 0.63661975f);
}

// Approaches +-ceiling; slope drive at 0.
inline float shapeTanhCeiling (float x, float drive, float ceiling) noexcept
{
    return tanhCeilingFromTanh (std::tanh (ceilingCurveArgument (x, drive, ceiling)), ceiling);
}

// Approaches +-ceiling; slope drive * 2/pi at 0.
inline float shapeAtanCeiling (float x, float drive, float ceiling) noexcept
{
    return atanCeilingFromAtan (std::atan (ceilingCurveArgument (x, drive, ceiling)), ceiling);
}

// x - x^3/3, flat beyond +-1 where the two pieces meet with zero slope.
inline float shapeCubic (float x) noexcept
{
    x = finiteOrZero (x);

    if (x > 1.0f)
        return 0.6666667f;

    if (x < -1.0f)
        return -0.6666667f;

    return x - x * x * x / 3.0f;
}

inline float shapeRational (float x, float amount) noexcept
{
    x = finiteOrZero (x);
    const auto a = clampTo (finiteOrZero (amount), 0.0f, 1.0f);
    return x / (a * std::abs (x) + 1.0f);
}

// Identity up to threshold - knee, a quadratic knee of width 2 * knee centred on
// the threshold, the threshold itself beyond threshold + knee. When the knee is
// wider than the threshold even 0 lies inside the knee and comes out offset.
inline float shapeSoftKnee (float x, float threshold, float knee) noexcept
{
    x = finiteOrZero (x);
    const auto t = std::max (std::abs (finiteOrZero (threshold)), 1.0e-6f);
    const auto k = std::max (1.0e-6f, std::abs (finiteOrZero (knee)));
    const auto m = std::abs (x);
    const auto lo = t - k;

    if (m <= lo)
        return x;

    if (m >= t + k)
        return shapeHardClip (x, t);

    const auto width = 2.0f * k;
    const auto p = (m - lo) / width;
    const auto y = (p - 0.5f * p * p) * width + lo;
    return (x < 0.0f ? -1.0f : 1.0f) * std::min (y, t);
}

// The two tanh arguments of shapeAsymmetricTanh: the curve's and the bias point's.
struct AsymmetricTanhArguments
{
    float curve;
    float biasPoint;
};

inline AsymmetricTanhArguments asymmetricTanhArguments (float x, float drive, float bias, float asymmetry) noexcept
{
    x = finiteOrZero (x);
    const auto k = clampTo (finiteOrZero (drive), 0.0f, 64.0f);
    const auto b = clampTo (finiteOrZero (bias), -1.0f, 1.0f);
    const auto s = clampTo (finiteOrZero (asymmetry), -1.0f, 1.0f);
    const auto h = 0.5f * b;
    const auto u = x + h;
    const auto m = u >= 0.0f ? std::max (0.0f, s) : std::max (0.0f, -s);
    return { (m + 1.0f) * k * u, h * k };
}

// tanh with a bias point and one half-wave up to twice as steep; the bias's own
// output offset is removed.
inline float shapeAsymmetricTanh (float x, float drive, float bias, float asymmetry) noexcept
{
    const auto a = asymmetricTanhArguments (x, drive, bias, asymmetry);
    return std::tanh (a.curve) - std::tanh (a.biasPoint);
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

inline float onePoleStep (float& state, float input, float coefficient) noexcept
{
    const auto s = finiteOrZero (state);
    state = (finiteOrZero (input) - s) * finiteOrZero (coefficient) + s;
    return state;
}

// The keep factors are the share of the old envelope that survives one sample:
// attackKeep while the level rises above it, releaseKeep otherwise.
inline float envelopeStep (float& envelope, float level, float attackKeep, float releaseKeep) noexcept
{
    const auto e = finiteOrZero (envelope);
    const auto a = finiteOrZero (level);
    const auto kept = a > e ? finiteOrZero (attackKeep) : finiteOrZero (releaseKeep);
    envelope = (e - a) * kept + a;
    return envelope;
}
} // namespace vlm::dsp
