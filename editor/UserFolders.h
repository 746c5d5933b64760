#pragma once

#include <juce_core/juce_core.h>

namespace vlm::ui
{
// The user's Documents folder, asked anew at every call. Empty when it cannot
// be found, so that nothing is ever created at the root of a file system.
juce::File findDocumentsFolder();

// The folders that both modules and every instance share, inside
// "Velmor Shaver Ryn" in the Documents folder. Each call looks the folder up
// again and creates it (and missing parents) when absent; nothing is cached.
// Both are empty when the Documents folder cannot be found.
juce::File getUserPresetFolder();
juce::File getBankImportFolder();

// The user bank: every ".rynp" file directly in the folder (sub-folders are not
// searched, hidden files are included) that is a regular file (or a link to
// one) no larger than a preset file may be, in the order the directory listing
// gives them. Empty for an empty folder.
juce::Array<juce::File> listUserPresetFiles (const juce::File& folder);

// The position of a file in a listing, or -1. Paths match by the platform's own
// rule for letter case, so that on Linux "a.rynp" and "A.rynp" stay two presets.
int findUserPresetFile (const juce::Array<juce::File>& files, const juce::File& file);
} // namespace vlm::ui
