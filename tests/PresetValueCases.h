#pragma once

// Attribute values as they may stand in a preset or bank file, at and beyond
// the guarded reader's bounds for one value (its bytes, its entities): raw and
// escaped, ASCII specials, characters of two, three and four bytes, quotes,
// line ends and characters that are not Unicode scalar values. Whatever the
// reader takes of these as XML, the plug-in must write out again as something
// the reader takes; what it takes only leniently (a raw '<' in a value) it
// writes only in a form it takes again, or not at all.

#include "engine/XmlBounds.h"

#include <string>
#include <vector>

namespace vlm::test
{
struct PresetValueCase
{
    std::string name;
    std::string text; // between the quotes, as in the file
    bool taken;
    char quote = '"';
    bool xml = true; // false: only the framework's lenient reader takes it (a raw '<' in a value)
};

inline std::string repeated (const std::string& piece, int times)
{
    std::string s;

    for (int i = 0; i < times; ++i)
        s += piece;

    return s;
}

inline std::vector<PresetValueCase> makePresetValueCases()
{
    const auto length = presetXmlBounds.maxValueLength;
    const auto entities = presetXmlBounds.maxEntitiesPerValue;
    const std::string zhe = "\xd0\x96", eAcute = "\xc3\xa9", a = "\xe3\x81\x82", emoji = "\xf0\x9f\x98\x80";

    return {
        { "513 Zhe", repeated (zhe, 513), true },
        { "600 e acute", repeated (eAcute, 600), true },
        { "2,000 Zhe", repeated (zhe, 2000), true },
        { "Zhe at the length bound", repeated (zhe, length / 2), true },
        { "Zhe one byte beyond", repeated (zhe, length / 2) + "x", false },
        { "ASCII at the length bound", std::string ((size_t) length, 'x'), true },
        { "ASCII one byte beyond", std::string ((size_t) length + 1, 'x'), false },
        { "three-byte letters at the length bound", repeated (a, length / 3) + "x", true },
        { "three-byte letters beyond", repeated (a, length / 3 + 1), false },
        { "emoji at the length bound", repeated (emoji, length / 4), true },
        { "emoji one byte beyond", repeated (emoji, length / 4) + "x", false },
        { "backquotes and carets at the length bound", repeated ("`^", length / 2), true },
        { "ampersands at the entity bound", repeated ("&amp;", entities), true },
        { "ampersands one beyond", repeated ("&amp;", entities + 1), false },
        { "Zhe as entities at the entity bound", repeated ("&#1046;", entities), true },
        { "Zhe as entities one beyond", repeated ("&#1046;", entities + 1), false },
        { "emoji as entities", repeated ("&#x1F600;", length / 9), true },
        { "double quotes as entities", repeated ("&quot;", entities), true },
        { "both quotes as entities", repeated ("&quot;&apos;", entities / 2), true },
        { "double quotes raw between single ones", std::string ((size_t) length, '"'), true, '\'' },
        { "single quotes raw and double ones as entities", std::string ((size_t) (length - 6 * entities), '\'') + repeated ("&quot;", entities), true },
        { "all five ASCII specials as entities", repeated ("&amp;&lt;&gt;&quot;&apos;", entities / 5), true },
        { "less-than signs raw at the length bound", std::string ((size_t) length, '<'), true, '"', false },
        { "less-than and greater-than signs raw", repeated ("<>", length / 2), true, '"', false },
        { "less-than as an entity before a question mark", repeated ("&lt;?", entities), true },
        { "question mark as an entity after a less-than", repeated ("<&#63;", entities), true, '"', false },
        { "line ends and tabs raw", repeated ("\r\n\t", length / 3), true },
        { "line ends as entities", repeated ("&#13;&#10;", entities / 2), true },
        { "control characters raw", repeated ("\x01\x1f\x7f", length / 3), true },
        { "control characters as entities", repeated ("&#1;", entities), true },
        { "surrogates as entities", repeated ("&#xD800;", entities), true },
        { "code points beyond Unicode", "&#x110000;&#x1FFFFF;&#x7FFFFFFF;&#xFFFFFFFF;&#4294967361;&#0;x", false },
    };
}
} // namespace vlm::test
