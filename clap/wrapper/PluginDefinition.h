#pragma once

// What a product module hands the CLAP layer: its descriptor and the factory
// of its audio processor. The layer works for any juce::AudioProcessor.

#include "clap/abi/Core.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <limits>

namespace vlm::clap
{
struct PluginDefinition
{
    const PluginDescriptor* descriptor = nullptr;

    // Makes a new processor; the layer owns it.
    juce::AudioProcessor* (*createProcessor)() = nullptr;

    // Optional: restores a state chunk and says whether the processor took it.
    // setStateInformation cannot report a refusal, so without this every
    // chunk is reported to the host as loaded.
    bool (*restoreState) (juce::AudioProcessor& processor, const void* data, int sizeInBytes) = nullptr;

    // The largest state the processor takes: a longer stream is refused
    // after reading a little past this, before the processor sees any of it.
    std::size_t maxStateSize = static_cast<std::size_t> (std::numeric_limits<int>::max());
};

// Defined once by the product module.
const PluginDefinition& getPluginDefinition();

// The functions of the module entry; the product module exports them as
// `clap_entry` together with abiVersion.
bool entryInit (const char* pluginPath);
void entryDeinit();
const void* entryGetFactory (const char* factoryId);
} // namespace vlm::clap
