/*
 * Checks the editor's main panel against a live processor: where its children sit, how its timer
 * brings levels and parameters to the views, and how mouse input reaches the parameters. The
 * fixture supplies the processor, the editor and the panel, and most tests set a value, call
 * tick() and read what a view then shows. Expected curves come from a second TransferCurveView
 * given the same values. Two tests need a real window and the message loop, because they open the
 * mode menu. Opening it stops the panel's timer, and a poll starts the timer again once the menu
 * has closed.
 */
#include "EditorFixture.h"
#include "ProcessorTestSupport.h"

#include "editor/AdvancedPanel.h"
#include "editor/ModeSelector.h"
#include "editor/VelmorKnob.h"
#include "engine/ParameterIDs.h"

#include <algorithm>
#include <vector>

namespace
{
using namespace vlm::test;
using vlm::ui::gainToMeterPosition;
using Rect = juce::Rectangle<int>;

class MainPanelTest : public EditorFixture
{
};

TEST_F (MainPanelTest, EveryChildSitsWhereTheLayoutPutsItAtTheEditorsSize)
{
    // The coordinates below hold for this size alone, and children are looked up by index up to
    // PanelChild::count. A wrong size or count ends the test here instead of failing row after
    // row.
    ASSERT_EQ (editor->getBounds(), Rect (0, 0, 1100, 560));
    ASSERT_EQ (panel->getBounds(), Rect (0, 0, 1100, 560));
    ASSERT_EQ (panel->getNumChildComponents(), (int) PanelChild::count);

    // The sections fill the width with 18 px margins and 14 px gaps: 18 + 122 + 14 = 154 for the
    // drive core, 154 + 300 + 14 = 468 for the transfer section, and 814 + 132 + 14 = 960 for the
    // output, whose right edge is at 1082. The shape row runs below the three middle sections,
    // from 154 to 946.
    const auto layout = panel->computeLayout();
    const struct
    {
        const char* what;
        Rect actual, expected;
    } areas[] {
        { "header area", layout.header, { 0, 0, 1100, 68 } },
        { "input", layout.input, { 18, 84, 122, 460 } },
        { "output", layout.output, { 960, 84, 122, 460 } },
        { "drive core", layout.driveCore, { 154, 84, 300, 304 } },
        { "transfer", layout.transfer, { 468, 84, 332, 304 } },
        { "shape", layout.shape, { 154, 400, 792, 144 } },
        { "advanced", layout.advanced, { 814, 84, 132, 304 } },
    };

    for (const auto& a : areas)
        EXPECT_EQ (a.actual, a.expected) << a.what;

    // The shape section is 792 px wide, which leaves 756 inside its 18 px padding, or 108 for each
    // of seven columns. Contents are inset by 6 px on both sides, so column 0 starts at 154 + 18 +
    // 6 = 178 and its contents are 96 wide.
    const auto column = [] (int k)
    { return 178 + 108 * k; };
    const struct
    {
        int child;
        const char* what;
        Rect expected;
    } children[] {
        { PanelChild::header, "header bar", { 0, 0, 1100, 68 } },
        { PanelChild::typeLabel, "Type caption", { column (1), 424, 96, 18 } },
        { PanelChild::modeSelector, "mode selector", { 286, 443, 96, 30 } },
        { PanelChild::driveLabel, "Drive caption", { 172, 112, 264, 20 } },
        { PanelChild::driveKnob, "Drive knob", { 172, 132, 264, 228 } },
        { PanelChild::characterLabel, "Character caption", { column (2), 424, 96, 18 } },
        { PanelChild::characterKnob, "Character knob", { column (2), 442, 96, 78 } },
        { PanelChild::toneLabel, "Tone caption", { column (3), 424, 96, 18 } },
        { PanelChild::toneKnob, "Tone knob", { column (3), 442, 96, 78 } },
        { PanelChild::inputLabel, "Input caption", { column (0), 424, 96, 18 } },
        { PanelChild::inputKnob, "Input knob", { column (0), 442, 96, 78 } },
        { PanelChild::ceilingLabel, "Ceiling caption", { column (4), 424, 96, 18 } },
        { PanelChild::ceilingKnob, "Ceiling knob", { column (4), 442, 96, 78 } },
        { PanelChild::mixLabel, "Mix caption", { column (5), 424, 96, 18 } },
        { PanelChild::mixKnob, "Mix knob", { column (5), 442, 96, 78 } },
        { PanelChild::outputLabel, "Output caption", { column (6), 424, 96, 18 } },
        { PanelChild::outputKnob, "Output knob", { column (6), 442, 96, 78 } },
        { PanelChild::inputMeter, "input meter", { 28, 122, 102, 384 } },
        { PanelChild::outputMeter, "output meter", { 970, 122, 102, 384 } },
        { PanelChild::transferView, "transfer view", { 482, 120, 304, 232 } },
        { PanelChild::advancedPanel, "advanced panel", { 814, 84, 132, 304 } },
    };

    for (const auto& c : children)
    {
        auto* component = panel->getChildComponent (c.child);
        ASSERT_NE (component, nullptr) << c.what;
        EXPECT_EQ (component->getBounds(), c.expected) << c.what;
        EXPECT_TRUE (component->isVisible()) << c.what;
    }

    // Inside the views, in editor coordinates: the meters' bars and scale
    // columns, and the transfer view's plot and value boxes.
    const auto meterLayout = [this] (int index)
    {
        // Returns the meter's position beside its inner layout, which is relative to the meter.
        // Adding the two gives editor coordinates, as the panel itself sits at 0, 0.
        const auto& meter = child<vlm::ui::MeterView> (index);
        return std::make_pair (meter.getPosition().toFloat(), vlm::ui::MeterView::computeLayout ((float) meter.getWidth(), (float) meter.getHeight()));
    };
    const auto& view = child<vlm::ui::TransferCurveView> (PanelChild::transferView);
    const auto viewAt = view.getPosition().toFloat();
    const auto viewLayout = vlm::ui::TransferCurveView::computeLayout ((float) view.getWidth(), (float) view.getHeight());
    const auto [inAt, inLayout] = meterLayout (PanelChild::inputMeter);
    const auto [outAt, outLayout] = meterLayout (PanelChild::outputMeter);
    using RectF = juce::Rectangle<float>;

    // Exact comparison of floats works here because the fractions are halves. The strip is 278
    // wide; less 4 px at either end and three gaps of 8 px, that leaves four boxes of 61.5, each
    // 69.5 to the right of the one before. The meter scale has just an x and a width, so a
    // rectangle 1 px high carries them.
    const struct
    {
        const char* what;
        RectF actual, expected;
    } insides[] {
        { "input meter bar", inLayout.bar + inAt, { 44, 134, 38, 336 } },
        { "input meter level", inLayout.innerBar + inAt, { 46, 136, 34, 332 } },
        { "input meter scale", RectF (inLayout.scaleX, 0, inLayout.scaleWidth, 1) + inAt, { 89, 122, 32, 1 } },
        { "output meter bar", outLayout.bar + outAt, { 986, 134, 38, 336 } },
        { "transfer title row", viewLayout.titleRow + viewAt, { 495, 131, 278, 22 } },
        { "transfer plot", viewLayout.plot + viewAt, { 495, 157, 278, 146 } },
        { "transfer strip", viewLayout.strip + viewAt, { 495, 307, 278, 34 } },
        { "DRV box", viewLayout.boxes[0] + viewAt, { 499, 311, 61.5f, 26 } },
        { "CHR box", viewLayout.boxes[1] + viewAt, { 568.5f, 311, 61.5f, 26 } },
        { "TONE box", viewLayout.boxes[2] + viewAt, { 638, 311, 61.5f, 26 } },
        { "CEIL box", viewLayout.boxes[3] + viewAt, { 707.5f, 311, 61.5f, 26 } },
    };

    for (const auto& inside : insides)
        EXPECT_EQ (inside.actual, inside.expected) << inside.what;

    // The kinds: the Drive knob is the large one, the shape row's are normal.
    EXPECT_TRUE (child<vlm::ui::VelmorKnob> (PanelChild::driveKnob).large);
    for (const auto k : { PanelChild::characterKnob, PanelChild::toneKnob, PanelChild::inputKnob, PanelChild::ceilingKnob, PanelChild::mixKnob, PanelChild::outputKnob })
        EXPECT_FALSE (child<vlm::ui::VelmorKnob> (k).large) << k;

    EXPECT_EQ (child<juce::Label> (PanelChild::driveLabel).getText(), "Drive");
    EXPECT_EQ (child<juce::Label> (PanelChild::typeLabel).getText(), "Type");
    EXPECT_EQ (child<juce::Label> (PanelChild::outputLabel).getText(), "Output");

    // No two children overlap.
    for (int i = 0; i < PanelChild::count; ++i)
        for (int j = i + 1; j < PanelChild::count; ++j)
            EXPECT_FALSE (panel->getChildComponent (i)->getBounds().intersects (panel->getChildComponent (j)->getBounds())) << i << " and " << j;
}

TEST_F (MainPanelTest, TheAdvancedPanelsChildrenSitInsideItsSection)
{
    auto& advanced = child<vlm::ui::AdvancedPanel> (PanelChild::advancedPanel);
    std::vector<Rect> labels, knobs, boxes, switches;

    // Sorts the children by their type. A child of another kind is passed over without a failure.
    for (auto* c : advanced.getChildren())
    {
        if (dynamic_cast<vlm::ui::VelmorKnob*> (c) != nullptr)
            knobs.push_back (c->getBounds());
        else if (dynamic_cast<juce::Label*> (c) != nullptr)
            labels.push_back (c->getBounds());
        else if (dynamic_cast<juce::ComboBox*> (c) != nullptr)
            boxes.push_back (c->getBounds());
        else if (dynamic_cast<juce::ToggleButton*> (c) != nullptr)
            switches.push_back (c->getBounds());
    }

    // Sorts the caller's vector from top to bottom, so that the expected lists do not depend on
    // the order in which the panel added its children.
    const auto byY = [] (std::vector<Rect>& v)
    {
        std::sort (v.begin(), v.end(), [] (Rect a, Rect b)
                   { return a.getY() < b.getY(); });
        return v;
    };

    // The parts stack without overlap: the caption at 64 is 15 high and its knob starts at 79;
    // that knob ends at 152 and the next caption follows at 158. The second knob ends at 246, and
    // the switch starts at 250.
    EXPECT_EQ (byY (labels), (std::vector<Rect> { { 10, 10, 112, 14 }, { 10, 64, 112, 15 }, { 10, 158, 112, 15 } }));
    EXPECT_EQ (byY (knobs), (std::vector<Rect> { { 10, 79, 112, 73 }, { 10, 173, 112, 73 } }));
    EXPECT_EQ (boxes, (std::vector<Rect> { { 15, 24, 102, 25 } }));
    EXPECT_EQ (switches, (std::vector<Rect> { { 14, 250, 104, 26 } }));
}

TEST_F (MainPanelTest, SmallAndWideSizesNeverGiveNegativeBoundsAndCentreAWideShapeRow)
{
    // Several of these sizes are smaller than the fixed margins and side sections. Plain
    // subtraction would give negative widths or heights there.
    const struct
    {
        int w, h;
    } sizes[] { { 0, 0 }, { 30, 20 }, { 200, 100 }, { 400, 300 }, { 1100, 68 }, { 1100, 120 }, { 700, 560 }, { 1600, 900 } };

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (juce::String (size.w) + " x " + juce::String (size.h));
        panel->setSize (size.w, size.h);
        const auto l = panel->computeLayout();

        for (const auto& r : { l.header, l.input, l.output, l.driveCore, l.transfer, l.shape, l.advanced })
            EXPECT_TRUE (r.getWidth() >= 0 && r.getHeight() >= 0) << r.toString();

        for (auto* c : panel->getChildren())
            EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0) << c->getBounds().toString();

