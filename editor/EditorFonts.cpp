#include "editor/EditorFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
#include <CarriedFaceData.h>
#endif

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

#if JUCE_LINUX
    // The framework's default look and feel, unchanged but for where fonts
    // come from: the default sans-serif typeface is Carlito, and the faces
    // the module carries (the font files built in, see
    // cmake/CarriedFonts.cmake) serve their family and style whatever the
    // system has; every other font comes from the system as before.
    //
    // The framework asks the default look and feel for every font's typeface,
    // whichever look and feel a component uses, so this one is made the
    // default. It is deleted at shutdown, before the Desktop (created before
    // it), and hands the Desktop back its own default then; nothing of it
    // runs at static destruction.
    class CarriedFacesLookAndFeel final : public juce::LookAndFeel_V4,
                                          private juce::DeletedAtShutdown
    {
    public:
        CarriedFacesLookAndFeel()
        {
            for (int i = 0; i < CarriedFaceData::namedResourceListSize; ++i)
            {
                int size = 0;
                const auto* data = CarriedFaceData::getNamedResource (CarriedFaceData::namedResourceList[i], size);
                faces.add (juce::Typeface::createSystemTypefaceFor (data, (size_t) size));
            }
        }

        ~CarriedFacesLookAndFeel() override
        {
            if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
                juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

            clearSingletonInstance();
        }

        // Called from any thread that measures or draws text; reads only what
        // the constructor made.
        juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
        {
            auto family = font.getTypefaceName();
            auto style = font.getTypefaceStyle();

            if (family == juce::Font::getDefaultSansSerifFontName())
                family = editorSansFamily;

            // A default-constructed font, and every plain one made from a
            // Graphics' current font, asks for the placeholder style.
            if (style == juce::Font::getDefaultStyle())
                style = "Regular";

            for (const auto& face : faces)
                if (face->getName() == family && face->getStyle() == style)
                    return face;

            return juce::LookAndFeel_V4::getTypefaceForFont (font);
        }

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (CarriedFacesLookAndFeel)

    private:
        juce::ReferenceCountedArray<juce::Typeface> faces;
    };

    JUCE_IMPLEMENT_SINGLETON (CarriedFacesLookAndFeel)
#endif
} // namespace

void applyEditorTypefaces()
{
#if JUCE_LINUX
    // The Desktop exists before the look and feel, so it outlives it. Making
    // it the default tells the module's windows, so it is done once, before
    // the first editor shows; the faces cached until then are dropped.
    auto& desktop = juce::Desktop::getInstance();
    auto* lookAndFeel = CarriedFacesLookAndFeel::getInstance();

    if (&desktop.getDefaultLookAndFeel() != lookAndFeel)
    {
        desktop.setDefaultLookAndFeel (lookAndFeel);
        juce::Typeface::clearTypefaceCache();
    }
#elif JUCE_WINDOWS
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
