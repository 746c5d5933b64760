#include "engine/StateChunk.h"

#include <cmath>
#include <optional>

namespace vlm
{
namespace
{
    constexpr juce::uint32 binaryXmlMagic = 0x21324356; // "VC2!"

    std::optional<double> parseDecimal (const juce::String& text)
    {
        const auto trimmed = text.trim();
        auto p = trimmed.getCharPointer();
        auto digits = 0;

        if (*p == '+' || *p == '-')
            ++p;

        for (; p.isDigit(); ++p)
            ++digits;

        if (*p == '.')
            for (++p; p.isDigit(); ++p)
                ++digits;

        if (digits == 0)
            return {};

        if (*p == 'e' || *p == 'E')
        {
            ++p;

            if (*p == '+' || *p == '-')
                ++p;

            if (! p.isDigit())
                return {};

            // The framework's reader adds up the exponent in an int, which
            // overflows past nine digits; no value of ours needs more than four.
            while (*p == '0')
                ++p;

            for (auto exponentDigits = 0; p.isDigit(); ++p)
                if (++exponentDigits > 4)
                    return {};
        }

        if (! p.isEmpty())
            return {};

        return trimmed.getDoubleValue();
    }

    std::optional<double> readPlainValue (const juce::var& value)
    {
        if (value.isString())
            return parseDecimal (value.toString());

        if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
            return static_cast<double> (value);

        return {};
    }
} // namespace

std::unique_ptr<juce::XmlElement> readStateChunkXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return {};

    const auto storedLength = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    if (storedLength <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    return parseGuardedXml (text, static_cast<size_t> (juce::jmin (sizeInBytes - 8, storedLength)));
}

void sanitiseParameterValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state)
{
    static const juce::Identifier idProperty ("id");
    static const juce::Identifier valueProperty ("value");

    // The parameter state binds a parameter to any direct child carrying its
    // identifier, whatever the child's type, so every such child is checked.
    for (auto child : tree)
    {
        auto* parameter = state.getParameter (child.getProperty (idProperty).toString());

        if (parameter == nullptr || ! child.hasProperty (valueProperty))
            continue;

        const auto& range = parameter->getNormalisableRange();
        const auto fallback = parameter->convertFrom0to1 (parameter->getDefaultValue());
        const auto plain = readPlainValue (child.getProperty (valueProperty));

        if (! plain.has_value() || ! std::isfinite (*plain))
        {
            child.setProperty (valueProperty, fallback, nullptr);
            continue;
        }

        const auto limited = juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end), *plain);
        const auto snapped = range.snapToLegalValue (static_cast<float> (limited));

        if (limited != *plain || snapped != static_cast<float> (limited))
            child.setProperty (valueProperty, snapped, nullptr);
    }
}

namespace
{
    // A value tree keeps every copy of an attribute that an element repeats, reads
    // the first and writes all of them back, so the next restore could take
    // another one; only the first of each name is kept.
    void keepFirstOfEachAttribute (juce::XmlElement& element)
    {
        juce::StringArray names;
        juce::StringArray values;

        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            if (! names.contains (element.getAttributeName (i)))
            {
                names.add (element.getAttributeName (i));
                values.add (element.getAttributeValue (i));
            }
        }

        if (names.size() != element.getNumAttributes())
        {
            element.removeAllAttributes();

            for (int i = 0; i < names.size(); ++i)
                element.setAttribute (names[i], values[i]);
        }

        for (auto* child : element.getChildIterator())
            keepFirstOfEachAttribute (*child);
    }
} // namespace

juce::ValueTree makeParameterStateTree (juce::XmlElement element, juce::AudioProcessorValueTreeState& state)
{
    element.setTagName (parameterStateType);
    keepFirstOfEachAttribute (element);
    auto tree = juce::ValueTree::fromXml (element);
    sanitiseParameterValues (tree, state);
    return tree;
}
} // namespace vlm
