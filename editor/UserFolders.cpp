#include "editor/UserFolders.h"

#include "editor/PresetFiles.h"
#include "engine/GuardedXml.h"

#if JUCE_WINDOWS
#include <shlobj.h>
#endif

namespace vlm::ui
{
namespace
{
    juce::File findUserFolder (const char* leaf)
    {
        const auto documents = findDocumentsFolder();

        if (documents == juce::File())
            return {};

        auto folder = documents.getChildFile ("Velmor Shaver Ryn").getChildFile (leaf);
        folder.createDirectory();
        return folder;
    }

    bool isUsableBase (const juce::File& folder)
    {
        return folder != juce::File() && ! folder.isRoot();
    }
} // namespace

juce::File findDocumentsFolder()
{
#if JUCE_WINDOWS
    // The shell's own answer; the folder is not created when it is missing.
    WCHAR path[MAX_PATH + 1] = {};

    if (! SHGetSpecialFolderPathW (nullptr, path, CSIDL_PERSONAL, FALSE))
        return {};

    const juce::File documents { juce::String (path) };
#else
    // Without a home folder the framework's answer would lie at the root.
    if (! isUsableBase (juce::File::getSpecialLocation (juce::File::userHomeDirectory)))
        return {};

    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
#endif

    return isUsableBase (documents) ? documents : juce::File();
}

juce::File getUserPresetFolder()
{
    return findUserFolder ("Presets");
}

juce::File getBankImportFolder()
{
    return findUserFolder ("Banks");
}

juce::Array<juce::File> listUserPresetFiles (const juce::File& folder)
{
    if (folder == juce::File())
        return {};

    juce::Array<juce::File> files;

    // Only what the preset reader would open: a pipe, a device or a file too
    // large to load is no preset.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, juce::String ("*") + presetExtension, juce::File::findFiles))
        if (isRegularFileWithin (entry.getFile(), presetXmlBounds.maxBytes))
            files.add (entry.getFile());

    return files;
}

int findUserPresetFile (const juce::Array<juce::File>& files, const juce::File& file)
{
    return files.indexOf (file);
}
} // namespace vlm::ui
