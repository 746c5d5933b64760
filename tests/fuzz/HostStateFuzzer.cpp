// The host state load that a VST3 host (or any host) reaches through
// setStateInformation. After every chunk: a refused chunk changed nothing (values,
// current program, compare slots, undo history); a taken one left every parameter
// finite and in range, made no program current, and saves a chunk that restores
// to the same values.

#include "fuzz/FuzzCheck.h"
#include "fuzz/ProcessorFuzzSupport.h"

#include "engine/ParameterIDs.h"

#include <cstdint>
#include <cstdio>
#include <limits>

using namespace vlm::fuzz;

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return -1;

    auto& p = fuzzProcessor();
    startFromKnownState (p);
    const auto before = observe (p);

    if (! p.restoreState (data, (int) size))
    {
        require (observe (p) == before, "a refused chunk changed the state");
        return 0;
    }

    requireUsableValues (p);
    require (p.getCurrentProgram() == 0, "a taken chunk left a program current");
    require (p.getActiveSnapshot() == 0, "a taken chunk left slot B active");

    const auto restored = plainValues (p);
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    require (p.restoreState (saved.getData(), (int) saved.getSize()), "the saved chunk is refused");
    const auto again = plainValues (p);

    for (size_t i = 0; i < again.size(); ++i)
        if (again[i] != restored[i])
            std::fprintf (stderr, "%s: %g, then %g after saving and restoring\n", vlm::ParameterIDs::all[i], (double) restored[i], (double) again[i]);

    require (again == restored, "the saved chunk restores other values");
    return 0;
}
