#include "editor/EditorFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vlm::ui
{
namespace
{
#if JUCE_WINDOWS
    // Every Windows since Vista ships Calibri.
    const char* const editorSansFamily = "Calibri";
#else
    // Carlito's letters are as wide as Calibri's, so a text that fits on
    // Linux fits on Windows too (the framework draws Calibri there a little
    // smaller for the same height, as it measures the height with the
    // face's Windows line spacing).
    const char* const editorSansFamily = "Carlito";
    const char* const titleStandInFamily = "DejaVu Sans";
    const char* const titleStandInStyle = "Condensed Bold";
#endif
} // namespace

void applyEditorTypefaces()
{
#if JUCE_LINUX || JUCE_WINDOWS
    // The framework resolves the default sans-serif name through the default
    // look and feel, whichever look and feel a component uses. A machine
    // without the face keeps the framework's own choice rather than drawing no
    // text at all.
    static const bool faceInstalled = juce::Font::findAllTypefaceNames().contains (editorSansFamily);

    if (faceInstalled)
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (editorSansFamily);
#endif
}

juce::Font makeHeaderTitleFont (float height)
{
#if JUCE_WINDOWS
    return juce::Font ("Bahnschrift SemiBold", height, juce::Font::bold);
#else
    return juce::Font (titleStandInFamily, titleStandInStyle, height);
#endif
}
} // namespace vlm::ui
