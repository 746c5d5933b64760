#pragma once

// Numeric character references around the largest Unicode code point,
// U+10FFFF, in hexadecimal and decimal: those up to it name a character and
// are read as it; those beyond it (up to the longest the framework's parser
// reads) name none and are refused with the whole input.

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace vlm::test
{
struct CharacterReferenceCase
{
    std::string name;
    std::string text; // as it stands in the file
    juce::String read; // what it is read as, when taken
    bool taken;
};

// The pattern with the reference in place of its "{}", if it has one.
inline std::string withReference (const std::string& pattern, const std::string& reference)
{
    const auto at = pattern.find ("{}");
    return at == std::string::npos ? pattern : pattern.substr (0, at) + reference + pattern.substr (at + 2);
}

inline std::vector<CharacterReferenceCase> makeCharacterReferenceCases()
{
    const auto character = [] (juce::juce_wchar c)
    { return juce::String::charToString (c); };

    std::string hundred;

    for (int i = 0; i < 100; ++i)
        hundred += "&#x80000041;";

    return {
        { "hex, a letter", "&#x41;", "A", true },
        { "hex, just below the largest", "&#x10FFFE;", character (0x10fffe), true },
        { "hex, the largest", "&#x10ffff;", character (0x10ffff), true },
        { "hex, the largest with leading zeros", "&#x0010FFFF;", character (0x10ffff), true },
        { "hex, one beyond", "&#x110000;", {}, false },
        { "hex, beyond what four bytes hold", "&#x1FFFFF;", {}, false },
        { "hex, with the top bit set", "&#x80000041;", {}, false },
        { "hex, the largest of eight digits", "&#xFFFFFFFF;", {}, false },
        { "hex, a hundred beyond in a row", hundred, {}, false },
        { "decimal, just below the largest", "&#1114110;", character (0x10fffe), true },
        { "decimal, the largest", "&#1114111;", character (0x10ffff), true },
        { "decimal, the largest with leading zeros", "&#000001114111;", character (0x10ffff), true },
        { "decimal, one beyond", "&#1114112;", {}, false },
        { "decimal, beyond 31 bits", "&#2147483713;", {}, false },
        { "decimal, beyond 32 bits", "&#4294967361;", {}, false },
        { "decimal, the largest of twelve digits", "&#999999999999;", {}, false },
    };
}
} // namespace vlm::test
