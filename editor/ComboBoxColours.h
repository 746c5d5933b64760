#pragma once

#include "editor/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vlm::ui
{
// The four colours that the editor's combo boxes set on themselves.
inline void setComboBoxColours (juce::ComboBox& box)
{
    box.setColour (juce::ComboBox::backgroundColourId, Palette::controlFill);
    box.setColour (juce::ComboBox::outlineColourId, Palette::outline);
    box.setColour (juce::ComboBox::textColourId, Palette::textBright);
    box.setColour (juce::ComboBox::arrowColourId, Palette::accentTeal);
}
} // namespace vlm::ui
