#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include <emmintrin.h>

// The one place that knows the instruction set: four single-precision lanes
// (SSE2, so plain x86-64), two double-precision ones, and the tanh and atan the
// saturation curves need, each with its scalar counterpart, so that one
// template (ShapingPrimitives.h, the modes' chains) runs on float in the plain
// path and on four lanes in the block loops. Another instruction set only has
// to provide what this file provides.
// The lane functions are small and sit inside per-sample loops: inlined, the
// compiler can interleave independent ones (the shaper's several curves).
#if defined(_MSC_VER)
#define VLM_LANES_INLINE __forceinline
#else
#define VLM_LANES_INLINE inline __attribute__ ((always_inline))
#endif

namespace vlm::dsp
{
// Four lanes. `guarded` says what finiteOrZero does to them: F4 replaces NaN
// and infinity by 0 lane by lane, as the float form does; FiniteF4 is for runs
// in which every value is known to be finite, where that test would change
// nothing and is skipped. The operations are friends, so that a float on
// either side converts to all four lanes.
template <bool guarded>
struct BasicF4
{
    BasicF4() noexcept = default;
    BasicF4 (__m128 value) noexcept
        : v (value) {}
    BasicF4 (float value) noexcept
        : v (_mm_set1_ps (value)) {}

    friend BasicF4 operator+ (BasicF4 a, BasicF4 b) noexcept { return _mm_add_ps (a.v, b.v); }
    friend BasicF4 operator- (BasicF4 a, BasicF4 b) noexcept { return _mm_sub_ps (a.v, b.v); }
    friend BasicF4 operator* (BasicF4 a, BasicF4 b) noexcept { return _mm_mul_ps (a.v, b.v); }
    friend BasicF4 operator/ (BasicF4 a, BasicF4 b) noexcept { return _mm_div_ps (a.v, b.v); }

    // Lane masks: all bits set where the comparison holds.
    friend BasicF4 lessThan (BasicF4 a, BasicF4 b) noexcept { return _mm_cmplt_ps (a.v, b.v); }
    friend BasicF4 lessOrEqual (BasicF4 a, BasicF4 b) noexcept { return _mm_cmple_ps (a.v, b.v); }
    friend BasicF4 greaterThan (BasicF4 a, BasicF4 b) noexcept { return _mm_cmpgt_ps (a.v, b.v); }
    friend BasicF4 greaterOrEqual (BasicF4 a, BasicF4 b) noexcept { return _mm_cmpge_ps (a.v, b.v); }

    // mask ? a : b, lane by lane.
    friend BasicF4 select (BasicF4 mask, BasicF4 a, BasicF4 b) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask.v, a.v), _mm_andnot_ps (mask.v, b.v));
    }

    // The same lane results as std::min (b < a ? b : a) and std::max (a < b ? b : a).
    friend BasicF4 minimum (BasicF4 a, BasicF4 b) noexcept { return _mm_min_ps (b.v, a.v); }
    friend BasicF4 maximum (BasicF4 a, BasicF4 b) noexcept { return _mm_max_ps (b.v, a.v); }

    // Set where both masks are set.
    friend BasicF4 bothOf (BasicF4 a, BasicF4 b) noexcept { return _mm_and_ps (a.v, b.v); }

    // mask ? x : 0, lane by lane.
    friend BasicF4 keepWhere (BasicF4 mask, BasicF4 x) noexcept { return _mm_and_ps (mask.v, x.v); }

    friend BasicF4 absolute (BasicF4 x) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), x.v); }

    // -1 where x < 0, else +1.
    friend BasicF4 signOf (BasicF4 x) noexcept { return select (lessThan (x, 0.0f), -1.0f, 1.0f); }

    friend BasicF4 isFinite (BasicF4 x) noexcept
    {
        return _mm_cmple_ps (absolute (x).v, _mm_set1_ps (std::numeric_limits<float>::max()));
    }

    __m128 v;
};

using F4 = BasicF4<true>;
using FiniteF4 = BasicF4<false>;

