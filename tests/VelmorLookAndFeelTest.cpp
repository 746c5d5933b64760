/*
 * Pins down how the look and feel draws switches, text buttons, combo boxes and popup menus by
 * comparing single pixels of an image with expected colours. Some tests paint a real component;
 * others call a drawing method straight onto an image, which lets them pass states such as
 * highlighted or pressed without a mouse. Gradient colours are worked out for the row being
 * probed, and translucent ones are laid over the expected ground first. The last test opens real
 * lists from their controls and puts them through the same frame and corner check as the bare menu
 * background.
 */
#include "EditorControlsTestSupport.h"

#include "editor/AdvancedPanel.h"
#include "editor/HeaderBar.h"
#include "editor/ModeSelector.h"
#include "editor/Palette.h"
#include "editor/VelmorLookAndFeel.h"
#include "engine/PluginProcessor.h"

namespace
{
using vlm::test::coloursClose;
using vlm::test::EditorTest;
namespace Palette = vlm::ui::Palette;

// The colour of a vertical two-colour gradient at the centre of pixel row y.
juce::Colour gradientAt (juce::Colour top, float topY, juce::Colour bottom, float bottomY, int y)
{
    // The half moves from the row's upper edge to its centre, and the clamp keeps rows beyond
    // either end at the end colour. Row 2 between 0.5 and 29.5 gives (2.5 - 0.5) / 29, about 0.07,
    // so nearly the top colour.
    const auto t = juce::jlimit (0.0f, 1.0f, ((float) y + 0.5f - topY) / (bottomY - topY));
    return top.interpolatedWith (bottom, t);
}

struct SwitchRow
{
    int width, height;
    bool on;
    juce::Point<int> inside; // a pixel well inside the thumb
    juce::Colour thumb;
    juce::Point<int> track; // a pixel of the track away from the thumb
    juce::Colour trackFill;
};

TEST_F (EditorTest, SwitchesShowTheirStateByThumbPositionAndColour)
{
    // Each track probe lies where the thumb is not in that state. In the 26 px high switch the
    // thumb travels from x 9 to x 25, so the track is read at 20 when off and at 10 when on.
    const SwitchRow rows[] = {
        // The Auto Gain switch: thumb of 7 px at (9, 13) off and (25, 13) on.
        { 104, 26, false, { 9, 13 }, Palette::textMuted, { 20, 13 }, juce::Colour (0xff091727) },
        { 104, 26, true, { 25, 13 }, Palette::signalGreen, { 10, 13 }, juce::Colour (0xff153d32) },
        // The Bypass switch's track is taller than wide: the thumb moves left when on.
        { 70, 44, false, { 18, 22 }, Palette::textMuted, { 8, 12 }, juce::Colour (0xff091727) },
        { 70, 44, true, { 15, 22 }, Palette::signalGreen, { 25, 12 }, juce::Colour (0xff153d32) },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.width) + " x " + juce::String (row.height) + (row.on ? " on" : " off"));
        // Declared before the button, so it outlives the component that refers to it.
        vlm::ui::VelmorLookAndFeel lookAndFeel;
        juce::ToggleButton button ("Auto Gain");
        button.setLookAndFeel (&lookAndFeel);
        button.setSize (row.width, row.height);
        button.setToggleState (row.on, juce::dontSendNotification);

        const auto image = vlm::test::renderComponent (button, juce::String ("switch-") + juce::String (row.width) + (row.on ? "-on" : "-off"));
        EXPECT_TRUE (coloursClose (image.getPixelAt (row.inside.x, row.inside.y), row.thumb));
        EXPECT_TRUE (coloursClose (image.getPixelAt (row.track.x, row.track.y), row.trackFill, 2));
        // The caption right of the switch column, bright only when on.
        const juce::Rectangle<int> textArea (34, 0, row.width - 34, row.height);
        EXPECT_EQ (vlm::test::areaHasColour (image, textArea, Palette::textBright), row.on);
        EXPECT_EQ (vlm::test::areaHasColour (image, textArea, Palette::textMuted), ! row.on);
        button.setLookAndFeel (nullptr);
    }
}

