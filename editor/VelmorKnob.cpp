/*
 * Paints a rotary slider whose value, range and dragging stay with the framework. The constructor
 * picks one of two sets of measures, and getGeometry lays the dial and value box out from that set
 * and the current size, anew at each paint. paint turns the value into a proportion, the
 * proportion into an angle, and uses that angle for both the value arc and the pointer. The layers
 * go from the shadow up to the cap, so their order decides what covers what.
 */
#include "editor/VelmorKnob.h"

#include "editor/Palette.h"
#include "editor/SectionPainting.h"

namespace vlm::ui
{
namespace
{
    // The two kinds' measures, in pixels unless said otherwise.
    struct KnobKind
    {
        float margin;
        float dialBand; // reserved under the dial
        float valueBand; // the value box's band at the bottom
        float greatestValueBoxWidth;
        float arcWidth;
        float rimThickness;
        float tickDistance; // beyond the arc radius
        juce::Colour tickColour;
        juce::Colour valueColour;
        float glowInset;
        float glowThickness;
        float pointerWidth;
        float capDiameter;
        float valueTextHeight;
        int decimalPlaces;
    };

    // The band under the dial is wider than the value box's own band, 30 against 26 here and 24
    // against 22 below, which keeps a gap between dial and box.
    const KnobKind largeKind { 8.0f, 30.0f, 26.0f, 96.0f, 10.0f, 2.0f, 11.0f, juce::Colour (0x6b94a5b3), Palette::accentTeal, 13.0f, 6.0f, 4.0f, 18.0f, 14.0f, 3 };
    const KnobKind normalKind { 7.0f, 24.0f, 22.0f, 82.0f, 6.0f, 1.4f, 8.0f, juce::Colour (0x4c94a5b3), Palette::accentBlue, 10.0f, 4.0f, 3.0f, 13.0f, 12.0f, 2 };

    // The scale runs clockwise from lower left over the top to lower right.
    constexpr float startAngle = juce::MathConstants<float>::pi * 1.25f;
    // Three quarters of a turn, 270 degrees, which leaves the open quarter at the bottom. Halfway
    // is 1.25 pi + 0.75 pi = 2 pi, straight up.
    constexpr float sweep = juce::MathConstants<float>::pi * 1.5f;
    constexpr float endAngle = startAngle + sweep;

    juce::Point<float> pointAt (juce::Point<float> centre, float angle, float distance)
    {
        // Angles count clockwise from the top, as the framework's arcs do, so sine gives x and
        // cosine gives y; the minus is there because y grows downwards.
        return { centre.x + distance * std::sin (angle), centre.y - distance * std::cos (angle) };
    }

    juce::Rectangle<float> squareInset (juce::Rectangle<float> dial, float inset)
    {
        // The width alone sets the size, which is right because getGeometry makes the dial square.
        const auto size = juce::jmax (dial.getWidth() - 2.0f * inset, 0.0f);
        return { dial.getX() + inset, dial.getY() + inset, size, size };
    }

    void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float fromAngle, float toAngle, float width)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
        g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
} // namespace

VelmorKnob::VelmorKnob (double size)
    : large (size > 84.0)
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The framework's text box is off because paint draws the value itself; otherwise the number
    // would show twice.
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

VelmorKnob::Geometry VelmorKnob::getGeometry() const
{
    const auto& kind = large ? largeKind : normalKind;
    const auto p = kind.margin;
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    Geometry geometry;
    geometry.content = { p, p, juce::jmax (width - 2.0f * p, 0.0f), juce::jmax (height - 2.0f * p, 0.0f) };
    const auto& r = geometry.content;

    // Taking off no more than the height there is keeps the dial area at zero or above. A large
    // knob of 100 by 100 has a content of 84 by 84, so 54 remain above the band and the dial is 54
    // across, centred at (50, 35).
    const auto dialAreaHeight = r.getHeight() - juce::jmin (r.getHeight(), kind.dialBand);
    const auto diameter = juce::jmin (dialAreaHeight, r.getWidth());
    const auto radius = diameter / 2.0f;
    geometry.dial = { p + r.getWidth() / 2.0f - radius, p + dialAreaHeight / 2.0f - radius, diameter, diameter };
    geometry.centre = geometry.dial.getCentre();
    geometry.arcRadius = 0.82f * radius;

    const auto bandHeight = juce::jmin (r.getHeight(), kind.valueBand);
    // Goes negative when the content is less than 8 wide; paint checks for that before it draws
    // the box.
    const auto boxWidth = juce::jmin (kind.greatestValueBoxWidth, r.getWidth() - 8.0f);
    geometry.valueBox = { p + (r.getWidth() - boxWidth) / 2.0f, r.getBottom() - bandHeight + 1.0f, boxWidth, bandHeight - 2.0f };
    return geometry;
}

