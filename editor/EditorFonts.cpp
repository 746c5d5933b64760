#include "editor/EditorFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vlm::ui
{
namespace
{
#if ! JUCE_WINDOWS
    // Both faces come from one family, so the title and the rest of the text
    // share their proportions.
    const char* const editorSansFamily = "DejaVu Sans";
    const char* const titleStandInStyle = "Condensed Bold";
#endif
} // namespace

void applyEditorTypefaces()
{
#if JUCE_LINUX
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
    return juce::Font (editorSansFamily, titleStandInStyle, height);
#endif
}
} // namespace vlm::ui