struct ButtonRow
{
    bool on, highlighted, down;
    juce::Colour top, bottom;
    juce::Colour text;
};

TEST_F (EditorTest, TextButtonsTakeTheirBodyFromStateNotFromTheirColours)
{
    // With the button off, hovering changes only the top colour, and a press while hovering only
    // the bottom one. The pressed row is highlighted as well, since the mouse is over a button it
    // presses.
    const ButtonRow rows[] = {
        { false, false, false, Palette::controlFill, Palette::panelBottom, Palette::textMuted },
        { false, true, false, juce::Colour (0xff223b53), Palette::panelBottom, Palette::textMuted },
        { false, true, true, juce::Colour (0xff223b53), juce::Colour (0xff091727), Palette::textMuted },
        { true, false, false, juce::Colour (0xff2b81ac), juce::Colour (0xff14516e), Palette::textBright },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String ("on ") + (row.on ? "1" : "0") + " highlighted " + (row.highlighted ? "1" : "0") + " down " + (row.down ? "1" : "0"));
        vlm::ui::VelmorLookAndFeel lookAndFeel;
        juce::TextButton button ("Undo");
        // Red is set for both states and also passed to the drawing call below, so a body that
        // used any of these colours would miss the expected gradient.
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::red);
        button.setSize (80, 30);
        button.setToggleState (row.on, juce::dontSendNotification);

        juce::Image image (juce::Image::ARGB, 80, 30, true);
        {
            // The block ends the Graphics object, and with it the drawing, before the image is
            // written and its pixels are read.
            juce::Graphics g (image);
            g.fillAll (juce::Colours::black);
            lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, row.highlighted, row.down);
            lookAndFeel.drawButtonText (g, button, row.highlighted, row.down);
        }
        vlm::test::writeImage (image, juce::String ("button-") + (row.on ? "on" : "off") + (row.highlighted ? "-highlighted" : "") + (row.down ? "-down" : ""));

        // Body: h = 29, from y 0.5 to 29.5; rows 2 and 27 lie clear of outline, glow and text.
        EXPECT_TRUE (coloursClose (image.getPixelAt (40, 2), gradientAt (row.top, 0.5f, row.bottom, 29.5f, 2), 2));
        // Row 27 is (27.5 - 0.5) / 29, about 0.93 of the way down, so this probe mostly tests the
        // bottom colour.
        EXPECT_TRUE (coloursClose (image.getPixelAt (40, 27), gradientAt (row.top, 0.5f, row.bottom, 29.5f, 27), 2));
        EXPECT_TRUE (vlm::test::areaHasColour (image, { 4, 4, 72, 22 }, row.text));
    }
}

