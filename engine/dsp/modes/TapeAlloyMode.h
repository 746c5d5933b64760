#pragma once

#include "engine/dsp/modes/StatefulMode.h"

namespace vlm::dsp
{
template <typename Value>
struct BasicTapeAlloyState
{
    Value low = 0.0f; // low-guard lowpass of the input
    Value bump = 0.0f; // head-bump lowpass of the guarded input
    Value toneLowpass = 0.0f; // tone lowpass of the guarded input
    Value smear = 0.0f; // 4 to 18 ms smoothing of the lifted input
    Value envelope = 0.0f; // level of the shaper's input
    Value post = 0.0f; // tone lowpass of the saturated signal
};

// Mode 4: a tape-like saturation. A head bump lifts the low end, a short smear
// thickens the signal, the tanh curve's input is compressed by its own
// envelope, and a tone lowpass after the shaper rolls off the top.
class TapeAlloyMode final : public StatefulMode<TapeAlloyMode, BasicTapeAlloyState>
{
public:
    struct Coefficients
    {
        float lowCoefficient = 1.0f;
        float bumpCoefficient = 0.02f;
        float toneCoefficient = 0.2f;
        float smearCoefficient = 0.99f;
    };

    // What the chain needs of the parameters, worked out once per block.
    struct BlockValues
    {
        float drive = 0.0f;
        float character = 0.0f;
        float dynamics = 0.0f;
        float bias = 0.0f;
        float lowGain = 0.0f;
        float presence = 0.0f;
        float bumpWeight = 0.0f; // the bump's share, including the bump gain
        float smearDrive = 0.0f;
        float compression = 0.0f;
        float driveFactor = 0.0f;
        float atanDrive = 0.0f;
        float rationalDrive = 0.0f;
        float rationalAmount = 0.0f;
        float asymmetricDrive = 0.0f;
        float asymmetry = 0.0f;
        float atanBlend = 0.0f;
        float rationalBlend = 0.0f;
        float asymmetricBlend = 0.0f;
        float tanhAtBias = 0.0f;
        float rollOff = 0.0f;
        float wetWeight = 0.0f;
        float knee = 0.0f;
    };

    TapeAlloyMode();

    float shape (float x) override
    {
        const auto& v = values;
        x = finiteOrZero (x);

        const auto u = v.smearDrive * x + x + v.bias;
        // The instantaneous level stands in for the envelope.
        const auto t = shapeTanhCeiling (u / (std::abs (u) * v.dynamics * v.compression + 1.0f), v.driveFactor, 1.0f);
        const auto a = shapeAtanCeiling (u, v.atanDrive, 1.0f);
        const auto r = shapeRational (v.rationalDrive * u, v.rationalAmount);
        const auto s = shapeAsymmetricTanh (u, v.asymmetricDrive, v.character * x * 0.035f + v.bias, v.asymmetry);
        const auto b1 = v.atanBlend * (a - t) + t - v.tanhAtBias;
        const auto b2 = (r - b1) * v.drive * v.rationalBlend + b1;
        const auto b3 = (s - b2) * v.drive * v.asymmetricBlend + b2;
        return shapeSoftKnee ((b3 - x) * v.wetWeight + x, 1.05f, v.knee);
    }

    const char* getName() const override { return "Tape Alloy"; }

    const Coefficients& getCoefficients() const noexcept { return coefficients; }
    const BlockValues& getBlockValues() const noexcept { return values; }

    static BlockValues makeBlockValues (const ModeParameters& p) noexcept;

private:
    friend StatefulMode;

    void updateFromParameters() noexcept;

    template <typename V>
    struct Front
    {
        V r; // the shaper's input
        V envelope; // its level
        V m; // the smear
        V s; // the unsaturated, lifted signal
        V bumpBand; // the head bump
    };

    template <typename V>
    Front<V> front (V x, LaneState<V>& st) const noexcept
    {
        const auto& v = values;
        const auto& c = coefficients;

        const V f = lowGuardStep (st.low, x, c.lowCoefficient, v.lowGain);
        const V bumpBand = onePoleStep (st.bump, f, c.bumpCoefficient) - st.low;
        const V tl = onePoleStep (st.toneLowpass, f, c.toneCoefficient);
        const V s = v.presence * (f - tl) + f + v.bumpWeight * bumpBand;

        st.smear = smearInput * s + c.smearCoefficient * st.smear;
        const V m = st.smear;

        const V r = (m - s) * v.character * 0.12f + (m * v.smearDrive + s) + v.bias;
        const V envelope = envelopeStep (st.envelope, absolute (r), 0.1f, 0.998f);
        return { r, envelope, m, s, bumpBand };
    }

    template <typename V>
    V shaper (const Front<V>& f) const noexcept
    {
        const auto& v = values;
        // The level compresses the tanh curve's input.
        const V p = 1.0f / (f.envelope * v.dynamics * v.compression + 1.0f);
        const V t = shapeTanhCeiling (p * f.r, V (v.driveFactor), 1.0f);
        const V a = shapeAtanCeiling (f.r, V (v.atanDrive), 1.0f);
        const V rat = shapeRational (v.rationalDrive * f.r, v.rationalAmount);

        // The smear also shifts the asymmetric curve's bias point.
        const V asym = shapeAsymmetricTanh (f.r, V (v.asymmetricDrive), v.character * f.m * 0.035f + v.bias, v.asymmetry);

        const V b1 = v.atanBlend * (a - t) + t;
        const V b2 = (rat - b1) * v.drive * v.rationalBlend + b1;
        const V b3 = (asym - b2) * v.drive * v.asymmetricBlend + b2;
        return b3 - v.tanhAtBias;
    }

    template <typename V>
    V back (V w, LaneState<V>& st) const noexcept
    {
        return onePoleStep (st.post, w, coefficients.toneCoefficient);
    }

    template <typename V>
    V finish (V w, V post, const Front<V>& f) const noexcept
    {
        const auto& v = values;
        const V out = ((w - (w - post) * v.rollOff) - f.s) * v.wetWeight + f.s + f.bumpBand * v.character * 0.035f;
        return shapeSoftKnee (out, 1.05f, v.knee);
    }

    Coefficients coefficients;
    float smearInput = 1.0f - coefficients.smearCoefficient;
    BlockValues values;
};
} // namespace vlm::dsp
