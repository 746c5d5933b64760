#pragma once

// The process's working folder, which the framework resolves relative paths
// against. POSIX only: the programs that use it are not built for Windows.
#if ! JUCE_WINDOWS

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <unistd.h>

namespace vlm::test
{
// While it lives, the working folder is a fresh folder of the test's own: kept,
// so that anything resolved against it can be found there, or removed while
// still the working folder, so that nothing can be created there at all, not
// even by root. The previous working folder comes back afterwards.
class ScopedWorkingFolder
{
public:
    enum class Kind
    {
        kept,
        removed
    };

    explicit ScopedWorkingFolder (Kind kind)
    {
        folder = makeFolder();

        const auto entered = ::chdir (folder.getFullPathName().toRawUTF8()) == 0;
        EXPECT_TRUE (entered) << folder.getFullPathName();

        if (entered && kind == Kind::removed)
        {
            EXPECT_EQ (::rmdir (folder.getFullPathName().toRawUTF8()), 0);
        }
    }

    ~ScopedWorkingFolder()
    {
        EXPECT_EQ (::chdir (previous.getFullPathName().toRawUTF8()), 0);
        folder.deleteRecursively();
    }

    // Every entry in the folder, hidden ones and those in sub-folders too.
    juce::Array<juce::File> contents() const { return folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no); }

    juce::File folder;

private:
    static juce::File makeFolder()
    {
        auto path = (juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName() + "/vsr-cwd-XXXXXX").toStdString();

        if (::mkdtemp (path.data()) == nullptr)
            return {};

        return juce::File (juce::String (path));
    }

    const juce::File previous = juce::File::getCurrentWorkingDirectory();

    JUCE_DECLARE_NON_COPYABLE (ScopedWorkingFolder)
};
} // namespace vlm::test

#endif
