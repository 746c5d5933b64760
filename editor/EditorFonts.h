#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vlm::ui
{
// The one place that decides which faces the editor's text uses.
//
// Every text of the editor asks for the framework's default sans-serif
// typeface. On Linux the framework would pick whichever face a machine happens
// to have, so the editor pins it to DejaVu Sans (Debian's fonts-dejavu-core)
// and every machine with the same packages renders the same pixels. Elsewhere
// the framework's own default stays.

// Makes the editor's face the framework's default sans-serif typeface on Linux;
// does nothing on other systems. Safe to call again. Message thread only.
void applyEditorTypefaces();

// The header's painted title: "Bahnschrift SemiBold" bold on Windows; where
// that system font does not exist, the condensed bold DejaVu Sans
// (fonts-dejavu-extra) stands in.
juce::Font makeHeaderTitleFont (float height);
} // namespace vlm::ui
