#include "engine/GuardedXml.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

namespace vlm
{
namespace
{
    class StructureScanner
    {
    public:
        StructureScanner (const char* textToScan, const char* endOfText)
            : text (textToScan), end (endOfText) {}

        // Follows the framework's parser (juce::XmlDocument) closely enough to know
        // how deep it would recurse. Where the two could disagree the count errs
        // high: nesting is counted at every tag that can open children, and is only
        // lowered at a closing tag.
        bool isSafe()
        {
            if (! isWellFormedUtf8() || ! hasOnlyPlainEntities() || hasInstructionAfterProlog())
                return false;

            while (text < end)
            {
                if (*text != '<')
                {
                    ++text;
                    continue;
                }

                if (skipCommentOrInstruction())
                    continue;

                if (startsWith ("<![CDATA["))
                {
                    skipPast (text + 9, "]]>");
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
                    const auto tag = readOpeningTag();

                    if (tag == Tag::unclear)
                        return false;

                    if (tag == Tag::opensChildren && ++depth > maxXmlNesting)
                        return false;
                }
            }

            return true;
        }

    private:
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

        // Entities that the framework expands in place of one character. Any other
        // ampersand sequence can make its parser skip past quotes or parse entity
        // names as markup, so a chunk holding one is refused.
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

                for (; p < end && *p != ';'; ++p, ++digits)
                {
                    const auto u = static_cast<unsigned char> (*p);

                    if ((hex ? std::isxdigit (u) : std::isdigit (u)) == 0)
                        return false;
                }

                if (p >= end || digits == 0 || digits > (hex ? 8 : 12))
                    return false;
            }

            return true;
        }

        enum class Tag
        {
            opensChildren,
            hasNoChildren,
            unclear
        };

        // Reads one opening tag as the framework's parser does: only a tag whose
        // attributes are all well formed and that ends in ">" has children read.
        Tag readOpeningTag()
        {
            ++text;
            skipSpaceAndComments();

            if (text >= end || ! isIdentifierChar (*text))
                return Tag::hasNoChildren;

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
                    return Tag::unclear;

                if (! isIdentifierChar (*text))
                    return Tag::hasNoChildren;

                skipIdentifier();
                skipSpaceAndComments();

                if (text >= end)
                    return Tag::hasNoChildren;

                if (static_cast<unsigned char> (*text) >= 0x80)
                    return Tag::unclear;

                if (*text++ != '=')
                    return Tag::hasNoChildren;

                skipSpaceAndComments();

                if (text >= end || static_cast<unsigned char> (*text) >= 0x80)
                    return Tag::unclear;

                if (*text != '"' && *text != '\'')
                    return Tag::hasNoChildren;

                const auto quote = *text++;

                while (text < end && *text != quote)
                    ++text;

                if (text < end)
                    ++text;
            }
        }

        void skipIdentifier()
        {
            while (text < end && static_cast<unsigned char> (*text) < 0x80 && isIdentifierChar (*text))
                ++text;
        }

        const char* text;
        const char* end;
        int depth = 0;
    };
} // namespace

std::unique_ptr<juce::XmlElement> parseGuardedXml (const char* text, size_t sizeInBytes)
{
    if (text == nullptr || sizeInBytes > static_cast<size_t> (std::numeric_limits<int>::max()))
        return {};

    const auto* end = text + sizeInBytes;

    // As with the framework's own readers, the text ends at the first zero byte.
    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, sizeInBytes)))
        end = zero;

    if (! StructureScanner (text, end).isSafe())
        return {};

    // Exactly the text that was scanned is parsed.
    return juce::parseXML (juce::String::fromUTF8 (text, static_cast<int> (end - text)));
}

std::unique_ptr<juce::XmlElement> readGuardedXmlFile (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maxXmlFileSize)
        return {};

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data) || data.getSize() > static_cast<size_t> (maxXmlFileSize))
        return {};

    const auto* text = static_cast<const char*> (data.getData());
    auto size = data.getSize();

    // A byte order mark, as some editors write before UTF-8 text.
    if (size >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
    {
        text += 3;
        size -= 3;
    }

    return parseGuardedXml (text, size);
}
} // namespace vlm
