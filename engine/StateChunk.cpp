#include "engine/StateChunk.h"

#include <cmath>
#include <optional>
#include <unordered_set>
#include <vector>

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
    return parseGuardedXml (text, static_cast<size_t> (juce::jmin (sizeInBytes - 8, storedLength)), stateXmlBounds);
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
    // another one; only the first of each name is kept. The names are those the
    // value tree will hold, read in one walk along the element's attributes
    // (which the framework keeps as a list) and told apart by their pooled text.
    void keepFirstOfEachAttribute (juce::XmlElement& element)
    {
        juce::NamedValueSet all;
        all.setFromXmlAttributes (element);

        std::unordered_set<const void*> seen;
        seen.reserve (static_cast<size_t> (all.size()));
        std::vector<int> firstOfEach;

        for (int i = 0; i < all.size(); ++i)
            if (seen.insert (all.getName (i).getCharPointer().getAddress()).second)
                firstOfEach.push_back (i);

        // Rebuilt only when a name repeats. The framework's setter looks each
        // name up among those already set, which the reader's bound on
        // attributes per element keeps short.
        if (static_cast<int> (firstOfEach.size()) != all.size())
        {
            juce::NamedValueSet kept;

            for (const auto i : firstOfEach)
                kept.set (all.getName (i), all.getValueAt (i));

            element.removeAllAttributes();
            kept.copyToXmlAttributes (element);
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