inline F4 finiteOrZero (F4 x) noexcept
{
    return _mm_and_ps (isFinite (x).v, x.v);
}

// Known finite: the guard is the identity.
inline FiniteF4 finiteOrZero (FiniteF4 x) noexcept
{
    return x;
}

template <typename L = F4>
VLM_LANES_INLINE L loadLanes (const float* values) noexcept
{
    return _mm_loadu_ps (values);
}

template <bool guarded>
VLM_LANES_INLINE void storeLanes (float* values, BasicF4<guarded> x) noexcept
{
    _mm_storeu_ps (values, x.v);
}

// The same from and to 16-byte aligned memory.
template <typename L = F4>
VLM_LANES_INLINE L loadAlignedLanes (const float* values) noexcept
{
    return _mm_load_ps (values);
}

template <bool guarded>
VLM_LANES_INLINE void storeAlignedLanes (float* values, BasicF4<guarded> x) noexcept
{
    _mm_store_ps (values, x.v);
}

// The first count (1 or 2) lanes from and to memory; the other lanes load as 0.
template <int count, typename L>
VLM_LANES_INLINE L loadFirstLanes (const float* values) noexcept
{
    static_assert (count == 1 || count == 2);

    if constexpr (count == 2)
        return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (values));
    else
        return _mm_load_ss (values);
}

template <int count, bool guarded>
VLM_LANES_INLINE void storeFirstLanes (float* values, BasicF4<guarded> x) noexcept
{
    static_assert (count == 1 || count == 2);

    if constexpr (count == 2)
        _mm_storel_pi (reinterpret_cast<__m64*> (values), x.v);
    else
        _mm_store_ss (values, x.v);
}

// { *first, *second, 0, 0 }: one sample of two channels side by side.
template <typename L>
VLM_LANES_INLINE L loadSideBySide (const float* first, const float* second) noexcept
{
    return _mm_unpacklo_ps (_mm_load_ss (first), _mm_load_ss (second));
}

// Two double-precision lanes, for sums that must not lose the low bits of
// single-precision squares.
struct D2
{
    D2()
    noexcept
        : v (_mm_setzero_pd()) {}
    D2 (__m128d value)
    noexcept
        : v (value) {}

    friend D2 operator+ (D2 a, D2 b) noexcept { return _mm_add_pd (a.v, b.v); }
    friend D2 operator* (D2 a, D2 b) noexcept { return _mm_mul_pd (a.v, b.v); }

    __m128d v;
};

// Lanes 0 and 1, or 2 and 3, widened to double.
inline D2 widenLowerLanes (F4 x) noexcept { return _mm_cvtps_pd (x.v); }
inline D2 widenUpperLanes (F4 x) noexcept { return _mm_cvtps_pd (_mm_movehl_ps (x.v, x.v)); }
inline void storeLanes (double* values, D2 x) noexcept { _mm_storeu_pd (values, x.v); }

// Whether every one of the values lies within +-bound (false for NaN).
inline bool allWithin (const float* values, int count, float bound) noexcept
{
    const auto limit = _mm_set1_ps (bound);
    auto outside = _mm_setzero_ps();
    int i = 0;

    for (; i + 4 <= count; i += 4)
        outside = _mm_or_ps (outside, _mm_cmpnle_ps (absolute (F4 (_mm_loadu_ps (values + i))).v, limit));

    for (; i < count; ++i)
        outside = _mm_or_ps (outside, _mm_cmpnle_ss (absolute (F4 (_mm_load_ss (values + i))).v, limit));

    return _mm_movemask_ps (outside) == 0;
}

// tanh and atan over four lanes, inline, from the classic single-precision
// minimax polynomials for e^x and atan: within about 1e-7 of the standard
// functions, the same results on every platform, and no call that would stall
// the surrounding vector code.

