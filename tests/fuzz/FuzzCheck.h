#pragma once

#include <cstdio>
#include <cstdlib>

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
