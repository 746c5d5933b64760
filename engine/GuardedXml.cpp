#include "engine/GuardedXml.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#if ! JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vlm
{
namespace
{
    // The largest Unicode code point; XML refers to none beyond it.
    constexpr std::uint64_t maxCodePoint = 0x10ffff;

    class StructureScanner
    {
    public:
        StructureScanner (const char* textToScan, const char* endOfText, const XmlBounds& boundsToKeep)
            : text (textToScan), end (endOfText), bounds (boundsToKeep) {}

        // Follows the framework's parser (juce::XmlDocument) closely enough to know
        // how deep it would recurse and how much it would build. Where the two
        // could disagree the counts err high: nesting is counted at every tag that
        // can open children, and is only lowered at a closing tag; every opening
        // tag counts as an element, and a run of text goes on across comments.
        bool isSafe()
        {
            if (! isWellFormedUtf8() || ! hasOnlyPlainEntities() || hasInstructionAfterProlog())
                return false;

            while (text < end)
            {
                if (*text != '<')
                {
                    if (! readText())
                        return false;

                    continue;
                }

                if (skipCommentOrInstruction())
                    continue;

                if (! endTextRun())
                    return false;

                if (startsWith ("<![CDATA["))
                {
                    // The section becomes a text element of its own.
                    const auto* start = text + 9;
                    auto* contentEnd = start;

                    while (contentEnd < end && ! startsWithAt (contentEnd, "]]>"))
                        ++contentEnd;

                    text = contentEnd < end ? contentEnd + 3 : end;

                    if (! countElement() || contentEnd - start > bounds.maxValueLength)
                        return false;
                }
                else if (startsWith ("<!"))
                {
                    return false; // a document type declaration; its entities expand recursively
                }
                else if (startsWith ("</"))
                {
                    depth = std::max (0, depth - 1);
                    skipPast (text + 2, ">");
                }
                else
                {
                    if (! countElement())
                        return false;

                    const auto tag = readOpeningTag();

                    if (tag == Tag::refused)
                        return false;

                    if (tag == Tag::opensChildren && ++depth > maxXmlNesting)
                        return false;
                }
            }

            return endTextRun();
        }

    private:
        bool countElement() { return ++elements <= bounds.maxElements; }

        // Text between tags, which the parser collects one character at a time.
        bool readText()
        {
            for (; text < end && *text != '<'; ++text)
            {
                ++textLength;

                if (*text == '&')
                    ++textEntities;
                else if (! juce::CharacterFunctions::isWhitespace (*text))
                    textHasContent = true;
            }

            return textLength <= bounds.maxValueLength && textEntities <= bounds.maxEntitiesPerValue;
        }

        // Text that is more than white space becomes an element of its own.
        bool endTextRun()
        {
            const auto counted = ! textHasContent || countElement();
            textLength = textEntities = 0;
            textHasContent = false;
            return counted;
        }

        static bool isIdentifierChar (char c)
        {
            const auto u = static_cast<unsigned char> (c);
            return u >= 0x80 || std::isalnum (u) != 0 || c == '_' || c == '-' || c == ':' || c == '.';
        }

        bool startsWith (const char* prefix) const { return startsWithAt (text, prefix); }

        bool startsWithAt (const char* position, const char* prefix) const
        {
            const auto length = std::strlen (prefix);
            return static_cast<size_t> (end - position) >= length && std::memcmp (position, prefix, length) == 0;
        }

        void skipPast (const char* from, const char* terminator)
        {
            for (text = from; text < end; ++text)
            {
                if (startsWith (terminator))
                {
                    text += std::strlen (terminator);
                    return;
                }
            }
        }

        // The framework's parser, meeting a processing instruction among an
        // element's children with text after it, goes back to before it and
        // meets it again, for ever. Ours are only ever in front of the root.
        bool hasInstructionAfterProlog() const
        {
            auto* p = text;

            while (p < end)
            {
                if (startsWithAt (p, "<?"))
                    p = skipPastAt (p + 2, "?>");
                else if (startsWithAt (p, "<!--"))
                    p = skipPastAt (p + 4, "-->");
                else if (*p == '<')
                    break;
                else
                    ++p;
            }

            for (; p < end; ++p)
                if (startsWithAt (p, "<?"))
                    return true;

            return false;
        }

        const char* skipPastAt (const char* from, const char* terminator) const
        {
            for (auto* p = from; p < end; ++p)
                if (startsWithAt (p, terminator))
                    return p + std::strlen (terminator);

            return end;
        }

        bool skipCommentOrInstruction()
        {
            if (startsWith ("<!--"))
                skipPast (text + 4, "-->");
            else if (startsWith ("<?"))
                skipPast (text + 2, "?>");
            else
                return false;

            return true;
        }

        void skipSpaceAndComments()
        {
            while (text < end)
            {
                if (juce::CharacterFunctions::isWhitespace (*text))
                    ++text;
                else if (! skipCommentOrInstruction())
                    return;
            }
        }

        // The framework's parser steps over a multi-byte character by its first
        // byte alone and decodes over-long forms, so in text that is not well
        // formed UTF-8 it can step over a quote, a bracket or the end of the text,
        // or see markup where this scan sees none.
        bool isWellFormedUtf8() const
        {
            struct Sequence
            {
                unsigned char firstLead, lastLead, secondLow, secondHigh;
                int length;
            };

            // Every well-formed multi-byte sequence: its lead bytes, the range of
            // its second byte (the rest are 0x80 to 0xbf) and its length.
            static constexpr Sequence sequences[] {
                { 0xc2, 0xdf, 0x80, 0xbf, 2 },
                { 0xe0, 0xe0, 0xa0, 0xbf, 3 },
                { 0xe1, 0xec, 0x80, 0xbf, 3 },
                { 0xed, 0xed, 0x80, 0x9f, 3 },
                { 0xee, 0xef, 0x80, 0xbf, 3 },
                { 0xf0, 0xf0, 0x90, 0xbf, 4 },
                { 0xf1, 0xf3, 0x80, 0xbf, 4 },
                { 0xf4, 0xf4, 0x80, 0x8f, 4 },
            };

            for (auto* p = text; p < end;)
            {
                const auto lead = static_cast<unsigned char> (*p);

                if (lead < 0x80)
                {
                    ++p;
                    continue;
                }

                const auto* sequence = std::find_if (std::begin (sequences), std::end (sequences), [lead] (const Sequence& s)
                                                     { return lead >= s.firstLead && lead <= s.lastLead; });

                if (sequence == std::end (sequences) || end - p < sequence->length)
                    return false;

                const auto second = static_cast<unsigned char> (p[1]);

                if (second < sequence->secondLow || second > sequence->secondHigh)
                    return false;

                for (auto i = 2; i < sequence->length; ++i)
                    if ((static_cast<unsigned char> (p[i]) & 0xc0) != 0x80)
                        return false;

                p += sequence->length;
            }

            return true;
        }

        // Entities that the framework expands in place of one character: the
        // predefined ones, and numeric references to a Unicode code point. Any
        // other ampersand sequence can make its parser skip past quotes or parse
        // entity names as markup, so a chunk holding one is refused.
        bool hasOnlyPlainEntities() const
        {
            for (auto* p = text; p < end; ++p)
            {
                if (*p != '&')
                    continue;

                ++p;

                if (startsWithAt (p, "amp;") || startsWithAt (p, "lt;") || startsWithAt (p, "gt;"))
                    continue;

                if (startsWithAt (p, "quot;") || startsWithAt (p, "apos;"))
                    continue;

                if (p >= end || *p != '#')
                    return false;

                ++p;
                const auto hex = p < end && (*p == 'x' || *p == 'X');
                p += hex ? 1 : 0;

                auto digits = 0;
                std::uint64_t codePoint = 0;

                for (; p < end && *p != ';'; ++p, ++digits)
                {
                    const auto u = static_cast<unsigned char> (*p);

                    if ((hex ? std::isxdigit (u) : std::isdigit (u)) == 0)
                        return false;

                    codePoint = codePoint * (hex ? 16u : 10u) + static_cast<std::uint64_t> (juce::CharacterFunctions::getHexDigitValue (u));
                }

                if (p >= end || digits == 0 || digits > (hex ? 8 : 12))
                    return false;

                // The framework writes a larger number into its strings as a
                // malformed sequence that decodes to fewer bytes than it holds,
                // and its string code then copies past the buffers it sized.
                if (codePoint > maxCodePoint)
                    return false;
            }

            return true;
        }

        enum class Tag
        {
            opensChildren,
            hasNoChildren,
            refused // unclear, or beyond the bounds
        };

        // Reads one opening tag as the framework's parser does: only a tag whose
        // attributes are all well formed and that ends in ">" has children read.
        // Every attribute name read counts, whether or not the parser keeps it.
        Tag readOpeningTag()
        {
            ++text;
            skipSpaceAndComments();

            if (text >= end || ! isIdentifierChar (*text))
                return Tag::hasNoChildren;

            auto attributesHere = 0;

            for (skipIdentifier();;)
            {
                skipSpaceAndComments();

                if (text >= end)
                    return Tag::hasNoChildren;

                if (startsWith ("/>"))
                {
                    text += 2;
                    return Tag::hasNoChildren;
                }

                if (*text == '>')
                {
                    ++text;
                    return Tag::opensChildren;
                }

                // Outside quoted values a tag of ours is plain ASCII; elsewhere the
                // parser's idea of white space depends on the locale.
                if (static_cast<unsigned char> (*text) >= 0x80)
                    return Tag::refused;

                if (! isIdentifierChar (*text))
                    return Tag::hasNoChildren;

                if (++attributesHere > bounds.maxAttributesPerElement || ++attributes > bounds.maxAttributes)
                    return Tag::refused;

                const auto isBinary = startsWith ("base64:");
                skipIdentifier();
                skipSpaceAndComments();

                if (text >= end)
                    return Tag::hasNoChildren;

                if (static_cast<unsigned char> (*text) >= 0x80)
                    return Tag::refused;

                if (*text++ != '=')
                    return Tag::hasNoChildren;

                skipSpaceAndComments();

                if (text >= end || static_cast<unsigned char> (*text) >= 0x80)
                    return Tag::refused;

                if (*text != '"' && *text != '\'')
                    return Tag::hasNoChildren;

                const auto quote = *text++;
                const auto* valueStart = text;
                auto entities = 0;

                // The parser appends the value piece by piece, an entity at a time.
                for (; text < end && *text != quote; ++text)
                    if (*text == '&')
                        ++entities;

                if (text - valueStart > bounds.maxValueLength || entities > bounds.maxEntitiesPerValue)
                    return Tag::refused;

                if (isBinary && ! isPlainBinaryValue (valueStart, text))
                    return Tag::refused;

                if (text < end)
                    ++text;
            }
        }

        // A value tree made from the element decodes an attribute named
        // "base64:..." into a block of the size its value names before the dot,
        // allocated at once: "-1." would throw out of the host's call, and a
        // large number stalls it. Only a size that the characters after the dot
        // can hold is taken (four characters hold three bytes), written out
        // plainly: an entity could hide the dot or a sign from this scan.
        static bool isPlainBinaryValue (const char* value, const char* valueEnd)
        {
            if (std::find (value, valueEnd, '&') != valueEnd)
                return false;

            const auto* dot = std::find (value, valueEnd, '.');

            if (dot == valueEnd)
                return true; // without a dot it stays text

            if (dot == value || dot - value > 9 || ! std::all_of (value, dot, [] (char c)
                                                                  { return c >= '0' && c <= '9'; }))
                return false;

            const auto size = std::stol (std::string (value, dot));
            return size <= (valueEnd - dot - 1) * 3 / 4;
        }

        void skipIdentifier()
        {
            while (text < end && static_cast<unsigned char> (*text) < 0x80 && isIdentifierChar (*text))
                ++text;
        }

        const char* text;
        const char* end;
        const XmlBounds& bounds;
        int depth = 0;
        int elements = 0;
        int attributes = 0;
        int textLength = 0;
        int textEntities = 0;
        bool textHasContent = false;
    };
} // namespace

std::unique_ptr<juce::XmlElement> parseGuardedXml (const char* text, size_t sizeInBytes, const XmlBounds& bounds)
{
    if (text == nullptr || sizeInBytes > bounds.maxBytes || sizeInBytes > static_cast<size_t> (std::numeric_limits<int>::max()))
        return {};

    const auto* end = text + sizeInBytes;

    // As with the framework's own readers, the text ends at the first zero byte.
    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, sizeInBytes)))
        end = zero;

    if (! StructureScanner (text, end, bounds).isSafe())
        return {};

    // Exactly the text that was scanned is parsed.
    return juce::parseXML (juce::String::fromUTF8 (text, static_cast<int> (end - text)));
}

