#pragma once

#include "engine/dsp/DcBlocker.h"
#include "engine/dsp/modes/StatefulMode.h"

namespace vlm::dsp
{
template <typename Value>
struct BasicClubHeatState
{
    Value toneLowpass = 0.0f; // tone lowpass of the guarded input
    Value post = 0.0f; // tone lowpass after the shaper
    Value low = 0.0f; // low-guard lowpass of the input
    Value envelope = 0.0f; // level of the tilted input
    Value dcX1 = 0.0f; // DC blocker: previous input
    Value dcY1 = 0.0f; // DC blocker: previous output
};

// Mode 2: a hot, asymmetric saturation. The bias offsets the curve and makes
// its half-waves unequal, loud passages pull the drive back, a DC blocker
// removes what the asymmetry adds, and a tone tilt around the shaper
// brightens or darkens the result.
class ClubHeatMode final : public StatefulMode<ClubHeatMode, BasicClubHeatState>
{
public:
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
        const auto c = coreAround (e, shapeAsymmetricTanh (e, v.driveFactor, v.offset, v.asymmetry));
        return shapeHardClip (shapeSoftKnee (c, 1.0f, v.knee), 1.1f);
    }

    const char* getName() const override { return "Club Heat"; }

    const Coefficients& getCoefficients() const noexcept { return coefficients; }
    const BlockValues& getBlockValues() const noexcept { return values; }

    static BlockValues makeBlockValues (const ModeParameters& p) noexcept;

private:
    friend StatefulMode;

    void updateFromParameters() noexcept;

    template <typename V>
    struct Front
    {
        V tilted; // the guarded, tilted input
        V envelope; // its level
    };

    template <typename V>
    Front<V> front (V x, LaneState<V>& s) const noexcept
    {
        const auto& v = values;
        const V e = lowGuardStep (s.low, x, coefficients.lowCoefficient, v.lowGain);
        const V tl = onePoleStep (s.toneLowpass, e, coefficients.toneCoefficient);
        const V tilted = (e - tl) * v.tilt + e;
        const V envelope = envelopeStep (s.envelope, absolute (tilted), 0.12f, 0.996f);
        return { tilted, envelope };
    }

    // The core, its drive ducked by the level.
    template <typename V>
    V shaper (const Front<V>& f) const noexcept
    {
        const auto& v = values;
        const V duck = clampTo (0.2f * f.envelope, V (0.0f), V (0.28f));
        const V k = v.driveFactor * (1.0f - duck * v.dynamics);
        return coreAround (f.tilted, shapeAsymmetricTanh (f.tilted, k, V (v.offset), v.asymmetry));
    }

    template <typename V>
    V back (V shaped, LaneState<V>& s) const noexcept
    {
        const auto& v = values;
        const V y = dcBlockStep (s.dcX1, s.dcY1, shaped, 0.995f);
        const V clipped = shapeSoftKnee (y, 1.0f, v.knee);
        const V post = onePoleStep (s.post, clipped, coefficients.toneCoefficient);
        return clipped - (clipped - post) * v.darkening;
    }

    template <typename V>
    V finish (V, V darkened, const Front<V>&) const noexcept
    {
        return shapeHardClip (darkened, 1.1f);
    }

    // The rest of the core once its asymmetric tanh curve is known at x.
    template <typename V>
    V coreAround (V x, V asymmetricTanh) const noexcept
    {
        const auto& v = values;
        const V rat = shapeRational ((v.offset + x) * v.rationalDrive, v.rationalAmount);
        const V cub = shapeCubic (v.cubicDrive * x);
        const V w = (cub - asymmetricTanh) * v.character * 0.3f + asymmetricTanh;
        return (rat - w) * v.drive * v.rationalBlend + w;
    }

    Coefficients coefficients;
    BlockValues values;
};
} // namespace vlm::dsp
