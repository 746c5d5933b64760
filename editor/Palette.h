#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vlm::ui
{
// The colours that several of the editor's components share. A component that
// needs one of them at another alpha spells out the full ARGB value instead.
namespace Palette
{
    inline const juce::Colour textBright { 0xffe6edf3 };
    inline const juce::Colour textMuted { 0xff94a5b3 };
    inline const juce::Colour accentTeal { 0xff58e0d4 };
    inline const juce::Colour accentBlue { 0xff33b7ff };
    inline const juce::Colour signalGreen { 0xff7ce7a3 };
    inline const juce::Colour signalOrange { 0xffffb660 };
    inline const juce::Colour signalRed { 0xffff6b5d };
    inline const juce::Colour outline { 0xff3a5268 };
    inline const juce::Colour controlFill { 0xff102338 };
    inline const juce::Colour deepFill { 0xff071827 };
    inline const juce::Colour edgeDark { 0xff07111d };
    inline const juce::Colour shadow { 0xff020713 };
    inline const juce::Colour panelTop { 0xff1d344b };
    inline const juce::Colour panelBottom { 0xff0b1a2b };
    inline const juce::Colour editorBackground { 0xff101418 };
} // namespace Palette
} // namespace vlm::ui
