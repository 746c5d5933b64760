#pragma once

#include "engine/dsp/SaturationMode.h"
#include "engine/dsp/ShapingPrimitives.h"

#include <algorithm>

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
    float saturate (float x) const noexcept { return saturateLanes (x); }

    // What process does, in one inline loop per block with four samples to a
    // vector of F4; the output may differ from process by the rounding of the
    // atan (VectorMath.h).
    void processBlock (juce::AudioBuffer<float>& buffer) noexcept
    {
        const auto numSamples = buffer.getNumSamples();
        const auto whole = numSamples - numSamples % 4;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);

            for (int i = 0; i < whole; i += 4)
                storeLanes (samples + i, saturateLanes (loadLanes (samples + i)));

            if (whole < numSamples)
            {
                float rest[4] {};
                std::copy (samples + whole, samples + numSamples, rest);
                storeLanes (rest, saturateLanes (loadLanes (rest)));
                std::copy (rest, rest + (numSamples - whole), samples + whole);
            }
        }
    }

    // The curve on float (the plain path) or on four samples at once.
    template <typename V>
    V saturateLanes (V x) const noexcept
    {
        const auto& v = values;
        const auto finite = isFinite (x);
        const V u = select (finite, v.driveGain * x, V (0.0f));
        const V m = shapeSoftKnee (u, v.threshold, v.knee);
        const V o = shapeAtanCeiling (u, V (v.arcDrive), v.threshold);
        const V y = ((o - m) * v.drive * v.arcBlend + m) / v.divisor;
        return select (finite, shapeHardClip (y, v.limit), V (0.0f));
    }

    const BlockValues& getBlockValues() const noexcept { return values; }

    static BlockValues makeBlockValues (const ModeParameters& p) noexcept;

private:
    BlockValues values;
};
} // namespace vlm::dsp
