#pragma once

#include "engine/dsp/modes/StatefulMode.h"

namespace vlm::dsp
{
template <typename Value>
struct BasicVelmorLiftState
{
    Value low = 0.0f; // low-guard lowpass of the input
    Value pre = 0.0f; // tone lowpass before the shaper
    Value post = 0.0f; // tone lowpass after the shaper
    Value envelope = 0.0f; // level of the emphasised input
};

// Mode 1: a smooth saturation whose drive follows the programme level. The
// guarded low band is attenuated first, the top is emphasised before the
// shaper and de-emphasised after it, and the shaper blends tanh, arctangent,
// rational and cubic curves under a soft knee at full scale.
class VelmorLiftMode final : public StatefulMode<VelmorLiftMode, BasicVelmorLiftState>
{
public:
    struct Coefficients
    {
        float lowCoefficient = 1.0f;
        float toneCoefficient = 0.1f;
    };

    // What the chain needs of the parameters, worked out once per block.
    struct BlockValues
    {
        float drive = 0.0f;
        float character = 0.0f;
        float dynamics = 0.0f;
        float bias = 0.0f;
        bool lowGuardOn = false;
        float lowGain = 0.0f;
        float emphasis = 0.0f;
        float deEmphasis = 0.0f;
        float quietBoost = 0.0f;
        float driveFactor = 0.0f;
        float blend = 0.0f;
        float rationalDrive = 0.0f;
        float rationalAmount = 0.0f;
        float cubicDrive = 0.0f;
        float rationalBlend = 0.0f;
        float divisor = 0.0f;
        float knee = 0.0f;
    };

    VelmorLiftMode();

    // The input's own level stands in for the envelope and the input for the low band.
    float shape (float x) override
    {
        x = finiteOrZero (x);
        return saturate (x, std::abs (x), x);
    }

    const char* getName() const override { return "Velmor Lift"; }

    const Coefficients& getCoefficients() const noexcept { return coefficients; }
    const BlockValues& getBlockValues() const noexcept { return values; }

    static BlockValues makeBlockValues (const ModeParameters& p) noexcept;

private:
    friend StatefulMode;

    void updateFromParameters() noexcept;

    template <typename V>
    struct Front
    {
        V lifted; // the emphasised input
        V envelope; // its level
        V low; // the low band
    };

    template <typename V>
    Front<V> front (V x, LaneState<V>& s) const noexcept
    {
        const auto& v = values;
        const V u = lowGuardStep (s.low, x, coefficients.lowCoefficient, v.lowGain);
        const V pre = onePoleStep (s.pre, u, coefficients.toneCoefficient);
        const V lifted = v.emphasis * (u - pre) + u;
        const V envelope = envelopeStep (s.envelope, absolute (lifted), 0.18f, 0.9975f);
        return { lifted, envelope, s.low };
    }

    template <typename V>
    V shaper (const Front<V>& f) const noexcept
    {
        return saturate (f.lifted, f.envelope, f.low);
    }

    template <typename V>
    V back (V y, LaneState<V>& s) const noexcept
    {
        return onePoleStep (s.post, y, coefficients.toneCoefficient);
    }

    template <typename V>
    V finish (V y, V post, const Front<V>&) const noexcept
    {
        const V out = y - values.deEmphasis * (y - post);
        return shapeHardClip (out, 1.15f);
    }

    // The shaper's drive: quiet passages get more, loud ones and a strong low band less.
    template <typename V>
    V shaperDrive (V envelope, V low) const noexcept
    {
        const auto& v = values;
        const V e = clampTo (finiteOrZero (envelope), V (0.0f), V (2.0f));
        const V eFull = clamp01 (2.0f * e);
        const V eDuck = clampTo (0.18f * e, V (0.0f), V (0.35f));
        const V lowDuck = v.lowGuardOn ? V (1.0f) - minimum (V (0.45f), 0.2f * absolute (low)) : V (1.0f);
        return (v.quietBoost * (1.0f - eFull) + 1.0f) * v.driveFactor * (1.0f - eDuck * v.dynamics) * lowDuck;
    }

    // The tanh and arctangent ceiling curves at x, blended by amount.
    template <typename V>
    static V blendTanhAtan (V x, SameAs<V> drive, float amount) noexcept
    {
        const V t = shapeTanhCeiling (x, drive, 1.0f);
        const V a = shapeAtanCeiling (x, drive, 1.0f);
        return t + (a - t) * clamp01 (amount);
    }

    // The curve after the filters: the tanh/atan blend at the biased input
    // minus the blend at the bias point, then the rational and cubic terms.
    template <typename V>
    V saturate (V x, V envelope, V low) const noexcept
    {
        const auto& v = values;
        x = finiteOrZero (x);

        const V k = shaperDrive (envelope, low);
        const V xb = v.bias + x;
        const V core = blendTanhAtan (xb, k, v.blend) - blendTanhAtan (V (v.bias), k, v.blend);
        const V rat = shapeRational (v.rationalDrive * xb, v.rationalAmount);
        const V cub = shapeCubic (v.cubicDrive * xb);
        const V m = (cub - core) * v.character * 0.26f + core;
        const V y = ((rat - m) * v.drive * v.rationalBlend + m) / v.divisor;
        return shapeSoftKnee (y, 1.0f, v.knee);
    }

    Coefficients coefficients;
    BlockValues values;
};
} // namespace vlm::dsp
