#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The entry point libFuzzer calls; each fuzz target defines it.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace vlm::fuzz
{
// A broken invariant is a finding: say which, then abort so that the fuzzer
// keeps the input that caused it.
inline void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "Invariant broken: %s\n", what);
        std::abort();
    }
}
} // namespace vlm::fuzz
