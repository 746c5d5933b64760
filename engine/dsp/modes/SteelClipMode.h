#pragma once

#include "engine/dsp/SaturationMode.h"
#include "engine/dsp/ShapingPrimitives.h"

namespace vlm::dsp
{
// Mode 0: a stateless soft clip whose threshold follows the ceiling parameter
// (the only mode that reads it); the output never exceeds 1.04 times that
// threshold.
class SteelClipMode final : public SaturationMode
{
public:
    // What saturate needs of the parameters, worked out once per block.
    struct BlockValues
    {
        float drive = 0.0f;
        float threshold = 0.0f;
        float driveGain = 0.0f;
        float knee = 0.0f;
        float arcDrive = 0.0f;
        float arcBlend = 0.0f;
        float divisor = 0.0f;
        float limit = 0.0f;
    };

    SteelClipMode();

    void reset() override {}
    void setParameters (const ModeParameters& p) override;
    float processSample (float x, int) override { return saturate (x); }
    float shape (float x) override { return saturate (x); }
    const char* getName() const override { return "Steel Clip"; }

    // Non-virtual per-sample curve, so a block loop can call it directly.
    float saturate (float x) const noexcept
    {
        if (!std::isfinite (x))
            return 0.0f;

        const auto& v = values;
        const auto u = v.driveGain * x;
        const auto m = shapeSoftKnee (u, v.threshold, v.knee);
        const auto o = shapeAtanCeiling (u, v.arcDrive, v.threshold);
        const auto y = ((o - m) * v.drive * v.arcBlend + m) / v.divisor;
        return shapeHardClip (y, v.limit);
    }

    const BlockValues& getBlockValues() const noexcept { return values; }

    static BlockValues makeBlockValues (const ModeParameters& p) noexcept;

private:
    BlockValues values;
};
} // namespace vlm::dsp
