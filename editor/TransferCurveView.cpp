/*
 * Draws a stylised transfer curve with four value boxes under it and turns vertical drags on those
 * boxes into callbacks. Values come in through setParameters, which repaints; paint samples the
 * curve and records where it put the boxes, and the mouse handlers hit-test against that record. A
 * drag does not change the stored values: the new value goes to the owner's callback, and the view
 * shows it once the owner hands it back through setParameters. One box index, 0 to 3, runs through
 * the specs, bounds, callbacks and values, so their orders must agree.
 */
#include "editor/TransferCurveView.h"

#include "editor/Palette.h"
#include "editor/SectionPainting.h"

#include <cmath>

namespace vlm::ui
{
namespace
{
    // Below this the view would repaint for changes nobody can see.
    constexpr float changeTolerance = 5.0e-4f;

    constexpr int curvePoints = 128;
    constexpr float curveInputSpan = 1.2f; // the plot spans -1.2 to +1.2 across
    constexpr float curveOutputLimit = 1.1f;
    // With the ceiling holding the output to at most 1, the curve stays within 44 % of the height
    // on either side of the centre line, which leaves 6 % free at the top and bottom.
    constexpr float curveHeightScale = 0.44f; // output 1 reaches 44 % of the height

    struct HandleSpec
    {
        const char* label;
        int decimals;
        // Sets how far a drag must go: the full range takes 200 pixels for the first two boxes,
        // about 267 for the third and 240 for the last.
        float stepPerPixel;
        float minimum, maximum;
    };

    // Indexed by box, so a change of order here needs the same change in handleValue and
    // setHandleCallbacks.
    constexpr HandleSpec handleSpecs[TransferCurveView::numHandles] {
        { "DRV ", 2, 0.005f, 0.0f, 1.0f },
        { "CHR ", 2, 0.005f, 0.0f, 1.0f },
        { "TONE ", 2, 0.0075f, -1.0f, 1.0f },
        { "CEIL ", 1, 0.05f, -12.0f, 0.0f },
    };

