/*
 * Tests the transfer curve view in three layers: the numbers it draws, the geometry of its plot
 * and four value boxes, and its reaction to the mouse. The first fixture gives the view a fixed
 * size, on which the pixel coordinates in the tests rely. The drag fixture puts the same view in a
 * desktop window and collects what its four callbacks report. Painting comes before any hit test,
 * since the boxes cannot be hit until the view has been rendered. The view reports dragged values
 * but does not store them; its owner hands them back through setParameters().
 */
#include "EditorTestSupport.h"

#include "editor/Palette.h"
#include "editor/TransferCurveView.h"

#include <vector>

namespace
{
using vlm::ui::TransferCurveView;

// The field order is that of setParameters(), and the tables fill this struct by position, so
// reordering the fields would silently swap settings.
struct Settings
{
    int mode;
    float drive, character, tone, bias, ceiling;
};

juce::String describe (const Settings& s)
{
    return "mode " + juce::String (s.mode) + " drive " + juce::String (s.drive) + " character " + juce::String (s.character)
           + " tone " + juce::String (s.tone) + " bias " + juce::String (s.bias) + " ceiling " + juce::String (s.ceiling);
}

void apply (TransferCurveView& view, const Settings& s)
{
    view.setParameters (s.mode, s.drive, s.character, s.tone, s.bias, s.ceiling);
}

class TransferCurveViewTest : public vlm::test::EditorTest
{
protected:
    void SetUp() override
    {
        // An override replaces the base version, so the shared editor set-up has to be called by
        // name, here before the view is touched.
        EditorTest::SetUp();
        view.setBounds (0, 0, 304, 232);
        view.setVisible (true);
    }

