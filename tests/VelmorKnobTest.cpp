/*
 * Checks a rotary knob from outside with four table-driven tests: its layout, its painted pixels,
 * its value text and the way mouse input reaches a plug-in parameter. Every row builds its own
 * knob, so no size or value carries over. The drawing tests probe points given as an angle and a
 * distance from the dial's centre, which they take from the knob's own geometry; the first test
 * pins that geometry to fixed numbers, so a failure there can explain failures in the others.
 */
#include "EditorControlsTestSupport.h"

#include "editor/Palette.h"
#include "editor/VelmorKnob.h"
#include "engine/PluginProcessor.h"

#include <cmath>

namespace
{
using vlm::test::coloursClose;
using vlm::test::EditorTest;
namespace Palette = vlm::ui::Palette;

constexpr float pi = juce::MathConstants<float>::pi;

juce::Point<float> pointAt (juce::Point<float> centre, float angle, float distance)
{
    return { centre.x + distance * std::sin (angle), centre.y - distance * std::cos (angle) };
}

juce::Colour pixelAt (const juce::Image& image, juce::Point<float> p)
{
    return image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y));
}

void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const char* what)
{
    const auto near = [] (float a, float b)
    { return std::abs (a - b) < 0.01f; };
    EXPECT_TRUE (near (actual.getX(), expected.getX()) && near (actual.getY(), expected.getY())
                 && near (actual.getWidth(), expected.getWidth()) && near (actual.getHeight(), expected.getHeight()))
        << what << ": " << actual.toString() << ", expected " << expected.toString();
}

struct GeometryRow
{
    const char* what;
    double size;
    int width, height;
    bool large;
    juce::Rectangle<float> content, dial;
    float arcRadius;
    juce::Rectangle<float> valueBox;
};

