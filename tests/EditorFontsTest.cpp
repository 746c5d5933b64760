#include "EditorControlsTestSupport.h"

#include "editor/EditorFonts.h"

namespace
{
using vlm::test::EditorTest;

juce::Image renderText (const juce::Font& font, const juce::String& name)
{
    juce::Image image (juce::Image::ARGB, 220, 40, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText ("Drive 0.320 Bass Forge", image.getBounds(), juce::Justification::centredLeft, false);
    }
    vlm::test::writeImage (image, name);
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

struct FaceRow
{
    const char* what;
    juce::Font font;
    const char* name;
    const char* style;
};

TEST_F (EditorTest, TheDefaultSansSerifAndTheTitleResolveToThePinnedFaces)
{
    const FaceRow rows[] = {
        { "default plain", juce::Font (12.0f), "DejaVu Sans", "Regular" },
        { "default bold", juce::Font (11.0f, juce::Font::bold), "DejaVu Sans", "Bold" },
        { "header title", vlm::ui::makeHeaderTitleFont (18.0f), "DejaVu Sans", "Condensed Bold" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        auto typeface = row.font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), juce::String (row.name));
        EXPECT_EQ (typeface->getStyle(), juce::String (row.style));
    }

    const auto title = vlm::ui::makeHeaderTitleFont (18.0f);
    EXPECT_FLOAT_EQ (title.getHeight(), 18.0f);
    EXPECT_TRUE (title.isBold());
}

struct SameFaceRow
{
    const char* what;
    juce::Font asked, installedFace;
};

// The reported name echoes what was asked for, so the pixels decide which face
// really drew.
TEST_F (EditorTest, DefaultTextDrawsExactlyWithTheInstalledFacesAndStaysSoWhenAppliedAgain)
{
    const SameFaceRow rows[] = {
        { "plain-12", juce::Font (12.0f), juce::Font ("DejaVu Sans", "Book", 12.0f) },
        { "bold-11", juce::Font (11.0f, juce::Font::bold), juce::Font ("DejaVu Sans", "Bold", 11.0f) },
        { "bold-12.5", juce::Font (12.5f, juce::Font::bold), juce::Font ("DejaVu Sans", "Bold", 12.5f) },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto viaFace = renderText (row.installedFace, juce::String ("font-face-") + row.what);
        EXPECT_TRUE (samePixels (renderText (row.asked, juce::String ("font-default-") + row.what), viaFace));
        vlm::ui::applyEditorTypefaces();
        EXPECT_TRUE (samePixels (renderText (row.asked, juce::String ("font-default-again-") + row.what), viaFace));
    }

    // The title really uses the condensed face: narrower than the plain bold one.
    const juce::String text ("VELMOR SHAVER RYN");
    const auto condensedWidth = vlm::ui::makeHeaderTitleFont (18.0f).getStringWidthFloat (text);
    const auto boldWidth = juce::Font (18.0f, juce::Font::bold).getStringWidthFloat (text);
    EXPECT_LT (condensedWidth, boldWidth * 0.95f);
    EXPECT_FALSE (samePixels (renderText (vlm::ui::makeHeaderTitleFont (18.0f), "font-title"),
                              renderText (juce::Font (18.0f, juce::Font::bold), "font-bold-18")));
}
} // namespace
