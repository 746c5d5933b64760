#include "PresetNameCases.h"
#include "PresetValueCases.h"
#include "ProcessorTestSupport.h"

#include "editor/PresetFiles.h"
#include "engine/GuardedXml.h"

using namespace vlm;
using namespace vlm::test;

namespace
{
// A folder of the test's own, made in one step by name: any folder will do
// here, so this runs where the user preset folder cannot be moved (Windows).
class ScratchFolder
{
public:
    ScratchFolder()
    {
        folder.createDirectory();
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    const juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vsr-presets-" + juce::Uuid().toString()) };
};

// Saves the processor's settings under the name and category into the file
// the name gets in the folder, and checks that the file keeps the platform's
// limits on file names and loads back whole into another processor.
void expectSavedAndReadBack (VelmorDeckShaverAudioProcessor& processor, const juce::File& folder, const juce::String& name, const juce::String& category)
{
    const auto file = ui::getPresetFileInFolder (folder, name);
    ASSERT_EQ (file.getParentDirectory(), folder);
    EXPECT_EQ (fileNameLimitsBroken (file.getFileName()), "");
    ASSERT_TRUE (ui::writePresetFile (ui::createPresetTree (processor.getParameterState().copyState(), name, category), file));

    VelmorDeckShaverAudioProcessor loaded;
    ASSERT_TRUE (ui::applyPresetFile (loaded.getParameterState(), file));
    EXPECT_EQ (allPlainValues (loaded), allPlainValues (processor));

    const auto xml = readGuardedXmlFile (file, presetXmlBounds);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->getStringAttribute ("name") == name);
    EXPECT_TRUE (xml->getStringAttribute ("category") == category);
}
} // namespace

// What a save writes from names and texts the readers take, it reads back, on
// every platform: long names in files whose names fit, and long texts in
// values the preset reader takes again.
TEST (PresetFileRoundTrip, LongNamesAndTextsAreWrittenAndReadBack)
{
    const ScratchFolder scratch;
    VelmorDeckShaverAudioProcessor processor;
    const auto category = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 600);
    auto program = 0;

    for (const auto& row : longPresetNames())
    {
        SCOPED_TRACE (row.label);
        processor.loadFactoryPreset (++program % processor.getNumPrograms());
        expectSavedAndReadBack (processor, scratch.folder, row.name, category);
    }

    for (const auto& c : makePresetValueCases())
    {
        if (! c.taken || ! c.xml)
            continue;

        SCOPED_TRACE (c.name);
        const auto text = std::string ("<P v=") + c.quote + c.text + c.quote + "/>";
        const auto value = parseGuardedXml (text.data(), text.size(), presetXmlBounds);
        ASSERT_NE (value, nullptr);
        processor.loadFactoryPreset (++program % processor.getNumPrograms());
        expectSavedAndReadBack (processor, scratch.folder, "Value", value->getStringAttribute ("v"));
    }
}
