#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vlm::ui
{
// The one place that decides which faces the editor's text uses.
//
// Every text of the editor asks for the framework's default sans-serif
// typeface. The editor pins it to a face narrow enough for the texts of its
// fixed layout ("Browser" in its 42 px, "Bypass" in 36 px at height 12 bold):
// Calibri on Windows, and on Linux Carlito (Debian's fonts-crosextra-carlito),
// whose letters are exactly as wide as Calibri's. Pinning it also makes every
// Linux machine with the same packages render the same pixels.

// Makes the editor's face the framework's default sans-serif typeface on
// Windows and Linux; does nothing on other systems. Safe to call again.
// Message thread only.
void applyEditorTypefaces();

// The header's painted title: "Bahnschrift SemiBold" bold on Windows; where
// that system font does not exist, the condensed bold DejaVu Sans
// (fonts-dejavu-extra) stands in.
juce::Font makeHeaderTitleFont (float height);
} // namespace vlm::ui
