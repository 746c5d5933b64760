#pragma once

// The licence files that go with the fonts the Linux modules carry, and what
// each must hold: the font's copyright notice and its licence.

#include <fstream>
#include <sstream>
#include <string>

namespace vlm::test
{
struct FontLicenceRow
{
    const char* fileName;
    const char* copyrightNotice;
    const char* licence;
};

inline const FontLicenceRow fontLicenceRows[] {
    { "Carlito.txt", "Copyright (c) 2010-2013 by tyPoland Lukasz Dziedzic with Reserved Font Name \"Carlito\".", "SIL OPEN FONT LICENSE Version 1.1" },
    { "DejaVu.txt", "Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved.", "Permission is hereby granted, free of charge, to any person obtaining a copy" },
};

inline std::string readWholeFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace vlm::test
