// Proves that block processing allocates nothing: this program replaces the global
// allocation functions with counting versions and counts only the calls made on
// the test thread while processBlock, or the CLAP layer's process and flush, runs.

#include "ProcessorTestSupport.h"
#include "clap/ClapTestHost.h"
#include "clap/wrapper/PluginDefinition.h"

#include "engine/ParameterLayout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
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
    if (ptr != nullptr && countingOnThisThread)
        deallocationCount.fetch_add (1, std::memory_order_relaxed);
}

void* allocate (std::size_t size)
{
    noteAllocation();

    if (auto* ptr = std::malloc (size == 0 ? 1 : size))
        return ptr;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    const auto align = juce::jmax (static_cast<std::size_t> (alignment), sizeof (void*));
    const auto rounded = (juce::jmax (size, std::size_t (1)) + align - 1) / align * align;

    if (auto* ptr = std::aligned_alloc (align, rounded))
        return ptr;

    throw std::bad_alloc();
}

void release (void* ptr) noexcept
{
    noteDeallocation (ptr);
    std::free (ptr);
}

// Counts the allocations made by the code inside while it runs on this thread.
struct CountedRegion
{
    CountedRegion() noexcept
    {
        allocationCount = 0;
        deallocationCount = 0;
        countingOnThisThread = true;
    }

    ~CountedRegion() noexcept { countingOnThisThread = false; }
};
} // namespace

