// Proves that block processing allocates nothing: only the allocations made on
// the test thread while processBlock, or the CLAP layer's process and flush,
// runs are counted (CountingAllocator).

#include "CountingAllocator.h"
#include "ProcessorTestSupport.h"
#include "clap/ClapTestHost.h"
#include "clap/wrapper/PluginDefinition.h"

#include "engine/ParameterLayout.h"

#include <gtest/gtest.h>

namespace vlm
{
namespace
{
    // The message manager is created before the first test and deleted after the last. Processors
    // and hosted plugins are local to the test bodies, so they are gone by the time it is deleted.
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
        // Samples in the block, at most the 512 that prepareToPlay is given in the test; a longer
        // row would break that promise to the processor.
        int length;
        float inputDb, drive, character, tone, ceilingDb, mix, outputDb;
        bool autoGain, bypass;
        float bias, dynamics;
        // A choice index, not a frequency. applyChange casts it to float because the parameter is
        // set by plain value; the rows use 0 to 4.
        int lowGuard;
    };

    // Input, ceiling and output gains differ from one row to the next, and from the last row back
    // to the first, so their targets move with each row. The one-sample block is far shorter than
    // a ramp, so the block after it starts while ramps are still running.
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
        // createPluginFilter returns an owning raw pointer, which the unique_ptr takes over; the
        // cast gives access to getParameterState without taking ownership.
        std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
        auto* processor = dynamic_cast<VelmorDeckShaverAudioProcessor*> (created.get());
        ASSERT_NE (processor, nullptr);

        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        // The bus layout has to be settled before prepareToPlay, which prepares for the channel
        // count in force at that moment.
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
                // Setting the parameters stays outside the counted region, while the processor's
                // reaction to a new mode or rate inside processBlock falls within it. With six
                // rows this makes 5 x 3 x 6 = 90 counted blocks per channel layout.
                setPlainParameterValue (processor->getParameterState(), ParameterIDs::mode, static_cast<float> (mode));
                setPlainParameterValue (processor->getParameterState(), ParameterIDs::oversampling, static_cast<float> (oversampling));

                for (const auto& change : blockChanges)
                {
                    SCOPED_TRACE (testing::Message() << numChannels << " channels, mode " << mode << ", oversampling "
                                                     << oversampling << ", block of " << change.length);
                    applyChange (*processor, change);

                    // The block gets exactly the row's length. Old contents need not be kept,
                    // since the loop below refills them, and the last argument lets a shorter
                    // buffer reuse its storage.
                    buffer.setSize (numChannels, change.length, false, false, true);

                    for (int channel = 0; channel < numChannels; ++channel)
                        for (int i = 0; i < change.length; ++i)
                            buffer.setSample (channel, i, static_cast<float> (0.8 * std::sin (phase + 0.05 * i + channel)));

                    // Carrying the phase on keeps the sine continuous across block edges; a block
                    // of 512 samples adds 25.6 radians.
                    phase += 0.05 * change.length;

                    {
                        // The inner scope closes the region before the expectations run, so
                        // GoogleTest's own work stays out of the totals read below.
                        test::CountedRegion counted;
                        processor->processBlock (buffer, midi);
                    }

                    EXPECT_EQ (test::countedAllocations(), 0);
                    EXPECT_EQ (test::countedDeallocations(), 0);
                }
            }
        }

        processor->releaseResources();
    }
}

TEST_F (RealtimeAllocationTest, ClapProcessAndFlushAllocateNothingAfterActivation)
{
    constexpr std::uint32_t maxFrames = 512;

    // The entry has to be initialised before its factory is asked for. The block that follows
    // makes sure the hosted plugin is destroyed before entryDeinit.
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
        // One description serves as both input and output, so the plugin works in place on left
        // and right. The null pointer stands where 64-bit channels would go.
        clap::AudioBuffer buffer { channels, nullptr, 2, 0, 0 };
        clap::testing::InputEventList in;
        clap::testing::OutputEventRecorder out;
        // Output events are recorded while the count runs, so their room is reserved up front. The
        // list is not cleared between blocks: the 4096 entries have to last for all 60.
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
                // Gives a position from 0 to 1 in tenths: block 1, parameter 2 gives (7 + 6) % 11
                // = 2, so 0.2. The next block shifts the remainder by 7, so no parameter keeps its
                // position.
                const auto position = static_cast<double> ((block * 7 + static_cast<int> (i) * 3) % 11) / 10.0;
                in.addParamValue (info.id, info.minValue + (info.maxValue - info.minValue) * position, static_cast<std::uint32_t> (i));
            }

            // Blocks 0, 3, 6 and so on have 1024 frames; the others have 1 to 512, for example 98
            // in block 1 and 195 in block 2.
            const auto frames = static_cast<std::uint32_t> (block % 3 == 0 ? 2 * maxFrames : 1 + static_cast<std::uint32_t> (block * 97) % maxFrames);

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
                test::CountedRegion counted;
                // The comparison itself runs inside the counted region. GoogleTest builds a
                // message when it fails, so a wrong return status can also show up as allocations.
                EXPECT_EQ (plugin.process (&plugin, &data), clap::processContinue);
                params->flush (&plugin, in.get(), out.get());
            }

            EXPECT_EQ (test::countedAllocations(), 0);
            EXPECT_EQ (test::countedDeallocations(), 0);
        }

        plugin.stopProcessing (&plugin);
        plugin.deactivate (&plugin);
    }
    clap::entryDeinit();
}

TEST_F (RealtimeAllocationTest, CounterSeesAllocations)
{
    // Guards the proof itself: an allocation inside a counted region is seen.
    // The pointers escape, so that the compiler cannot drop an unused pair.
    [[maybe_unused]] static void* volatile escaped = nullptr;

    {
        test::CountedRegion counted;
        auto* object = new int (3);
        escaped = object;
        delete object;
        // The block is declared after the region and so destroyed before it: its release is
        // counted as well.
        juce::HeapBlock<float> block (64);
        escaped = block.get();
    }

    EXPECT_GE (test::countedAllocations(), 1);
    EXPECT_GE (test::countedDeallocations(), 1);
#if defined(__GLIBC__)
    // The int gives the first allocation and the HeapBlock, which uses malloc, the second. On
    // other platforms the test asks just for the one made by new.
    EXPECT_GE (test::countedAllocations(), 2) << "malloc-based buffers are counted too";
#endif
}
} // namespace vlm