double VelmorKnob::getValueProportion() const
{
    const auto minimum = getMinimum();
    const auto maximum = getMaximum();

    // An empty range would divide by zero below.
    if (maximum <= minimum)
        return 0.0;

    // Linear in the value, so a skew set on the slider does not enter: in a range of -12 to 0, a
    // value of -3 gives 9 / 12 = 0.75.
    return juce::jlimit (0.0, 1.0, (getValue() - minimum) / (maximum - minimum));
}

juce::String VelmorKnob::getValueBoxText() const
{
    return juce::String (getValue(), large ? largeKind.decimalPlaces : normalKind.decimalPlaces);
}

void VelmorKnob::paint (juce::Graphics& g)
{
    const auto& kind = large ? largeKind : normalKind;
    const auto geometry = getGeometry();
    const auto& dial = geometry.dial;
    const auto x0 = dial.getX();
    const auto y0 = dial.getY();
    const auto diameter = dial.getWidth();
    const auto radius = diameter / 2.0f;
    const auto centre = geometry.centre;
    const auto arcRadius = geometry.arcRadius;
    const auto angle = startAngle + (float) getValueProportion() * sweep;

    g.setColour (juce::Colour (0x52000000));
    g.fillEllipse (dial.translated (0.0f, 3.0f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a3540), x0, y0, juce::Colour (0xff070a0d), x0 + diameter, y0 + diameter, false));
    g.fillEllipse (dial);

    g.setColour (juce::Colour (0xff3a4650));
    g.drawEllipse (squareInset (dial, 1.0f), kind.rimThickness);

    g.setColour (juce::Colour (0xcc090d11));
    g.drawEllipse (squareInset (dial, 5.0f), 1.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x1affffff), x0, y0, juce::Colour (0x00ffffff), x0 + diameter, centre.y, false));
    g.fillEllipse (x0 + 0.16f * diameter, y0 + 0.16f * diameter, 0.68f * diameter, 0.34f * diameter);

    g.setColour (juce::Colour (0xff111820));
    // The full scale is the dark track; the value arc is later drawn over it with the same radius
    // and width, so the two line up exactly.
    strokeArc (g, centre, arcRadius, startAngle, endAngle, kind.arcWidth);

    g.setColour (kind.tickColour);

    for (int i = 0; i <= 10; ++i)
    {
        const auto tickAngle = startAngle + (float) i * sweep / 10.0f;
        // The long ticks fall on 0, 5 and 10: both ends and the middle of the scale.
        const auto longTick = i % 5 == 0;
        const auto inner = arcRadius + kind.tickDistance;
        const auto outer = inner + (longTick ? 7.0f : 4.0f);
        g.drawLine ({ pointAt (centre, tickAngle, inner), pointAt (centre, tickAngle, outer) }, longTick ? 1.0f : 0.7f);
    }

    g.setColour (kind.valueColour);
    strokeArc (g, centre, arcRadius, startAngle, angle, kind.arcWidth);

    g.setColour (kind.valueColour.withAlpha ((juce::uint8) 0x2e));
    g.drawEllipse (squareInset (dial, kind.glowInset), kind.glowThickness);

    const auto pointerWidth = kind.pointerWidth;
    juce::Path pointer;
    // Built upright around the origin, pointing up: at a radius of 50 it runs from 29 pixels out
    // to about 12 pixels from the centre.
    pointer.addRoundedRectangle (-pointerWidth / 2.0f, -0.58f * radius, pointerWidth, 0.58f * 0.58f * radius, pointerWidth / 2.0f, pointerWidth / 2.0f, true, true, true, true);
    // Rotation must come before the move, since it turns about the origin; the other way round the
    // pointer would swing away from the dial.
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (centre));
    g.setColour (Palette::textBright);
    g.fillPath (pointer);

    // The cap keeps a fixed size per kind and does not shrink with the dial.
    const auto cap = juce::Rectangle<float> (kind.capDiameter, kind.capDiameter).withCentre (centre);
    g.setColour (juce::Colour (0xff06090c));
    g.fillEllipse (cap);
    g.setColour (kind.valueColour.withAlpha ((juce::uint8) 0xe6));
    g.drawEllipse (cap, 1.0f);

    // A knob too narrow for its value box shows no number rather than a box
    // turned inside out.
    if (geometry.valueBox.getWidth() <= 0.0f || geometry.valueBox.getHeight() <= 0.0f)
        return;

    drawControlWell (g, geometry.valueBox, 3.0f);

    g.setColour (Palette::textBright);
    g.setFont (juce::Font (kind.valueTextHeight, juce::Font::plain));
    g.drawText (getValueBoxText(), geometry.valueBox.toNearestInt(), juce::Justification::centred, true);
}
} // namespace vlm::ui
