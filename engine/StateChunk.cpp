#include "engine/StateChunk.h"

#include "engine/ParameterIDs.h"

#include <cmath>
#include <optional>
#include <unordered_map>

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

juce::ValueTree makeParameterStateTree (const juce::XmlElement& element, juce::AudioProcessorValueTreeState& state)
{
    static const juce::Identifier entryType ("PARAM");
    static const juce::Identifier idProperty ("id");
    static const juce::Identifier valueProperty ("value");

    auto input = juce::ValueTree::fromXml (element);
    sanitiseParameterValues (input, state);

    // The parameter state binds each parameter to the last entry naming it and
    // keeps everything else of the tree, writing it into every later save,
    // where escaping could make it larger than the reader takes. So it gets the
    // plug-in's own form: for each parameter the input names, one entry with
    // its identifier and its value (the first "value", as a value tree reads
    // it), in the order of the entries that count; then one with the default
    // for each parameter it does not name or gives no value, which is what the
    // parameter state would set. Left to the framework, such an entry stays
    // without a value whenever the parameter already held its default, so the
    // next save would depend on what came before.
    std::unordered_map<juce::RangedAudioParameter*, int> lastEntry;

    for (int i = 0; i < input.getNumChildren(); ++i)
        if (auto* parameter = state.getParameter (input.getChild (i).getProperty (idProperty).toString()))
            lastEntry[parameter] = i;

    juce::ValueTree tree (parameterStateType);

    auto addEntry = [&tree] (const juce::RangedAudioParameter& parameter, float value)
    {
        // The entry holds the parameter's own float, not the text's nearest
        // double: the framework writes the entry back as it holds it, and its
        // MinGW build parses the last digit loosely, so a state would change
        // its text at every restore there.
        juce::ValueTree entry (entryType);
        entry.setProperty (idProperty, parameter.paramID, nullptr);
        entry.setProperty (valueProperty, static_cast<double> (value), nullptr);
        tree.appendChild (entry, nullptr);
    };

    auto defaultOf = [] (const juce::RangedAudioParameter& parameter)
    {
        return parameter.convertFrom0to1 (parameter.getDefaultValue());
    };

    for (int i = 0; i < input.getNumChildren(); ++i)
    {
        const auto child = input.getChild (i);
        auto* parameter = state.getParameter (child.getProperty (idProperty).toString());

        if (parameter == nullptr || lastEntry[parameter] != i)
            continue;

        const auto plain = readPlainValue (child.getProperty (valueProperty));
        addEntry (*parameter, plain.has_value() ? static_cast<float> (*plain) : defaultOf (*parameter));
    }

    for (const auto* id : ParameterIDs::all)
        if (auto* parameter = state.getParameter (id); parameter != nullptr && lastEntry.count (parameter) == 0)
            addEntry (*parameter, defaultOf (*parameter));

    return tree;
}
} // namespace vlm