TEST_F (EditorTest, ComboBoxAccentBarBrightensUnderTheMouseAndWithTheKeyboardFocus)
{
    vlm::ui::VelmorLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.addItem ("Off", 1);
    box.addItem ("40 Hz", 2);
    box.setSelectedId (2, juce::dontSendNotification);
    box.setLookAndFeel (&lookAndFeel);
    vlm::test::TestWindow window (box, 88, 40);
    window.mouse (window, { -30.0f, -30.0f }, {});

    // Bar at (81.5, 9.5, 4, 21); body from 0xff1a3046 at 0.5 to 0xff091727 at 39.5.
    const auto body = gradientAt (juce::Colour (0xff1a3046), 0.5f, juce::Colour (0xff091727), 39.5f, 20);
    // One colour at two strengths: 0x7a is about 48 % opaque and 0xcc is 80 %. Both are laid over
    // the body at row 20, where the gradient stands at 20 / 39, about 0.51.
    const auto plain = body.overlaidWith (juce::Colour (0x7a58e0d4));
    const auto emphasised = body.overlaidWith (juce::Colour (0xcc58e0d4));

    // A box that already had the focus would show the bright bar, so the test stops here instead
    // of misreading the plain picture.
    ASSERT_FALSE (box.hasKeyboardFocus (false));
    auto image = vlm::test::renderComponent (box, "combo-normal");
    EXPECT_TRUE (coloursClose (image.getPixelAt (83, 20), plain, 3));
    EXPECT_TRUE (coloursClose (image.getPixelAt (79, 20), body, 3)) << "the bar is 4 px wide";
    EXPECT_TRUE (vlm::test::areaHasColour (image, { 10, 1, 68, 38 }, Palette::textBright)) << "the selected text";

    // Over the box itself, right of its label.
    window.mouse (box, { 84.0f, 20.0f }, {});
    // The false leaves child components out. The label covers x 10 to 78, so at x 84 the mouse is
    // over the box's own area, which is what the next picture depends on.
    ASSERT_TRUE (box.isMouseOver (false));
    image = vlm::test::renderComponent (box, "combo-mouse-over");
    EXPECT_TRUE (coloursClose (image.getPixelAt (83, 20), emphasised, 3));

    // Over its label only: the box itself does not count as under the mouse.
    window.mouse (box, { 40.0f, 20.0f }, {});
    image = vlm::test::renderComponent (box, "combo-mouse-over-label");
    EXPECT_TRUE (coloursClose (image.getPixelAt (83, 20), plain, 3));

    // Focused with the mouse elsewhere.
    window.mouse (window, { -30.0f, -30.0f }, {});
    ASSERT_TRUE (vlm::test::TestWindow::focus (box));
    // The mouse is outside again, so the bright bar can only come from the focus.
    image = vlm::test::renderComponent (box, "combo-focused");
    EXPECT_TRUE (coloursClose (image.getPixelAt (83, 20), emphasised, 3));
    box.setLookAndFeel (nullptr);
}

struct LabelRow
{
    int width, height;
    juce::Rectangle<int> label;
};

TEST_F (EditorTest, ComboBoxTextSitsInsideTheFrameInBrightBoldText)
{
    // The label starts at (10, 1) and is 20 px narrower and 2 px lower than the box: 88 by 40
    // gives 68 by 38. A box of 12 by 1 would give -8 by -1, and both are held at 0.
    const LabelRow rows[] = {
        { 88, 40, { 10, 1, 68, 38 } },
        { 102, 25, { 10, 1, 82, 23 } },
        { 96, 30, { 10, 1, 76, 28 } },
        { 12, 1, { 10, 1, 0, 0 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.width) + " x " + juce::String (row.height));
        vlm::ui::VelmorLookAndFeel lookAndFeel;
        juce::ComboBox box;
        juce::Label label;
        box.setSize (row.width, row.height);
        lookAndFeel.positionComboBoxText (box, label);
        EXPECT_EQ (label.getBounds(), row.label);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), 12.5f);
        EXPECT_TRUE (label.getFont().isBold());
        EXPECT_EQ (label.findColour (juce::Label::textColourId), Palette::textBright);
    }
}

struct MenuItemRow
{
    const char* what;
    int width;
    bool separator, active, highlighted, ticked;
    // Null leaves the choice of colour to the look and feel. Otherwise it points at a colour that
    // has to outlive the rows, which is why the test declares that colour before its table.
    const juce::Colour* textColour;
    juce::Point<int> probe;
    juce::Colour expected; // over the black ground
    juce::Colour textShown; // transparent: no text expected
};

