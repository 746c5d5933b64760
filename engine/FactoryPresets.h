#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <vector>

namespace vlm
{
// One parameter value of a program: an identifier and a plain (unnormalised) value.
struct PresetValue
{
    const char* parameterID;
    float value;
};

// One factory program; its values hold all fourteen parameters in host order.
struct FactoryPreset
{
    const char* name;
    const char* category;
    std::vector<PresetValue> values;
    std::int32_t rating = 0;
};

// The fourteen values in host order, each paired with its parameter identifier.
std::vector<PresetValue> makePresetValues (float mode, float input, float drive, float character, float tone, float ceiling, float mix, float output, float autoGain, float bypass, float oversampling, float bias, float dynamics, float lowGuard);

// A fresh copy of the 70-program factory bank, output gains already compensated.
std::vector<FactoryPreset> createFactoryPresets();

// Raises the output gain of programs that lower the input, blend in dry signal,
// drive lightly or keep a high ceiling, so that the bank plays at even loudness.
void compensatePresetOutputs (std::vector<FactoryPreset>& presets);

// Writes one program into the parameter state; the index is clamped to the bank.
void applyFactoryPreset (const std::vector<FactoryPreset>& presets, juce::AudioProcessorValueTreeState& state, int index);

// Row accessors; indices below 0 give the first row, past the end the last one.
const FactoryPreset& getFactoryPreset (const std::vector<FactoryPreset>& presets, int index);
int getNumFactoryPresets (const std::vector<FactoryPreset>& presets);
int getFactoryPresetRating (const std::vector<FactoryPreset>& presets, int index);

// The value of the first entry whose identifier equals id, or fallback.
float findPresetValue (const std::vector<PresetValue>& values, const char* id, float fallback);

// Sets the first "output" entry; a list without one is left unchanged.
void setPresetOutputValue (std::vector<PresetValue>& values, float value);
} // namespace vlm
