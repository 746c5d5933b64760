#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vlm::ui
{
// The one place that decides which faces the editor's text uses.
//
// Every text of the editor asks for the framework's default sans-serif
// typeface. The editor pins it to a face narrow enough for the texts of its
// fixed layout ("Browser" in its 42 px, "Bypass" in 36 px at height 12 bold):
// Calibri on Windows, which every Windows has, and on Linux Carlito, whose
// letters are exactly as wide as Calibri's. On Linux the module carries the
// faces it draws with (Carlito regular and bold, and the title's face) and
// uses them whatever fonts the machine has, so every Linux machine renders
// the same pixels.

// Makes the editor's faces the ones the framework draws with, on Windows and
// Linux; does nothing on other systems. Safe to call again. Message thread
// only.
void applyEditorTypefaces();

// The header's painted title: "Bahnschrift SemiBold" bold on Windows; on
// Linux the condensed bold DejaVu Sans, which the module carries, stands in.
juce::Font makeHeaderTitleFont (float height);
} // namespace vlm::ui