TEST_F (EditorTest, PopupMenuItemsDrawSeparatorsHighlightsAndTicks)
{
    const juce::Colour red (0xffff0000);
    const auto black = juce::Colours::black;
    // Items 24 px high at (0, 0).
    const MenuItemRow rows[] = {
        { "separator", 200, true, true, false, false, nullptr, { 100, 12 }, black.overlaidWith (juce::Colour (0x733a5268)), {} },
        { "separator ends 8 px in", 200, true, true, false, false, nullptr, { 7, 12 }, black, {} },
        { "separator in a narrow menu", 16, true, true, false, false, nullptr, { 8, 12 }, black, {} },
        { "highlighted", 200, false, true, true, false, nullptr, { 12, 3 }, juce::Colour (0xff17394a), Palette::textBright },
        { "highlighted but inactive", 200, false, false, true, false, nullptr, { 12, 3 }, black, Palette::textMuted },
        { "given text colour", 200, false, true, false, false, &red, { 12, 3 }, black, red },
        { "ticked", 200, false, true, false, true, nullptr, { 12, 11 }, Palette::accentTeal, Palette::textBright },
        { "ticked, inactive, given colour", 200, false, false, false, true, &red, { 13, 12 }, Palette::accentTeal, Palette::textBright },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        vlm::ui::VelmorLookAndFeel lookAndFeel;
        juce::Image image (juce::Image::ARGB, row.width, 24, true);
        {
            juce::Graphics g (image);
            g.fillAll (black);
            lookAndFeel.drawPopupMenuItem (g, { 0, 0, row.width, 24 }, row.separator, row.active, row.highlighted, row.ticked, false, "Tape Alloy", {}, nullptr, row.textColour);
        }
        vlm::test::writeImage (image, juce::String ("menu-item-") + juce::String (row.what).replaceCharacters (" ,", "--"));

        EXPECT_TRUE (coloursClose (image.getPixelAt (row.probe.x, row.probe.y), row.expected, 1));

        if (row.separator)
        {
            // The probe covers row 12 alone. Nothing may be drawn in the other rows, so they are
            // compared exactly, which proves the line is 1 px thick.
            for (int y = 0; y < 24; ++y)
            {
                if (y != 12)
                {
                    EXPECT_EQ (image.getPixelAt (row.probe.x, y), black) << "row " << y;
                }
            }

            continue;
        }

        EXPECT_TRUE (vlm::test::areaHasColour (image, { 26, 0, row.width - 52, 24 }, row.textShown));
        // The tick dot also sits in this margin but is teal, so it does not count as text here.
        EXPECT_FALSE (vlm::test::areaHasColour (image, { 0, 0, 26, 24 }, Palette::textBright)) << "text starts 26 px in";
    }
}

// The frame the inset panel leaves and its rounded corners: dark, whatever
// the window held before. Every pixel of the outer ring is the panel's edge
// colour (the bottom row under the panel's shadow), and nothing in the corner
// squares is lighter than the panel's own outline.
void expectDarkFrameAndCorners (const juce::Image& image)
{
    const auto w = image.getWidth();
    const auto h = image.getHeight();
    int lightEdgePixels = 0;

    // The four corner pixels are visited by this loop and the next, so one bad corner counts
    // twice. That does no harm, as the total is only compared with zero.
    for (int x = 0; x < w; ++x)
        for (const auto y : { 0, h - 1 })
            if (! coloursClose (image.getPixelAt (x, y), Palette::edgeDark, 6))
                ++lightEdgePixels;

    for (int y = 0; y < h; ++y)
        for (const auto x : { 0, w - 1 })
            if (! coloursClose (image.getPixelAt (x, y), Palette::edgeDark, 6))
                ++lightEdgePixels;

    EXPECT_EQ (lightEdgePixels, 0) << "top-left " << vlm::test::hex (image.getPixelAt (0, 0)) << ", left middle " << vlm::test::hex (image.getPixelAt (0, h / 2));

    // Compares channel by channel, not by overall brightness: a pixel with more blue than the
    // outline fails even if its red and green are lower.
    const auto notLighterThanOutline = [] (juce::Colour c)
    { return c.getRed() <= Palette::outline.getRed() && c.getGreen() <= Palette::outline.getGreen() && c.getBlue() <= Palette::outline.getBlue(); };

    int lightCornerPixels = 0;
    juce::String firstLight;

    // The counter goes up for every pixel that is too light, but the text is written only when it
    // was still zero, so the message names the first one.
    for (const auto corner : { juce::Point<int> (0, 0), { w - 6, 0 }, { 0, h - 6 }, { w - 6, h - 6 } })
        for (int y = corner.y; y < corner.y + 6; ++y)
            for (int x = corner.x; x < corner.x + 6; ++x)
                if (! notLighterThanOutline (image.getPixelAt (x, y)) && lightCornerPixels++ == 0)
                    firstLight << "(" << x << ", " << y << ") " << vlm::test::hex (image.getPixelAt (x, y));

    EXPECT_EQ (lightCornerPixels, 0) << "first: " << firstLight;
}