// JUCE's own buffers come from malloc rather than operator new, so on glibc the C
// allocator is counted as well.
#if defined(__GLIBC__)
extern "C"
{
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
void operator delete (void* ptr, std::size_t) noexcept { release (ptr); }
void operator delete[] (void* ptr, std::size_t) noexcept { release (ptr); }
void operator delete (void* ptr, const std::nothrow_t&) noexcept { release (ptr); }
void operator delete[] (void* ptr, const std::nothrow_t&) noexcept { release (ptr); }
void operator delete (void* ptr, std::align_val_t) noexcept { release (ptr); }
void operator delete[] (void* ptr, std::align_val_t) noexcept { release (ptr); }
void operator delete (void* ptr, std::size_t, std::align_val_t) noexcept { release (ptr); }
void operator delete[] (void* ptr, std::size_t, std::align_val_t) noexcept { release (ptr); }
void operator delete (void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { release (ptr); }
void operator delete[] (void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { release (ptr); }

namespace vlm
{
namespace
{
    class RealtimeAllocationTest : public testing::Test
    {
    protected:
        static void SetUpTestSuite() { juce::MessageManager::getInstance(); }
        static void TearDownTestSuite() { juce::MessageManager::deleteInstance(); }
    };

    // Parameter changes applied between blocks: gains, shaping, ceiling, mix, auto
    // gain and bypass, so ramps and smoothing keep running while blocks are counted.
    struct BlockChange
    {
        int length;
        float inputDb, drive, character, tone, ceilingDb, mix, outputDb;
        bool autoGain, bypass;
        float bias, dynamics;
        int lowGuard;
    };

    const BlockChange blockChanges[] = {
        { 512, 0.0f, 0.25f, 0.5f, 0.0f, -0.3f, 1.0f, 0.0f, false, false, 0.0f, 0.2f, 2 },
        { 1, 12.0f, 1.0f, 0.0f, 1.0f, -12.0f, 0.5f, -6.0f, true, false, 0.5f, 1.0f, 4 },
        { 300, -12.0f, 0.0f, 1.0f, -1.0f, -3.0f, 0.0f, 6.0f, true, false, -1.0f, 0.0f, 0 },
        { 17, 6.0f, 0.7f, 0.3f, 0.2f, -24.0f, 0.8f, 0.0f, false, true, 0.3f, 0.5f, 1 },
        { 512, 3.0f, 0.5f, 0.6f, -0.4f, -1.0f, 0.3f, -3.0f, true, false, -0.2f, 0.7f, 3 },
        { 256, -3.0f, 0.9f, 0.1f, 0.6f, 0.0f, 1.0f, 12.0f, false, false, 0.0f, 0.2f, 2 },
    };

    void applyChange (VelmorDeckShaverAudioProcessor& processor, const BlockChange& change)
    {
        const auto set = [&state = processor.getParameterState()] (const char* id, float plainValue)
        { setPlainParameterValue (state, id, plainValue); };

        set (ParameterIDs::input, change.inputDb);
        set (ParameterIDs::drive, change.drive);
        set (ParameterIDs::character, change.character);
        set (ParameterIDs::tone, change.tone);
        set (ParameterIDs::ceiling, change.ceilingDb);
        set (ParameterIDs::mix, change.mix);
        set (ParameterIDs::output, change.outputDb);
        set (ParameterIDs::autoGain, change.autoGain ? 1.0f : 0.0f);
        set (ParameterIDs::bypass, change.bypass ? 1.0f : 0.0f);
        set (ParameterIDs::bias, change.bias);
        set (ParameterIDs::dynamics, change.dynamics);
        set (ParameterIDs::lowGuard, static_cast<float> (change.lowGuard));
    }
} // namespace

TEST_F (RealtimeAllocationTest, ProcessBlockAllocatesNothingAfterPrepare)
{
    constexpr int maxBlockSize = 512;

    for (int numChannels : { 1, 2 })
    {
        std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
        auto* processor = dynamic_cast<VelmorDeckShaverAudioProcessor*> (created.get());
        ASSERT_NE (processor, nullptr);

        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        ASSERT_TRUE (processor->setBusesLayout (test::makeLayout (set, set)));

        processor->prepareToPlay (48000.0, maxBlockSize);
        ASSERT_EQ (processor->getTotalNumOutputChannels(), numChannels);

        juce::AudioBuffer<float> buffer (numChannels, maxBlockSize);
        juce::MidiBuffer midi;
        auto phase = 0.0;

        for (int mode = 0; mode < 5; ++mode)
        {
            for (int oversampling = 0; oversampling < 3; ++oversampling)
            {
                setPlainParameterValue (processor->getParameterState(), ParameterIDs::mode, static_cast<float> (mode));
                setPlainParameterValue (processor->getParameterState(), ParameterIDs::oversampling, static_cast<float> (oversampling));

                for (const auto& change : blockChanges)
                {
                    SCOPED_TRACE (testing::Message() << numChannels << " channels, mode " << mode << ", oversampling "
                                                     << oversampling << ", block of " << change.length);
                    applyChange (*processor, change);

                    buffer.setSize (numChannels, change.length, false, false, true);

                    for (int channel = 0; channel < numChannels; ++channel)
                        for (int i = 0; i < change.length; ++i)
                            buffer.setSample (channel, i, static_cast<float> (0.8 * std::sin (phase + 0.05 * i + channel)));

                    phase += 0.05 * change.length;

                    {
                        CountedRegion counted;
                        processor->processBlock (buffer, midi);
                    }

                    EXPECT_EQ (allocationCount.load(), 0);
                    EXPECT_EQ (deallocationCount.load(), 0);
                }
            }
        }

        processor->releaseResources();
    }
}

TEST_F (RealtimeAllocationTest, ClapProcessAndFlushAllocateNothingAfterActivation)
{
    constexpr std::uint32_t maxFrames = 512;

    ASSERT_TRUE (clap::entryInit (""));
    {
        const auto& factory = *static_cast<const clap::PluginFactory*> (clap::entryGetFactory (clap::pluginFactoryId));
        clap::testing::HostedPlugin host (factory, clap::getPluginDefinition().descriptor->id);
        ASSERT_TRUE (host.initialised());
        const auto& plugin = host.get();
        const auto* params = host.extension<clap::PluginParams> (clap::extParams);
        ASSERT_NE (params, nullptr);
        const auto all = clap::testing::listParams (host);
        ASSERT_FALSE (all.empty());

        ASSERT_TRUE (plugin.activate (&plugin, 48000.0, 1, maxFrames));
        ASSERT_TRUE (plugin.startProcessing (&plugin));

        std::vector<float> left (2 * maxFrames), right (2 * maxFrames);
        float* channels[] = { left.data(), right.data() };
        clap::AudioBuffer buffer { channels, nullptr, 2, 0, 0 };
        clap::testing::InputEventList in;
        clap::testing::OutputEventRecorder out;
        out.events.reserve (4096);

        // Every parameter moves between blocks, through the host's events, so
        // modes, oversampling and ramps change while the calls are counted;
        // the longest block is more than the layer was activated for.
        for (int block = 0; block < 60; ++block)
        {
            SCOPED_TRACE (testing::Message() << "block " << block);
            in.clear();

            for (size_t i = 0; i < all.size(); ++i)
            {
                const auto& info = all[i].info;
                const auto position = static_cast<double> ((block * 7 + static_cast<int> (i) * 3) % 11) / 10.0;
                in.addParamValue (info.id, info.minValue + (info.maxValue - info.minValue) * position, static_cast<std::uint32_t> (i));
            }

            const auto frames = static_cast<std::uint32_t> (block % 3 == 0 ? 2 * maxFrames : 1 + (block * 97) % maxFrames);

            for (std::uint32_t i = 0; i < frames; ++i)
                left[i] = right[i] = static_cast<float> (0.7 * std::sin (0.03 * (block * 1000 + static_cast<int> (i))));

            clap::Process data {};
            data.framesCount = frames;
            data.audioInputs = &buffer;
            data.audioOutputs = &buffer;
            data.audioInputsCount = 1;
            data.audioOutputsCount = 1;
            data.inEvents = in.get();
            data.outEvents = out.get();

            {
                CountedRegion counted;
                EXPECT_EQ (plugin.process (&plugin, &data), clap::processContinue);
                params->flush (&plugin, in.get(), out.get());
            }

            EXPECT_EQ (allocationCount.load(), 0);
            EXPECT_EQ (deallocationCount.load(), 0);
        }

        plugin.stopProcessing (&plugin);
        plugin.deactivate (&plugin);
    }
    clap::entryDeinit();
}

TEST_F (RealtimeAllocationTest, CounterSeesAllocations)
{
    // Guards the proof itself: an allocation inside a counted region is seen.
    {
        CountedRegion counted;
        auto* object = new int (3);
        delete object;
        juce::HeapBlock<float> block (64);
    }

    EXPECT_GE (allocationCount.load(), 1);
    EXPECT_GE (deallocationCount.load(), 1);
#if defined(__GLIBC__)
    EXPECT_GE (allocationCount.load(), 2) << "malloc-based buffers are counted too";
#endif
}
} // namespace vlm
