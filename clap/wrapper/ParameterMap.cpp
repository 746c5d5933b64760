/*
 * Gives each processor parameter a stable numeric id and converts between the host's plain values,
 * the framework's normalised 0 to 1 values and text. The constructor fills parallel vectors that
 * share one index, plus byId, sorted for lookup. Callers turn an id into an index with indexOf,
 * check it for -1, and pass it to the other methods, which do not check it themselves.
 */
#include "clap/wrapper/ParameterMap.h"

#include <algorithm>
#include <cmath>

namespace vlm::clap
{
Id ParameterMap::idForString (const juce::String& parameterId) noexcept
{
    // 32-bit FNV-1a over the UTF-8 bytes. For "a", (2166136261 ^ 97) * 16777619 wraps to
    // 0xe40c292c, and clearing the top bit gives 0x640c292c. The cleared bit also means that no id
    // equals invalidId. Changing any of this changes the ids hosts know.
    std::uint32_t hash = 2166136261u;

    for (auto* c = parameterId.toRawUTF8(); *c != 0; ++c)
    {
        hash ^= static_cast<std::uint8_t> (*c);
        hash *= 16777619u;
    }

    return hash & 0x7fffffffu;
}

ParameterMap::ParameterMap (juce::AudioProcessor& processor)
    : bypass (processor.getBypassParameter())
{
    for (auto* p : processor.getParameters())
    {
        const auto index = (int) parameters.size();
        const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (p);
        // A parameter without an id of its own is hashed by its position, so its id moves if
        // parameters are inserted before it.
        auto id = idForString (hosted != nullptr ? hosted->getParameterID() : juce::String (index));

        // On a clash the later parameter takes the next free id, wrapping from 0x7fffffff to 0, so
        // the result depends on parameter order.
        while (std::find (ids.begin(), ids.end(), id) != ids.end())
            id = (id + 1) & 0x7fffffffu;

        parameters.push_back (p);
        rangedParameters.push_back (dynamic_cast<const juce::RangedAudioParameter*> (p));
        ids.push_back (id);
        byId.emplace_back (id, index);
    }

    std::sort (byId.begin(), byId.end());
}

int ParameterMap::indexOf (Id id) const noexcept
{
    // Indices start at 0, so (id, 0) sorts no later than the real entry and the search lands on it
    // if it exists.
    const auto it = std::lower_bound (byId.begin(), byId.end(), std::make_pair (id, 0));
    return it != byId.end() && it->first == id ? it->second : -1;
}

double ParameterMap::plainMin (int index) const noexcept
{
    const auto* ranged = rangedParameters[(size_t) index];
    return ranged != nullptr ? ranged->getNormalisableRange().start : 0.0;
}

double ParameterMap::plainMax (int index) const noexcept
{
    const auto* ranged = rangedParameters[(size_t) index];
    return ranged != nullptr ? ranged->getNormalisableRange().end : 1.0;
}

double ParameterMap::toPlain (int index, float normalised) const noexcept
{
    const auto* ranged = rangedParameters[(size_t) index];
    return ranged != nullptr ? ranged->convertFrom0to1 (normalised) : normalised;
}

std::optional<float> ParameterMap::toNormalised (int index, double plain) const noexcept
{
    if (! std::isfinite (plain))
        return std::nullopt;

    // Out-of-range input is clamped, not refused: with a range of -60 to 6, a plain 10 becomes 6.
    // Without a range the limits are 0 and 1 and the value passes through as normalised.
    const auto limited = (float) juce::jlimit (plainMin (index), plainMax (index), plain);
    const auto* ranged = rangedParameters[(size_t) index];
    return ranged != nullptr ? ranged->convertTo0to1 (limited) : limited;
}

bool ParameterMap::isEnum (int index) const
{
    const auto& p = at (index);
    return p.isDiscrete() && ! p.getAllValueStrings().isEmpty();
}

void ParameterMap::fillInfo (int index, ParamInfo& info) const
{
    auto& p = at (index);

    info = {};
    info.id = idAt (index);
    info.cookie = &p;

    if (p.isAutomatable())
        info.flags |= paramIsAutomatable;

    if (p.isDiscrete() || p.isBoolean())
        info.flags |= paramIsStepped;

    if (isEnum (index))
        info.flags |= paramIsEnum;

    if (&p == bypass)
        info.flags |= paramIsBypass;

    // One byte of the field is kept for the terminating null; copyToUTF8 also cuts names whose
    // characters take several bytes.
    p.getName ((int) nameSize - 1).copyToUTF8 (info.name, nameSize);
    info.minValue = plainMin (index);
    info.maxValue = plainMax (index);
    info.defaultValue = toPlain (index, p.getDefaultValue());
}

juce::String ParameterMap::toText (int index, double plain) const
{
    auto& p = at (index);
    // A value that is not finite shows the default's text.
    const auto normalised = toNormalised (index, plain).value_or (p.getDefaultValue());
    const auto text = p.getText (normalised, 0);
    const auto label = p.getLabel();
    return label.isEmpty() ? text : text + " " + label;
}

namespace
{
    // The framework's number reader adds up an exponent in an int, which
    // overflows past nine digits; an exponent of more than four significant
    // digits names no value a parameter can take anyway.
    bool hasHugeExponent (const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            if (*p != 'e' && *p != 'E')
                continue;

            auto q = p + 1;

            if (*q == '+' || *q == '-')
                ++q;

            // Leading zeros do not count: "1e0005" has one significant digit and passes, "1e12345"
            // has five and is rejected. An "e" inside a word counts no digits.
            while (*q == '0')
                ++q;

            auto digits = 0;

            for (; q.isDigit(); ++q)
                ++digits;

            if (digits > 4)
                return true;
        }

        return false;
    }
} // namespace

std::optional<double> ParameterMap::fromText (int index, const juce::String& text) const
{
    auto& p = at (index);
    auto trimmed = text.trim();
    const auto label = p.getLabel();

    // Undoes the label that toText appends, so with the label "dB" both "-6 dB" and "-6" read as
    // "-6".
    if (label.isNotEmpty() && trimmed.endsWithIgnoreCase (label))
        trimmed = trimmed.dropLastCharacters (label.length()).trimEnd();

    if (trimmed.isEmpty() || hasHugeExponent (trimmed))
        return std::nullopt;

    if (isEnum (index))
    {
        // Only the parameter's own value texts name an enum value.
        const auto names = p.getAllValueStrings();
        const auto match = names.indexOf (trimmed, true);

        if (match < 0)
            return std::nullopt;

        // Case was ignored in the match, so the parameter's own spelling replaces the typed one
        // before it is parsed.
        trimmed = names[match];
    }

    // The framework reads "nan" as a number that is not one.
    const auto plain = toPlain (index, p.getValueForText (trimmed));

    if (! std::isfinite (plain))
        return std::nullopt;

    return plain;
}
} // namespace vlm::clap
