#include "EditorControlsTestSupport.h"

#include "editor/EditorFonts.h"
#include "engine/FactoryPresets.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
using vlm::test::EditorTest;
using vlm::test::samePixels;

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
        { "default plain", juce::Font (12.0f), "Carlito", "Regular" },
        { "default bold", juce::Font (11.0f, juce::Font::bold), "Carlito", "Bold" },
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
        { "plain-12", juce::Font (12.0f), juce::Font ("Carlito", "Regular", 12.0f) },
        { "bold-11", juce::Font (11.0f, juce::Font::bold), juce::Font ("Carlito", "Bold", 11.0f) },
        { "bold-12.5", juce::Font (12.5f, juce::Font::bold), juce::Font ("Carlito", "Bold", 12.5f) },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto viaFace = renderText (row.installedFace, juce::String ("font-face-") + row.what);
        EXPECT_TRUE (samePixels (renderText (row.asked, juce::String ("font-default-") + row.what), viaFace));
        vlm::ui::applyEditorTypefaces();
        EXPECT_TRUE (samePixels (renderText (row.asked, juce::String ("font-default-again-") + row.what), viaFace));
    }

    // The title really uses the condensed face: narrower than the family's
    // plain bold one, and not the editor's face.
    const juce::String text ("VELMOR SHAVER RYN");
    const auto condensedWidth = vlm::ui::makeHeaderTitleFont (18.0f).getStringWidthFloat (text);
    const auto boldWidth = juce::Font ("DejaVu Sans", "Bold", 18.0f).getStringWidthFloat (text);
    EXPECT_LT (condensedWidth, boldWidth * 0.95f);
    EXPECT_FALSE (samePixels (renderText (vlm::ui::makeHeaderTitleFont (18.0f), "font-title"),
                              renderText (juce::Font (18.0f, juce::Font::bold), "font-bold-18")));
}

//==============================================================================
// The font files the module carries, as the build took them from the packages.
juce::Typeface::Ptr carriedFace (const juce::String& fileName)
{
    for (const auto& path : juce::StringArray::fromTokens (VSR_CARRIED_FONT_FILES, "|", {}))
    {
        if (juce::File (path).getFileName() == fileName)
        {
            juce::MemoryBlock data;
            juce::File (path).loadFileAsData (data);
            return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        }
    }

    return nullptr;
}

// What a font draws, with no glyph cached from an earlier font of the same
// name, style and height.
juce::Image renderTextAfresh (const juce::Font& font, const juce::String& name)
{
    juce::Typeface::clearTypefaceCache();
    return renderText (font, name);
}

struct CarriedFaceRow
{
    const char* what;
    juce::Font asked;
    const char* fileName;
};

