// The transfer view draws a display formula of its own, not the modes' code;
// these tests hold that picture to what the audio does: the engine's stateless
// curve of each mode, under the same settings.

#include "EditorTestSupport.h"

#include "editor/TransferCurveView.h"
#include "engine/dsp/modes/BassForgeMode.h"
#include "engine/dsp/modes/ClubHeatMode.h"
#include "engine/dsp/modes/SteelClipMode.h"
#include "engine/dsp/modes/TapeAlloyMode.h"
#include "engine/dsp/modes/VelmorLiftMode.h"

#include <memory>
#include <vector>

namespace
{
std::unique_ptr<vlm::dsp::SaturationMode> makeMode (int index)
{
    switch (index)
    {
        case 1:
            return std::make_unique<vlm::dsp::VelmorLiftMode>();
        case 2:
            return std::make_unique<vlm::dsp::ClubHeatMode>();
        case 3:
            return std::make_unique<vlm::dsp::BassForgeMode>();
        case 4:
            return std::make_unique<vlm::dsp::TapeAlloyMode>();
        default:
            return std::make_unique<vlm::dsp::SteelClipMode>();
    }
}

struct Curves
{
    std::vector<float> inputs, display, engine;
};

Curves curvesOf (int modeIndex, float drive, float character, float tone, float ceiling)
{
    vlm::ui::TransferCurveView view;
    view.setParameters (modeIndex, drive, character, tone, 0.0f, ceiling);

    auto mode = makeMode (modeIndex);
    mode->prepare ({ 48000.0, 512, 2 });
    vlm::dsp::ModeParameters p;
    p.drive = drive;
    p.character = character;
    p.tone = tone;
    p.bias = 0.0f;
    p.ceilingDb = ceiling;
    p.sampleRate = 48000.0;
    mode->setParameters (p);

    Curves curves;

    for (int i = 0; i <= 48; ++i)
    {
        const auto x = -1.2f + 0.05f * (float) i;
        curves.inputs.push_back (x);
        curves.display.push_back (view.displayTransfer (x));
        curves.engine.push_back (mode->shape (x));
    }

    return curves;
}

TEST (TransferCurveAgainstEngine, EachModesCurveRunsLikeTheAudio)
{
    for (int mode = 0; mode < 5; ++mode)
    {
        for (const auto drive : { 0.1f, 0.5f, 0.9f })
        {
            for (const auto tone : { -0.5f, 0.0f, 0.5f })
            {
                const auto trace = vlm::ui::TransferCurveView::modeName (mode) + " drive " + juce::String (drive) + " tone " + juce::String (tone);
                SCOPED_TRACE (trace);
                const auto c = curvesOf (mode, drive, 0.5f, tone, 0.0f);

                for (size_t i = 0; i < c.inputs.size(); ++i)
                {
                    const auto x = c.inputs[i];

                    // The same side of zero: positive in, positive out.
                    if (std::abs (x) > 0.04f)
                        EXPECT_EQ (c.display[i] > 0, c.engine[i] > 0) << "at " << x << ": " << c.display[i] << " vs " << c.engine[i];

                    // Both rise with the input.
                    if (i > 0)
                    {
                        EXPECT_GE (c.display[i], c.display[i - 1] - 1.0e-6f) << "display at " << x;
                        EXPECT_GE (c.engine[i], c.engine[i - 1] - 1.0e-6f) << "engine at " << x;
                    }
                }

                // Both bend over: flatter at the top than through the middle.
                const auto slope = [&c] (const std::vector<float>& y, size_t a, size_t b)
                { return (y[b] - y[a]) / (c.inputs[b] - c.inputs[a]); };
                EXPECT_LT (slope (c.display, 44, 48), slope (c.display, 24, 28));
                EXPECT_LT (slope (c.engine, 44, 48), slope (c.engine, 24, 28));
            }
        }
    }
}

TEST (TransferCurveAgainstEngine, MoreDriveSaturatesMoreInBoth)
{
    for (int mode = 0; mode < 5; ++mode)
    {
        SCOPED_TRACE (vlm::ui::TransferCurveView::modeName (mode));
        const auto gentle = curvesOf (mode, 0.1f, 0.5f, 0.0f, 0.0f);
        const auto hard = curvesOf (mode, 0.9f, 0.5f, 0.0f, 0.0f);

        // How much of the full output an input of 0.2 already reaches: more
        // under harder drive.
        const auto reach = [] (const std::vector<float>& y)
        { return y[28] / y[48]; };
        EXPECT_GT (reach (hard.display), reach (gentle.display));
        EXPECT_GT (reach (hard.engine), reach (gentle.engine));
    }
}
} // namespace