bool isRegularFileWithin (const juce::File& file, size_t maxBytes)
{
#if JUCE_WINDOWS
    return file.existsAsFile() && file.getSize() <= static_cast<juce::int64> (maxBytes);
#else
    struct stat info;
    return file != juce::File() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode)
           && static_cast<std::uintmax_t> (info.st_size) <= maxBytes;
#endif
}

namespace
{
    // Reads at most limit + 1 bytes of a regular file, so that a larger file
    // shows as larger without being read.
    bool readRegularFile (const juce::File& file, size_t limit, juce::MemoryBlock& data)
    {
#if JUCE_WINDOWS
        if (! isRegularFileWithin (file, limit))
            return false;

        juce::FileInputStream in (file);

        if (in.failedToOpen())
            return false;

        data.setSize (limit + 1);
        const auto got = in.read (data.getData(), static_cast<int> (data.getSize()));

        if (got < 0)
            return false;

        data.setSize (static_cast<size_t> (got));
        return true;
#else
        if (file == juce::File())
            return false;

        // Opened without waiting (a pipe would wait for a writer), and only then
        // judged by what the name leads to now.
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

        if (fd < 0)
            return false;

        struct stat info;
        auto ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && static_cast<std::uintmax_t> (info.st_size) <= limit;
        size_t got = 0;

        if (ok)
        {
            data.setSize (limit + 1);

            while (got < data.getSize())
            {
                const auto n = ::read (fd, static_cast<char*> (data.getData()) + got, data.getSize() - got);

                if (n == 0)
                    break;

                if (n < 0)
                {
                    if (errno == EINTR)
                        continue;

                    ok = false;
                    break;
                }

                got += static_cast<size_t> (n);
            }

            data.setSize (got);
        }

        ::close (fd);
        return ok;
#endif
    }
} // namespace

std::unique_ptr<juce::XmlElement> readGuardedXmlFile (const juce::File& file, const XmlBounds& bounds)
{
    juce::MemoryBlock data;

    if (! readRegularFile (file, bounds.maxBytes, data) || data.getSize() > bounds.maxBytes)
        return {};

    const auto* text = static_cast<const char*> (data.getData());
    auto size = data.getSize();

    // A byte order mark, as some editors write before UTF-8 text.
    if (size >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
    {
        text += 3;
        size -= 3;
    }

    return parseGuardedXml (text, size, bounds);
}
} // namespace vlm
