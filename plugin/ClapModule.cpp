// The CLAP module: the plug-in's descriptor and its processor handed to the
// CLAP layer, and the exported entry.

#include "ClapIdentity.h"
#include "clap/wrapper/PluginDefinition.h"
#include "engine/PluginProcessor.h"

namespace
{
const vlm::clap::PluginDescriptor descriptor{
    vlm::clap::abiVersion,
    vlm::identity::clapId,
    vlm::identity::productName,
    vlm::identity::companyName,
    "",
    "",
    "",
    vlm::identity::version,
    "",
    vlm::identity::clapFeatures,
};

// The processor takes only its own parameter tree in the framework's binary
// XML form and ignores anything else; the host hears of that as a failed load.
bool acceptsState (juce::AudioProcessor& processor, const void* data, int sizeInBytes)
{
    auto* product = dynamic_cast<vlm::VelmorDeckShaverAudioProcessor*> (&processor);

    if (product == nullptr)
        return true;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    return xml != nullptr && xml->hasTagName (product->getParameterState().state.getType().toString());
}
} // namespace

const vlm::clap::PluginDefinition& vlm::clap::getPluginDefinition()
{
    static const PluginDefinition definition{ &descriptor, createPluginFilter, acceptsState };
    return definition;
}

#if JUCE_WINDOWS
#define VLM_CLAP_EXPORT __declspec(dllexport)
#else
#define VLM_CLAP_EXPORT __attribute__ ((visibility ("default")))
#endif

extern "C" VLM_CLAP_EXPORT const vlm::clap::PluginEntry clap_entry{
    vlm::clap::abiVersion,
    vlm::clap::entryInit,
    vlm::clap::entryDeinit,
    vlm::clap::entryGetFactory,
};