    TransferCurveView view;
};

TEST_F (TransferCurveViewTest, CurvePointsWorkedOutByHand)
{
    const struct
    {
        Settings settings;
        float input, output;
    } rows[] {
        { { 0, 0.25f, 0.5f, 0, 0, -0.3f }, 1.0f, 0.884493f },
        { { 7, 0.25f, 0.5f, 0, 0, -0.3f }, 1.0f, 0.884493f }, // unknown modes draw Steel Clip
        { { 0, 1, 0.5f, 0, 0, 0 }, 1.2f, 0.666667f },
        { { 1, 0, 0.5f, 0, 0, 0 }, 1.0f, 0.485813f },
        { { 1, 0.5f, 0.5f, 0, 1, 0 }, 0.0f, 0.485813f }, // bias lifts the middle
        { { 2, 0.25f, 0.5f, 0, 1, 0 }, 0.0f, 0.0f }, // Club Heat keeps its zero crossing
        { { 2, 0.5f, 0.5f, 0, 0, 0 }, -0.3f, -0.905148f },
        { { 3, 1, 1, 0, 0, 0 }, 1.0f, 0.969454f },
        { { 4, 0.5f, 0, 0, 0, 0 }, 0.5f, 0.662059f },
        { { 4, 0.5f, 1, 0, 0.5f, 0 }, -0.5f, -0.750241f },
        { { 3, 0, 0, 1, 0, 0 }, 1.0f, 0.943874f }, // tone tilts up
        { { 3, 0, 0, -1, 0, 0 }, 1.0f, 0.810860f }, // and down
        { { 0, 1, 0.5f, 0, 0, -20 }, 1.2f, 0.251189f }, // a ceiling below -12 limits as -12
        { { 3, 0, 0, 0, 0, 3 }, 1.2f, 1.0f }, // one above 0 as 0
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (describe (row.settings) + " input " + juce::String (row.input));
        // One view serves all rows, so a setting left over from the row before would show up as a
        // wrong output.
        apply (view, row.settings);
        EXPECT_NEAR (view.displayTransfer (row.input), row.output, 2.0e-6f);
    }
}

TEST_F (TransferCurveViewTest, CeilingLimitFollowsTheStoredCeiling)
{
    const struct
    {
        // Each bound is 10^(ceiling / 20) after limiting the ceiling to -12..0 dB. So -20 gives
        // the 0.251189 of -12, not 0.1, and 3 gives 1.
        float ceiling, bound;
    } rows[] { { -20, 0.251189f }, { -12, 0.251189f }, { -6, 0.501187f }, { -0.3f, 0.966051f }, { 0, 1 }, { 3, 1 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.ceiling);
        apply (view, { 0, 0.25f, 0.5f, 0, 0, row.ceiling });
        EXPECT_NEAR (view.ceilingLimit (5.0f), row.bound, 1.0e-6f);
        EXPECT_NEAR (view.ceilingLimit (-5.0f), -row.bound, 1.0e-6f);
        // 0.2 lies below the smallest bound in the table, so it must come back untouched, hence
        // the exact comparison.
        EXPECT_EQ (view.ceilingLimit (0.2f), 0.2f);
    }
}

TEST_F (TransferCurveViewTest, BiasMovesModesOneTwoFourAndCharacterModesThreeFour)
{
    for (int mode = 0; mode < 5; ++mode)
    {
        SCOPED_TRACE (TransferCurveView::modeName (mode));
        // Samples the whole curve for one character and bias, with the other settings held fixed.
        // Rounding in the running x does no harm, as each call steps through the same values and
        // the results are compared only with each other.
        const auto curve = [this, mode] (float character, float bias)
        {
            apply (view, { mode, 0.6f, character, 0.2f, bias, 0 });
            std::vector<float> points;
            for (float x = -1.2f; x <= 1.2f; x += 0.1f)
                points.push_back (view.displayTransfer (x));
            return points;
        };

        const auto plain = curve (0.2f, 0);
        // Comparing two truth values tests both directions: the listed modes must change, and the
        // others must give points identical to the last bit.
        EXPECT_EQ (curve (0.2f, 0.8f) != plain, mode == 1 || mode == 2 || mode == 4) << "bias";
        EXPECT_EQ (curve (0.9f, 0) != plain, mode == 3 || mode == 4) << "character";
    }

    EXPECT_EQ (TransferCurveView::modeName (7), "Steel Clip");
    EXPECT_EQ (TransferCurveView::modeName (-1), "Steel Clip");
    EXPECT_EQ (TransferCurveView::modeName (3), "Bass Forge");
}

TEST_F (TransferCurveViewTest, RepaintsOnlyForChangesOfAtLeastTheTolerance)
{
    const Settings base { 2, 0.5f, 0.5f, 0, 0, -6 };
    const struct
    {
        const char* what;
        Settings next;
        // The cases at exactly 5e-4 start from a base value of 0, where the difference is the
        // number itself. From 0.5 or -6 rounding would shift it to one side of the limit, so those
        // fields are tried with 5.1e-4.
        bool repaints;
    } rows[] {
        { "nothing", base, false },
        { "all within 4.9e-4", { 2, 0.50049f, 0.49951f, 4.9e-4f, -4.9e-4f, -5.99951f }, false },
        { "drive by 5.1e-4", { 2, 0.50051f, 0.5f, 0, 0, -6 }, true },
        { "character by 5.1e-4", { 2, 0.5f, 0.49949f, 0, 0, -6 }, true },
        { "tone by exactly 5e-4", { 2, 0.5f, 0.5f, 5.0e-4f, 0, -6 }, true },
        { "bias by exactly -5e-4", { 2, 0.5f, 0.5f, 0, -5.0e-4f, -6 }, true },
        { "ceiling by 5.1e-4", { 2, 0.5f, 0.5f, 0, 0, -5.99949f }, true },
        { "mode", { 3, 0.5f, 0.5f, 0, 0, -6 }, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // The base goes in before the counter exists, so a repaint caused by returning from the
        // previous row is not counted.
        apply (view, base);
        vlm::test::RepaintCounter repaints (view);
        apply (view, row.next);
        EXPECT_EQ (repaints.count, row.repaints ? 1 : 0);
    }

    // A change stores all six values, not only the one that moved.
    apply (view, base);
    apply (view, { 4, 0.9f, 1.0f, 0.5f, 0.5f, -12 });
    TransferCurveView fresh;
    apply (fresh, { 4, 0.9f, 1.0f, 0.5f, 0.5f, -12 });
    EXPECT_EQ (view.displayTransfer (0.7f), fresh.displayTransfer (0.7f));
}

TEST_F (TransferCurveViewTest, LayoutAtTheMainPanelsSizeAndWhenSmall)
{
    // The margins are 13 px at the sides and 11 px above and below, with 4 px between the parts.
    // The 278 px strip splits into four cells of 69.5 px, and each box is inset by 4 px all round:
    // 61.5 px wide, the first at x 17, the next at 86.5.
    const auto layout = TransferCurveView::computeLayout (304, 232);
    EXPECT_EQ (layout.titleRow, juce::Rectangle<float> (13, 11, 278, 22));
    EXPECT_EQ (layout.plot, juce::Rectangle<float> (13, 37, 278, 146));
    EXPECT_EQ (layout.strip, juce::Rectangle<float> (13, 187, 278, 34));
    const float boxX[] { 17, 86.5f, 156, 225.5f };

    for (int j = 0; j < 4; ++j)
        EXPECT_EQ (layout.boxes[(size_t) j], juce::Rectangle<float> (boxX[j], 191, 61.5f, 26)) << j;

    // At width 58 the strip is 32 px, so a cell is 8 px and its insets use it up; one pixel more
    // leaves 0.25 px for each box. At height 22 the margins take everything, the title row shrinks
    // to nothing and the plot starts at 11 + 4 = 15.
    const struct
    {
        float w, h;
        float plotY, plotHeight, boxWidth;
    } small[] {
        { 58, 232, 37, 146, 0 }, // cells of at most 8 px: boxes of width 0
        { 59, 232, 37, 146, 0.25f },
        { 304, 22, 15, 0, 61.5f }, // no plot height: the curve lies flat at y 15
        { 304, 60, 37, 0, 61.5f },
        { 0, 0, 15, 0, 0 },
    };

    for (const auto& row : small)
    {
        SCOPED_TRACE (juce::String (row.w) + " x " + juce::String (row.h));
        const auto l = TransferCurveView::computeLayout (row.w, row.h);
        EXPECT_EQ (l.plot.getY(), row.plotY);
        EXPECT_EQ (l.plot.getHeight(), row.plotHeight);
        EXPECT_GE (l.plot.getWidth(), 0.0f);
        EXPECT_GE (l.strip.getHeight(), 0.0f);

        for (const auto& box : l.boxes)
        {
            EXPECT_EQ (box.getWidth(), row.boxWidth);
            EXPECT_GE (box.getHeight(), 0.0f);
        }
    }
}

TEST_F (TransferCurveViewTest, NarrowBoxesAreNeverHitAndNothingIsHitBeforeTheFirstPaint)
{
    EXPECT_EQ (view.hitTestHandle ({ 40, 200 }), -1) << "not painted yet";
    vlm::test::renderComponent (view);
    EXPECT_EQ (view.hitTestHandle ({ 40, 200 }), 0);
    EXPECT_EQ (view.hitTestHandle ({ 17, 191 }), 0) << "left and top edges belong to the box";
    EXPECT_EQ (view.hitTestHandle ({ 78.5f, 200 }), -1) << "the right edge does not";
    EXPECT_EQ (view.hitTestHandle ({ 286, 216.9f }), 3);
    EXPECT_EQ (view.hitTestHandle ({ 150, 100 }), -1);

    view.setSize (58, 232);
    // The boxes must be laid out again for the new size before they are tested. They now have no
    // width, and with the right edge excluded no x can fall inside one; steps of 0.5 px land on
    // their edges too.
    vlm::test::renderComponent (view);
    for (float x = 0; x < 58; x += 0.5f)
        ASSERT_EQ (view.hitTestHandle ({ x, 200 }), -1) << x;
}

TEST_F (TransferCurveViewTest, ClampsEachBoxToItsRange)
{
    const struct
    {
        int index;
        // Boxes 0 and 1 take 0..1, box 2 takes -1..1 and box 3 takes -12..0. Any other index
        // returns its value unchanged, as the rows for 4 and -1 show.
        float in, out;
    } rows[] { { 0, -0.1f, 0 }, { 0, 1.5f, 1 }, { 1, 2, 1 }, { 2, -3, -1 }, { 2, 0.4f, 0.4f }, { 3, -40, -12 }, { 3, 1, 0 }, { 4, 99, 99 }, { -1, -7, -7 } };

    for (const auto& row : rows)
        EXPECT_EQ (TransferCurveView::clampHandleValue (row.index, row.in), row.out) << row.index << " " << row.in;
}

// The view shown in a window of its own and dragged with the mouse.
class TransferCurveViewDragTest : public TransferCurveViewTest
{
protected:
    void SetUp() override
    {
        TransferCurveViewTest::SetUp();
        view.addToDesktop (0);
        view.setVisible (true);
        ASSERT_NE (view.getPeer(), nullptr);
        // Without this first paint the presses in the tests would hit no box and no value would be
        // reported.
        vlm::test::renderComponent (view);

        // The callbacks come in box order: drive, character, tone, ceiling. Each stores its own
        // number with the value, so a report sent to the wrong callback is noticed.
        view.setHandleCallbacks ([this] (float v)
                                 { reports.push_back ({ 0, v }); },
                                 [this] (float v)
                                 { reports.push_back ({ 1, v }); },
                                 [this] (float v)
                                 { reports.push_back ({ 2, v }); },
                                 [this] (float v)
                                 { reports.push_back ({ 3, v }); });
    }

    void TearDown() override
    {
        view.removeFromDesktop();
    }

    // The true centre is 30.75 px from the left edge; whole pixels are close enough, since a box
    // reaches some 30 px to either side.
    static juce::Point<int> boxCentre (int index) { return { (int) (17 + 69.5f * (float) index + 30), 204 }; }

    struct Report
    {
        int box;
        float value;
    };

    std::vector<Report> reports;
    vlm::test::MouseDriver mouse { view };
};

TEST_F (TransferCurveViewDragTest, DraggingABoxReportsItsValueOnEveryEvent)
{
    // Upward movement has a negative dy and raises the value. Drive and character change by 0.005
    // per pixel, tone by 0.0075 and ceiling by 0.05. 300 px down from -0.3 would thus reach -15.3,
    // which is limited to -12.
    const struct
    {
        const char* what;
        int box;
        Settings start;
        int dy;
        float last;
    } rows[] {
        { "TONE up 40 px from 0.5", 2, { 0, 0.25f, 0.5f, 0.5f, 0, -0.3f }, -40, 0.8f },
        { "CEIL down 300 px from -0.3", 3, { 0, 0.25f, 0.5f, 0, 0, -0.3f }, 300, -12.0f },
        { "DRV up 100 px from 0.25", 0, { 0, 0.25f, 0.5f, 0, 0, -0.3f }, -100, 0.75f },
        { "CHR down 20 px from 0.5", 1, { 0, 0.25f, 0.5f, 0, 0, -0.3f }, 20, 0.4f },
        { "CEIL up 10 px from -6", 3, { 0, 0.25f, 0.5f, 0, 0, -6 }, -10, -5.5f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        apply (view, row.start);
        reports.clear();

        const auto from = boxCentre (row.box);
        mouse.move (from);
        mouse.down (from);
        const int steps = 10;

        // Each dy divides evenly by ten, so the last drag ends exactly on the full distance and
        // each event moves the pointer by at least one pixel.
        for (int i = 1; i <= steps; ++i)
            mouse.drag (from.translated (0, row.dy * i / steps));

        mouse.up (from.translated (0, row.dy));

        // One report per drag event means that moving, pressing and releasing send none. The test
        // stops here on a mismatch, because back() below needs a report to exist.
        ASSERT_EQ (reports.size(), (size_t) steps);
        for (const auto& r : reports)
            EXPECT_EQ (r.box, row.box);
        EXPECT_NEAR (reports.back().value, row.last, 1.0e-5f);
    }
}

TEST_F (TransferCurveViewDragTest, DriveStopsAtItsTopAndAPressOutsideTheBoxesDragsNothing)
{
    apply (view, { 0, 0.9f, 0.5f, 0, 0, -0.3f });
    const auto from = boxCentre (0);
    mouse.move (from);
    mouse.down (from);

    for (int dy = 10; dy <= 100; dy += 10)
        mouse.drag (from.translated (0, -dy));

    mouse.up (from.translated (0, -100));

    ASSERT_EQ (reports.size(), 10u);
    // Ten pixels add 0.05 to 0.9. The second event reaches the top, and the later ones must still
    // be reported, each as exactly 1.
    EXPECT_NEAR (reports[0].value, 0.95f, 1.0e-6f);
    for (size_t i = 1; i < reports.size(); ++i)
        EXPECT_EQ (reports[i].value, 1.0f) << "event " << i;

    // The value is not kept: the next drag starts from what the owner fed back.
    reports.clear();
    mouse.down (from);
    mouse.drag (from.translated (0, -2));
    mouse.up (from.translated (0, -2));
    ASSERT_EQ (reports.size(), 1u);
    // Nobody passed the earlier reports back to the view, so it still holds 0.9 and 2 px add 0.01.
    // Had it kept the 1 it last reported, this drag would give 1 again.
    EXPECT_NEAR (reports[0].value, 0.91f, 1.0e-6f);

    reports.clear();
    const juce::Point<int> plot { 150, 100 };
    mouse.move (plot);
    mouse.down (plot);
    mouse.drag (plot.translated (0, -50));
    mouse.up (plot.translated (0, -50));
    EXPECT_TRUE (reports.empty());
}

TEST_F (TransferCurveViewDragTest, HoverAndDragHighlightTheBox)
{
    // Renders the view anew on each call, because the highlight exists only in what is painted,
    // and then reads one pixel near the upper left of the box.
    const auto pixelOf = [this] (int box)
    {
        const auto image = vlm::test::renderComponent (view);
        const auto c = boxCentre (box);
        return image.getPixelAt (c.x - 25, c.y - 8); // inside the box, clear of its text
    };

    const auto idle = pixelOf (1);
    mouse.move (boxCentre (1));
    const auto hovered = pixelOf (1);
    mouse.down (boxCentre (1));
    const auto dragged = pixelOf (1);
    mouse.up (boxCentre (1));
    const auto afterUp = pixelOf (1);

    namespace Palette = vlm::ui::Palette;
    const auto floor = Palette::deepFill;
    EXPECT_TRUE (vlm::test::colourNear (idle, floor, 2));
    // Both highlights are the same blue laid over the plain fill and differ in alpha: 0x29 is
    // about 16 percent for the hover, 0x47 about 28 percent while dragging.
    EXPECT_TRUE (vlm::test::colourNear (hovered, floor.overlaidWith (juce::Colour (0x2933b7ff)), 2));
    EXPECT_TRUE (vlm::test::colourNear (dragged, floor.overlaidWith (juce::Colour (0x4733b7ff)), 2));
    EXPECT_EQ (afterUp, hovered) << "the hover stays after the button goes up";
    EXPECT_TRUE (vlm::test::colourNear (pixelOf (0), floor, 2)) << "other boxes stay plain";

    mouse.move ({ 150, 100 });
    EXPECT_TRUE (vlm::test::colourNear (pixelOf (1), floor, 2)) << "leaving the box ends the hover";
}
} // namespace
