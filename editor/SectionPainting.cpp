/*
 * Paints the editor's recurring shapes straight onto the context it is handed. The panel and the
 * well are stacks of layers whose order matters: shadow first, then the fill, then the edge
 * strokes or sheen, since later layers cover earlier ones. Nothing is kept between calls, and
 * inner sizes are clamped so that a tiny area gives empty layers instead of negative ones.
 */
#include "editor/SectionPainting.h"

#include "editor/Palette.h"

namespace vlm::ui
{
namespace
{
    // A rectangle inset by the same amount on each side; a small area never
    // turns into a negative size.
    juce::Rectangle<float> insetClamped (juce::Rectangle<float> area, float inset)
    {
        return { area.getX() + inset,
                 area.getY() + inset,
                 juce::jmax (area.getWidth() - 2.0f * inset, 0.0f),
                 juce::jmax (area.getHeight() - 2.0f * inset, 0.0f) };
    }
} // namespace

void fillVerticalGradient (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour top, juce::Colour bottom)
{
    g.setGradientFill (juce::ColourGradient (top, area.getX(), area.getY(), bottom, area.getX(), area.getBottom(), false));
    g.fillRoundedRectangle (area, cornerRadius);
}

void drawSectionPanel (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();

    // Lies two pixels lower than the card, so that a strip of it shows under the bottom edge.
    g.setColour (Palette::shadow.withAlpha ((juce::uint8) 0x4c));
    g.fillRoundedRectangle ({ x, y + 2.0f, w, h }, cornerRadius);

    fillVerticalGradient (g, area, cornerRadius, Palette::panelTop, Palette::panelBottom);

    g.setColour (juce::Colour (0xbf07111d));
    // A one-pixel stroke is centred on its path: inset by 0.5 it fills the outermost pixel, and
    // the next stroke, inset by 1.5 with a radius one smaller, sits just inside it.
    g.drawRoundedRectangle (insetClamped (area, 0.5f), cornerRadius, 1.0f);

    g.setColour (juce::Colour (0x8c3a5268));
    g.drawRoundedRectangle (insetClamped (area, 1.5f), cornerRadius - 1.0f, 1.0f);

    // A quarter of the inner height, at most 34: a card 100 high gets (100 - 4) * 0.25 = 24, one
    // 200 high would get 49 and is held to 34.
    const auto sheenHeight = juce::jmin (juce::jmax (h - 4.0f, 0.0f) * 0.25f, 34.0f);
    const juce::Rectangle<float> sheen { x + 2.0f, y + 2.0f, juce::jmax (w - 4.0f, 0.0f), sheenHeight };
    fillVerticalGradient (g, sheen, cornerRadius - 2.0f, juce::Colour (0x14ffffff), juce::Colour (0x00ffffff));
}

void drawSectionTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.setColour (Palette::textMuted);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (text, area.toFloat(), juce::Justification::centredLeft, true);
}

void drawControlWell (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    g.setColour (Palette::shadow.withAlpha ((juce::uint8) 0x52));
    g.fillRoundedRectangle (area.translated (0.0f, 1.0f), cornerRadius);

    g.setColour (Palette::deepFill);
    g.fillRoundedRectangle (area, cornerRadius);

    g.setColour (juce::Colour (0x943a5268));
    g.drawRoundedRectangle (insetClamped (area, 0.5f), cornerRadius, 1.0f);

    g.setColour (juce::Colour (0x0bffffff));
    g.drawRoundedRectangle (insetClamped (area, 1.5f), cornerRadius - 1.0f, 1.0f);
}
} // namespace vlm::ui
