#pragma once

// The processor's parameters as the host sees them: stable ids, plain values
// and the framework parameters' own texts.
//
// Ids: a parameter with a string ID (juce::HostedAudioProcessorParameter) gets
// the 32-bit FNV-1a hash of that ID's UTF-8 bytes with the top bit cleared, so
// saved automation keeps pointing at the same parameter when parameters are
// added or reordered; a parameter without one hashes its index instead. A
// (never seen) collision moves the later parameter to the next free id.

#include "clap/abi/Extensions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace vlm::clap
{
class ParameterMap
{
public:
    explicit ParameterMap (juce::AudioProcessor& processor);

    static Id idForString (const juce::String& parameterId) noexcept;

    std::uint32_t size() const noexcept { return static_cast<std::uint32_t> (parameters.size()); }

    // -1 when no parameter has this id. Allocation-free: safe on the audio thread.
    int indexOf (Id id) const noexcept;

    Id idAt (int index) const noexcept { return ids[(size_t) index]; }
    juce::AudioProcessorParameter& at (int index) const noexcept { return *parameters[(size_t) index]; }

    double plainMin (int index) const noexcept;
    double plainMax (int index) const noexcept;
    double toPlain (int index, float normalised) const noexcept;
    // Limits the plain value to the range; nullopt for a non-finite value.
    std::optional<float> toNormalised (int index, double plain) const noexcept;

    void fillInfo (int index, ParamInfo& info) const;

    juce::String toText (int index, double plain) const;
    std::optional<double> fromText (int index, const juce::String& text) const;

private:
    bool isEnum (int index) const;

    juce::AudioProcessorParameter* bypass;
    std::vector<juce::AudioProcessorParameter*> parameters;
    std::vector<const juce::RangedAudioParameter*> rangedParameters; // nullptr for a parameter without a range
    std::vector<Id> ids;
    std::vector<std::pair<Id, int>> byId; // sorted by id
};
} // namespace vlm::clap
