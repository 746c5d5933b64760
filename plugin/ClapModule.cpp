// The CLAP module: the plug-in's descriptor and its processor handed to the
// CLAP layer, and the exported entry.

#include "ClapIdentity.h"
#include "clap/wrapper/PluginDefinition.h"
#include "engine/PluginProcessor.h"
#include "engine/StateChunk.h"

namespace
{
const vlm::clap::PluginDescriptor descriptor {
    vlm::clap::abiVersion,
    vlm::identity::clapId,
    JucePlugin_Name,
    JucePlugin_Manufacturer,
    "",
    "",
    "",
    JucePlugin_VersionString,
    "",
    vlm::identity::clapFeatures,
};

// A chunk the processor refuses reaches the host as a failed load.
bool restoreState (juce::AudioProcessor& processor, const void* data, int sizeInBytes)
{
    return static_cast<vlm::VelmorDeckShaverAudioProcessor&> (processor).restoreState (data, sizeInBytes);
}
} // namespace

const vlm::clap::PluginDefinition& vlm::clap::getPluginDefinition()
{
    static const PluginDefinition definition { &descriptor, createPluginFilter, restoreState, vlm::maxStateChunkSize };
    return definition;
}

#if JUCE_WINDOWS
#define VLM_CLAP_EXPORT __declspec(dllexport)
#else
#define VLM_CLAP_EXPORT __attribute__ ((visibility ("default")))
#endif

extern "C" VLM_CLAP_EXPORT const vlm::clap::PluginEntry clap_entry {
    vlm::clap::abiVersion,
    vlm::clap::entryInit,
    vlm::clap::entryDeinit,
    vlm::clap::entryGetFactory,
};