TEST_F (EditorTest, PopupMenuBackgroundIsASectionPanelInsetByOnePixelOnADarkFrame)
{
    vlm::ui::VelmorLookAndFeel lookAndFeel;
    juce::Image image (juce::Image::ARGB, 120, 80, true);
    {
        // As the framework hands an opaque menu window over: cleared to white.
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        lookAndFeel.drawPopupMenuBackground (g, 120, 80);
    }
    vlm::test::writeImage (image, "menu-background");

    // Body gradient of the panel (1, 1, 118, 78): 0xff1d344b at y 1 to 0xff0b1a2b at y 79.
    EXPECT_TRUE (coloursClose (image.getPixelAt (60, 60), gradientAt (Palette::panelTop, 1.0f, Palette::panelBottom, 79.0f, 60), 2));
    EXPECT_EQ (image.getPixelAt (0, 40), Palette::edgeDark) << "the outermost column is the panel's edge colour";
    expectDarkFrameAndCorners (image);
}

struct OpenListRow
{
    const char* what;
    // A function, so the control is looked up when its row runs and not while the table is being
    // built.
    std::function<juce::ComboBox&()> box;
};

// Each list that the look and feel draws, opened from its real control and
// rendered as its window paints itself.
TEST_F (EditorTest, EveryPopUpListHasADarkFrameAndDarkCorners)
{
    vlm::VelmorDeckShaverAudioProcessor processor;
    auto& state = processor.getParameterState();
    vlm::ui::ModeSelector modeSelector;
    juce::AudioProcessorValueTreeState::ComboBoxAttachment modeAttachment (state, "mode", modeSelector);
    vlm::ui::AdvancedPanel advancedPanel (state);
    vlm::ui::HeaderBar header (state, &processor.getFactoryPresets(), {}, {}, {}, {}, {}, {});

    vlm::test::TestWindow modeWindow (modeSelector, 96, 30);
    vlm::test::TestWindow panelWindow (advancedPanel, 132, 304);
    vlm::test::TestWindow headerWindow (header, 1100, 68);

    // The panel's and header's boxes are found by their position among the combo boxes there, so
    // these names hold only as long as that order does.
    const OpenListRow rows[] = {
        { "mode", [&]() -> juce::ComboBox&
          { return modeSelector; } },
        { "low-guard", [&]() -> juce::ComboBox&
          { return *vlm::test::nthChild<juce::ComboBox> (advancedPanel, 0); } },
        { "bank", [&]() -> juce::ComboBox&
          { return *vlm::test::nthChild<juce::ComboBox> (header, 0); } },
        { "preset", [&]() -> juce::ComboBox&
          { return *vlm::test::nthChild<juce::ComboBox> (header, 1); } },
        { "oversampling", [&]() -> juce::ComboBox&
          { return *vlm::test::nthChild<juce::ComboBox> (header, 2); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        auto& box = row.box();
        const auto desktopCount = juce::Desktop::getInstance().getNumComponents();
        box.showPopup();
        // The list opens through the message loop, so the loop has to run before its window can be
        // looked for.
        vlm::test::TestWindow::pumpMessages (100);
        ASSERT_TRUE (box.isPopupActive());
        ASSERT_GT (juce::Desktop::getInstance().getNumComponents(), desktopCount) << "the list has a window";
        // The highest index is the frontmost desktop window. The assertion above makes sure a
        // window was added; without it this could pick one of the three test windows.
        auto* menu = juce::Desktop::getInstance().getComponent (juce::Desktop::getInstance().getNumComponents() - 1);

        const auto image = vlm::test::renderComponent (*menu, juce::String ("menu-open-") + row.what);
        EXPECT_TRUE (vlm::test::areaHasColour (image, image.getBounds(), Palette::accentTeal)) << "the current item's tick dot";
        expectDarkFrameAndCorners (image);

        box.hidePopup();
        // Lets the closing finish, so that the next row counts the desktop's windows without this
        // list among them.
        vlm::test::TestWindow::pumpMessages (100);
        EXPECT_FALSE (box.isPopupActive());
    }
}
} // namespace
