/*
 * Gives buttons, switches, menus and combo boxes the editor's look, replacing the framework's
 * drawing callbacks. Each callback works from the component's current size and state and keeps
 * nothing of its own, so the same code serves every component that uses this look. Shapes go down
 * from shadow to fill to outline to marks and text, and most sizes are clamped at zero for
 * components too small for their insets. The constructor sets the colours that are looked up by
 * id; the drawing here takes its colours directly.
 */
#include "editor/VelmorLookAndFeel.h"

#include "editor/Palette.h"
#include "editor/SectionPainting.h"

namespace vlm::ui
{
namespace
{
    juce::Colour withAlphaByte (juce::uint32 rgb, juce::uint8 alpha)
    {
        // The alpha must be widened before the shift: as a byte it would become a signed int, too
        // small for 0xf2 shifted by 24 bits. The mask drops whatever the top byte of rgb held, so
        // 0x58e0d4 with 0xf2 gives 0xf258e0d4.
        return juce::Colour ((juce::uint32) alpha << 24 | (rgb & 0xffffffu));
    }

    // An empty area draws nothing; skipping it also keeps the gradient from
    // collapsing onto a single point.
    void fillVertical (juce::Graphics& g, juce::Colour top, float topY, juce::Colour bottom, float bottomY, float x, juce::Rectangle<float> area, float corner)
    {
        if (area.isEmpty())
            return;

        // Both ends share one x, so the colour changes with height alone. The ends are given apart
        // from the area, which lets the caller choose where the gradient starts and stops.
        g.setGradientFill (juce::ColourGradient (top, x, topY, bottom, x, bottomY, false));
        g.fillRoundedRectangle (area, corner);
    }
} // namespace

VelmorLookAndFeel::VelmorLookAndFeel()
{
    // Changing one of these does not alter what the methods below paint, as they do not look
    // colours up by id.
    setColour (juce::PopupMenu::backgroundColourId, Palette::controlFill);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff1b4c6a));
    setColour (juce::PopupMenu::textColourId, Palette::textBright);
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::textBright);
    setColour (juce::ComboBox::backgroundColourId, Palette::controlFill);
    setColour (juce::ComboBox::textColourId, Palette::textBright);
    setColour (juce::ComboBox::outlineColourId, Palette::outline);
    setColour (juce::ComboBox::arrowColourId, Palette::accentTeal);
}

// The background colour the framework passes is ignored: the buttons look
// the same whatever colours their owners set.
void VelmorLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto on = button.getToggleState();
    // One pixel less than the button, so that the body, which starts at 0.5, also ends half a
    // pixel inside the far edge.
    const auto h = (float) juce::jmax (button.getHeight() - 1, 0);
    const auto w = (float) juce::jmax (button.getWidth() - 1, 0);
    // The radius follows the height up to 7: a button 20 high gets 0.32 * 19 = 6.08, one 24 high
    // would get 7.36 and is held to 7.
    const auto corner = juce::jmin (0.32f * h, 7.0f);

    g.setColour (juce::Colour (0x47000000));
    g.fillRoundedRectangle ({ 0.5f, 2.0f, w, h }, corner);

    juce::Colour top, bottom;

    if (on)
    {
        top = juce::Colour (0xff2b81ac);
        bottom = juce::Colour (0xff14516e);
    }
    else
    {
        // Hovering changes the top colour and pressing the bottom one, so the two can show
        // together. A button that is on keeps its gradient in both cases and shows hovering by its
        // outline.
        top = shouldDrawButtonAsHighlighted ? juce::Colour (0xff223b53) : Palette::controlFill;
        bottom = shouldDrawButtonAsDown ? juce::Colour (0xff091727) : Palette::panelBottom;
    }

    fillVertical (g, top, 0.5f, bottom, h + 0.5f, 0.5f, { 0.5f, 0.5f, w, h }, corner);

    const auto outlineAlpha = (juce::uint8) (shouldDrawButtonAsHighlighted ? 0xf2 : 0xad);
    g.setColour (withAlphaByte (on ? 0x58e0d4u : 0x3a5268u, outlineAlpha));
    g.drawRoundedRectangle ({ 1.0f, 1.0f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f) }, corner, on ? 1.4f : 1.0f);

    if (on)
    {
        g.setColour (juce::Colour (0x2e58e0d4));
        // Lies three pixels inside the body on each side, with a radius smaller by two but not
        // below 2, to follow the body's corners.
        g.fillRoundedRectangle ({ 3.5f, 3.5f, juce::jmax (w - 6.0f, 0.0f), juce::jmax (h - 6.0f, 0.0f) }, juce::jmax (corner - 2.0f, 2.0f));
    }
}

void VelmorLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (button.getToggleState() ? Palette::textBright : Palette::textMuted);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText (button.getButtonText(),
                juce::Rectangle<int> (4, 4, juce::jmax (button.getWidth() - 8, 0), juce::jmax (button.getHeight() - 8, 0)),
                juce::Justification::centred,
                false);
}

void VelmorLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto on = button.getToggleState();
    const auto width = button.getWidth();
    const auto height = button.getHeight();

    // The switch takes the first 34 pixels, or the whole width of a narrower button, and the
    // caption gets the rest.
    const auto switchWidth = juce::jmin (width, 34);
    const auto tw = (float) juce::jmax (switchWidth - 6, 0);
    // Seven pixels stay free above and below the track: a button 30 high has a track 16 high and,
    // at full width, 28 wide. Half the height as radius makes its ends round.
    const auto th = (float) juce::jmax (height - 14, 0);
    const auto corner = th / 2.0f;

    g.setColour (juce::Colour (on ? 0xff153d32 : 0xff091727));
    g.fillRoundedRectangle ({ 3.0f, 7.0f, tw, th }, corner);

    g.setColour (withAlphaByte (on ? 0x7ce7a3u : 0x3a5268u, (juce::uint8) (shouldDrawButtonAsHighlighted ? 0xf2 : 0xa6)));
    g.drawRoundedRectangle ({ 3.5f, 7.5f, juce::jmax (tw - 1.0f, 0.0f), juce::jmax (th - 1.0f, 0.0f) }, corner, 1.0f);

    // A switch too low for a thumb (no switch of the editor is) shows its
    // state by the track alone.
    const auto thumbDiameter = th - 5.0f;

    if (thumbDiameter > 0.0f)
    {
        // The thumb sits in the middle of the track's round end, right for on and left for off.
        // With a track of 28 by 16 the centre is at 23 or 11 and the thumb is 11 across, 2.5 from
        // the track's edge.
        const auto centreX = on ? 3.0f + tw - th / 2.0f : 3.0f + th / 2.0f;
        const auto centreY = 7.0f + th / 2.0f + (shouldDrawButtonAsDown ? 1.0f : 0.0f);
        g.setColour (on ? Palette::signalGreen : Palette::textMuted);
        g.fillEllipse (centreX - thumbDiameter / 2.0f, centreY - thumbDiameter / 2.0f, thumbDiameter, thumbDiameter);
    }

    g.setColour (on ? Palette::textBright : Palette::textMuted);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText (button.getButtonText(), juce::Rectangle<int> (switchWidth, 0, width - switchWidth, height), juce::Justification::centredLeft, false);
}

// The menu's colour is opaque, so the framework makes its window opaque and
// clears it to white first; the panel is inset by a pixel and rounded, so
// that white would show as a frame and in the corners. The panel's own edge
// colour covers it instead.
void VelmorLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (Palette::edgeDark);
    // One pixel of the edge colour stays visible on each side of the panel.
    drawSectionPanel (g, { 1.0f, 1.0f, (float) juce::jmax (width - 2, 0), (float) juce::jmax (height - 2, 0) }, 6.0f);
}

