#include "EditorFixture.h"

#include "editor/Palette.h"
#include "editor/VelmorKnob.h"

#include <cmath>

namespace
{
using namespace vlm::test;
namespace Palette = vlm::ui::Palette;

class EditorWindowTest : public EditorFixture
{
};

TEST_F (EditorWindowTest, OpensAtItsFixedSizeAndKeepsIt)
{
    EXPECT_EQ (editor->getWidth(), 1100);
    EXPECT_EQ (editor->getHeight(), 560);
    EXPECT_FALSE (editor->isResizable());
    EXPECT_FALSE (editor->getWantsKeyboardFocus());
    EXPECT_EQ (processor.getActiveEditor(), nullptr) << "made directly, not through createEditorIfNeeded";

    // A host asking for another size goes through the editor's constrainer.
    for (const auto& asked : { juce::Rectangle<int> (0, 0, 800, 400), juce::Rectangle<int> (0, 0, 1600, 900), juce::Rectangle<int> (0, 0, 1100, 561) })
    {
        editor->setBoundsConstrained (asked);
        EXPECT_EQ (editor->getWidth(), 1100) << asked.toString();
        EXPECT_EQ (editor->getHeight(), 560) << asked.toString();
    }

    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 1100, 560));
}

TEST_F (EditorWindowTest, TheProcessorMakesThisEditorAndAFreshOneEachTime)
{
    closeEditor();

    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> made (processor.createEditorIfNeeded());
        ASSERT_NE (dynamic_cast<vlm::VelmorDeckShaverAudioProcessorEditor*> (made.get()), nullptr);
        EXPECT_EQ (processor.getActiveEditor(), made.get());
        made.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }
}

// The pixel of an image nearest to a point, or the best of its neighbours.
juce::Colour bestNear (const juce::Image& image, juce::Point<float> p, juce::Colour wanted)
{
    auto best = image.getPixelAt ((int) p.x, (int) p.y);
    auto distance = [wanted] (juce::Colour c)
    { return std::abs (c.getRed() - wanted.getRed()) + std::abs (c.getGreen() - wanted.getGreen()) + std::abs (c.getBlue() - wanted.getBlue()); };

    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const auto c = image.getPixelAt ((int) std::floor (p.x) + dx, (int) std::floor (p.y) + dy);
            if (distance (c) < distance (best))
                best = c;
        }

    return best;
}

// The point on a knob's arc at a proportion of its range, in editor coordinates.
juce::Point<float> arcPoint (const vlm::ui::VelmorKnob& knob, double proportion)
{
    const auto g = knob.getGeometry();
    const auto angle = juce::MathConstants<float>::pi * (1.25f + 1.5f * (float) proportion);
    const auto local = juce::Point<float> (g.centre.x + g.arcRadius * std::sin (angle), g.centre.y - g.arcRadius * std::cos (angle));
    return local + knob.getPosition().toFloat();
}

// The real editor of a new instance (its Init program) drawn into an image: a
// handful of pixels that only the intended painting produces.
TEST_F (EditorWindowTest, RendersTheWindowAsDesigned)
{
    tick();
    const auto image = renderComponent (*editor);
    writePng (image, "Editor.png");
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 1100, 560));

    const auto background = [] (int y)
    { return juce::Colour (0xff0f2035).interpolatedWith (juce::Colour (0xff071321), ((float) y + 0.5f) / 560.0f); };

    // The main panel's background between the header and the first grid line,
    // a grid line, and the outer border.
    EXPECT_TRUE (colourNear (image.getPixelAt (6, 72), background (72), 2));
    EXPECT_TRUE (colourNear (image.getPixelAt (6, 78), background (78).overlaidWith (juce::Colour (0x4724445e)), 2));
    EXPECT_TRUE (colourNear (image.getPixelAt (6, 559), Palette::edgeDark, 3));

    // The INPUT section's gradient just under its sheen's start, and at its bottom.
    const auto top = Palette::panelTop.interpolatedWith (Palette::panelBottom, 3.5f / 460.0f).overlaidWith (juce::Colours::white.withAlpha (0.0754f));
    EXPECT_TRUE (colourNear (image.getPixelAt (79, 87), top, 3));
    EXPECT_TRUE (colourNear (image.getPixelAt (79, 540), Palette::panelTop.interpolatedWith (Palette::panelBottom, 456.5f / 460.0f), 3));

    // The input meter's empty track.
    EXPECT_TRUE (colourNear (image.getPixelAt (28 + 35, 122 + 40), Palette::deepFill, 2));

    // The value arcs: teal on the large Drive knob, blue on the normal Mix
    // knob, halfway along their values; the dark track past the value.
    const auto& drive = child<vlm::ui::VelmorKnob> (PanelChild::driveKnob);
    const auto& mix = child<vlm::ui::VelmorKnob> (PanelChild::mixKnob);
    ASSERT_NEAR (drive.getValueProportion(), 0.32, 1.0e-6);
    ASSERT_NEAR (mix.getValueProportion(), 0.82, 1.0e-6);
    EXPECT_TRUE (colourNear (image.getPixelAt ((int) arcPoint (drive, 0.16).x, (int) arcPoint (drive, 0.16).y), Palette::accentTeal, 4));
    EXPECT_TRUE (colourNear (image.getPixelAt ((int) arcPoint (drive, 0.7).x, (int) arcPoint (drive, 0.7).y), juce::Colour (0xff111820), 4));
    EXPECT_TRUE (colourNear (bestNear (image, arcPoint (mix, 0.41), Palette::accentBlue), Palette::accentBlue, 6));
    EXPECT_TRUE (colourNear (bestNear (image, arcPoint (mix, 0.95), juce::Colour (0xff111820)), juce::Colour (0xff111820), 6));

    // The transfer curve in green where the display formula puts it.
    const auto& view = child<vlm::ui::TransferCurveView> (PanelChild::transferView);
    const auto plot = vlm::ui::TransferCurveView::computeLayout ((float) view.getWidth(), (float) view.getHeight()).plot;

    for (const int i : { 20, 64, 100 })
    {
        const auto t = (float) i / 127.0f;
        const auto y = view.displayTransfer (2.4f * t - 1.2f);
        const juce::Point<float> p (plot.getX() + plot.getWidth() * t, plot.getCentreY() - plot.getHeight() * juce::jlimit (-1.1f, 1.1f, y) * 0.44f);
        const auto inEditor = p + view.getPosition().toFloat();
        EXPECT_TRUE (colourNear (bestNear (image, inEditor, Palette::signalGreen), Palette::signalGreen, 10)) << "curve point " << i;
    }
}
} // namespace
