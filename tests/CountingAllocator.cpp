/*
 * Counts heap allocations and frees on a thread while it has a CountedRegion open. In ordinary
 * builds the global operator new and delete, and on glibc the malloc family too, are replaced by
 * versions that note the call and then pass it on to the real allocator; in sanitizer builds,
 * hooks registered at start-up do the noting. Both routes end in noteAllocation and
 * noteDeallocation, which add to shared counters only if the calling thread's flag is set.
 */
#include "CountingAllocator.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Under AddressSanitizer or ThreadSanitizer the sanitizer owns malloc and
// operator new; replacing them would bypass it, so its hooks count instead.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VSR_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// GCC announces its sanitizers through the macros above, Clang through __has_feature. The test is
// nested because a preprocessor without __has_feature could not parse the call, even behind a
// defined check on the same line.
#define VSR_SANITIZER_ALLOCATOR 1
#endif
#endif

#if VSR_SANITIZER_ALLOCATOR
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// GCC's sanitizer runtimes have the hooks but do not install clang's header for them.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, std::size_t),
                                                          void (*freeHook) (const volatile void*));
#endif
#endif

namespace
{
// The flag is per thread but the counters are shared by the whole program, so opening a second
// region anywhere resets the first one's tally. Constant initial values make all three usable by
// allocations that happen before main.
thread_local bool countingOnThisThread = false;
std::atomic<int> allocationCount { 0 };
std::atomic<int> deallocationCount { 0 };

void noteAllocation() noexcept
{
    if (countingOnThisThread)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

void noteDeallocation (void* ptr) noexcept
{
    // Freeing null releases nothing, so it is not counted.
    if (ptr != nullptr && countingOnThisThread)
        deallocationCount.fetch_add (1, std::memory_order_relaxed);
}

#if ! VSR_SANITIZER_ALLOCATOR
void* allocate (std::size_t size)
{
    noteAllocation();

    // malloc may return null for size 0, which would look like a failure here, so at least one
    // byte is requested. On glibc this call reaches the counting malloc below, so one plain new
    // adds two to the count.
    if (auto* ptr = std::malloc (size == 0 ? 1 : size))
        return ptr;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    // aligned_alloc may refuse alignments smaller than a pointer and sizes that are not a multiple
    // of the alignment. With alignment 64, a size of 100 becomes 128 and a size of 0 becomes 64.
    const auto align = juce::jmax (static_cast<std::size_t> (alignment), sizeof (void*));
    const auto rounded = (juce::jmax (size, std::size_t (1)) + align - 1) / align * align;

#if defined(_WIN32)
    // The Windows function takes the size first and the alignment second, the reverse of
    // aligned_alloc.
    if (auto* ptr = _aligned_malloc (rounded, align))
#else
    if (auto* ptr = std::aligned_alloc (align, rounded))
#endif
        return ptr;

    throw std::bad_alloc();
}

void release (void* ptr) noexcept
{
    noteDeallocation (ptr);
    std::free (ptr);
}

// Windows has no aligned_alloc: its aligned blocks need their own free.
void releaseAligned (void* ptr) noexcept
{
#if defined(_WIN32)
    noteDeallocation (ptr);
    _aligned_free (ptr);
#else
    // Memory from aligned_alloc goes back through the ordinary free, so release does both the
    // counting and the freeing.
    release (ptr);
#endif
}
#endif
} // namespace

#if VSR_SANITIZER_ALLOCATOR
namespace
{
void onAllocation (const volatile void*, std::size_t) { noteAllocation(); }
// The cast only fits the parameter type; the pointer is compared with null and never read through.
void onDeallocation (const volatile void* ptr) { noteDeallocation (const_cast<void*> (ptr)); }

// The variable exists so that its initialiser registers the hooks during start-up; its value is
// not used.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onDeallocation);
} // namespace
#else
// JUCE's own buffers come from malloc rather than operator new, so on glibc the C
// allocator is counted as well. Elsewhere (Windows) only operator new is counted:
// the C runtime's malloc cannot be replaced there.
#if defined(__GLIBC__)
extern "C"
{
    // glibc's own entry points to its allocator. The replacements below must call these, as
    // calling malloc or free by name would recurse without end.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* ptr, std::size_t size)
    {
        // A realloc counts as one allocation and no free, even if the block moves or stays in
        // place.
        noteAllocation();
        return __libc_realloc (ptr, size);
    }

    void free (void* ptr)
    {
        noteDeallocation (ptr);
        __libc_free (ptr);
    }
}
#endif

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // This form reports failure by returning null. It is noexcept, so a bad_alloc that escaped
    // from allocate would end the program.
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    return operator new (size, alignment, tag);
}

void operator delete (void* ptr) noexcept { release (ptr); }
void operator delete[] (void* ptr) noexcept { release (ptr); }
// The sized forms ignore the size, as free needs only the pointer.
void operator delete (void* ptr, std::size_t) noexcept { release (ptr); }
void operator delete[] (void* ptr, std::size_t) noexcept { release (ptr); }
void operator delete (void* ptr, const std::nothrow_t&) noexcept { release (ptr); }
void operator delete[] (void* ptr, const std::nothrow_t&) noexcept { release (ptr); }
// Aligned forms must stay paired with allocateAligned, because on Windows its blocks cannot go to
// the plain free.
void operator delete (void* ptr, std::align_val_t) noexcept { releaseAligned (ptr); }
void operator delete[] (void* ptr, std::align_val_t) noexcept { releaseAligned (ptr); }
void operator delete (void* ptr, std::size_t, std::align_val_t) noexcept { releaseAligned (ptr); }
void operator delete[] (void* ptr, std::size_t, std::align_val_t) noexcept { releaseAligned (ptr); }
void operator delete (void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { releaseAligned (ptr); }
void operator delete[] (void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { releaseAligned (ptr); }

#endif

namespace vlm::test
{
CountedRegion::CountedRegion() noexcept
{
    allocationCount = 0;
    deallocationCount = 0;
    countingOnThisThread = true;
}

CountedRegion::~CountedRegion() noexcept
{
    // Only the flag is cleared, so the counts can still be read after the region has closed.
    // Regions do not nest: closing an inner one also stops the outer one's counting.
    countingOnThisThread = false;
}

int countedAllocations() noexcept
{
    return allocationCount.load();
}

int countedDeallocations() noexcept
{
    return deallocationCount.load();
}
} // namespace vlm::test
