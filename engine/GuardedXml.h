#pragma once

#include "engine/XmlBounds.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace vlm
{
// XML that comes from outside the plug-in (a host's state chunk, a preset or
// bank file someone sent) is read defensively, by one reader.

// Parses the text like juce::parseXML, but first refuses text that the
// framework's recursive parser cannot take safely: elements nested deeper than
// maxXmlNesting, document type declarations (their entities expand
// recursively and can name other files), entity references other than the
// predefined ones and numeric references to Unicode code points (up to
// U+10FFFF), text that is not well-formed UTF-8 (the parser can step over
// markup in it), and text beyond any of the bounds. The text ends at its
// first zero byte. Returns nullptr for anything unreadable.
std::unique_ptr<juce::XmlElement> parseGuardedXml (const char* text, size_t sizeInBytes, const XmlBounds& bounds);

// Whether the file is a regular file (a link counts as what it names) of at
// most maxBytes. Pipes, devices and folders are not.
bool isRegularFileWithin (const juce::File& file, size_t maxBytes);

// Reads a file through parseGuardedXml. Only a regular file is opened, and at
// most one byte more than the bounds take is read from it; a file that is
// missing, unreadable, not a regular file or larger than that is refused.
std::unique_ptr<juce::XmlElement> readGuardedXmlFile (const juce::File& file, const XmlBounds& bounds);

inline constexpr int maxXmlNesting = 32;
} // namespace vlm
