#pragma once

#include "engine/dsp/modes/StatefulMode.h"

namespace vlm::dsp
{
template <typename Value>
struct BasicBassForgeState
{
    Value sub = 0.0f; // sub-band lowpass of the input
    Value lowMid = 0.0f; // low-mid lowpass of the input
    Value bodyLowpass = 0.0f; // lowpass of the low-mid band
    Value aboveSubLowpass = 0.0f; // lowpass of the signal above the sub band
    Value post = 0.0f; // tone lowpass of the saturated signal
    Value envelope = 0.0f; // level of the shaper's input
    Value subEnvelope = 0.0f; // level of the sub band
};

// Mode 3: a band-split saturation for bass. The sub band passes almost clean;
// the signal above it, with low-mid and body emphasised, is saturated,
// tone-filtered and mixed back over the sub, ducked while the sub is strong.
class BassForgeMode final : public StatefulMode<BassForgeMode, BasicBassForgeState>
{
public:
    struct Coefficients
    {
        float subCoefficient = 0.01f;
        float lowMidCoefficient = 0.02f;
        float bodyCoefficient = 0.05f;
        float aboveSubCoefficient = 0.02f;
        float toneCoefficient = 0.3f;
    };

    // What the chain needs of the parameters, worked out once per block.
    struct BlockValues
    {
        float drive = 0.0f;
        float dynamics = 0.0f;
        float bias = 0.0f;
        float driveFactor = 0.0f;
        float bodyGain = 0.0f;
        float midGain = 0.0f;
        float aboveGain = 0.0f;
        float tanhDrive = 0.0f;
        float rationalDrive = 0.0f;
        float rationalAmount = 0.0f;
        float tanhBlend = 0.0f;
        float asymmetricDriveScale = 0.0f;
        float asymmetricBias = 0.0f;
        float asymmetry = 0.0f;
        float rationalBlend = 0.0f;
        float cubicDrive = 0.0f;
        float cubicBlend = 0.0f;
        float asymmetricBlend = 0.0f;
        float midWeight = 0.0f;
        float subWeight = 0.0f;
        float postWeight = 0.0f;
        float parallelWet = 0.0f;
        float atanAtBias = 0.0f; // the core's bias correction at the undamped drive
    };

    BassForgeMode();

    float shape (float x) override
    {
        const auto& v = values;
        x = finiteOrZero (x);

        const auto w = core (x + v.bias, v.driveFactor, v.atanAtBias);
        const auto out = v.parallelWet * (w - x) + x;
        return shapeSoftKnee (out, 1.05f, 0.08f);
    }

    const char* getName() const override { return "Bass Forge"; }

    const Coefficients& getCoefficients() const noexcept { return coefficients; }
    const BlockValues& getBlockValues() const noexcept { return values; }

    static BlockValues makeBlockValues (const ModeParameters& p) noexcept;

private:
    friend StatefulMode;

    void updateFromParameters() noexcept;

    template <typename V>
    struct Front
    {
        V shaperInput; // the signal above the sub band, emphasised
        V envelope; // the shaper input's level
        V mid; // the low-mid band with its body
        V sub; // the sub band
        V subEnvelope; // the sub band's level
    };

    template <typename V>
    Front<V> front (V x, LaneState<V>& st) const noexcept
    {
        const auto& v = values;
        const auto& c = coefficients;

        const V sub = onePoleStep (st.sub, x, c.subCoefficient);
        const V lowMidBand = onePoleStep (st.lowMid, x, c.lowMidCoefficient) - sub;
        const V body = onePoleStep (st.bodyLowpass, lowMidBand, c.bodyCoefficient);
        const V mid = v.bodyGain * body + lowMidBand;
        const V aboveSub = x - sub;
        const V above = onePoleStep (st.aboveSubLowpass, aboveSub, c.aboveSubCoefficient);
        const V shaperInput = v.midGain * mid + aboveSub + v.aboveGain * above;

        const V envelope = envelopeStep (st.envelope, absolute (shaperInput), 0.16f, 0.9965f);
        const V subEnvelope = envelopeStep (st.subEnvelope, absolute (sub), 0.08f, 0.9992f);
        return { shaperInput, envelope, mid, sub, subEnvelope };
    }

    // The core, its drive following the level, with the arctangent curve's value
    // at the bias point for this drive as its bias correction.
    template <typename V>
    V shaper (const Front<V>& f) const noexcept
    {
        const auto& v = values;
        const V k = (1.0f - v.dynamics * clampTo (0.18f * f.envelope, V (0.0f), V (0.28f))) * v.driveFactor;
        const V u = f.shaperInput + v.bias;
        return core (u, k, shapeAtanCeiling (V (v.bias), k, 1.0f));
    }

    template <typename V>
    V back (V w, LaneState<V>& st) const noexcept
    {
        return onePoleStep (st.post, w, coefficients.toneCoefficient);
    }

    template <typename V>
    V finish (V, V post, const Front<V>& f) const noexcept
    {
        const auto& v = values;

        // A strong sub band ducks the saturated and low-mid parts, never the sub itself.
        const V g = 1.0f - v.dynamics * clampTo (0.16f * f.subEnvelope, V (0.0f), V (0.18f));
        const V out = v.midWeight * g * f.mid + v.subWeight * f.sub + v.postWeight * g * post;
        return shapeSoftKnee (out, 1.05f, 0.08f);
    }

    // The blend of four curves at u for the drive k; biasCorrection is the
    // arctangent curve's value at the bias point for this drive.
    template <typename V>
    VLM_LANES_INLINE V core (V u, V k, V biasCorrection) const noexcept
    {
        const auto& v = values;
        const V atanCurve = shapeAtanCeiling (u, k, 1.0f);
        const V tanhCurve = shapeTanhCeiling (u, V (v.tanhDrive), 1.0f);
        const V asymmetricCurve = shapeAsymmetricTanh (u, v.asymmetricDriveScale * k, V (v.asymmetricBias), v.asymmetry);
        const V r = shapeRational (v.rationalDrive * u, v.rationalAmount);
        const V b1 = (tanhCurve - atanCurve) * v.tanhBlend + atanCurve;
        const V b2 = v.rationalBlend * (r - b1) + b1;
        const V cub = shapeCubic (v.cubicDrive * u);
        const V b3 = (cub - b2) * v.drive * v.cubicBlend + b2;
        const V b4 = (asymmetricCurve - b3) * v.drive * v.asymmetricBlend + b3;
        return b4 - biasCorrection;
    }

    Coefficients coefficients;
    BlockValues values;
};
} // namespace vlm::dsp
