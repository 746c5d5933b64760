/*
 * Turns the mode's parameters into filter coefficients and curve amounts ahead of the audio loop,
 * so that the per-sample templates in the header only read stored numbers. The constructor fills
 * the curve amounts alone; the coefficients keep their in-class defaults until
 * updateFromParameters runs, which refreshes both from one parameter set.
 */
#include "engine/dsp/modes/BassForgeMode.h"

namespace vlm::dsp
{
BassForgeMode::BassForgeMode()
    : values (makeBlockValues (getParameters()))
{
}

void BassForgeMode::updateFromParameters() noexcept
{
    const auto& p = getParameters();
    const auto ch = clamp01 (p.character);
    const auto t = clampTo (p.tone, -1.0f, 1.0f);
    // A guard frequency above 0 moves the sub corner within 70 to 140 Hz, so 40 gives 70; zero or
    // less selects 90.
    const auto subCorner = p.lowGuardHz > 0.0f ? clampTo (p.lowGuardHz, 70.0f, 140.0f) : 90.0f;

    coefficients.subCoefficient = bandCoefficient (subCorner, p.sampleRate);
    coefficients.lowMidCoefficient = bandCoefficient (180.0f + 520.0f * ch, p.sampleRate);
    coefficients.bodyCoefficient = bandCoefficient (650.0f + 850.0f * ch, p.sampleRate);
    coefficients.aboveSubCoefficient = bandCoefficient (140.0f + 420.0f * ch, p.sampleRate);
    coefficients.toneCoefficient = bandCoefficient (clampTo (3600.0f + 1900.0f * t, 1500.0f, 6000.0f), p.sampleRate);
    values = makeBlockValues (p);
}

BassForgeMode::BlockValues BassForgeMode::makeBlockValues (const ModeParameters& p) noexcept
{
    const auto d = p.drive;
    const auto ch = clamp01 (p.character);

    BlockValues v;
    v.drive = d;
    v.dynamics = clamp01 (p.dynamics);
    v.bias = clampTo (0.18f * p.bias, -0.18f, 0.18f);
    v.driveFactor = 1.0f + 9.5f * clamp01 (d);
    v.bodyGain = 0.55f * ch + 0.25f;
    v.midGain = 0.75f * ch + 0.65f;
    v.aboveGain = 0.35f * ch + 0.25f;
    v.tanhDrive = 6.5f * d + 1.0f;
    v.rationalDrive = 1.2f * ch + 1.0f;
    v.rationalAmount = 0.75f * ch + 0.25f;
    v.tanhBlend = 0.38f * ch + 0.18f;
    v.asymmetricDriveScale = 0.25f * ch + 0.65f;
    v.asymmetricBias = 0.35f * v.bias;
    v.asymmetry = 0.42f * ch + 0.18f;
    v.rationalBlend = 0.18f * ch + 0.3f;
    v.cubicDrive = 1.4f * ch + 1.0f;
    v.cubicBlend = 0.08f * ch + 0.12f;
    v.asymmetricBlend = 0.12f * ch + 0.1f;
    v.midWeight = 0.06f * d + 0.08f * ch + 0.04f;
    v.subWeight = 0.99f - 0.015f * d;
    v.postWeight = 0.54f * d + 0.3f + 0.34f * ch;
    v.parallelWet = 0.55f * d + 0.34f + 0.3f * ch;
    // Needs bias and driveFactor set above. shape() subtracts this value as it stands, its drive
    // being fixed for the block; shaper() works out its own, because there the drive follows the
    // envelope.
    v.atanAtBias = shapeAtanCeiling (v.bias, v.driveFactor, 1.0f);
    return v;
}
} // namespace vlm::dsp
