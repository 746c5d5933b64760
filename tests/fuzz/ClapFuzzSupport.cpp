/*
 * Builds one plug-in instance from the linked-in module and lets fuzz targets read, save, change
 * and check its state. The first call to clapPlugin starts the module, fetches the factory and
 * initialises the plug-in; function-local statics keep the results for later calls. A failed step
 * aborts through require, so callers get references they need not test.
 */
#include "fuzz/ClapFuzzSupport.h"

#include "fuzz/FuzzCheck.h"

#include <cmath>

extern "C" const vlm::clap::PluginEntry clap_entry;

namespace vlm::fuzz
{
namespace
{
    constexpr const char* pluginId = "com.velmoraudio.velmor-shaver-ryn-demo";

    const PluginFactory& factory()
    {
        static const auto* f = []
        {
            // The entry must be initialised before getFactory may be called; the static
            // initialiser runs both once, in that order.
            require (clap_entry.init (""), "the module entry refused to start");
            return static_cast<const PluginFactory*> (clap_entry.getFactory (pluginFactoryId));
        }();
        require (f != nullptr, "the module has no plug-in factory");
        return *f;
    }
} // namespace

HostedPlugin& clapPlugin()
{
    // Never destroyed: libFuzzer leaves through exit(), and tearing the
    // framework down from an exit handler is no part of what is tested.
    static auto* plugin = []
    {
        auto* p = new HostedPlugin (factory(), pluginId, HostedPlugin::EventLoop::none);
        require (p->initialised(), "the plug-in did not initialise");
        return p;
    }();
    return *plugin;
}

const PluginParams& clapParams()
{
    static const auto* params = clapPlugin().extension<PluginParams> (extParams);
    require (params != nullptr, "the plug-in offers no parameters");
    return *params;
}

const std::vector<ParamSummary>& clapParamList()
{
    // Listed once and kept, so ids and ranges are those from the first call.
    static const auto list = listParams (clapPlugin());
    return list;
}

std::vector<double> clapValues()
{
    std::vector<double> values;

    for (const auto& p : clapParamList())
    {
        double value = 0.0;
        require (clapParams().getValue (&clapPlugin().get(), p.info.id, &value), "a parameter's value cannot be read");
        values.push_back (value);
    }

    return values;
}

std::vector<std::uint8_t> clapSavedState()
{
    // Takes up to 65536 bytes per write, so a larger state arrives in several pieces.
    MemoryOutput out (1 << 16);
    const auto* state = clapPlugin().extension<PluginState> (extState);
    require (state != nullptr && state->save (&clapPlugin().get(), out.get()), "the state cannot be saved");
    return out.bytes;
}

void requireUsableClapValues()
{
    const auto values = clapValues();
    const auto& list = clapParamList();

    // Both vectors share an index because clapValues walks the same cached list.
    for (size_t i = 0; i < list.size(); ++i)
    {
        require (std::isfinite (values[i]), "a parameter is not finite");
        require (values[i] >= list[i].info.minValue && values[i] <= list[i].info.maxValue, "a parameter is outside its range");
    }
}

void setClapParam (Id id, double value)
{
    InputEventList in;
    in.addParamValue (id, value);
    // flush needs somewhere to push output events; what is recorded here is dropped on return.
    OutputEventRecorder out;
    clapParams().flush (&clapPlugin().get(), in.get(), out.get());
}
} // namespace vlm::fuzz
