#pragma once

#include "engine/dsp/modes/BassForgeMode.h"
#include "engine/dsp/modes/ClubHeatMode.h"
#include "engine/dsp/modes/SteelClipMode.h"
#include "engine/dsp/modes/TapeAlloyMode.h"
#include "engine/dsp/modes/VelmorLiftMode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace vlm::dsp::testing
{
// Parameters away from every default, so each term of a chain takes part.
inline ModeParameters liveParameters (double sampleRate = 48000.0)
{
    ModeParameters p;
    p.drive = 0.7f;
    p.character = 0.6f;
    p.tone = 0.3f;
    p.bias = 0.2f;
    p.dynamics = 0.5f;
    p.ceilingDb = -1.0f;
    p.lowGuardHz = 60.0f;
    p.sampleRate = sampleRate;
    return p;
}

inline juce::dsp::ProcessSpec makeProcessSpec (double sampleRate, int numChannels)
{
    return { sampleRate, 512, static_cast<juce::uint32> (numChannels) };
}

// Reproducible noise in [-amplitude, amplitude].
inline std::vector<float> makeNoise (int numSamples, float amplitude, juce::int64 seed = 1234)
{
    juce::Random random (seed);
    std::vector<float> samples (static_cast<size_t> (numSamples));

    for (auto& s : samples)
        s = (random.nextFloat() * 2.0f - 1.0f) * amplitude;

    return samples;
}

// The fields of a plain record of floats, in declaration order.
template <typename Record>
std::vector<float> fieldsOf (const Record& record)
{
    static_assert (std::is_trivially_copyable_v<Record> && sizeof (Record) % sizeof (float) == 0);
    std::vector<float> fields (sizeof (Record) / sizeof (float));
    std::memcpy (fields.data(), &record, sizeof (Record));
    return fields;
}

struct ModeEntry
{
    std::string name;
    std::function<std::unique_ptr<SaturationMode>()> make;
    float bound; // largest output magnitude; Steel Clip's is relative to its threshold
};

inline std::vector<ModeEntry> allModes()
{
    return {
        { "SteelClip", []
          { return std::make_unique<SteelClipMode>(); },
          1.04f },
        { "VelmorLift", []
          { return std::make_unique<VelmorLiftMode>(); },
          1.15f },
        { "ClubHeat", []
          { return std::make_unique<ClubHeatMode>(); },
          1.1f },
        { "BassForge", []
          { return std::make_unique<BassForgeMode>(); },
          1.05f },
        { "TapeAlloy", []
          { return std::make_unique<TapeAlloyMode>(); },
          1.05f },
    };
}

// The mode types for typed test suites: every mode, and the four that keep
// state per channel.
using EveryMode = ::testing::Types<SteelClipMode, VelmorLiftMode, ClubHeatMode, BassForgeMode, TapeAlloyMode>;
using StatefulModes = ::testing::Types<VelmorLiftMode, ClubHeatMode, BassForgeMode, TapeAlloyMode>;

// Names typed tests after the mode's own name without spaces ("SteelClip").
struct ModeTypeNames
{
    template <typename Mode>
    static std::string GetName (int)
    {
        return juce::String (Mode().getName()).removeCharacters (" ").toStdString();
    }
};
} // namespace vlm::dsp::testing
