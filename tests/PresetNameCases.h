#pragma once

#include <juce_core/juce_core.h>

#include <utility>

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

// The file of that name in the folder, the name taken literally (getChildFile
// would read a leading "~" as a home folder).
inline juce::File literalChild (const juce::File& folder, const juce::String& fileName)
{
    return juce::File (folder.getFullPathName() + "/" + fileName);
}
} // namespace vlm::test
