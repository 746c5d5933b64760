#include "clap/wrapper/PluginDefinition.h"
#include "clap/wrapper/PluginInstance.h"

#include <cstring>

namespace vlm::clap
{
namespace
{
    std::uint32_t getPluginCount (const PluginFactory*)
    {
        return 1;
    }

    const PluginDescriptor* getPluginDescriptor (const PluginFactory*, std::uint32_t index)
    {
        return index == 0 ? getPluginDefinition().descriptor : nullptr;
    }

    const Plugin* createPlugin (const PluginFactory*, const Host* host, const char* pluginId)
    {
        const auto& definition = getPluginDefinition();

        if (host == nullptr || pluginId == nullptr || ! isCompatible (host->clapVersion) || std::strcmp (pluginId, definition.descriptor->id) != 0)
            return nullptr;

        return (new PluginInstance (definition, *host))->getPlugin();
    }

    const PluginFactory factory { getPluginCount, getPluginDescriptor, createPlugin };
} // namespace

// The framework is set up per instance, on the host's main thread, so the
// entry has nothing to prepare: hosts may call init and deinit from any thread.
bool entryInit (const char*)
{
    return true;
}

void entryDeinit()
{
}

const void* entryGetFactory (const char* factoryId)
{
    return factoryId != nullptr && std::strcmp (factoryId, pluginFactoryId) == 0 ? &factory : nullptr;
}
} // namespace vlm::clap
