#pragma once

#include "engine/dsp/SaturationMode.h"
#include "engine/dsp/ShapingPrimitives.h"
#include "engine/dsp/VectorMath.h"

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
    float saturate (float x) const noexcept
    {
        float value[] { x };
        saturateRun<ExactMath, 1> (value);
        return value[0];
    }

    // What process does, in one inline loop per block with four samples to
    // each atan call; the output may differ from process by the rounding of
    // that function (VectorMath.h).
    void processBlock (juce::AudioBuffer<float>& buffer) noexcept
    {
        const auto numSamples = buffer.getNumSamples();
        const auto whole = numSamples - numSamples % 4;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);

            for (int i = 0; i < whole; i += 4)
                saturateRun<VectorMath, 4> (samples + i);

            if (whole < numSamples)
            {
                float rest[4] {};
                std::copy (samples + whole, samples + numSamples, rest);
                saturateRun<VectorMath, 4> (rest);
                std::copy (rest, rest + (numSamples - whole), samples + whole);
            }
        }
    }

    // The curve over Count independent samples in place.
    template <typename Math, size_t Count>
    void saturateRun (float* x) const noexcept
    {
        const auto& v = values;
        float u[Count] {};
        alignas (16) float atanRun[paddedCount (Count)] {};

        for (size_t i = 0; i < Count; ++i)
        {
            u[i] = std::isfinite (x[i]) ? v.driveGain * x[i] : 0.0f;
            atanRun[i] = ceilingCurveArgument (u[i], v.arcDrive, v.threshold);
        }

        Math::template atan<Count> (atanRun);

        for (size_t i = 0; i < Count; ++i)
        {
            if (! std::isfinite (x[i]))
            {
                x[i] = 0.0f;
                continue;
            }

            const auto m = shapeSoftKnee (u[i], v.threshold, v.knee);
            const auto o = atanCeilingFromAtan (atanRun[i], v.threshold);
            const auto y = ((o - m) * v.drive * v.arcBlend + m) / v.divisor;
            x[i] = shapeHardClip (y, v.limit);
        }
    }

    const BlockValues& getBlockValues() const noexcept { return values; }

    static BlockValues makeBlockValues (const ModeParameters& p) noexcept;

private:
    BlockValues values;
};
} // namespace vlm::dsp
