#include "PresetValueCases.h"

#include "editor/PresetFiles.h"
#include "editor/PresetXmlText.h"
#include "engine/GuardedXml.h"
#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace vlm;
using namespace vlm::ui;
using namespace vlm::test;

namespace
{
constexpr PresetTextForm allForms[] { PresetTextForm::laidOut, PresetTextForm::oneLine, PresetTextForm::compact };

const char* nameOf (PresetTextForm form)
{
    return form == PresetTextForm::laidOut ? "laid out" : form == PresetTextForm::oneLine ? "one line"
                                                                                          : "compact";
}

std::unique_ptr<juce::XmlElement> parse (const std::string& text)
{
    return parseGuardedXml (text.data(), text.size(), presetXmlBounds);
}

// The text between the quotes of the first value of the attribute.
std::string valueText (const std::string& document, const std::string& attribute)
{
    const auto start = document.find (" " + attribute + "=");

    if (start == std::string::npos)
        return {};

    const auto open = start + attribute.size() + 2;
    const auto close = document.find (document[open], open + 1);
    return document.substr (open + 1, close - open - 1);
}

int entitiesIn (const std::string& value)
{
    return static_cast<int> (std::count (value.begin(), value.end(), '&'));
}
} // namespace

// For plain ASCII names and numbers the preset files stay exactly what the
// framework's writer makes of them.
TEST (PresetXmlText, LaidOutAsTheFrameworkWritesPlainText)
{
    VelmorDeckShaverAudioProcessor processor;
    const juce::String names[] { "Init", "Warm Bus", "", "Kick/Snare: 2? (dry) [x] {y} 100% #1 @2 $3 ~4 !5 ,;=+*|\\'", juce::String::repeatedString ("Long name ", 12) };

    for (int program = 0; program < processor.getNumPrograms(); ++program)
    {
        processor.loadFactoryPreset (program);
        const auto& row = getFactoryPreset (processor.getFactoryPresets(), program);

        for (const auto& name : names)
        {
            SCOPED_TRACE ("program " + std::to_string (program) + ", name '" + name.toStdString() + "'");
            const auto xml = createPresetTree (processor.getParameterState().copyState(), name, row.category).createXml();
            EXPECT_EQ (writePresetXmlText (*xml, PresetTextForm::laidOut), xml->toString().toStdString());
        }
    }

    // Deeper nesting, attributes wrapped on several lines, empty elements.
    juce::XmlElement root ("Root");
    auto* level = &root;

    for (int depth = 0; depth < 4; ++depth)
    {
        for (int i = 0; i < 12; ++i)
            level->setAttribute ("attribute" + juce::String (i), juce::String::repeatedString ("v", i * 3));

        level->createNewChildElement ("Empty");
        level = level->createNewChildElement ("Level" + juce::String (depth));
    }

    EXPECT_EQ (writePresetXmlText (root, PresetTextForm::laidOut), root.toString().toStdString());
}

// Whatever value the reader takes from XML, each form writes one that it
// takes again, that reads back as the same text, and that is no longer and
// holds no more entities than the text it was read from. Values beyond the
// bounds are still refused.
TEST (PresetXmlText, EveryValueTheReaderTakesIsWrittenSoThatItTakesItAgain)
{
    for (const auto& c : makePresetValueCases())
    {
        SCOPED_TRACE (c.name);
        const auto input = std::string ("<VelmorShaverRynPreset name=\"P\" category=") + c.quote + c.text + c.quote + "><PARAMETERS/></VelmorShaverRynPreset>";
        const auto read = parse (input);
        ASSERT_EQ (read != nullptr, c.taken);

        if (! c.taken)
            continue;

        const auto category = read->getStringAttribute ("category");

        for (const auto form : allForms)
        {
            SCOPED_TRACE (nameOf (form));
            const auto written = writePresetXmlText (*read, form);
            const auto again = parse (written);

            // A raw '<' becomes an entity, which may take the value past the bounds.
            if (! c.xml && again == nullptr)
                continue;

            ASSERT_NE (again, nullptr);
            EXPECT_TRUE (again->getStringAttribute ("category") == category);

            const auto value = valueText (written, "category");

            if (c.xml)
            {
                EXPECT_LE (value.size(), c.text.size());
                EXPECT_LE (entitiesIn (value), entitiesIn (c.text));
            }

            // And once more: written text is a fixed point.
            EXPECT_EQ (writePresetXmlText (*again, form), written);
        }
    }
}

TEST (PresetXmlText, EscapesOnlyWhatAReaderNeeds)
{
    const std::pair<const char*, const char*> cases[] {
        { "A&B", " v=\"A&amp;B\"" },
        { "a<b>c", " v=\"a&lt;b>c\"" },
        { "<?x", " v=\"&lt;?x\"" },
        { "say \"hi\"", " v='say \"hi\"'" },
        { "it's", " v=\"it's\"" },
        { "'\"'", " v=\"'&#34;'\"" },
        { "\"'\"", " v='\"&#39;\"'" },
        { "Ж é あ 😀 `^", " v=\"Ж é あ 😀 `^\"" },
        { "a\r\nb\tc", " v=\"a\r\nb\tc\"" },
    };

    for (const auto& [value, expected] : cases)
    {
        juce::XmlElement element ("E");
        element.setAttribute ("v", juce::String::fromUTF8 (value));
        const auto written = writePresetXmlText (element, PresetTextForm::laidOut);
        EXPECT_NE (written.find (std::string ("<E") + expected + "/>"), std::string::npos) << value << "\n"
                                                                                           << written;
    }
}
