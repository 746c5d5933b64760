#pragma once

// Writes that stop short, as on a full disk, through the process's file-size
// limit. POSIX only: the programs that use it are not built for Windows.
#if ! JUCE_WINDOWS

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace vlm::test
{
// While it lives, no file of this process grows past the given size: a write
// across it stops short and the next one fails (SIGXFSZ, which would end the
// process, is ignored meanwhile). The limit is the process's own, so test
// programs that CTest runs side by side keep theirs. Only the soft limit
// changes and is put back; the hard limit is never lowered. No limit, nothing
// changes.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (std::optional<rlim_t> bytes)
    {
        if (! bytes.has_value())
            return;

        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        active = ::getrlimit (RLIMIT_FSIZE, &previousLimit) == 0 && ::sigaction (SIGXFSZ, &ignore, &previousAction) == 0;
        EXPECT_TRUE (active);

        if (! active)
            return;

        auto limit = previousLimit;
        limit.rlim_cur = std::min (*bytes, previousLimit.rlim_max);
        EXPECT_EQ (::setrlimit (RLIMIT_FSIZE, &limit), 0);
    }

    ~ScopedFileSizeLimit()
    {
        if (active)
        {
            EXPECT_EQ (::setrlimit (RLIMIT_FSIZE, &previousLimit), 0);
            EXPECT_EQ (::sigaction (SIGXFSZ, &previousAction, nullptr), 0);
        }
    }

private:
    bool active = false;
    rlimit previousLimit {};
    struct sigaction previousAction = {};

    JUCE_DECLARE_NON_COPYABLE (ScopedFileSizeLimit)
};

struct FileSizeLimitCase
{
    const char* label;
    std::optional<rlim_t> limit;
};

// No limit, then limits that cut a file of the given size at its start, after
// a few bytes, at its half and one byte short.
inline std::vector<FileSizeLimitCase> fileSizeLimitsCutting (juce::int64 bytes)
{
    const auto size = static_cast<rlim_t> (bytes);
    return { { "no limit", std::nullopt }, { "limit 0", 0 }, { "limit 5", 5 }, { "half", size / 2 }, { "one byte short", size - 1 } };
}

// Every entry directly in the folder, hidden ones too, by name with its bytes.
inline std::map<std::string, std::string> folderContents (const juce::File& folder)
{
    std::map<std::string, std::string> contents;

    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
    {
        juce::MemoryBlock data;
        entry.loadFileAsData (data);
        contents[entry.getFileName().toStdString()] = std::string (static_cast<const char*> (data.getData()), data.getSize());
    }

    return contents;
}
} // namespace vlm::test

#endif
