#pragma once

#include "engine/dsp/modes/StatefulMode.h"

namespace vlm::dsp
{
struct VelmorLiftChannelState
{
    float low = 0.0f;      // low-guard lowpass of the input
    float pre = 0.0f;      // tone lowpass before the shaper
    float post = 0.0f;     // tone lowpass after the shaper
    float envelope = 0.0f; // level of the emphasised input
};

// Mode 1: a smooth saturation whose drive follows the programme level. The
// guarded low band is attenuated first, the top is emphasised before the
// shaper and de-emphasised after it, and the shaper blends tanh, arctangent,
// rational and cubic curves under a soft knee at full scale.
class VelmorLiftMode final : public StatefulMode<VelmorLiftMode, VelmorLiftChannelState>
{
public:
    using ChannelState = VelmorLiftChannelState;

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

    float processChannel (float x, ChannelState& s) const noexcept
    {
        const auto& v = values;
        const auto low = onePoleStep (s.low, x, coefficients.lowCoefficient);
        const auto u = low * v.lowGain + (x - low);
        const auto pre = onePoleStep (s.pre, u, coefficients.toneCoefficient);
        const auto lifted = v.emphasis * (u - pre) + u;
        const auto envelope = envelopeStep (s.envelope, std::abs (lifted), 0.18f, 0.9975f);
        const auto y = saturate (lifted, envelope, low);
        const auto post = onePoleStep (s.post, y, coefficients.toneCoefficient);
        const auto out = y - v.deEmphasis * (y - post);
        return shapeHardClip (out, 1.15f);
    }

    static float blendTanhAtan (float x, float drive, float amount) noexcept
    {
        const auto t = shapeTanhCeiling (x, drive, 1.0f);
        const auto a = shapeAtanCeiling (x, drive, 1.0f);
        return t + (a - t) * clamp01 (amount);
    }

    float saturate (float x, float envelope, float low) const noexcept
    {
        const auto& v = values;
        x = finiteOrZero (x);

        const auto e = clampTo (finiteOrZero (envelope), 0.0f, 2.0f);
        const auto eFull = clamp01 (2.0f * e);
        const auto eDuck = clampTo (0.18f * e, 0.0f, 0.35f);
        const auto lowDuck = v.lowGuardOn ? 1.0f - std::min (0.45f, 0.2f * std::abs (low)) : 1.0f;

        // Quiet passages get more drive, loud ones and a strong low band less.
        const auto k = (v.quietBoost * (1.0f - eFull) + 1.0f) * v.driveFactor * (1.0f - eDuck * v.dynamics) * lowDuck;

        const auto xb = v.bias + x;
        const auto core = blendTanhAtan (xb, k, v.blend) - blendTanhAtan (v.bias, k, v.blend);
        const auto rat = shapeRational (v.rationalDrive * xb, v.rationalAmount);
        const auto cub = shapeCubic (v.cubicDrive * xb);
        const auto m = (cub - core) * v.character * 0.26f + core;
        const auto y = ((rat - m) * v.drive * v.rationalBlend + m) / v.divisor;
        return shapeSoftKnee (y, 1.0f, v.knee);
    }

    Coefficients coefficients;
    BlockValues values;
};
} // namespace vlm::dsp