// Sub-menus are not drawn with an arrow: none of the lists that use this look
// and feel has one.
void VelmorLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour)
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();

    if (isSeparator)
    {
        // The line keeps 8 pixels free on each side, so an item 16 wide or less has no room for
        // it.
        if (w - 16 > 0)
        {
            g.setColour (juce::Colour (0x733a5268));
            g.fillRect (x + 8, y + h / 2, w - 16, 1);
        }

        return;
    }

    const auto fx = (float) x;
    const auto fy = (float) y;
    const auto fw = (float) w;
    const auto fh = (float) h;

    // An inactive item gets no highlight, as it cannot be chosen.
    if (isHighlighted && isActive)
    {
        g.setColour (juce::Colour (0xff17394a));
        g.fillRoundedRectangle ({ fx + 5.0f, fy + 2.0f, juce::jmax (fw - 10.0f, 0.0f), juce::jmax (fh - 4.0f, 0.0f) }, 4.0f);
        g.setColour (juce::Colour (0x5958e0d4));
        g.drawRoundedRectangle ({ fx + 5.5f, fy + 2.5f, juce::jmax (fw - 11.0f, 0.0f), juce::jmax (fh - 5.0f, 0.0f) }, 4.0f, 1.0f);
    }

    if (icon != nullptr)
        icon->drawWithin (g,
                          { fx + 6.0f, fy + 6.0f, juce::jmax (fw - 12.0f, 0.0f), juce::jmax (fh - 12.0f, 0.0f) },
                          juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid,
                          1.0f);

    g.setFont (juce::Font (13.0f, isTicked ? juce::Font::bold : juce::Font::plain));

    // A colour passed in for the item wins over the active and inactive ones, but a tick overrides
    // it further down.
    auto colour = textColour != nullptr ? *textColour : (isActive ? Palette::textBright : Palette::textMuted);

    if (isTicked)
    {
        g.setColour (Palette::accentTeal);
        // The dot spans x from 10 to 16, inside the 26 pixels that the text leaves free on the
        // left.
        g.fillEllipse (fx + 10.0f, fy + fh / 2.0f - 3.0f, 6.0f, 6.0f);
        colour = Palette::textBright;
    }

    const juce::Rectangle<int> textArea (x + 26, y, juce::jmax (w - 52, 0), juce::jmax (h, 0));
    g.setColour (colour);
    g.drawText (text, textArea, juce::Justification::centredLeft, true);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setColour (Palette::textMuted);
        // Shares the caption's rectangle and is aligned to its other end, so a long caption and
        // its shortcut can meet.
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

// The framework's arrow-button rectangle is not used: an accent bar at the
// right edge stands in for the arrow.
void VelmorLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int, juce::ComboBox& box)
{
    const auto d = (float) (width - 1);
    const auto e = (float) (height - 1);
    // The false leaves child components out: focus or the pointer has to be on the box itself to
    // count.
    const auto emphasised = box.hasKeyboardFocus (false) || box.isMouseOver (false);

    g.setColour (juce::Colour (0x40000000));
    g.fillRoundedRectangle ({ 0.5f, 1.5f, d, e }, 5.0f);

    fillVertical (g, juce::Colour (isButtonDown ? 0xff091727 : 0xff1a3046), 0.5f, juce::Colour (0xff091727), e + 0.5f, 0.5f, { 0.5f, 0.5f, d, e }, 5.0f);

    // Two fifths of the inner height, at most 12: a box 30 high gets (29 - 4) * 0.4 = 10. On a
    // very low box this is zero and fillVertical draws nothing.
    const auto sheen = juce::jmin (juce::jmax (e - 4.0f, 0.0f) * 0.4f, 12.0f);
    fillVertical (g, juce::Colour (0x12ffffff), 2.5f, juce::Colour (0x00ffffff), 2.5f + sheen, 2.5f, { 2.5f, 2.5f, juce::jmax (d - 4.0f, 0.0f), sheen }, 4.0f);

    g.setColour (juce::Colour (emphasised ? 0xc758e0d4 : 0x9e3a5268));
    g.drawRoundedRectangle ({ 0.5f, 0.5f, d, e }, 5.0f, 1.0f);

    // In a box at least 9 wide the bar is 4 wide and ends 2 pixels short of the body's right edge:
    // at a width of 100 it runs from 93.5 to 97.5.
    const auto v = juce::jmin (d, 8.0f);
    g.setColour (juce::Colour (emphasised ? 0xcc58e0d4 : 0x7a58e0d4));
    g.fillRoundedRectangle ({ d + 2.5f - v, 9.5f, juce::jmax (v - 4.0f, 0.0f), juce::jmax (e - 18.0f, 0.0f) }, 1.2f);
}

void VelmorLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The 10 pixels left free on the right keep the text clear of the accent bar: at a width of
    // 100 the label ends at 90 and the bar starts at 93.5.
    label.setBounds (10, 1, box.getWidth() - 20, box.getHeight() - 2);
    label.setFont (juce::Font (12.5f, juce::Font::bold));
    label.setColour (juce::Label::textColourId, Palette::textBright);
}
} // namespace vlm::ui