        renderComponent (*panel, "MainPanelAtOtherSizes"); // paints without tripping over anything
    }

    // A shape section of 936 px has an inner width of exactly 900: the row spans it.
    // The panel width that gives that: 936 + 2 * (122 + 14) + 36.
    panel->setSize (936 + 272 + 36, 560);
    // The subtracted 272 px are the two side sections with their gaps, the 36 px the outer
    // margins. Each column gets 900 / 7 = 128 in whole pixels, so seven columns cover 896 and 4 px
    // stay free at the right.
    EXPECT_EQ (panel->computeLayout().shape.getWidth(), 936);
    EXPECT_EQ (child<juce::Label> (PanelChild::inputLabel).getX(), 154 + 18 + 6);
    EXPECT_EQ (child<juce::Label> (PanelChild::outputLabel).getRight(), 154 + 18 + 6 * 128 + 128 - 6);

    // Wider: a centred row of 900 px, seven columns of 128.
    panel->setSize (1600, 560);
    const auto shape = panel->computeLayout().shape;
    // At 1600 px the shape section is 1292 wide and 1256 inside its padding. The row keeps its 900
    // px and is moved right by (1256 - 900) / 2 = 178, so it starts at 350 and the first caption
    // at 356.
    const auto rowX = shape.getX() + 18 + (shape.getWidth() - 36 - 900) / 2;
    EXPECT_EQ (child<juce::Label> (PanelChild::inputLabel).getBounds(), Rect (rowX + 6, shape.getY() + 24, 116, 18));
    EXPECT_EQ (child<vlm::ui::ModeSelector> (PanelChild::modeSelector).getBounds(), Rect (rowX + 128 + 6, shape.getY() + 24 + 18 + 1, 116, 30));
    EXPECT_EQ (child<juce::Label> (PanelChild::outputLabel).getX(), rowX + 6 * 128 + 6);
}