// tanh (z) = (e^2z - 1) / (e^2z + 1) for z = |x| (at most 9, where tanh is 1 in
// single precision), with e^2z - 1 formed as 2^n * (e^r - 1) + (2^n - 1), n the
// nearest integer to 2z / ln 2: no cancellation near 0, so small arguments keep
// their relative accuracy.
template <bool guarded>
VLM_LANES_INLINE BasicF4<guarded> tanhOf (BasicF4<guarded> x) noexcept
{
    using L = BasicF4<guarded>;
    const auto z = minimum (absolute (x), 9.0f);
    const auto t = z + z;

    const auto n = _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (t.v, _mm_set1_ps (1.44269504088896341f)), _mm_set1_ps (0.5f)));
    const L nf = _mm_cvtepi32_ps (n);
    const auto r = (t - nf * 0.693359375f) - nf * -2.12194440e-4f;

    L p = 1.9875691500e-4f;
    p = p * r + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    const auto expm1OfR = p * (r * r) + r;

    const L scale = _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (127)), 23));
    const auto expm1 = expm1OfR * scale + (scale - 1.0f);
    const auto magnitude = expm1 / (expm1 + 2.0f);
    return L (_mm_or_ps (magnitude.v, _mm_and_ps (x.v, _mm_set1_ps (-0.0f))));
}

template <bool guarded>
VLM_LANES_INLINE BasicF4<guarded> atanOf (BasicF4<guarded> x) noexcept
{
    using L = BasicF4<guarded>;
    const auto sign = _mm_and_ps (x.v, _mm_set1_ps (-0.0f));
    const auto a = absolute (x);

    // Reduce to |t| <= tan (pi / 8): beyond tan (3 pi / 8) through -1/a and pi/2,
    // between through (a - 1) / (a + 1) and pi/4.
    const auto beyond = greaterThan (a, 2.414213562373095f);
    const L between = _mm_andnot_ps (beyond.v, greaterThan (a, 0.4142135623730950f).v);
    const auto numerator = select (beyond, -1.0f, select (between, a - 1.0f, a));
    const auto denominator = select (beyond, a, select (between, a + 1.0f, 1.0f));
    const auto t = numerator / denominator;
    const auto offset = select (beyond, 1.5707963267948966f, select (between, 0.7853981633974483f, 0.0f));

    const auto z = t * t;
    L p = 8.05374449538e-2f;
    p = p * z - 1.38776856032e-1f;
    p = p * z + 1.99777106478e-1f;
    p = p * z - 3.33329491539e-1f;
    const auto y = offset + (p * z * t + t);
    return L (_mm_or_ps (y.v, sign));
}

// The scalar forms, so that one template serves the plain per-sample path
// (float, the standard functions) and the block loops (F4): a comparison gives
// a bool where the lanes give a mask.
inline bool isFinite (float x) noexcept { return std::isfinite (x); }
inline bool lessThan (float a, float b) noexcept { return a < b; }
inline bool lessOrEqual (float a, float b) noexcept { return a <= b; }
inline bool greaterThan (float a, float b) noexcept { return a > b; }
inline bool greaterOrEqual (float a, float b) noexcept { return a >= b; }
inline float select (bool condition, float a, float b) noexcept { return condition ? a : b; }
inline bool bothOf (bool a, bool b) noexcept { return a && b; }
inline float keepWhere (bool condition, float x) noexcept { return condition ? x : 0.0f; }
inline float absolute (float x) noexcept { return std::abs (x); }
inline float signOf (float x) noexcept { return x < 0.0f ? -1.0f : 1.0f; }
inline float tanhOf (float x) noexcept { return std::tanh (x); }
inline float atanOf (float x) noexcept { return std::atan (x); }

// std::min and std::max, for any arithmetic type.
template <typename T, typename = std::enable_if_t<std::is_arithmetic_v<T>>>
constexpr T minimum (T a, T b) noexcept
{
    return b < a ? b : a;
}

template <typename T, typename = std::enable_if_t<std::is_arithmetic_v<T>>>
constexpr T maximum (T a, T b) noexcept
{
    return a < b ? b : a;
}

inline float finiteOrZero (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

inline double finiteOrZero (double x) noexcept
{
    return std::isfinite (x) ? x : 0.0;
}
} // namespace vlm::dsp
