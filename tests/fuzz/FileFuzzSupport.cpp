#include "fuzz/FileFuzzSupport.h"

#include "fuzz/FuzzCheck.h"

namespace vlm::fuzz
{
namespace
{
    // In memory where the system offers it: every preset written and synced
    // to a disk would make the time an input takes the disk's, and the run's
    // timeout for one input is meant for slow code.
    juce::File scratchFolder()
    {
        const juce::File memory ("/dev/shm");
        return memory.isDirectory() && memory.hasWriteAccess() ? memory : juce::File::getSpecialLocation (juce::File::tempDirectory);
    }
} // namespace

const test::TemporaryHome& fuzzHome()
{
    static const test::TemporaryHome home (scratchFolder());
    return home;
}

juce::File writeInputFile (const std::uint8_t* data, std::size_t size, const juce::String& fileName)
{
    // Removed again when the run ends.
    struct InputFolder
    {
        InputFolder() { require (folder.createDirectory().wasOk(), "no folder for the input"); }
        ~InputFolder() { folder.deleteRecursively(); }

        const juce::File folder = scratchFolder().getNonexistentChildFile ("vsr-fuzz-input", {}, false);
    };

    static const InputFolder input;
    const auto file = input.folder.getChildFile (fileName);
    require (file.replaceWithData (data, size), "the input could not be written");
    return file;
}

std::map<juce::String, juce::MemoryBlock> filesUnder (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        juce::MemoryBlock content;
        entry.getFile().loadFileAsData (content);
        files[entry.getFile().getFullPathName()] = content;
    }

    return files;
}
} // namespace vlm::fuzz
