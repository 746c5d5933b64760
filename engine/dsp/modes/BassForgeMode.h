#pragma once

#include "engine/dsp/modes/StatefulMode.h"

namespace vlm::dsp
{
struct BassForgeChannelState
{
    float sub = 0.0f;             // sub-band lowpass of the input
    float lowMid = 0.0f;          // low-mid lowpass of the input
    float bodyLowpass = 0.0f;     // lowpass of the low-mid band
    float aboveSubLowpass = 0.0f; // lowpass of the signal above the sub band
    float post = 0.0f;            // tone lowpass of the saturated signal
    float envelope = 0.0f;        // level of the shaper's input
    float subEnvelope = 0.0f;     // level of the sub band
};

// Mode 3: a band-split saturation for bass. The sub band passes almost clean;
// the signal above it, with low-mid and body emphasised, is saturated,
// tone-filtered and mixed back over the sub, ducked while the sub is strong.
class BassForgeMode final : public StatefulMode<BassForgeMode, BassForgeChannelState>
{
public:
    using ChannelState = BassForgeChannelState;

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

    float processChannel (float x, ChannelState& st) const noexcept
    {
        const auto& v = values;
        const auto& c = coefficients;

        const auto sub = onePoleStep (st.sub, x, c.subCoefficient);
        const auto lowMidBand = onePoleStep (st.lowMid, x, c.lowMidCoefficient) - sub;
        const auto body = onePoleStep (st.bodyLowpass, lowMidBand, c.bodyCoefficient);
        const auto mid = v.bodyGain * body + lowMidBand;
        const auto aboveSub = x - sub;
        const auto above = onePoleStep (st.aboveSubLowpass, aboveSub, c.aboveSubCoefficient);
        const auto shaperInput = v.midGain * mid + aboveSub + v.aboveGain * above;

        const auto envelope = envelopeStep (st.envelope, std::abs (shaperInput), 0.16f, 0.9965f);
        const auto subEnvelope = envelopeStep (st.subEnvelope, std::abs (sub), 0.08f, 0.9992f);

        const auto k = (1.0f - v.dynamics * clampTo (0.18f * envelope, 0.0f, 0.28f)) * v.driveFactor;
        const auto w = core (shaperInput + v.bias, k, shapeAtanCeiling (v.bias, k, 1.0f));
        const auto post = onePoleStep (st.post, w, c.toneCoefficient);

        // A strong sub band ducks the saturated and low-mid parts, never the sub itself.
        const auto g = 1.0f - v.dynamics * clampTo (0.16f * subEnvelope, 0.0f, 0.18f);
        const auto out = v.midWeight * g * mid + v.subWeight * sub + v.postWeight * g * post;
        return shapeSoftKnee (out, 1.05f, 0.08f);
    }

    // biasCorrection is the arctangent curve's value at the bias point for this drive.
    float core (float u, float k, float biasCorrection) const noexcept
    {
        const auto& v = values;
        const auto a = shapeAtanCeiling (u, k, 1.0f);
        const auto t = shapeTanhCeiling (u, v.tanhDrive, 1.0f);
        const auto r = shapeRational (v.rationalDrive * u, v.rationalAmount);
        const auto b1 = (t - a) * v.tanhBlend + a;
        const auto s = shapeAsymmetricTanh (u, v.asymmetricDriveScale * k, v.asymmetricBias, v.asymmetry);
        const auto b2 = v.rationalBlend * (r - b1) + b1;
        const auto cub = shapeCubic (v.cubicDrive * u);
        const auto b3 = (cub - b2) * v.drive * v.cubicBlend + b2;
        const auto b4 = (s - b3) * v.drive * v.asymmetricBlend + b3;
        return b4 - biasCorrection;
    }

    Coefficients coefficients;
    BlockValues values;
};
} // namespace vlm::dsp
