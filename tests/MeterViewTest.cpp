#include "EditorTestSupport.h"

#include "editor/MeterView.h"
#include "editor/Palette.h"

namespace
{
using vlm::ui::MeterView;

class MeterViewTest : public vlm::test::EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        meter.setBounds (0, 0, 102, 384);
        meter.setVisible (true);
    }

    // Calls of setLevel until the drawn level sits exactly on the target.
    int callsToSettle (float target)
    {
        for (int calls = 1; calls <= 1000; ++calls)
        {
            meter.setLevel (target);

            if (meter.getDisplayedLevel() == juce::jlimit (0.0f, 1.0f, target))
                return calls;
        }

        return -1;
    }

    MeterView meter { "In" };
};

TEST_F (MeterViewTest, RisesFastFallsSlowAndSnapsOntoTheTarget)
{
    meter.setLevel (1.0f);
    EXPECT_FLOAT_EQ (meter.getDisplayedLevel(), 0.42f);
    EXPECT_EQ (callsToSettle (1.0f) + 1, 12);

    meter.setLevel (0.0f);
    EXPECT_FLOAT_EQ (meter.getDisplayedLevel(), 0.87f);
    EXPECT_EQ (callsToSettle (0.0f) + 1, 45);

    // Within 0.002 of the target the level jumps onto it.
    meter.setLevel (0.5f);
    callsToSettle (0.5f);
    meter.setLevel (0.5031f);
    EXPECT_FLOAT_EQ (meter.getDisplayedLevel(), 0.5031f);
}

TEST_F (MeterViewTest, PositionsOutsideTheScaleCountAsItsEnds)
{
    const struct
    {
        float position, settlesAt;
    } rows[] { { -3.0f, 0.0f }, { 7.5f, 1.0f }, { -0.0001f, 0.0f }, { 1.0001f, 1.0f } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.position);
        ASSERT_GT (callsToSettle (row.position), 0);
        EXPECT_EQ (meter.getDisplayedLevel(), row.settlesAt);
    }
}

TEST_F (MeterViewTest, RepaintsOnlyWhileTheDrawnLevelMoves)
{
    vlm::test::RepaintCounter repaints (meter);

    meter.setLevel (0.0f);
    EXPECT_EQ (repaints.count, 0) << "a meter at rest stays unpainted";

    meter.setLevel (0.6f);
    EXPECT_EQ (repaints.count, 1);

    callsToSettle (0.6f);
    const auto settled = repaints.count;
    for (int i = 0; i < 20; ++i)
        meter.setLevel (0.6f);
    EXPECT_EQ (repaints.count, settled) << "a steady signal costs no painting";

    // A move of 0.0015 snaps onto the target, which is more than 0.001: repaint.
    meter.setLevel (0.6015f);
    EXPECT_EQ (repaints.count, settled + 1);

    // 0.0009 up is also within the snap but moves the bar too little to show.
    meter.setLevel (0.6024f);
    EXPECT_EQ (repaints.count, settled + 1);
}

TEST_F (MeterViewTest, LayoutAtTheMainPanelsSizeAndWhenSmall)
{
    const struct
    {
        float w, h;
        float scaleX, scaleWidth;
        juce::Rectangle<float> bar, innerBar;
    } rows[] {
        { 102, 384, 61, 32, { 16, 12, 38, 336 }, { 18, 14, 34, 332 } },
        // 83 px leaves 65 px of content: the scale still fits.
        { 83, 384, 42, 32, { 9, 12, 33, 336 }, { 11, 14, 29, 332 } },
        // 82 px and less: no labels, and the bar centres in the full content width.
        { 82, 384, 73, 0, { 22, 12, 38, 336 }, { 24, 14, 34, 332 } },
        { 40, 384, 31, 0, { 9, 12, 22, 336 }, { 11, 14, 18, 332 } },
        // 48 px high and less: a bar of zero height.
        { 102, 48, 61, 32, { 16, 12, 38, 0 }, { 18, 14, 34, 0 } },
        { 0, 0, 9, 0, { 9, 12, 0, 0 }, { 11, 14, 0, 0 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.w) + " x " + juce::String (row.h));
        const auto layout = MeterView::computeLayout (row.w, row.h);
        EXPECT_EQ (layout.scaleX, row.scaleX);
        EXPECT_EQ (layout.scaleWidth, row.scaleWidth);
        EXPECT_EQ (layout.bar, row.bar);
        EXPECT_EQ (layout.innerBar, row.innerBar);
        EXPECT_GE (layout.contentWidth, 0.0f);
        EXPECT_GE (layout.contentHeight, 0.0f);
    }

    // The seven marks of the scale at the main panel's size; at 48 px they all
    // fall on the bar's top.
    const auto big = MeterView::computeLayout (102, 384);
    const auto flat = MeterView::computeLayout (102, 48);
    const float marks[] { 20, 10, 0, -6, -12, -24, -40 };
    const int expectedY[] { 12, 54, 96, 121, 146, 196, 264 };

    for (size_t i = 0; i < std::size (marks); ++i)
    {
        EXPECT_EQ ((int) MeterView::markY (big, marks[i]), expectedY[i]) << marks[i] << " dB";
        EXPECT_EQ (MeterView::markY (flat, marks[i]), 12.0f) << marks[i] << " dB";
    }
}

// Pixels of the painted meter: the track, the 0 dB tick, the level fill with
// its colours, and the labels that only a wide enough meter shows.
TEST_F (MeterViewTest, PaintsTrackTicksFillAndLabels)
{
    callsToSettle (0.75f); // exactly 0 dB

    auto image = vlm::test::renderComponent (meter);
    vlm::test::writePng (image, "MeterView.png");

    using vlm::test::colourNear;
    namespace Palette = vlm::ui::Palette;

    // Track above the fill, between ticks.
    EXPECT_TRUE (colourNear (image.getPixelAt (35, 40), Palette::deepFill, 2));
    // Orange 0 dB tick over the track at the track's edge (outside the fill).
    EXPECT_TRUE (colourNear (image.getPixelAt (16, 96), Palette::deepFill.overlaidWith (juce::Colour (0xd9ffb660)), 3));
    // The fill: green at its bottom, near orange at its top (0 dB).
    EXPECT_TRUE (colourNear (image.getPixelAt (35, 344), Palette::signalGreen, 6));
    EXPECT_TRUE (colourNear (image.getPixelAt (35, 99), Palette::signalOrange, 8));
    // Nothing is filled above 0 dB.
    EXPECT_TRUE (colourNear (image.getPixelAt (35, 80), Palette::deepFill, 2));

    const auto textPixelsIn = [] (const juce::Image& img, juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (img.getPixelAt (x, y).getBrightness() > 0.35f)
                    ++n;
        return n;
    };

    EXPECT_GT (textPixelsIn (image, { 61, 90, 30, 14 }), 5) << "the 0 dB label";

    // One pixel narrower than the threshold: no labels right of the bar.
    MeterView narrow ("In");
    narrow.setBounds (0, 0, 82, 384);
    const auto narrowImage = vlm::test::renderComponent (narrow);
    EXPECT_EQ (textPixelsIn (narrowImage, { 62, 20, 10, 330 }), 0);
    MeterView wide ("In");
    wide.setBounds (0, 0, 83, 384);
    EXPECT_GT (textPixelsIn (vlm::test::renderComponent (wide), { 42, 20, 30, 330 }), 20);
}
} // namespace
