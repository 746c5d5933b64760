#include "editor/FolderFiles.h"

#include <cstdio>

#if JUCE_WINDOWS
#include <windows.h>
#endif

namespace vlm::ui
{
juce::File getFileInFolder (const juce::File& folder, const juce::String& fileName)
{
    if (folder == juce::File() || fileName.isEmpty() || fileName == "." || fileName == "..")
        return {};

    // Joined by hand: the framework's own joins parse the name as a path.
    const juce::File file (juce::File::addTrailingSeparator (folder.getFullPathName()) + fileName);

    // A separator in the name (either one on Windows) would make it a path.
    if (file.getParentDirectory() != folder || file.getFileName() != fileName)
        return {};

    return file;
}

namespace
{
    // A name for the temporary file that nothing in the folder has yet.
    juce::File makeTemporarySibling (const juce::File& target)
    {
        const auto folder = target.getParentDirectory();

        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const auto name = target.getFileNameWithoutExtension() + "_temp"
                              + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()) + target.getFileExtension();
            const auto file = getFileInFolder (folder, name);

            if (file == juce::File())
                return {};

            if (! file.exists())
                return file;
        }

        return {};
    }

    bool writeAndSync (const juce::File& file, const void* data, size_t size)
    {
        {
            // Unbuffered, so that write goes to the file and reports a short
            // write: a buffered stream only copies the bytes, and its flush
            // never says whether they reached the file.
            juce::FileOutputStream out (file, 0);

            if (! out.openedOk() || ! out.write (data, size))
                return false;

            out.flush(); // syncs the file to disk; a failed sync sets the status
            if (out.getStatus().failed())
                return false;
        }

        // What is on disk, not what the stream reported, decides.
        return file.getSize() == static_cast<juce::int64> (size);
    }

    // One rename within one folder: the target is replaced at once or not at
    // all. The framework's moveFileTo deletes the target first and falls back
    // to copying, which can leave it empty.
    bool renameOver (const juce::File& source, const juce::File& target)
    {
#if JUCE_WINDOWS
        return ::MoveFileExW (source.getFullPathName().toWideCharPointer(),
                              target.getFullPathName().toWideCharPointer(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               != 0;
#else
        return std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
#endif
    }
} // namespace

bool replaceFileWithBytes (const juce::File& target, const void* data, size_t size)
{
    if (target == juce::File())
        return false;

    const auto temporary = makeTemporarySibling (target);

    if (temporary == juce::File())
        return false;

    if (writeAndSync (temporary, data, size) && renameOver (temporary, target))
        return true;

    temporary.deleteFile();
    return false;
}
} // namespace vlm::ui
