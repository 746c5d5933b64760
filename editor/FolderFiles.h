#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace vlm::ui
{
// The entry of that name directly in the folder, the name taken as it stands:
// "~Pad" is a name, never a user's home folder, which the framework's
// getChildFile, getSiblingFile and withFileExtension would read it as (and,
// with no such user, resolve against the working folder). Empty when the
// folder is, or when the name is no single entry of the folder (empty, ".",
// "..", or holding a separator).
juce::File getFileInFolder (const juce::File& folder, const juce::String& fileName);

// Replaces the target with the bytes, whole or not at all: they go into a
// temporary file beside the target (its name the target's own with "_temp"
// and up to 8 hex digits before the extension), which is synced to disk and
// then renamed over the target within the folder. Any failure (a full disk, a
// file-size limit, a rename the system refuses, as over a folder) returns
// false, removes the temporary file and leaves the target as it was; there is
// never a delete-then-copy.
bool replaceFileWithBytes (const juce::File& target, const void* data, size_t size);
} // namespace vlm::ui
