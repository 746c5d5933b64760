#pragma once

// Counts the allocations and frees made on one thread while a region is open.
// A program that links CountingAllocator.cpp gets counting versions of the
// global allocation functions (or, under a sanitizer that owns the allocator,
// the sanitizer's allocation hooks); allocations on other threads are never
// counted.

namespace vlm::test
{
class CountedRegion
{
public:
    // Zeroes the counts and starts counting on the calling thread.
    CountedRegion() noexcept;
    ~CountedRegion() noexcept;

    CountedRegion (const CountedRegion&) = delete;
    CountedRegion& operator= (const CountedRegion&) = delete;
};

// What the last region counted (or the open one so far).
int countedAllocations() noexcept;
int countedDeallocations() noexcept;
} // namespace vlm::test
