// The CLAP state load, through the module's state extension and a stream
// that hands the bytes over in pieces of a size the input chooses. After every
// input: a refused load changed nothing the host can see (values, the saved
// chunk); a taken one left every value finite and in range and asked the host
// to read the values again.

#include "fuzz/ClapFuzzSupport.h"
#include "fuzz/FuzzCheck.h"

using namespace vlm::fuzz;

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return -1;

    auto& plugin = clapPlugin();
    const auto* state = plugin.extension<PluginState> (extState);
    require (state != nullptr, "the plug-in offers no state extension");

    // Every input starts from the state the instance began with.
    static const auto initial = clapSavedState();
    MemoryInput reset (initial, initial.size());
    require (state->load (&plugin.get(), reset.get()), "the initial state is refused");

    // The first byte: how many bytes the stream hands over at most per read,
    // and whether it ends with an error instead of a clean end.
    const auto maxChunk = std::size_t (data[0] & 0x7f) + 1;
    const auto errorAtEnd = (data[0] & 0x80) != 0;
    MemoryInput in ({ data + 1, data + size }, maxChunk, errorAtEnd);

    const auto valuesBefore = clapValues();
    const auto chunkBefore = clapSavedState();
    const auto rescansBefore = plugin.valueRescans.load();

    if (! state->load (&plugin.get(), in.get()))
    {
        require (clapValues() == valuesBefore, "a refused load changed a value");
        require (clapSavedState() == chunkBefore, "a refused load changed the state");
        return 0;
    }

    require (! errorAtEnd, "a stream that failed was loaded");
    requireUsableClapValues();
    require (plugin.valueRescans.load() > rescansBefore, "a load did not ask the host to read the values again");
    return 0;
}