    float clamp01 (float v) { return juce::jlimit (0.0f, 1.0f, v); }
} // namespace

void TransferCurveView::setParameters (int newMode, float newDrive, float newCharacter, float newTone, float newBias, float newCeiling)
{
    const auto same = [] (float a, float b)
    { return std::abs (a - b) < changeTolerance; };

    // Compares with the values last stored, not last received, so a slow drift still gets through:
    // with 0.2500 stored, 0.2503 is dropped, but 0.2506 is taken and becomes the new reference.
    if (newMode == mode && same (newDrive, drive) && same (newCharacter, character) && same (newTone, tone)
        && same (newBias, bias) && same (newCeiling, ceiling))
        return;

    mode = newMode;
    drive = newDrive;
    character = newCharacter;
    tone = newTone;
    bias = newBias;
    ceiling = newCeiling;
    repaint();
}

void TransferCurveView::setHandleCallbacks (std::function<void (float)> onDrive,
                                            std::function<void (float)> onCharacter,
                                            std::function<void (float)> onTone,
                                            std::function<void (float)> onCeiling)
{
    onHandleChanged = { std::move (onDrive), std::move (onCharacter), std::move (onTone), std::move (onCeiling) };
}

int TransferCurveView::hitTestHandle (juce::Point<float> p) const
{
    for (int i = 0; i < numHandles; ++i)
    {
        const auto& box = handleBounds[(size_t) i];

        // The right and bottom edges are excluded, so an empty box holds no point. Before the
        // first paint every box is empty and nothing can be hit.
        if (p.x >= box.getX() && p.y >= box.getY() && p.x < box.getX() + box.getWidth() && p.y < box.getY() + box.getHeight())
            return i;
    }

    return -1;
}

juce::String TransferCurveView::modeName (int modeIndex)
{
    switch (modeIndex)
    {
        case 1:
            return "Velmor Lift";
        case 2:
            return "Club Heat";
        case 3:
            return "Bass Forge";
        case 4:
            return "Tape Alloy";
        default:
            return "Steel Clip";
    }
}

float TransferCurveView::ceilingLimit (float value) const
{
    // Held to -12..0 dB whatever the owner sent, so the bound lies between about 0.25 and 1; the
    // default of -0.3 dB gives about 0.966.
    const auto c = ceiling < -12.0f ? -12.0f : juce::jmin (ceiling, 0.0f);
    const auto limit = juce::Decibels::decibelsToGain (c);
    return juce::jlimit (-limit, limit, value);
}

float TransferCurveView::displayTransfer (float input) const
{
    // Drive 0..1 gives a slope factor k of 1..9, character gives a blend share c of 0..0.35, and
    // the offset e from the bias stops at 0.3 either way.
    const auto k = 1.0f + 8.0f * clamp01 (drive);
    const auto c = 0.35f * clamp01 (character);
    const auto e = juce::jlimit (-0.3f, 0.3f, 0.2f * bias);

    // Tone adds a signed square, which bends both halves alike: at full tone an input of 1 becomes
    // 1.08 and -1 becomes -1.08, while 0.5 becomes just 0.52.
    const auto x = std::abs (input) * input * juce::jlimit (-1.0f, 1.0f, tone) * 0.08f + input;
    float y;

    switch (mode)
    {
        case 1:
            y = std::atan ((x + e) * (0.8f * k)) * 0.72f;
            break;
        case 2:
            // Subtracting the curve's own value at zero input keeps silence at zero whatever the
            // bias.
            y = std::tanh ((x + e) * k) - std::tanh (k * e);
            break;
        case 3:
            // A blend of the input with its saturated form: the share c + 0.25 runs from 0.25 to
            // 0.6, and the rest is the straight line. The next mode blends the same way with a
            // share of 0.4 to 0.75.
            y = (std::atan (x * k) * 0.65f - x) * (c + 0.25f) + x;
            break;
        case 4:
            y = (std::tanh ((x + e) * (4.0f * drive + 1.0f)) - x) * (c + 0.4f) + x;
            break;
        default:
            // The divisor lowers the plateau as drive rises: at drive 1 the output levels off near
            // 1 / 1.5 = 0.67.
            y = juce::jlimit (-1.0f, 1.0f, std::tanh (x * k)) / (0.5f * drive + 1.0f);
            break;
    }

    return ceilingLimit (y);
}

float TransferCurveView::clampHandleValue (int index, float value)
{
    // An index without a spec has no range, so its value passes through unchanged.
    if (index < 0 || index >= numHandles)
        return value;

    const auto& spec = handleSpecs[index];
    return juce::jlimit (spec.minimum, spec.maximum, value);
}

TransferCurveView::Layout TransferCurveView::computeLayout (float width, float height)
{
    Layout layout;
    const juce::Rectangle<float> frame (1.0f, 1.0f, juce::jmax (width - 2.0f, 0.0f), juce::jmax (height - 2.0f, 0.0f));
    // The title is cut off the top first and the strip off the bottom next; the plot gets what is
    // left. A view of 300 by 200 leaves 274 by 178 here, so the plot is 274 by 114 and each box
    // 60.5 by 26.
    auto rest = frame.reduced (12.0f, 10.0f);
    layout.content = rest;
    layout.titleRow = rest.removeFromTop (22.0f);
    layout.strip = rest.removeFromBottom (34.0f);
    layout.plot = rest.reduced (0.0f, 4.0f);

    auto strip = layout.strip;
    const auto cellWidth = layout.plot.getWidth() / (float) numHandles;

    for (auto& box : layout.boxes)
    {
        // Each call shortens the local copy of the strip, so the cells follow one another from
        // left to right.
        const auto cell = strip.removeFromLeft (cellWidth);
        box = { cell.getX() + 4.0f, cell.getY() + 4.0f, juce::jmax (cell.getWidth() - 8.0f, 0.0f), juce::jmax (cell.getHeight() - 8.0f, 0.0f) };
    }

    return layout;
}

float TransferCurveView::handleValue (int index) const
{
    switch (index)
    {
        case 0:
            return drive;
        case 1:
            return character;
        case 2:
            return tone;
        case 3:
            return ceiling;
        default:
            return 0.0f;
    }
}

void TransferCurveView::mouseMove (const juce::MouseEvent& event)
{
    const auto index = hitTestHandle (event.position);

    // Mouse moves come in quick succession; repainting is needed just when the pointer enters or
    // leaves a box.
    if (index == hoverIndex)
        return;

    hoverIndex = index;
    setMouseCursor (index < 0 ? juce::MouseCursor::NormalCursor : juce::MouseCursor::DraggingHandCursor);
    repaint();
}

void TransferCurveView::mouseExit (const juce::MouseEvent&)
{
    dragIndex = hoverIndex = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void TransferCurveView::mouseDown (const juce::MouseEvent& event)
{
    const auto index = hitTestHandle (event.position);
    dragIndex = hoverIndex = index;
    dragStartY = event.y;

    if (index < 0)
    {
        dragStartValue = 0.0f;
    }
    else
    {
        // The drag is measured from this snapshot, not from the stored value, which changes during
        // the drag as the owner feeds the new values back.
        dragStartValue = handleValue (index);
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }

    repaint();
}

void TransferCurveView::mouseDrag (const juce::MouseEvent& event)
{
    if (dragIndex < 0)
        return;

    const auto step = handleSpecs[dragIndex].stepPerPixel;
    // Screen y grows downwards, so start minus current makes an upward drag raise the value: from
    // 0.25, 50 pixels up on the first box give 0.25 + 50 * 0.005 = 0.5. As the whole distance
    // counts each time, rounding does not add up over the drag.
    const auto value = clampHandleValue (dragIndex, dragStartValue + (float) (dragStartY - event.y) * step);

    // A box whose callback was not set holds an empty function, and calling that would throw.
    if (auto& callback = onHandleChanged[(size_t) dragIndex])
        callback (value);
}

void TransferCurveView::mouseUp (const juce::MouseEvent&)
{
    // The hover index stays, so the box under the pointer falls back to the fainter hover look.
    dragIndex = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void TransferCurveView::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    drawControlWell (g, { 1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f) }, 6.0f);

    const auto layout = computeLayout (w, h);
    const auto plot = layout.plot;
    const auto left = plot.getX();
    const auto plotWidth = plot.getWidth();
    const auto plotTop = plot.getY();
    const auto plotHeight = plot.getHeight();

    g.setColour (juce::Colour (0x383a5268));

    for (int i = 1; i <= 3; ++i)
    {
        const auto fraction = (float) i * 0.25f;

        if (plotHeight > 0.0f)
            g.drawVerticalLine ((int) (left + plotWidth * fraction), plotTop, plot.getBottom());

        if (plotWidth > 0.0f)
            g.drawHorizontalLine ((int) (plotTop + plotHeight * fraction), left, left + plotWidth);
    }

    // The centre axes go over the middle grid lines just drawn, in a stronger colour.
    g.setColour (juce::Colour (0x5294a5b3));
    g.drawHorizontalLine ((int) (plotTop + plotHeight * 0.5f), left, left + plotWidth);
    g.drawVerticalLine ((int) (left + plotWidth * 0.5f), plotTop, plot.getBottom());

    const auto centreY = plotTop + 0.5f * plotHeight;
    juce::Path curve;

    for (int i = 0; i < curvePoints; ++i)
    {
        // Dividing by 127 rather than 128 puts the last point at exactly 1, so the curve reaches
        // both edges of the plot and inputs of -1.2 and +1.2.
        const auto t = (float) i / (float) (curvePoints - 1);
        const auto input = 2.0f * curveInputSpan * t - curveInputSpan;
        const auto output = juce::jlimit (-curveOutputLimit, curveOutputLimit, displayTransfer (input));
        const juce::Point<float> point (left + plotWidth * t, centreY - plotHeight * output * curveHeightScale);

        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    // The wide translucent stroke is the glow and must come before the narrow one, or it would
    // tint the line.
    g.setColour (juce::Colour (0x4058e0d4));
    g.strokePath (curve, juce::PathStrokeType (5.0f));
    g.setColour (Palette::signalGreen);
    g.strokePath (curve, juce::PathStrokeType (2.0f));

    const auto titleArea = layout.titleRow.toNearestInt();
    g.setColour (Palette::textMuted);
    g.setFont (12.0f);
    g.drawText ("TRANSFER", titleArea, juce::Justification::centredLeft, true);
    g.setColour (Palette::accentTeal);
    g.drawText (modeName (mode), titleArea, juce::Justification::centredRight, true);

    for (int j = 0; j < numHandles; ++j)
    {
        const auto box = layout.boxes[(size_t) j];
        // This is what hitTestHandle reads, so after a resize the boxes react at their old places
        // until the next paint.
        handleBounds[(size_t) j] = box;

        drawControlWell (g, box, 4.0f);

        const auto dragged = j == dragIndex;
        auto textColour = Palette::textMuted;

        if (dragged || j == hoverIndex)
        {
            // A dragged box takes the stronger tint even though it is usually the hovered one too.
            g.setColour (juce::Colour (dragged ? 0x4733b7ff : 0x2933b7ff));
            g.fillRoundedRectangle (box.reduced (1.0f), 4.0f);
            g.setColour (juce::Colour (dragged ? 0xd958e0d4 : 0x7358e0d4));
            g.drawRoundedRectangle (box.reduced (0.5f), 4.0f, 1.0f);
            textColour = Palette::textBright;
        }

        const auto& spec = handleSpecs[j];
        g.setColour (textColour);
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        g.drawText (spec.label + juce::String (handleValue (j), spec.decimals), box.toNearestInt(), juce::Justification::centred, true);
    }
}
} // namespace vlm::ui
