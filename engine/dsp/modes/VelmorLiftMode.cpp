/*
 * Derives the filter coefficients and the level-dependent shaper's values from the parameters. The
 * constructor prepares only the shaper's values; updateFromParameters renews both sets whenever
 * parameters are set.
 */
#include "engine/dsp/modes/VelmorLiftMode.h"

namespace vlm::dsp
{
VelmorLiftMode::VelmorLiftMode()
    : values (makeBlockValues (getParameters()))
{
}

void VelmorLiftMode::updateFromParameters() noexcept
{
    const auto& p = getParameters();
    const auto t = static_cast<double> (clampTo (p.tone, -1.0f, 1.0f));

    coefficients.lowCoefficient = lowGuardCoefficient (p.lowGuardHz, p.sampleRate);
    // Tone moves the cutoff from 1300 Hz to 3100 Hz, for the lowpasses on both sides of the
    // shaper.
    coefficients.toneCoefficient = toneLowpassCoefficient (clampTo (2200.0 + 900.0 * t, 800.0, 6000.0), p.sampleRate);
    values = makeBlockValues (p);
}

VelmorLiftMode::BlockValues VelmorLiftMode::makeBlockValues (const ModeParameters& p) noexcept
{
    const auto d = p.drive;
    const auto cd = clamp01 (d);
    const auto ch = clamp01 (p.character);
    const auto dyn = clamp01 (p.dynamics);
    // A negative tone leaves both emphasis amounts at their minimum and acts through the cutoff
    // alone.
    const auto brightness = std::max (p.tone, 0.0f);

    BlockValues v;
    v.drive = d;
    v.character = ch;
    v.dynamics = dyn;
    v.bias = clampTo (p.bias, -0.25f, 0.25f) * 0.12f;
    v.lowGuardOn = p.lowGuardHz > 0.0f;
    v.lowGain = v.lowGuardOn ? 0.35f : 1.0f;
    v.emphasis = 0.08f + 0.22f * brightness;
    v.deEmphasis = 0.04f + 0.12f * brightness;
    // shaperDrive applies this in full at silence and fades it out by an envelope of 0.5: with
    // dynamics and character at 1, the factor falls from 2.4 to 1.
    v.quietBoost = 1.4f * dyn * ch;
    v.driveFactor = 1.0f + 8.5f * cd;
    v.blend = clamp01 (0.4f * ch + 0.35f + 0.2f * d);
    v.rationalDrive = 2.0f * d + 1.0f;
    v.rationalAmount = 0.65f * ch + 0.25f;
    v.cubicDrive = 1.2f * ch + 1.0f;
    v.rationalBlend = 0.1f * ch + 0.1f;
    v.divisor = 0.1f * d + 1.0f;
    v.knee = 0.08f * ch + 0.08f;
    return v;
}
} // namespace vlm::dsp
