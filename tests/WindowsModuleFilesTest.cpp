// Reads the built Windows modules' PE headers: each module exports only its
// entry points and needs no DLL beyond those Windows ships (the compiler's
// runtime, zlib and the image libraries are linked in).

#include "WindowsModulePaths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
class PeFile
{
public:
    explicit PeFile (const char* path)
    {
        std::ifstream in (path, std::ios::binary);
        bytes.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    }

    // False for anything but a 64-bit PE image that this reader can follow.
    bool isValid() const
    {
        const auto dos = read<IMAGE_DOS_HEADER> (0);
        const auto nt = read<IMAGE_NT_HEADERS64> (static_cast<std::size_t> (dos.e_lfanew));
        return dos.e_magic == IMAGE_DOS_SIGNATURE && nt.Signature == IMAGE_NT_SIGNATURE
               && nt.OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC;
    }

    std::vector<std::string> exportedNames() const
    {
        std::vector<std::string> names;
        const auto directory = dataDirectory (IMAGE_DIRECTORY_ENTRY_EXPORT);

        if (directory.VirtualAddress == 0)
            return names;

        const auto exports = read<IMAGE_EXPORT_DIRECTORY> (offsetOf (directory.VirtualAddress));

        for (DWORD i = 0; i < exports.NumberOfNames; ++i)
            names.push_back (stringAt (read<DWORD> (offsetOf (exports.AddressOfNames) + i * sizeof (DWORD))));

        std::sort (names.begin(), names.end());
        return names;
    }

    std::vector<std::string> importedDlls() const
    {
        std::vector<std::string> dlls;
        const auto directory = dataDirectory (IMAGE_DIRECTORY_ENTRY_IMPORT);

        if (directory.VirtualAddress == 0)
            return dlls;

        for (auto offset = offsetOf (directory.VirtualAddress);; offset += sizeof (IMAGE_IMPORT_DESCRIPTOR))
        {
            const auto descriptor = read<IMAGE_IMPORT_DESCRIPTOR> (offset);

            if (descriptor.Name == 0)
                break;

            dlls.push_back (stringAt (descriptor.Name));
        }

        return dlls;
    }

private:
    // A copy, not a cast: offsets in the file need not be aligned. Reads past the
    // end fail the test and give zeros.
    template <typename T>
    T read (std::size_t offset) const
    {
        T value {};

        if (offset + sizeof (T) <= bytes.size())
            std::memcpy (&value, bytes.data() + offset, sizeof (T));
        else
            ADD_FAILURE() << "read past the end of the file at " << offset;

        return value;
    }

    IMAGE_NT_HEADERS64 headers() const
    {
        return read<IMAGE_NT_HEADERS64> (static_cast<std::size_t> (read<IMAGE_DOS_HEADER> (0).e_lfanew));
    }

    IMAGE_DATA_DIRECTORY dataDirectory (int entry) const { return headers().OptionalHeader.DataDirectory[entry]; }

    // The file offset of an address in the loaded image, through the section table.
    std::size_t offsetOf (DWORD rva) const
    {
        const auto nt = headers();
        const auto sectionTable = static_cast<std::size_t> (read<IMAGE_DOS_HEADER> (0).e_lfanew)
                                  + offsetof (IMAGE_NT_HEADERS64, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;

        for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i)
        {
            const auto section = read<IMAGE_SECTION_HEADER> (sectionTable + i * sizeof (IMAGE_SECTION_HEADER));

            if (rva >= section.VirtualAddress && rva < section.VirtualAddress + section.SizeOfRawData)
                return rva - section.VirtualAddress + section.PointerToRawData;
        }

        ADD_FAILURE() << "address " << rva << " lies in no section";
        return bytes.size();
    }

    std::string stringAt (DWORD rva) const
    {
        const auto start = std::min (offsetOf (rva), bytes.size());
        const auto end = std::find (bytes.begin() + static_cast<std::ptrdiff_t> (start), bytes.end(), '\0');
        return std::string (bytes.begin() + static_cast<std::ptrdiff_t> (start), end);
    }

    std::vector<char> bytes;
};

// What a MinGW build loads at run time unless it links these in. wine's system
// folder holds a zlib1.dll that Windows lacks, so they are named as well.
const char* const crossBuildDlls[] = { "libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll", "zlib1.dll", "libpng16-16.dll", "libjpeg-62.dll", "libjpeg-8.dll" };

bool isShippedWithWindows (const std::string& dll)
{
    for (auto* name : crossBuildDlls)
        if (_stricmp (dll.c_str(), name) == 0)
            return false;

    char folder[MAX_PATH] {};
    const auto length = GetSystemDirectoryA (folder, MAX_PATH);
    return length > 0 && GetFileAttributesA ((std::string (folder, length) + "\\" + dll).c_str()) != INVALID_FILE_ATTRIBUTES;
}

struct ModuleFile
{
    const char* format;
    const char* path;
    std::vector<std::string> exports; // sorted
};

const ModuleFile modules[] = {
    { "VST3", VSR_WINDOWS_VST3_FILE, { "ExitDll", "GetPluginFactory", "InitDll" } },
    { "CLAP", VSR_WINDOWS_CLAP_FILE, { "clap_entry" } },
};

void PrintTo (const ModuleFile& module, std::ostream* out) { *out << module.format; }

class WindowsModuleFile : public ::testing::TestWithParam<ModuleFile>
{
};

TEST_P (WindowsModuleFile, ExportsOnlyItsEntryPoints)
{
    const PeFile file (GetParam().path);
    ASSERT_TRUE (file.isValid()) << GetParam().path;
    EXPECT_EQ (file.exportedNames(), GetParam().exports) << GetParam().path;
}

TEST_P (WindowsModuleFile, NeedsOnlyDllsThatWindowsShips)
{
    const PeFile file (GetParam().path);
    ASSERT_TRUE (file.isValid()) << GetParam().path;

    const auto dlls = file.importedDlls();
    EXPECT_FALSE (dlls.empty());

    for (const auto& dll : dlls)
        EXPECT_TRUE (isShippedWithWindows (dll)) << GetParam().path << " needs " << dll;
}

INSTANTIATE_TEST_SUITE_P (Formats, WindowsModuleFile, ::testing::ValuesIn (modules), [] (const auto& row)
                          { return std::string (row.param.format); });
} // namespace
