#include "engine/dsp/modes/SteelClipMode.h"

namespace vlm::dsp
{
SteelClipMode::SteelClipMode()
    : values (makeBlockValues (params))
{
}

void SteelClipMode::setParameters (const ModeParameters& p)
{
    SaturationMode::setParameters (p);
    values = makeBlockValues (params);
}

SteelClipMode::BlockValues SteelClipMode::makeBlockValues (const ModeParameters& p) noexcept
{
    const auto d = p.drive;
    const auto cd = clamp01 (d);
    const auto ch = clamp01 (p.character);

    // The threshold follows the ceiling between -24 dB and 0 dB; a ceiling that
    // is not a number falls back to the parameter's default.
    const auto ceilingDb = std::isfinite (p.ceilingDb) ? clampTo (p.ceilingDb, -24.0f, 0.0f) : -0.3f;
    const auto t0 = juce::Decibels::decibelsToGain (ceilingDb);

    BlockValues v;
    v.drive = d;
    v.threshold = clampTo ((1.0f - 0.12f * cd) * t0, 0.05f, 1.0f);
    v.driveGain = juce::Decibels::decibelsToGain (11.5f * cd);
    v.knee = 0.015f + 0.22f * ch;
    v.arcDrive = 3.0f * d + 1.0f;
    v.arcBlend = 0.1f + 0.12f * ch;
    v.divisor = 1.0f + 0.08f * d;
    v.limit = 1.04f * v.threshold;
    return v;
}
} // namespace vlm::dsp