TEST_F (EditorTest, KnobGeometryFollowsItsKindAndSize)
{
    // The first number picks the kind, while width and height are the component's bounds. The
    // large kind starts above 84, not at it. Its dial gets the content's height less 30 px, the
    // other kind's less 24 px: 212 - 30 = 182 and 64 - 24 = 40. Where that would fall below zero
    // the dial stays at 0, but the value box may come out with a negative size.
    const GeometryRow rows[] = {
        { "Drive knob", 86.0, 264, 228, true, { 8, 8, 248, 212 }, { 41, 8, 182, 182 }, 74.62f, { 84, 195, 96, 24 } },
        { "shape-row knob", 82.0, 96, 78, false, { 7, 7, 82, 64 }, { 28, 7, 40, 40 }, 16.4f, { 11, 50, 74, 20 } },
        { "advanced panel knob", 86.0, 112, 73, true, { 8, 8, 96, 57 }, { 42.5f, 8, 27, 27 }, 11.07f, { 12, 40, 88, 24 } },
        { "narrow and low", 82.0, 20, 20, false, { 7, 7, 6, 6 }, { 10, 7, 0, 0 }, 0.0f, { 11, 8, -2, 4 } },
        { "empty", 86.0, 0, 0, true, { 8, 8, 0, 0 }, { 8, 8, 0, 0 }, 0.0f, { 12, 9, -8, -2 } },
        { "size 84 is normal", 84.0, 96, 78, false, { 7, 7, 82, 64 }, { 28, 7, 40, 40 }, 16.4f, { 11, 50, 74, 20 } },
        { "size 84.01 is large", 84.01, 96, 78, true, { 8, 8, 80, 62 }, { 32, 8, 32, 32 }, 13.12f, { 12, 45, 72, 24 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        vlm::ui::VelmorKnob knob (row.size);
        knob.setSize (row.width, row.height);
        EXPECT_EQ (knob.large, row.large);

        const auto geometry = knob.getGeometry();
        expectRect (geometry.content, row.content, "content");
        expectRect (geometry.dial, row.dial, "dial");
        EXPECT_NEAR (geometry.arcRadius, row.arcRadius, 0.01f);
        expectRect (geometry.valueBox, row.valueBox, "value box");
        // expectRect would let a width of -0.005 through, so the lower bound is checked on its
        // own.
        EXPECT_GE (geometry.dial.getWidth(), 0.0f);
        EXPECT_GE (geometry.content.getHeight(), 0.0f);

        knob.setRange (0.0, 1.0);
        knob.setValue (0.7, juce::dontSendNotification);
        vlm::test::renderComponent (knob, juce::String ("knob-") + juce::String (row.what).replaceCharacters (" .", "--"));
    }
}

struct PointerRow
{
    const char* what;
    double minimum, maximum, value;
    // The sweep runs from 1.25 pi, lower left, to 2.75 pi, lower right, so the angle is 1.25 pi +
    // 1.5 pi times the value's share of the range: a half gives 2 pi, straight up. The arc passes
    // 9 o'clock at one sixth of the range and 3 o'clock at five sixths.
    float pointerAngle;
    bool arcAtNine, arcAtThree; // value colour on the arc at 9 and at 3 o'clock
};

TEST_F (EditorTest, KnobPointerAndValueArcFollowTheValue)
{
    // The signed row shows that the arc grows from the minimum, not from zero: 0 lies midway
    // between -24 and 24, and 9 o'clock is still coloured. With minimum and maximum equal there is
    // no share to compute, and the pointer is expected at the start of the sweep.
    const PointerRow rows[] = {
        { "minimum", 0.0, 1.0, 0.0, 1.25f * pi, false, false },
        { "middle", 0.0, 1.0, 0.5, 2.0f * pi, true, false },
        { "maximum", 0.0, 1.0, 1.0, 2.75f * pi, true, true },
        { "middle of a signed range", -24.0, 24.0, 0.0, 2.0f * pi, true, false },
        { "empty range", 1.0, 1.0, 1.0, 1.25f * pi, false, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        vlm::ui::VelmorKnob knob (86.0);
        knob.setSize (264, 228);
        knob.setRange (row.minimum, row.maximum);
        knob.setValue (row.value, juce::dontSendNotification);
        const auto image = vlm::test::renderComponent (knob, juce::String ("knob-pointer-") + juce::String (row.what).replaceCharacters (" ", "-"));

        const auto geometry = knob.getGeometry();
        const auto radius = geometry.dial.getWidth() / 2.0f;
        EXPECT_TRUE (coloursClose (pixelAt (image, pointAt (geometry.centre, row.pointerAngle, 0.42f * radius)), Palette::textBright));
        // Rules out a line drawn right across the dial. The tolerance of 40 makes this check
        // stricter, because a colour merely near the pointer's fails it too.
        EXPECT_FALSE (coloursClose (pixelAt (image, pointAt (geometry.centre, row.pointerAngle + pi, 0.42f * radius)), Palette::textBright, 40));

        // Inside the 10 px arc and clear of the glow ring.
        const auto onArc = geometry.arcRadius - 3.0f;
        const auto track = juce::Colour (0xff111820);
        EXPECT_TRUE (coloursClose (pixelAt (image, pointAt (geometry.centre, 1.5f * pi, onArc)), row.arcAtNine ? Palette::accentTeal : track)) << "9 o'clock";
        EXPECT_TRUE (coloursClose (pixelAt (image, pointAt (geometry.centre, 0.5f * pi, onArc)), row.arcAtThree ? Palette::accentTeal : track)) << "3 o'clock";
    }
}

struct KindRow
{
    double size;
    juce::Colour arc, tick;
    double value;
    const char* text;
};

TEST_F (EditorTest, KnobKindSetsColoursAndDecimals)
{
    const KindRow rows[] = {
        { 86.0, Palette::accentTeal, juce::Colour (0x6b94a5b3), 0.5, "0.500" },
        { 84.01, Palette::accentTeal, juce::Colour (0x6b94a5b3), 0.32, "0.320" },
        { 84.0, Palette::accentBlue, juce::Colour (0x4c94a5b3), -12.0, "-12.00" },
        { 82.0, Palette::accentBlue, juce::Colour (0x4c94a5b3), -1.2, "-1.20" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.size));
        vlm::ui::VelmorKnob knob (row.size);
        knob.setSize (264, 228);
        // setValue clamps to the range in force, so the range comes first. At the maximum the arc
        // ends at 2.75 pi and so covers the probe at 3 o'clock.
        knob.setRange (-24.0, 24.0);
        knob.setValue (24.0, juce::dontSendNotification);
        auto image = vlm::test::renderComponent (knob, "knob-kind-" + juce::String (row.size));

        const auto geometry = knob.getGeometry();
        const auto arcWidth = knob.large ? 10.0f : 6.0f;
        EXPECT_TRUE (coloursClose (pixelAt (image, pointAt (geometry.centre, 0.5f * pi, geometry.arcRadius - 0.3f * arcWidth)), row.arc));

        // The middle long tick straight up: 1 px thick on a pixel edge, so the
        // two columns beside the centre take it at half strength over
        // whatever lies beneath, as the column three pixels away shows.
        const auto tickStart = geometry.arcRadius + (knob.large ? 11.0f : 8.0f);
        // For the 86 knob this is 99 - (74.62 + 11) - 3.5 = 9.88, cut to row 9, a little beyond
        // the tick's inner end.
        const auto tickRow = (int) (geometry.centre.y - tickStart - 3.5f);
        const auto column = (int) geometry.centre.x;
        const auto expected = image.getPixelAt (column - 3, tickRow).overlaidWith (row.tick.withMultipliedAlpha (0.5f));
        EXPECT_TRUE (coloursClose (image.getPixelAt (column, tickRow), expected, 3));
        EXPECT_TRUE (coloursClose (image.getPixelAt (column - 1, tickRow), expected, 3));

        knob.setValue (row.value, juce::dontSendNotification);
        EXPECT_EQ (knob.getValueBoxText(), juce::String (row.text));
        image = vlm::test::renderComponent (knob, "knob-text-" + juce::String (row.size));
        EXPECT_TRUE (vlm::test::areaHasColour (image, geometry.valueBox.toNearestInt(), Palette::textBright));
    }
}

enum class Gesture
{
    dragUp,
    dragRight,
    dragDown,
    wheelUp,
    clickInPlace
};

struct DragRow
{
    const char* what;
    Gesture gesture;
    int direction; // sign of the value change; 0: none
};

TEST_F (EditorTest, EveryKnobGestureReachesTheHostAsOneGesture)
{
    const DragRow rows[] = {
        { "drag up", Gesture::dragUp, 1 },
        { "drag right", Gesture::dragRight, 1 },
        { "drag down", Gesture::dragDown, -1 },
        { "wheel", Gesture::wheelUp, 1 },
        { "click without moving", Gesture::clickInPlace, 0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // A new processor for each row makes every gesture start from the parameter's initial
        // value. Locals are destroyed in reverse order, so the attachment, which refers to both
        // the knob and the state, goes before either of them.
        vlm::VelmorDeckShaverAudioProcessor processor;
        auto& state = processor.getParameterState();
        auto* drive = state.getParameter ("drive");
        ASSERT_NE (drive, nullptr);

        vlm::ui::VelmorKnob knob (86.0);
        juce::AudioProcessorValueTreeState::SliderAttachment attachment (state, "drive", knob);
        vlm::test::TestWindow window (knob, 264, 228);
        const auto before = knob.getValue();

        // Created after the attachment has set the knob from the parameter, so that first update
        // is not counted as part of the gesture.
        vlm::test::GestureCount host (*drive);

        const juce::Point<float> centre (132.0f, 99.0f);
        const auto down = juce::ModifierKeys::leftButtonModifier;

        switch (row.gesture)
        {
            case Gesture::dragUp:
            case Gesture::dragRight:
            case Gesture::dragDown:
            {
                // Up is negative y. Five steps of 10 px make a 50 px drag, and the release falls
                // on the last point so that it adds no movement.
                const auto step = row.gesture == Gesture::dragUp      ? juce::Point<float> (0.0f, -10.0f)
                                  : row.gesture == Gesture::dragRight ? juce::Point<float> (10.0f, 0.0f)
                                                                      : juce::Point<float> (0.0f, 10.0f);
                window.press (knob, centre);
                for (int i = 1; i <= 5; ++i)
                    window.mouse (knob, centre + step * (float) i, down);
                window.release (knob, centre + step * 5.0f);
                break;
            }
            case Gesture::wheelUp:
                window.mouse (knob, centre, {});
                window.wheel (knob, centre, 0.25f);
                break;
            case Gesture::clickInPlace:
                window.press (knob, centre);
                window.release (knob, centre);
                break;
        }

        EXPECT_EQ (host.begins, 1);
        EXPECT_EQ (host.ends, 1);
        EXPECT_FALSE (host.nested);
        EXPECT_EQ (host.changesOutside, 0);
        // The raw value is in the parameter's own units, not normalised to 0 to 1, so it can be
        // compared with the knob's value directly.
        const auto after = (double) state.getRawParameterValue ("drive")->load();

        if (row.direction == 0)
        {
            EXPECT_EQ (host.changesInGesture, 0);
            EXPECT_DOUBLE_EQ (after, before);
        }
        else
        {
            EXPECT_GE (host.changesInGesture, 1);
            EXPECT_EQ (after > before ? 1 : -1, row.direction) << before << " -> " << after;
            EXPECT_NEAR (knob.getValue(), after, 1.0e-6);
        }
    }
}
} // namespace
