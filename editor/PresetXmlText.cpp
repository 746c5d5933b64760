/*
 * Turns an XML element tree into the UTF-8 text of a preset file. writePresetXmlText picks one of
 * two recursive writers, the indented one or the compact one, and both append to a single string
 * that is handed down the tree. They share the attribute path: quoteFor chooses the delimiter,
 * then escapeValue replaces only what cannot stand raw inside it. Text nodes are dropped in every
 * form, so only tags and attributes reach the output.
 */
#include "editor/PresetXmlText.h"

#include <cstdint>

namespace vlm::ui
{
namespace
{
    const char* const newLine = "\r\n";
    // A threshold tested before an attribute is added, not a maximum: after attributes of 40 and
    // 30 bytes the count is 70, so the third starts a new line, but the second stayed although it
    // passed 60.
    constexpr int lineWrapLength = 60;

    // The gap from d800 to dfff holds the UTF-16 surrogate halves, which have no valid UTF-8 form.
    bool isScalarValue (std::uint32_t c)
    {
        return c <= 0x10ffff && (c < 0xd800 || c > 0xdfff);
    }

    // Expects a scalar value, which escapeValue checks first. The lead byte takes the top bits and
    // each following byte six more: 0xe9 becomes c3 a9.
    void appendUtf8 (std::string& out, std::uint32_t c)
    {
        if (c < 0x80)
        {
            out += static_cast<char> (c);
        }
        else if (c < 0x800)
        {
            out += static_cast<char> (0xc0 | (c >> 6));
            out += static_cast<char> (0x80 | (c & 0x3f));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char> (0xe0 | (c >> 12));
            out += static_cast<char> (0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char> (0x80 | (c & 0x3f));
        }
        else
        {
            out += static_cast<char> (0xf0 | (c >> 18));
            out += static_cast<char> (0x80 | ((c >> 12) & 0x3f));
            out += static_cast<char> (0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char> (0x80 | (c & 0x3f));
        }
    }

    // The shorter of the decimal and the hexadecimal reference.
    void appendNumericEntity (std::string& out, std::uint32_t c)
    {
        // The added 1 pays for the "x", and a tie goes to decimal: d800 needs 4 + 1 characters
        // against the five of 55296, so it is written "&#55296;".
        const auto decimal = std::to_string (c);
        const auto hex = juce::String::toHexString (static_cast<juce::int64> (c)).toStdString();
        out += hex.size() + 1 < decimal.size() ? "&#x" + hex + ";" : "&#" + decimal + ";";
    }

    // A value between the given quotes. Each entity written stands for a
    // character that any XML text the value came from had to write as an
    // entity too: '&' and '<' (XML allows neither raw in a value), the quote
    // around the value, and a character that is not a Unicode scalar value
    // (such text is well-formed UTF-8).
    std::string escapeValue (const juce::String& value, char quote)
    {
        std::string escaped;
        const auto* bytes = value.toRawUTF8();
        const auto* end = bytes + value.getNumBytesAsUTF8();
        juce::CharPointer_UTF8 p (bytes);

        // Runs to the end address instead of stopping at a zero character, so whatever follows a
        // decoded zero is still written.
        while (p.getAddress() < end)
        {
            const auto c = static_cast<std::uint32_t> (p.getAndAdvance());

            // XML 1.0 has no way to write a zero character, not even as a reference, so it is left
            // out.
            if (c == 0)
                continue;

            if (c == '&')
            {
                escaped += "&amp;";
            }
            else if (c == static_cast<std::uint32_t> (quote))
            {
                // The numeric forms take five bytes, one less than the named "&quot;" and
                // "&apos;".
                escaped += quote == '"' ? "&#34;" : "&#39;";
            }
            else if (c == '<')
            {
                escaped += "&lt;";
            }
            else if (! isScalarValue (c))
            {
                appendNumericEntity (escaped, c);
            }
            else
            {
                appendUtf8 (escaped, c);
            }
        }

        return escaped;
    }

    // The quote that occurs less often in the value delimits it (the double
    // one when they tie), so it needs the fewest entities: text that the
    // reader took escaped at least as many, its own quote every time.
    char quoteFor (const juce::String& value)
    {
        // For a value such as say "hi" this counts two doubles and no singles, so single quotes
        // delimit it and nothing needs escaping.
        auto doubles = 0;
        auto singles = 0;

        for (const auto c : value)
        {
            doubles += c == '"' ? 1 : 0;
            singles += c == '\'' ? 1 : 0;
        }

        return doubles <= singles ? '"' : '\'';
    }

    std::string attributeText (const juce::String& name, const juce::String& value)
    {
        const auto quote = quoteFor (value);
        return name.toStdString() + "=" + quote + escapeValue (value, quote) + quote;
    }

    // Decides between "/>" and a closing tag. Text nodes don't count, since the writers skip them:
    // an element holding only text closes itself.
    bool hasChildElements (const juce::XmlElement& element)
    {
        for (const auto* child : element.getChildIterator())
            if (! child->isTextElement())
                return true;

        return false;
    }

    // Writes no line break after its own end; the caller adds that, before the next sibling, the
    // parent's closing tag or the end of the file.
    void writeLaidOut (std::string& out, const juce::XmlElement& element, int indentation)
    {
        const auto tag = element.getTagName();
        out.append (static_cast<size_t> (indentation), ' ');
        out += "<" + tag.toStdString();

        // Lines wrapped attributes up under the first one. For a five-letter tag indented by 4
        // this is 10 spaces, and the attribute's own leading space puts its name at column 11,
        // just as after "<", the tag and a space.
        const auto attributeIndentation = static_cast<size_t> (indentation + tag.length() + 1);
        auto lineLength = 0;

        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            if (lineLength > lineWrapLength)
            {
                out += newLine;
                out.append (attributeIndentation, ' ');
                lineLength = 0;
            }

            const auto attribute = " " + attributeText (element.getAttributeName (i), element.getAttributeValue (i));
            out += attribute;
            lineLength += static_cast<int> (attribute.size());
        }

        if (! hasChildElements (element))
        {
            out += "/>";
            return;
        }

        out += ">";

        for (const auto* child : element.getChildIterator())
        {
            if (child->isTextElement())
                continue;

            out += newLine;
            writeLaidOut (out, *child, indentation + 2);
        }

        out += newLine;
        out.append (static_cast<size_t> (indentation), ' ');
        out += "</" + tag.toStdString() + ">";
    }

    // Adds no indentation, wrapping or line breaks, so nesting depth costs nothing beyond the tags
    // themselves.
    void writeCompact (std::string& out, const juce::XmlElement& element)
    {
        const auto tag = element.getTagName().toStdString();
        out += "<" + tag;

        for (int i = 0; i < element.getNumAttributes(); ++i)
            out += " " + attributeText (element.getAttributeName (i), element.getAttributeValue (i));

        if (! hasChildElements (element))
        {
            out += "/>";
            return;
        }

        out += ">";

        for (const auto* child : element.getChildIterator())
            if (! child->isTextElement())
                writeCompact (out, *child);

        out += "</" + tag + ">";
    }
} // namespace

std::string writePresetXmlText (const juce::XmlElement& element, PresetTextForm form)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    std::string out;

    if (form == PresetTextForm::laidOut)
    {
        out = declaration + newLine + newLine;
        writeLaidOut (out, element, 0);
        return out + newLine;
    }

    if (form == PresetTextForm::oneLine)
        out = declaration + newLine + newLine;

    writeCompact (out, element);

    // With the declaration's 38 bytes and three line breaks, the one-line form is 44 bytes longer
    // than the compact one; the element text is identical.
    if (form == PresetTextForm::oneLine)
        out += newLine;

    return out;
}
} // namespace vlm::ui
