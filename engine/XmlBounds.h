#pragma once

#include <cstddef>

namespace vlm
{
// What the guarded XML reader takes of one kind of input: far more than the
// plug-in ever writes, far less than could stall the thread that reads it.
// Beyond these the framework's parser, its shared pool of names and our own
// handling of the tree grow faster than the input.
struct XmlBounds
{
    std::size_t maxBytes;
    int maxElements; // elements, runs of text that are more than white space, CDATA sections
    int maxAttributesPerElement;
    int maxAttributes; // in the whole document
    int maxValueLength; // bytes of one attribute value, run of text or CDATA section
    int maxEntitiesPerValue; // in one attribute value or run of text
};

// A host state chunk's text, and a preset file. The largest the plug-in
// writes is about 1 kB, with 16 elements of at most 3 attributes each.
inline constexpr XmlBounds stateXmlBounds { 32 * 1024, 256, 16, 1024, 4096, 512 };
inline constexpr XmlBounds presetXmlBounds = stateXmlBounds;

// A bank file: the factory's 70 programs as a bank are about 65 kB with 1,121
// elements and 2,170 attributes; this takes a bank of a few hundred presets.
inline constexpr XmlBounds bankXmlBounds { 512 * 1024, 8192, 16, 16384, 4096, 512 };
} // namespace vlm