// The position is linear in decibels over a span of 80: a level of 0.5 is -6.02 dB, and (-6.02 +
// 60) / 80 gives about 0.6747. Zero, negative levels and NaN must give 0, since their logarithm
// has no usable value, and infinity must stop at 1.
TEST (GainToMeterPosition, MapsMinusSixtyToPlusTwentyDecibels)
{
    const struct
    {
        float level, position;
    } rows[] {
        { 0.0f, 0.0f },
        { 1.0e-7f, 0.0f },
        { -1.0f, 0.0f },
        { 0.001f, 0.0f }, // -60 dB
        { 0.01f, 0.25f }, // -40 dB
        { 0.5f, 0.6747425f }, // -6.02 dB
        { 1.0f, 0.75f },
        { 10.0f, 1.0f },
        { 1000.0f, 1.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 1.0f },
    };

    for (const auto& row : rows)
        EXPECT_NEAR (gainToMeterPosition (row.level), row.position, 1.0e-6f) << "level " << row.level;
}

TEST_F (MainPanelTest, TimerFeedsTheMetersAndTheTransferView)
{
    auto& meters = processor.getMeterLevels();
    auto& inputMeter = child<vlm::ui::MeterView> (PanelChild::inputMeter);
    auto& outputMeter = child<vlm::ui::MeterView> (PanelChild::outputMeter);
    auto& view = child<vlm::ui::TransferCurveView> (PanelChild::transferView);

    meters.inputPeak = 1.0f;
    meters.outputPeak = 0.01f;

    // The displayed level approaches its target over several ticks. Sixty are enough for it to
    // arrive exactly, which the comparisons without tolerance below depend on.
    for (int i = 0; i < 60; ++i)
        tick();

    EXPECT_EQ (inputMeter.getDisplayedLevel(), 0.75f);
    EXPECT_EQ (outputMeter.getDisplayedLevel(), 0.25f);

    // The view draws what the parameters hold after a tick.
    setPlain (vlm::ParameterIDs::mode, 1.0f);
    setPlain (vlm::ParameterIDs::drive, 0.8f);
    setPlain (vlm::ParameterIDs::bias, 0.5f);
    setPlain (vlm::ParameterIDs::ceiling, -6.0f);
    tick();

    vlm::ui::TransferCurveView expected;
    expected.setParameters (1, plain ("drive"), plain ("character"), plain ("tone"), plain ("bias"), plain ("ceiling"));
    for (const auto x : { -1.0f, -0.2f, 0.0f, 0.3f, 1.1f })
        EXPECT_EQ (view.displayTransfer (x), expected.displayTransfer (x)) << x;
}

