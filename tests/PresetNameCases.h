#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace vlm::test
{
// Preset names that the framework's own path rules would read as paths ("~" as
// a home folder, separators, drive letters, "..") and names that differ only in
// the dots and spaces at their end, each with the file it must become directly
// in the user preset folder. Every entry has a safe name of its own, so each
// must land in a file of its own.
inline constexpr std::pair<const char*, const char*> hostilePresetNames[] {
    { "~Pad", "~Pad.rynp" },
    { "~Lead", "~Lead.rynp" },
    { "~", "~.rynp" },
    { "~root", "~root.rynp" },
    { "~/x", "~_x.rynp" },
    { "~/", "~_.rynp" },
    { "a/b", "a_b.rynp" },
    { "/abs", "_abs.rynp" },
    { "..", "Untitled.rynp" },
    { "../x", ".._x.rynp" },
    { "...", "....rynp" },
    { "C:x", "C_x.rynp" },
    { "C:\\x", "C__x.rynp" },
    { "x.", "x..rynp" },
    { "x..", "x...rynp" },
    { " Lead. ", "Lead..rynp" },
    { "Lead ", "Lead.rynp" },
    { ".hidden", ".hidden.rynp" },
    { "$HOME", "$HOME.rynp" },
    { "Kick 1.5", "Kick 1.5.rynp" },
};

// Preset names around and beyond what a file name may hold (255 bytes on
// Linux, 255 UTF-16 units on Windows, for the file and for the temporary
// sibling the framework writes it through). Names that fit keep the file name
// they always had (their trimmed name and ".rynp"); longer ones are cut, and
// every entry still gets a file of its own.
struct LongPresetName
{
    const char* label;
    juce::String name;
    bool keepsItsFileName;
};

inline std::vector<LongPresetName> longPresetNames()
{
    const auto n = [] (int count)
    { return juce::String::repeatedString ("n", count); };
    const auto times = [] (const char* utf8, int count)
    { return juce::String::repeatedString (juce::String::fromUTF8 (utf8), count); };
    const auto* eAcute = "\xc3\xa9"; // two bytes, one UTF-16 unit
    const auto* euro = "\xe2\x82\xac"; // three bytes, one UTF-16 unit
    const auto* keyboard = "\xf0\x9f\x8e\xb9"; // four bytes, a UTF-16 surrogate pair

    return {
        { "236 ASCII bytes", n (236), true },
        { "237 ASCII bytes, the longest that fits", n (237), true },
        { "238 ASCII bytes", n (238), false },
        { "239 ASCII bytes", n (239), false },
        { "240 n", n (240), false },
        { "250 ASCII bytes", n (250), false },
        { "255 ASCII bytes", n (255), false },
        { "256 ASCII bytes", n (256), false },
        { "260 ASCII bytes", n (260), false },
        { "301: 300 n and A", n (300) + "A", false },
        { "118 e-acute, 236 bytes", times (eAcute, 118), true },
        { "130 e-acute, 260 bytes", times (eAcute, 130), false },
        { "70 emoji, 280 bytes", times (keyboard, 70), false },
        { "216 n and emoji", n (216) + times (keyboard, 10), false },
        { "217 n and emoji", n (217) + times (keyboard, 10), false },
        { "218 n and emoji", n (218) + times (keyboard, 10), false },
        { "219 n and emoji", n (219) + times (keyboard, 10), false },
        { "217 m and euro signs", juce::String::repeatedString ("m", 217) + times (euro, 10), false },
        { "218 m and euro signs", juce::String::repeatedString ("m", 218) + times (euro, 10), false },
        { "219 m and euro signs", juce::String::repeatedString ("m", 219) + times (euro, 10), false },
        { "80 euro signs, 240 bytes", times (euro, 80), false },
        { "250 n and B, differing from 250 n only after the cut", n (250) + "B", false },
        { "250 n and C, differing from 250 n only after the cut", n (250) + "C", false },
        { "replaced characters", juce::String::repeatedString ("Kick: Snare? <A|B> \"x\" * ", 12), false },
        { "spaces around a name that fits once trimmed", "   " + juce::String::repeatedString ("s", 230) + "   ", true },
    };
}

// The two limits a preset file's name must keep, for the file and for the
// framework's temporary sibling ("<name>_temp<8 hex digits>.rynp", the
// longest the framework makes).
inline constexpr int maxFileNameBytes = 255;
inline constexpr int maxFileNameUtf16Units = 255;

// What the file name, or its temporary sibling, breaks; empty when both fit.
inline juce::String fileNameLimitsBroken (const juce::String& fileName)
{
    const auto temporary = fileName.upToLastOccurrenceOf (".", false, false) + "_tempffffffff" + fileName.fromLastOccurrenceOf (".", true, false);
    juce::StringArray broken;

    for (const auto& [what, name] : { std::pair<const char*, juce::String> ("file", fileName), std::pair<const char*, juce::String> ("temporary file", temporary) })
    {
        if (name.getNumBytesAsUTF8() > static_cast<size_t> (maxFileNameBytes))
            broken.add (juce::String (what) + " name " + juce::String (name.getNumBytesAsUTF8()) + " bytes");

        const auto utf16Units = juce::CharPointer_UTF16::getBytesRequiredFor (name.getCharPointer()) / sizeof (juce::CharPointer_UTF16::CharType);

        if (utf16Units > static_cast<size_t> (maxFileNameUtf16Units))
            broken.add (juce::String (what) + " name " + juce::String (utf16Units) + " UTF-16 units");
    }

    return broken.joinIntoString ("; ");
}

// The file of that name in the folder, the name taken literally (getChildFile
// would read a leading "~" as a home folder).
inline juce::File literalChild (const juce::File& folder, const juce::String& fileName)
{
    return juce::File (folder.getFullPathName() + "/" + fileName);
}
} // namespace vlm::test
