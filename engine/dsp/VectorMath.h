#pragma once

#include <cmath>
#include <cstddef>

#if VSR_HAVE_SLEEF
 #include <sleef.h>
#endif

// The two transcendental functions of the saturation curves, evaluated over a
// short run of independent values. The modes' chains are written once against
// this interface and instantiated with either kind:
//   ExactMath   - std::tanh / std::atan one value at a time: the plain path.
//   VectorMath  - four values per call through a vector math library, each
//                 within a few units in the last place of the exact value.
// Count is how many values are wanted; a run is padded to a whole number of
// fours (see paddedCount), and the padding lanes are computed and ignored.
namespace vlm::dsp
{
constexpr size_t paddedCount (size_t count) noexcept
{
    return (count + 3) / 4 * 4;
}

struct ExactMath
{
    template <size_t Count>
    static void tanh (float* values) noexcept
    {
        for (size_t i = 0; i < Count; ++i)
            values[i] = std::tanh (values[i]);
    }

    template <size_t Count>
    static void atan (float* values) noexcept
    {
        for (size_t i = 0; i < Count; ++i)
            values[i] = std::atan (values[i]);
    }
};

#if VSR_HAVE_SLEEF
// SLEEF's 4-lane entry points choose the best instruction set available at
// run time, so the build itself stays plain x86-64.
struct VectorMath
{
    template <size_t Count>
    static void tanh (float* values) noexcept
    {
        for (size_t i = 0; i < Count; i += 4)
            _mm_storeu_ps (values + i, Sleef_tanhf4_u35 (_mm_loadu_ps (values + i)));
    }

    template <size_t Count>
    static void atan (float* values) noexcept
    {
        for (size_t i = 0; i < Count; i += 4)
            _mm_storeu_ps (values + i, Sleef_atanf4_u35 (_mm_loadu_ps (values + i)));
    }
};
#else
// Without the vector library the fast path computes exactly what the plain one does.
using VectorMath = ExactMath;
#endif
} // namespace vlm::dsp