// Whatever fonts the system has, the editor's texts draw exactly as the font
// files the module carries draw them.
TEST_F (EditorTest, TheEditorsTextsDrawExactlyAsTheFontFilesTheModuleCarries)
{
    const CarriedFaceRow rows[] = {
        { "plain-12", juce::Font (12.0f), "Carlito-Regular.ttf" },
        { "plain-8", juce::Font (8.0f), "Carlito-Regular.ttf" },
        { "default-style-12", juce::Font().withHeight (12.0f), "Carlito-Regular.ttf" },
        { "bold-11", juce::Font (11.0f, juce::Font::bold), "Carlito-Bold.ttf" },
        { "bold-12.5", juce::Font (12.5f, juce::Font::bold), "Carlito-Bold.ttf" },
        { "named-regular-12", juce::Font ("Carlito", "Regular", 12.0f), "Carlito-Regular.ttf" },
        { "title-18", vlm::ui::makeHeaderTitleFont (18.0f), "DejaVuSansCondensed-Bold.ttf" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto face = carriedFace (row.fileName);
        ASSERT_NE (face, nullptr);
        const auto fromFile = juce::Font (face).withHeight (row.asked.getHeight());
        EXPECT_TRUE (samePixels (renderTextAfresh (row.asked, juce::String ("font-asked-") + row.what),
                                 renderTextAfresh (fromFile, juce::String ("font-file-") + row.what)));
        EXPECT_FLOAT_EQ (row.asked.getStringWidthFloat ("Browser Bypass"), fromFile.getStringWidthFloat ("Browser Bypass"));
    }
}

// Run with a font path of its own (the CTest entry EditorFontsWithoutSystemFaces
// gives one), the program also checks that the path offers none of the faces
// the module carries, so that its font tests draw with the carried ones.
class FontPathWithoutCarriedFaces final : public EditorTest
{
public:
    void TestBody() override
    {
        for (const auto* fileName : { "Carlito-Regular.ttf", "Carlito-Bold.ttf", "DejaVuSansCondensed-Bold.ttf" })
        {
            SCOPED_TRACE (fileName);
            const auto face = carriedFace (fileName);
            ASSERT_NE (face, nullptr);
            EXPECT_FALSE (juce::Font::findAllTypefaceStyles (face->getName()).contains (face->getStyle()));
        }
    }
};

[[maybe_unused]] const bool fontPathTestRegistered =
    std::getenv ("JUCE_FONT_PATH") != nullptr
    && ::testing::RegisterTest ("FontPathWithoutCarriedFaces", "OffersNoneOfTheCarriedFaces", nullptr, nullptr, __FILE__, __LINE__, []() -> EditorTest*
                                { return new FontPathWithoutCarriedFaces(); })
           != nullptr;

//==============================================================================
// Every text that the editor draws whole, with the font it is drawn in and the
// width it is drawn into at the editor's layout. A button's or a switch's text
// that is too wide is cut without an ellipsis, a caption is squeezed, the rest
// end in an ellipsis: none of that may happen to these texts.
struct TextFit
{
    juce::String where, text;
    juce::Font font;
    float width;
};

void addRows (std::vector<TextFit>& rows, const juce::String& where, const juce::StringArray& texts, const juce::Font& font, float width)
{
    for (const auto& text : texts)
        rows.push_back ({ where, text, font, width });
}

juce::Font editorFont (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

// The widest text a value box shows over the whole range of its value, in
// the steps its decimals can tell apart.
juce::String widestValueText (const juce::String& prefix, int minimum, int maximum, int decimals, const juce::Font& font)
{
    const auto stepsPerUnit = juce::roundToInt (std::pow (10.0, decimals));
    juce::String widest;

    for (auto step = minimum * stepsPerUnit; step <= maximum * stepsPerUnit; ++step)
    {
        const auto text = prefix + juce::String ((double) step / stepsPerUnit, decimals);

        if (font.getStringWidthFloat (text) > font.getStringWidthFloat (widest))
            widest = text;
    }

    return widest;
}

std::vector<TextFit> textsTheEditorDrawsWhole()
{
    std::vector<TextFit> rows;
    const auto add = [&rows] (const juce::String& where, const juce::StringArray& texts, juce::Font font, float width)
    { addRows (rows, where, texts, font, width); };

    // Header buttons: the button less 4 px on each side, 12 bold.
    const auto buttonFont = editorFont (12.0f, true);
    add ("header button 18 px", { "<", ">" }, buttonFont, 10.0f);
    add ("Browser button", { "Browser" }, buttonFont, 42.0f);
    add ("Save, Load, Menu buttons", { "Save", "Load", "Menu" }, buttonFont, 38.0f);
    add ("Undo, Redo buttons", { "Undo", "Redo" }, buttonFont, 30.0f);
    add ("Init button", { "Init" }, buttonFont, 22.0f);

    // Switches: right of the 34 px switch column, 12 bold.
    add ("Bypass switch (70 px)", { "Bypass" }, buttonFont, 36.0f);
    add ("Auto Gain switch (104 px)", { "Auto Gain" }, buttonFont, 70.0f);

    // Captions: labels less their 5 px border on each side.
    add ("Type caption (96 px)", { "Type" }, editorFont (10.0f, true), 86.0f);
    add ("Drive caption (264 px)", { "Drive" }, editorFont (15.0f, true), 254.0f);
    add ("shape-row captions (96 px)", { "Character", "Tone", "Input", "Ceiling", "Mix", "Output" }, editorFont (12.0f, false), 86.0f);
    add ("advanced panel captions (112 px)", { "Bias", "Dynamics", "Low Guard" }, editorFont (9.5f, true), 102.0f);

    // Section titles: the section less 14 px on each side, 11 bold.
    const auto titleFont = editorFont (11.0f, true);
    add ("INPUT and OUTPUT titles", { "INPUT", "OUTPUT" }, titleFont, 94.0f);
    add ("DRIVE CORE title", { "DRIVE CORE" }, titleFont, 272.0f);
    add ("TRANSFER title", { "TRANSFER" }, titleFont, 304.0f);
    add ("SHAPE title", { "SHAPE" }, titleFont, 764.0f);

    // Meters (102 px): the caption less 3 px on each side; the scale column.
    add ("meter captions", { "In", "Out" }, editorFont (10.0f, true), 96.0f);
    add ("meter scale labels", { "+20", "+10", "-6", "-12", "-24", "-40" }, editorFont (8.0f, false), 32.0f);
    add ("meter 0 dB label", { "0" }, editorFont (9.0f, true), 32.0f);

    // Knob value boxes at their widest values: the Drive knob's box 96 px, the
    // Bias and Dynamics knobs' 88 px (large, 14 plain, 3 decimals), the
    // shape row's 74 px (normal, 12 plain, 2 decimals).
    const auto largeValue = editorFont (14.0f, false);
    const auto normalValue = editorFont (12.0f, false);
    add ("Drive value", { widestValueText ({}, 0, 1, 3, largeValue) }, largeValue, 96.0f);
    add ("Bias value", { widestValueText ({}, -1, 1, 3, largeValue) }, largeValue, 88.0f);
    add ("Dynamics value", { widestValueText ({}, 0, 1, 3, largeValue) }, largeValue, 88.0f);
    add ("Input value", { widestValueText ({}, -24, 24, 2, normalValue) }, normalValue, 74.0f);
    add ("Output value", { widestValueText ({}, -24, 12, 2, normalValue) }, normalValue, 74.0f);
    add ("Ceiling value", { widestValueText ({}, -12, 0, 2, normalValue) }, normalValue, 74.0f);
    add ("Character and Mix values", { widestValueText ({}, 0, 1, 2, normalValue) }, normalValue, 74.0f);
    add ("Tone value", { widestValueText ({}, -1, 1, 2, normalValue) }, normalValue, 74.0f);

    // Transfer view (304 x 232): the title row of 278 px, 12 plain; the value
    // boxes of 61.5 px, drawn into whole pixels, 10 bold.
    const auto transferTitle = editorFont (12.0f, false);
    add ("transfer view title row", { "TRANSFER", "Steel Clip", "Velmor Lift", "Club Heat", "Bass Forge", "Tape Alloy" }, transferTitle, 278.0f);
    const auto boxFont = editorFont (10.0f, true);
    add ("DRV box", { widestValueText ("DRV ", 0, 1, 2, boxFont) }, boxFont, 61.0f);
    add ("CHR box", { widestValueText ("CHR ", 0, 1, 2, boxFont) }, boxFont, 61.0f);
    add ("TONE box", { widestValueText ("TONE ", -1, 1, 2, boxFont) }, boxFont, 61.0f);
    add ("CEIL box", { widestValueText ("CEIL ", -12, 0, 1, boxFont) }, boxFont, 61.0f);

    // The header's painted title, in its own face.
    add ("header title", { "Velmor Shaver" }, vlm::ui::makeHeaderTitleFont (18.0f), 130.0f);
    add ("header title accent", { "Ryn" }, vlm::ui::makeHeaderTitleFont (18.0f), 40.0f);
    return rows;
}

// The combo boxes' texts, drawn by the framework's label, which squeezes a
// text too wide for it down to a minimum scale before it cuts one.
std::vector<TextFit> textsInComboBoxes()
{
    std::vector<TextFit> rows;
    const auto add = [&rows] (const juce::String& where, const juce::StringArray& texts, juce::Font font, float width)
    { addRows (rows, where, texts, font, width); };

    // Combo boxes: the label at 10 px in from each side, less the label's own
    // 5 px border on each side; 12.5 bold.
    const auto comboFont = editorFont (12.5f, true);
    add ("bank box (88 px)", { "Factory Bank", "User Bank" }, comboFont, 58.0f);
    add ("oversampling box (54 px)", { "Off", "2x", "4x" }, comboFont, 24.0f);
    add ("mode selector (96 px)", { "Steel Clip", "Velmor Lift", "Club Heat", "Bass Forge", "Tape Alloy" }, comboFont, 66.0f);
    add ("Low Guard box (102 px)", { "Off", "40 Hz", "60 Hz", "80 Hz", "120 Hz" }, comboFont, 72.0f);
    add ("preset box (214 px)", { "Select Preset", "Factory Presets", "User Presets" }, comboFont, 184.0f);

    for (const auto& preset : vlm::createFactoryPresets())
    {
        const juce::String category (preset.category);
        add ("preset box (214 px)", { category == "Init" ? juce::String (preset.name) : category + " - " + preset.name }, comboFont, 184.0f);
    }

    return rows;
}

TEST_F (EditorTest, EveryTextTheEditorDrawsWholeFitsItsArea)
{
    for (const auto& row : textsTheEditorDrawsWhole())
    {
        const auto width = row.font.getStringWidthFloat (row.text);
        EXPECT_LE (width, row.width) << row.where << ": \"" << row.text << "\" needs " << width << " px of " << row.width;
    }

    // The transfer view's title and mode name share one row.
    const auto transferTitle = editorFont (12.0f, false);
    float widestMode = 0.0f;

    for (const auto* mode : { "Steel Clip", "Velmor Lift", "Club Heat", "Bass Forge", "Tape Alloy" })
        widestMode = juce::jmax (widestMode, transferTitle.getStringWidthFloat (mode));

    EXPECT_LE (transferTitle.getStringWidthFloat ("TRANSFER") + widestMode, 278.0f);
}

// "Factory Bank" and the longest factory preset names are wider than their
// boxes, so the framework narrows them; it must never have to cut them, wrap
// them or end them in an ellipsis.
TEST_F (EditorTest, ComboBoxTextsNeedAtMostTheFrameworksSqueeze)
{
    const auto minimumScale = juce::Font::getDefaultMinimumHorizontalScaleFactor();

    for (const auto& row : textsInComboBoxes())
    {
        const auto width = row.font.getStringWidthFloat (row.text);
        EXPECT_LT (width * minimumScale, row.width) << row.where << ": \"" << row.text << "\" needs " << width << " px of " << row.width;
    }
}
} // namespace
