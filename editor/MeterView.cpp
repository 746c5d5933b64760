/*
 * Draws a vertical level bar with a decibel scale and a caption, and smooths its movement.
 * setLevel takes a position from 0 to 1, moves displayedLevel part of the way there and asks for a
 * repaint when the step is large enough. paint gets its geometry from computeLayout and the height
 * of each scale mark from markY, which has to use the same decibel range as the positions passed
 * in.
 */
#include "editor/MeterView.h"

#include "editor/Palette.h"
#include "editor/SectionPainting.h"

#include <cmath>

namespace vlm::ui
{
namespace
{
    // The share of the remaining distance covered per setLevel call. From 0 toward 1 the bar goes
    // 0.42, 0.66, 0.80; from 1 toward 0 it goes 0.87, 0.76, 0.66.
    constexpr float riseCoefficient = 0.42f;
    constexpr float fallCoefficient = 0.13f;
    // Close enough to the target to stop creeping toward it.
    constexpr float snapDistance = 0.002f;
    // Smaller moves than this would not change a pixel.
    constexpr float repaintThreshold = 0.001f;

    constexpr float minDecibels = -60.0f;
    constexpr float decibelSpan = 80.0f;

    constexpr float contentInsetX = 9.0f;
    constexpr float contentInsetY = 12.0f;
    constexpr float captionSpace = 24.0f;
    constexpr float scaleWidthWhenShown = 32.0f;
    // Below this content width the labels would crowd the bar out.
    constexpr float minWidthForScale = 64.0f;
    constexpr float maxBarWidth = 38.0f;

    constexpr int scaleMarks[] { 20, 10, 0, -6, -12, -24, -40 };
} // namespace

MeterView::MeterView (juce::String captionToShow)
    : caption (std::move (captionToShow))
{
}

void MeterView::setLevel (float position)
{
    const auto target = juce::jlimit (0.0f, 1.0f, position);
    const auto old = displayedLevel;
    const auto coefficient = target > old ? riseCoefficient : fallCoefficient;
    auto level = old + (target - old) * coefficient;

    // Near a steady target the falling steps drop below repaintThreshold and stop causing
    // repaints. The snap then covers the last 0.002 or so in one move, which is large enough to
    // repaint, so the bar ends on its target.
    if (std::abs (target - level) < snapDistance)
        level = target;

    displayedLevel = level;

    if (std::abs (old - level) > repaintThreshold)
        repaint();
}

// A view 102 by 444 has a content width of 84, so the scale is shown: it takes 32 at x 61, and the
// bar gets its full 38, centred in the other 52 at x 16. The bar is 396 high, after the insets and
// the caption space.
MeterView::Layout MeterView::computeLayout (float width, float height)
{
    Layout layout;
    layout.contentX = contentInsetX;
    layout.contentWidth = juce::jmax (width - 2.0f * contentInsetX, 0.0f);
    layout.contentY = contentInsetY;
    layout.contentHeight = juce::jmax (height - 2.0f * contentInsetY, 0.0f);

    const auto b = layout.contentWidth;
    const auto barHeight = layout.contentHeight - juce::jmin (layout.contentHeight, captionSpace);
    layout.scaleWidth = b > minWidthForScale ? scaleWidthWhenShown : 0.0f;
    layout.scaleX = contentInsetX + b - layout.scaleWidth;

    const auto barWidth = juce::jmin (b - layout.scaleWidth, maxBarWidth);
    const auto barX = contentInsetX + (b - layout.scaleWidth - barWidth) / 2.0f;
    layout.bar = { barX, contentInsetY, barWidth, barHeight };
    layout.innerBar = { barX + 2.0f, contentInsetY + 2.0f, juce::jmax (barWidth - 4.0f, 0.0f), juce::jmax (barHeight - 4.0f, 0.0f) };
    return layout;
}

float MeterView::markY (const Layout& layout, float decibels)
{
    const auto p = juce::jlimit (0.0f, 1.0f, (decibels - minDecibels) / decibelSpan);
    return layout.bar.getBottom() - p * layout.bar.getHeight();
}

void MeterView::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    drawControlWell (g, { 0.0f, 0.0f, w, h }, 5.0f);

    const auto layout = computeLayout (w, h);
    const auto bar = layout.bar;

    g.setColour (Palette::deepFill);
    g.fillRoundedRectangle (bar, 3.0f);

    for (const auto mark : scaleMarks)
    {
        const auto isZero = mark == 0;
        const auto y = markY (layout, (float) mark);

        g.setColour (juce::Colour (isZero ? 0xd9ffb660 : 0x5c3a5268));

        if (bar.getWidth() > 0.0f)
            g.fillRect (bar.getX(), (float) (int) y, bar.getWidth(), 1.0f);

        if (layout.scaleWidth > 0.0f && bar.getHeight() > 0.0f)
        {
            g.setColour (juce::Colour (isZero ? 0xf2ffb660 : 0xb894a5b3));
            g.setFont (isZero ? juce::Font (9.0f, juce::Font::bold) : juce::Font (8.0f, juce::Font::plain));
            const auto text = mark > 0 ? "+" + juce::String (mark) : juce::String (mark);
            const auto labelArea = juce::Rectangle<float> (layout.scaleX, y - 7.0f, layout.scaleWidth, 14.0f).toNearestInt();
            g.drawText (text, labelArea, juce::Justification::centredLeft, true);
        }
    }

    const auto inner = layout.innerBar;
    const auto filledHeight = juce::jmin (inner.getHeight(), inner.getHeight() * displayedLevel);

    if (filledHeight > 0.0f)
    {
        // The gradient spans the whole bar rather than the filled part, so a given height keeps
        // its colour at every level. On the 80 dB range the stop at 0.75 is 0 dB and the one at
        // 0.875 is +10 dB, above which the bar is plain red.
        juce::ColourGradient gradient (Palette::signalGreen, inner.getX(), bar.getBottom(), Palette::signalRed, inner.getX(), bar.getY(), false);
        gradient.addColour (0.75, Palette::signalOrange);
        gradient.addColour (0.875, Palette::signalRed);
        g.setGradientFill (gradient);
        g.fillRoundedRectangle ({ inner.getX(), inner.getBottom() - filledHeight, inner.getWidth(), filledHeight }, 2.0f);
    }

    g.setColour (Palette::textMuted);
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText (caption, juce::Rectangle<float> (3.0f, 3.0f, juce::jmax (w - 6.0f, 0.0f), juce::jmax (h - 6.0f, 0.0f)), juce::Justification::centredBottom, true);
}
} // namespace vlm::ui
