#pragma once

#include "engine/dsp/modes/StatefulMode.h"

namespace vlm::dsp
{
struct ClubHeatChannelState
{
    float toneLowpass = 0.0f; // tone lowpass of the guarded input
    float post = 0.0f;        // tone lowpass after the shaper
    float low = 0.0f;         // low-guard lowpass of the input
    float envelope = 0.0f;    // level of the tilted input
    float dcX1 = 0.0f;        // DC blocker: previous input
    float dcY1 = 0.0f;        // DC blocker: previous output
};

// Mode 2: a hot, asymmetric saturation. The bias offsets the curve and makes
// its half-waves unequal, loud passages pull the drive back, a DC blocker
// removes what the asymmetry adds, and a tone tilt around the shaper
// brightens or darkens the result.
class ClubHeatMode final : public StatefulMode<ClubHeatMode, ClubHeatChannelState>
{
public:
    using ChannelState = ClubHeatChannelState;

    struct Coefficients
    {
        float toneCoefficient = 0.1f;
        float lowCoefficient = 1.0f;
    };

    // What the chain needs of the parameters, worked out once per block.
    struct BlockValues
    {
        float drive = 0.0f;
        float character = 0.0f;
        float dynamics = 0.0f;
        float lowGain = 0.0f;
        float tilt = 0.0f;
        float staticTilt = 0.0f;
        float driveFactor = 0.0f;
        float offset = 0.0f;
        float asymmetry = 0.0f;
        float rationalDrive = 0.0f;
        float rationalAmount = 0.0f;
        float cubicDrive = 0.0f;
        float rationalBlend = 0.0f;
        float knee = 0.0f;
        float darkening = 0.0f;
    };

    ClubHeatMode();

    float shape (float x) override
    {
        const auto& v = values;
        x = finiteOrZero (x);

        // Without filters the tilt becomes a level-dependent quadratic term.
        const auto e = std::abs (x) * (v.staticTilt * x) + x;
        const auto c = core (e, v.driveFactor);
        return shapeHardClip (shapeSoftKnee (c, 1.0f, v.knee), 1.1f);
    }

    const char* getName() const override { return "Club Heat"; }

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
        const auto e = low * v.lowGain + (x - low);
        const auto tl = onePoleStep (s.toneLowpass, e, coefficients.toneCoefficient);
        const auto tilted = (e - tl) * v.tilt + e;
        const auto envelope = envelopeStep (s.envelope, std::abs (tilted), 0.12f, 0.996f);
        const auto duck = clampTo (0.2f * envelope, 0.0f, 0.28f);
        const auto k = v.driveFactor * (1.0f - duck * v.dynamics);
        const auto shaped = core (tilted, k);

        const auto y = (shaped - s.dcX1) + 0.995f * s.dcY1;
        s.dcX1 = shaped;
        s.dcY1 = y;

        const auto c = shapeSoftKnee (y, 1.0f, v.knee);
        const auto post = onePoleStep (s.post, c, coefficients.toneCoefficient);
        return shapeHardClip (c - (c - post) * v.darkening, 1.1f);
    }

    float core (float x, float drive) const noexcept
    {
        const auto& v = values;
        const auto at = shapeAsymmetricTanh (x, drive, v.offset, v.asymmetry);
        const auto rat = shapeRational ((v.offset + x) * v.rationalDrive, v.rationalAmount);
        const auto cub = shapeCubic (v.cubicDrive * x);
        const auto w = (cub - at) * v.character * 0.3f + at;
        return (rat - w) * v.drive * v.rationalBlend + w;
    }

    Coefficients coefficients;
    BlockValues values;
};
} // namespace vlm::dsp
