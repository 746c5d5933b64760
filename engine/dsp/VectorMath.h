#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <emmintrin.h>

#if VSR_HAVE_SLEEF
 #include <sleef.h>
#endif

// Four single-precision lanes (SSE2, so plain x86-64) and the tanh and atan the
// saturation curves need, for the modes' block loops (see StatefulMode.h and
// SteelClipMode.h).
//
// tanhOf and atanOf go through SLEEF's 4-lane functions when the library is
// available (they choose the best instruction set at run time and stay within
// a few units in the last place of std::tanh / std::atan), through the
// standard functions lane by lane otherwise.
namespace vlm::dsp
{
struct F4
{
    F4() noexcept = default;
    F4 (__m128 value) noexcept : v (value) {}
    F4 (float value) noexcept : v (_mm_set1_ps (value)) {}

    __m128 v;
};

inline F4 operator+ (F4 a, F4 b) noexcept { return _mm_add_ps (a.v, b.v); }
inline F4 operator- (F4 a, F4 b) noexcept { return _mm_sub_ps (a.v, b.v); }
inline F4 operator* (F4 a, F4 b) noexcept { return _mm_mul_ps (a.v, b.v); }
inline F4 operator/ (F4 a, F4 b) noexcept { return _mm_div_ps (a.v, b.v); }

// Lane masks: all bits set where the comparison holds.
inline F4 lessThan (F4 a, F4 b) noexcept { return _mm_cmplt_ps (a.v, b.v); }
inline F4 lessOrEqual (F4 a, F4 b) noexcept { return _mm_cmple_ps (a.v, b.v); }
inline F4 greaterThan (F4 a, F4 b) noexcept { return _mm_cmpgt_ps (a.v, b.v); }
inline F4 greaterOrEqual (F4 a, F4 b) noexcept { return _mm_cmpge_ps (a.v, b.v); }

// mask ? a : b, lane by lane.
inline F4 select (F4 mask, F4 a, F4 b) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask.v, a.v), _mm_andnot_ps (mask.v, b.v));
}

// The same lane results as std::min (b < a ? b : a) and std::max (a < b ? b : a).
inline F4 minimum (F4 a, F4 b) noexcept { return _mm_min_ps (b.v, a.v); }
inline F4 maximum (F4 a, F4 b) noexcept { return _mm_max_ps (b.v, a.v); }

inline F4 absolute (F4 x) noexcept
{
    return _mm_andnot_ps (_mm_set1_ps (-0.0f), x.v);
}

// -1 where x < 0, else +1.
inline F4 signOf (F4 x) noexcept
{
    return select (lessThan (x, 0.0f), -1.0f, 1.0f);
}

inline F4 isFinite (F4 x) noexcept
{
    const auto exponent = _mm_set1_epi32 (0x7f800000);
    const auto bits = _mm_and_si128 (_mm_castps_si128 (x.v), exponent);
    return _mm_andnot_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (bits, exponent)), _mm_castsi128_ps (_mm_set1_epi32 (-1)));
}

inline F4 loadLanes (const float* values) noexcept { return _mm_loadu_ps (values); }
inline void storeLanes (float* values, F4 x) noexcept { _mm_storeu_ps (values, x.v); }

inline F4 tanhOf (F4 x) noexcept
{
#if VSR_HAVE_SLEEF
    return Sleef_tanhf4_u35 (x.v);
#else
    alignas (16) float values[4];
    _mm_store_ps (values, x.v);
    for (auto& value : values)
        value = std::tanh (value);
    return _mm_load_ps (values);
#endif
}

inline F4 atanOf (F4 x) noexcept
{
#if VSR_HAVE_SLEEF
    return Sleef_atanf4_u35 (x.v);
#else
    alignas (16) float values[4];
    _mm_store_ps (values, x.v);
    for (auto& value : values)
        value = std::atan (value);
    return _mm_load_ps (values);
#endif
}

// The scalar forms, so that one chain template serves the plain per-sample path
// (float, the standard functions) and the block loops (F4).
inline bool isFinite (float x) noexcept { return std::isfinite (x); }
inline float select (bool condition, float a, float b) noexcept { return condition ? a : b; }
inline float minimum (float a, float b) noexcept { return std::min (a, b); }
inline float maximum (float a, float b) noexcept { return std::max (a, b); }
inline float absolute (float x) noexcept { return std::abs (x); }
inline float tanhOf (float x) noexcept { return std::tanh (x); }
inline float atanOf (float x) noexcept { return std::atan (x); }
} // namespace vlm::dsp
