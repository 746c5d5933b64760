/*
 * Turns the parameters into the constants the audio chain reads. The base class's setParameters
 * stores the parameters, then calls updateFromParameters, which sets the filter coefficients and
 * takes the curve values from makeBlockValues. Filter state is left alone, so the filters run on
 * through a change.
 */
#include "engine/dsp/modes/TapeAlloyMode.h"

namespace vlm::dsp
{
// Only the curve values are worked out here; the coefficients keep their in-class defaults until
// parameters are set.
TapeAlloyMode::TapeAlloyMode()
    : values (makeBlockValues (getParameters()))
{
}

void TapeAlloyMode::updateFromParameters() noexcept
{
    const auto& p = getParameters();
    const auto ch = clamp01 (p.character);
    const auto t = static_cast<double> (clampTo (p.tone, -1.0f, 1.0f));
    const auto sampleRate = finiteOrZero (p.sampleRate);

    // The smear's length in samples, 4 ms to 18 ms; without a rate it counts as one.
    const auto n = (14.0 * static_cast<double> (ch) + 4.0) * sampleRate * 0.001;
    // At 48 kHz and character 0, n is 192 and the result about 0.9948; the floor of one sample
    // avoids a division by zero.
    const auto smear = static_cast<float> (std::exp (-1.0 / std::max (n, 1.0)));

    coefficients.lowCoefficient = lowGuardCoefficient (p.lowGuardHz, p.sampleRate);
    coefficients.bumpCoefficient = bandCoefficient (260.0f + 220.0f * ch, p.sampleRate);
    coefficients.toneCoefficient = toneLowpassCoefficient (clampTo (2600.0 + 1500.0 * t, 700.0, 6500.0), p.sampleRate);
    coefficients.smearCoefficient = clampTo (smear, 0.0f, 0.9999f);
    // Taken after the clamp so that both weights add up to one and a steady input passes the smear
    // at unity gain.
    smearInput = 1.0f - coefficients.smearCoefficient;
    values = makeBlockValues (p);
}

TapeAlloyMode::BlockValues TapeAlloyMode::makeBlockValues (const ModeParameters& p) noexcept
{
    const auto d = p.drive;
    const auto ch = clamp01 (p.character);
    const auto t = clampTo (p.tone, -1.0f, 1.0f);
    const auto k = 1.0f + 8.5f * clamp01 (d);
    const auto bumpGain = t >= 0.35f ? 0.72f : 1.0f;

    BlockValues v;
    v.drive = d;
    v.character = ch;
    v.dynamics = clamp01 (p.dynamics);
    v.bias = clampTo (0.12f * p.bias, -0.12f, 0.12f);
    v.lowGain = p.lowGuardHz > 0.0f ? 0.55f : 1.0f;
    v.presence = 0.1f * std::max (t, 0.0f) + 0.03f;
    v.bumpWeight = (0.13f * ch + 0.04f) * bumpGain;
    v.smearDrive = (0.32f * d + 0.16f) * ch;
    v.compression = 0.48f * ch + 0.55f;
    v.driveFactor = k;
    v.atanDrive = (0.18f * ch + 0.55f) * k;
    v.rationalDrive = 0.75f * ch + 1.0f;
    v.rationalAmount = 0.46f * ch + 0.14f;
    v.asymmetricDrive = (0.22f * ch + 0.42f) * k;
    v.asymmetry = 0.2f * ch + 0.06f;
    v.atanBlend = 0.38f * ch + 0.34f;
    v.rationalBlend = 0.1f * ch + 0.05f;
    v.asymmetricBlend = 0.12f * ch + 0.07f;
    // Subtracted after the blend to counter the offset the bias puts on the tanh curve.
    v.tanhAtBias = shapeTanhCeiling (v.bias, k, 1.0f);
    // The post lowpass's share in finish: at character 0 it is 0.62 for tone -1 and 0.1 from tone
    // 0 up.
    v.rollOff = t < 0.0f ? 0.4f * std::abs (t) + 0.22f + 0.12f * ch : 0.11f * ch + 0.1f;
    v.wetWeight = 0.4f * ch + 0.54f;
    v.knee = 0.08f * ch + 0.12f;
    return v;
}
} // namespace vlm::dsp