// Each opening of the editor shows the current mode and values in its first
// frame: a tick before any other changes nothing that is drawn.
TEST_F (MainPanelTest, TheFirstFrameShowsTheCurrentModeBeforeAnyTick)
{
    // A negative mode marks the case that keeps the processor as the fixture loaded it; its other
    // numbers are not read.
    const struct
    {
        const char* label;
        float mode, drive, character, tone, bias, ceiling;
    } cases[] {
        { "Init as loaded", -1.0f, 0, 0, 0, 0, 0 },
        { "Club Heat", 2.0f, 0.8f, 0.1f, -0.5f, 0.4f, -6.0f },
        { "Steel Clip, other values", 0.0f, 0.9f, 0.7f, 0.3f, -0.6f, -3.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The editor is closed before the parameters change, so no open view can follow them. The
        // new editor has to fetch the values itself while it is built.
        closeEditor();

        if (c.mode >= 0.0f)
        {
            setPlain (vlm::ParameterIDs::mode, c.mode);
            setPlain (vlm::ParameterIDs::drive, c.drive);
            setPlain (vlm::ParameterIDs::character, c.character);
            setPlain (vlm::ParameterIDs::tone, c.tone);
            setPlain (vlm::ParameterIDs::bias, c.bias);
            setPlain (vlm::ParameterIDs::ceiling, c.ceiling);
        }
        else
        {
            ASSERT_EQ (plain ("mode"), 4.0f) << "Init runs Tape Alloy";
        }

        editor = std::make_unique<vlm::VelmorDeckShaverAudioProcessorEditor> (processor);
        // A new editor has a new panel, so the fixture's pointer must be renewed before the
        // children are looked up again.
        panel = dynamic_cast<vlm::ui::MainPanel*> (editor->getChildComponent (0));
        ASSERT_NE (panel, nullptr);
        auto& view = child<vlm::ui::TransferCurveView> (PanelChild::transferView);

        // What the view holds: the processor's values, not its own defaults.
        vlm::ui::TransferCurveView expected;
        expected.setParameters ((int) plain ("mode"), plain ("drive"), plain ("character"), plain ("tone"), plain ("bias"), plain ("ceiling"));
        for (const auto x : { -1.0f, -0.3f, 0.2f, 0.7f, 1.1f })
            EXPECT_EQ (view.displayTransfer (x), expected.displayTransfer (x)) << x;

        // What it draws, name and value boxes included: the frame after the
        // first tick is the first frame.
        const auto first = editor->createComponentSnapshot (editor->getLocalBounds());
        tick();
        const auto afterTick = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_TRUE (samePixels (first, afterTick));

        // The view's own defaults draw something else in every case.
        vlm::ui::TransferCurveView defaults;
        // Without the same size the images would differ for that reason alone, and the comparison
        // below would prove nothing.
        defaults.setSize (view.getWidth(), view.getHeight());
        EXPECT_FALSE (samePixels (view.createComponentSnapshot (view.getLocalBounds()), defaults.createComponentSnapshot (defaults.getLocalBounds())));
    }
}

// A tick with nothing changed paints nothing; moving levels repaint only the
// meters, a parameter change only the transfer view.
TEST_F (MainPanelTest, ATickRepaintsOnlyWhatChanged)
{
    auto& meters = processor.getMeterLevels();
    meters.inputPeak = 0.3f;
    meters.outputPeak = 0.2f;

    for (int i = 0; i < 80; ++i)
        tick();

    struct Watched
    {
        const char* what;
        int child;
    };
    const Watched watched[] { { "input meter", PanelChild::inputMeter }, { "output meter", PanelChild::outputMeter }, { "transfer view", PanelChild::transferView } };

    // Applies a change, then counts the repaints caused by a single tick. The results come in the
    // order of the watched list, with the editor as a whole last. The counters are created after
    // the change, so that repaints made by the change itself are left out. The 0 in the last place
    // also shows that the editor was not repainted as a whole.
    const auto repaintsOfOneTick = [&] (auto change)
    {
        change(); // a knob that follows its parameter repaints here, not in the tick
        RepaintCounter whole (*editor);
        std::vector<std::unique_ptr<RepaintCounter>> counters;
        for (const auto& w : watched)
            counters.push_back (std::make_unique<RepaintCounter> (*panel->getChildComponent (w.child)));

        tick();

        std::vector<int> counts;
        for (auto& c : counters)
            counts.push_back (c->count);
        counts.push_back (whole.count);
        return counts;
    };

    EXPECT_EQ (repaintsOfOneTick ([] {}), (std::vector<int> { 0, 0, 0, 0 })) << "nothing changed";
    EXPECT_EQ (repaintsOfOneTick ([&]
                                  { meters.inputPeak = 0.9f; }),
               (std::vector<int> { 1, 0, 0, 0 }))
        << "input level";
    // The input meter still counts 1 here: its level was raised to 0.9 one tick earlier and has
    // not arrived yet. The 1 in the third place belongs to the tone change.
    EXPECT_EQ (repaintsOfOneTick ([&]
                                  { setPlain (vlm::ParameterIDs::tone, 0.4f); }),
               (std::vector<int> { 1, 0, 1, 0 }))
        << "tone, input still rising";

    for (int i = 0; i < 80; ++i)
        tick();

    EXPECT_EQ (repaintsOfOneTick ([] {}), (std::vector<int> { 0, 0, 0, 0 })) << "settled again";
    // A parameter that the view does not draw.
    EXPECT_EQ (repaintsOfOneTick ([&]
                                  { setPlain (vlm::ParameterIDs::mix, 0.3f); }),
               (std::vector<int> { 0, 0, 0, 0 }))
        << "mix";
}

TEST_F (MainPanelTest, UnknownIdentifiersReadAsZeroAndSetNothing)
{
    EXPECT_EQ (panel->getParameterValue ("nonsense"), 0.0f);
    const auto before = allPlainValues (processor);
    panel->setParameterValue ("nonsense", 0.7f);
    EXPECT_EQ (allPlainValues (processor), before);

    // The same call with a known identifier does change its parameter, so the check above cannot
    // pass merely because setting never works.
    panel->setParameterValue ("drive", 0.61f);
    EXPECT_NEAR (panel->getParameterValue ("drive"), 0.61f, 1.0e-6f);
}

TEST_F (MainPanelTest, DraggingAValueBoxSetsItsParameterInOneGesturePerChange)
{
    showInWindow();
    auto& view = child<vlm::ui::TransferCurveView> (PanelChild::transferView);
    MouseDriver mouse (view);

    // Negative distances go up the screen and raise the value. The scale differs by parameter: 20
    // px move CHR by 0.1, while 40 px move TONE by 0.3. The DRV and CEIL rows drag far enough to
    // reach the ends of their ranges, 1 and -12, and must stop there.
    const struct
    {
        const char* what;
        const char* id;
        int box;
        float start;
        int dy;
        float end;
        int knob;
    } rows[] {
        { "TONE up 40 px from 0.5", vlm::ParameterIDs::tone, 2, 0.5f, -40, 0.8f, PanelChild::toneKnob },
        { "CEIL down 300 px from -0.3", vlm::ParameterIDs::ceiling, 3, -0.3f, 300, -12.0f, PanelChild::ceilingKnob },
        { "DRV up 200 px from 0.5, held at 1", vlm::ParameterIDs::drive, 0, 0.5f, -200, 1.0f, PanelChild::driveKnob },
        { "CHR down 20 px from 0.5", vlm::ParameterIDs::character, 1, 0.5f, 20, 0.4f, PanelChild::characterKnob },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        setPlain (row.id, row.start);
        tick();
        renderComponent (*editor, "EditorBeforeDrag"); // lays out the value boxes

        auto* parameter = processor.getParameterState().getParameter (row.id);
        // Starts counting after the start value was set, so that setting it does not appear among
        // the gestures or as a change outside one.
        GestureCount gestures (*parameter);

        const auto box = vlm::ui::TransferCurveView::computeLayout ((float) view.getWidth(), (float) view.getHeight()).boxes[(size_t) row.box];
        const auto from = box.getCentre().toInt();
        const int steps = 10;
        mouse.move (from);
        mouse.down (from);

        // Ten equal steps; for 40 px up, each adds -4 px to the distance from the start. The last
        // one already covers the full distance, so releasing the button there moves nothing
        // further.
        for (int i = 1; i <= steps; ++i)
            mouse.drag (from.translated (0, row.dy * i / steps));

        mouse.up (from.translated (0, row.dy));

        EXPECT_NEAR (plain (row.id), row.end, 1.0e-4f);
        EXPECT_NEAR ((float) child<vlm::ui::VelmorKnob> (row.knob).getValue(), row.end, 1.0e-4f) << "the knob follows";

        // Every drag event is one complete gesture, also when the value no
        // longer changes (held at the top); no change comes outside one.
        EXPECT_EQ (gestures.begins, steps);
        EXPECT_EQ (gestures.ends, steps);
        EXPECT_FALSE (gestures.inGesture);
        EXPECT_FALSE (gestures.nested);
        EXPECT_EQ (gestures.changesOutside, 0);
        EXPECT_GT (gestures.changesInGesture, 0);

        // The view shows the new value after the next tick.
        tick();
        vlm::ui::TransferCurveView expected;
        expected.setParameters ((int) plain ("mode"), plain ("drive"), plain ("character"), plain ("tone"), plain ("bias"), plain ("ceiling"));
        EXPECT_EQ (view.displayTransfer (0.6f), expected.displayTransfer (0.6f));
    }
}

TEST_F (MainPanelTest, TheModePopupPausesTheTimerUntilItCloses)
{
    showInWindow();
    TestWindow::pumpMessages (100);
    auto& selector = child<vlm::ui::ModeSelector> (PanelChild::modeSelector);
    auto& inputMeter = child<vlm::ui::MeterView> (PanelChild::inputMeter);
    ASSERT_TRUE (panel->isTimerRunning());

    // Meters and curve are frozen while the menu is open, through several polls.
    // The framework closes a menu whose application loses the input focus; if
    // the window manager moves the focus meanwhile, open the menu again.
    auto& view = child<vlm::ui::TransferCurveView> (PanelChild::transferView);
    bool stayedOpen = false;

    for (int attempt = 0; attempt < 5 && ! stayedOpen; ++attempt)
    {
        editor->toFront (true);
        TestWindow::pumpMessages (50);
        // After an attempt that failed, the timer may still be stopped from the last menu. It has
        // to run again before this attempt can show that opening the menu stops it.
        for (int i = 0; i < 30 && ! panel->isTimerRunning(); ++i)
            TestWindow::pumpMessages (20);
        ASSERT_TRUE (panel->isTimerRunning());
        for (int i = 0; i < 40; ++i)
            tick(); // meters back at rest

        // With the input silent, these ticks bring the meter down to exactly 0, the value it must
        // still show while the menu is open and the level is 1.
        processor.getMeterLevels().inputPeak = 0.0f;
        for (int i = 0; i < 80; ++i)
            tick();
        const auto curveBefore = view.displayTransfer (0.5f);

        selector.showPopup();
        ASSERT_TRUE (selector.isPopupActive());
        EXPECT_FALSE (panel->isTimerRunning());

        processor.getMeterLevels().inputPeak = 1.0f;
        // The value alternates between attempts because a failed one may already have shown its
        // drive in the curve. Setting 0.95 twice would then leave the curve as it was, and a view
        // that was not paused would pass unnoticed.
        setPlain (vlm::ParameterIDs::drive, attempt % 2 == 0 ? 0.95f : 0.05f);

        // Waits in slices of 20 ms so that a menu closed from outside ends the wait at once. The
        // frozen state is judged just after the full 600 ms.
        for (int waited = 0; waited < 600 && selector.isPopupActive(); waited += 20)
            TestWindow::pumpMessages (20);

        if (! selector.isPopupActive())
            continue;

        stayedOpen = true;
        EXPECT_FALSE (panel->isTimerRunning());
        EXPECT_EQ (inputMeter.getDisplayedLevel(), 0.0f);
        EXPECT_EQ (view.displayTransfer (0.5f), curveBefore);
    }

    ASSERT_TRUE (stayedOpen) << "the menu never stayed open for 600 ms";
    const auto curveWhileOpen = view.displayTransfer (0.5f);

    juce::PopupMenu::dismissAllActiveMenus();
    TestWindow::pumpMessages (30);
    ASSERT_FALSE (selector.isPopupActive());

    // The next poll (at most 180 ms away) starts the timer again.
    for (int waited = 0; waited < 1000 && ! panel->isTimerRunning(); waited += 10)
        TestWindow::pumpMessages (10);

    EXPECT_TRUE (panel->isTimerRunning());
    // Gives the restarted timer time to call back by itself; this part of the test does not call
    // tick().
    TestWindow::pumpMessages (200);
    EXPECT_GT (inputMeter.getDisplayedLevel(), 0.0f) << "the meters move again";
    EXPECT_NE (view.displayTransfer (0.5f), curveWhileOpen) << "and the curve follows drive again";

    // Every opening pauses it again.
    selector.showPopup();
    EXPECT_FALSE (panel->isTimerRunning());
    juce::PopupMenu::dismissAllActiveMenus();
}

TEST_F (MainPanelTest, ClosingTheEditorWithThePopupOpenLeavesNothingRunning)
{
    showInWindow();
    TestWindow::pumpMessages (100);
    auto& selector = child<vlm::ui::ModeSelector> (PanelChild::modeSelector);
    selector.showPopup();
    ASSERT_TRUE (selector.isPopupActive());
    // One desktop component is the test window and another the menu. Without this check, the count
    // of 0 at the end would not show that a menu had been there to remove.
    ASSERT_GT (juce::Desktop::getInstance().getNumComponents(), 1) << "the menu's window";

    closeEditor();

    // The pending poll fires into nothing, and the menu goes with its combo box.
    TestWindow::pumpMessages (600);
    // Both the editor's window and the menu's must be gone by now. The 600 ms waited above cover
    // several polling intervals of 180 ms, so a poll left behind would have fired.
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "a menu was still open";
}
} // namespace
