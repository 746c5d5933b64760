/*
 * Derives the saturation's filter coefficients and curve amounts, which the sample path in the
 * header then only reads; updateFromParameters sets both from the same parameters, the constructor
 * just the curve amounts.
 */
#include "engine/dsp/modes/ClubHeatMode.h"

namespace vlm::dsp
{
ClubHeatMode::ClubHeatMode()
    : values (makeBlockValues (getParameters()))
{
}

void ClubHeatMode::updateFromParameters() noexcept
{
    const auto& p = getParameters();
    const auto t = static_cast<double> (clampTo (p.tone, -1.0f, 1.0f));

    coefficients.toneCoefficient = toneLowpassCoefficient (clampTo (1800.0 + 900.0 * t, 500.0, 4500.0), p.sampleRate);
    coefficients.lowCoefficient = lowGuardCoefficient (p.lowGuardHz, p.sampleRate);
    values = makeBlockValues (p);
}

ClubHeatMode::BlockValues ClubHeatMode::makeBlockValues (const ModeParameters& p) noexcept
{
    const auto ch = clamp01 (p.character);
    const auto t = clampTo (p.tone, -1.0f, 1.0f);
    const auto b = p.bias;

    BlockValues v;
    v.drive = p.drive;
    v.character = ch;
    v.dynamics = p.dynamics;
    v.lowGain = p.lowGuardHz > 0.0f ? 0.45f : 1.0f;
    v.tilt = 0.18f * t + 0.06f;
    v.staticTilt = t * 0.08f;
    v.driveFactor = 1.0f + 11.5f * clamp01 (p.drive);
    v.offset = (0.22f * ch + 0.08f) * clampTo (b, -1.0f, 1.0f);
    // The sign of the bias acts through the offset alone; here only its size counts, and full bias
    // with full character gives 1.05, clamped to 1.
    v.asymmetry = clamp01 (0.2f * std::abs (b) + 0.85f * ch);
    v.rationalDrive = 1.5f * ch + 1.0f;
    v.rationalAmount = 0.65f * ch + 0.25f;
    v.cubicDrive = 0.75f * ch + 1.0f;
    v.rationalBlend = 0.12f * ch + 0.08f;
    v.knee = 0.1f * ch + 0.12f;
    // The share of the signal above the tone lowpass that back() takes away: 0.175 at a tone of
    // -0.5.
    v.darkening = t < 0.0f ? 0.35f * std::abs (t) : 0.08f * ch + 0.08f;
    return v;
}
} // namespace vlm::dsp
