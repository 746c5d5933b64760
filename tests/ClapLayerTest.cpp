// The CLAP layer around a small probe processor, driven through the same test
// host: what reaches the processor, and what the processor's own parameter
// changes send back to the host.

#include "CountingAllocator.h"
#include "clap/ClapTestHost.h"
#include "clap/wrapper/PluginDefinition.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

using namespace vlm::clap;
using namespace vlm::clap::testing;

namespace
{
// Starts every saved state. restore() refuses data that does not begin with these five bytes.
constexpr const char* stateMagic = "PROBE";

// Above the megabyte that the test of small pieces hands over.
constexpr std::size_t probeMaxStateSize = 2u << 20;

// Records what each call hands it in plain fields, which the tests read once the call has returned
// or its thread has been joined. Only holdInBlock and insideBlock are atomic, because they are
// touched while another thread is inside processBlock().
class ProbeProcessor final : public juce::AudioProcessor
{
public:
    ProbeProcessor()
        : AudioProcessor (BusesProperties()
                              .withInput ("In", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Out", juce::AudioChannelSet::stereo(), true))
    {
        // addParameter() takes ownership, so the raw pointers stay valid for as long as the
        // processor does. The range of -24 to 12 is what the limiting tests rely on: 100 has to
        // arrive as 12.
        addParameter (gain = new juce::AudioParameterFloat (juce::ParameterID { "gain", 1 }, "Gain", juce::NormalisableRange<float> (-24.0f, 12.0f, 0.01f), 0.0f, juce::AudioParameterFloatAttributes().withLabel ("dB")));
        // Added second, so it has parameter index 1, which the test of ids asks for. Its values
        // run from 0 to 2 and start at 1.
        addParameter (shape = new juce::AudioParameterChoice (juce::ParameterID { "shape", 1 }, "Shape", juce::StringArray { "Soft", "Hard", "Fold" }, 1));
        addParameter (enabled = new juce::AudioParameterBool (juce::ParameterID { "enabled", 1 }, "Enabled", true));
        // The plugin factory creates the processor out of the fixture's sight. This pointer is how
        // SetUp() gets hold of it.
        latest = this;
    }

    ~ProbeProcessor() override
    {
        // Clears the pointer only if it still refers to this object, so that destroying an older
        // probe does not hide a newer one.
        if (latest == this)
            latest = nullptr;
    }

    const juce::String getName() const override { return "Probe"; }
    void prepareToPlay (double, int maxBlock) override { preparedBlock = maxBlock; }
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // Taken once per call, so it shows the value the parameter had when the block began, and
        // the whole block is scaled by it.
        gainSeen = gain->get();
        largestBlock = juce::jmax (largestBlock, buffer.getNumSamples());
        framesSeen += buffer.getNumSamples();

        // The exchange clears the request as it reads it, so just one call makes the change. The
        // argument is normalised: 1.0 is the last choice, index 2.
        if (std::exchange (changeShapeWhileProcessing, false))
            shape->setValueNotifyingHost (1.0f);

        if (holdInBlock)
        {
            // Set before the wait begins, so whoever sees it true knows the block is under way.
            // Nothing sets it back to false, so it serves for one held block per probe.
            insideBlock = true;

            while (holdInBlock)
                std::this_thread::yield();
        }

        buffer.applyGain (juce::Decibels::decibelsToGain (gainSeen));
    }

    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& dest) override
    {
        dest.replaceAll (stateMagic, std::strlen (stateMagic));
        // Two raw floats follow the magic, making 5 + 8 = 13 bytes. The enabled parameter is not
        // part of the state.
        const float values[] = { gain->get(), (float) shape->getIndex() };
        dest.append (values, sizeof (values));
    }

    void setStateInformation (const void* data, int size) override
    {
        restore (data, size);
    }

    // Tells whether the data was accepted, which setStateInformation() has no way to return.
    // Refused data leaves the parameters and the load count as they were.
    bool restore (const void* data, int size)
    {
        const auto magic = std::strlen (stateMagic);

        // The size is tested first, so memcmp never reads past the end of short data. Just 13
        // bytes pass, neither fewer nor more.
        if (size != (int) (magic + 2 * sizeof (float)) || std::memcmp (data, stateMagic, magic) != 0)
            return false;

        // Counted only after the checks, so a test can tell a refused state from a loaded one.
        ++stateLoads;
        float values[2];
        // The floats start at offset 5, which is not aligned for a float, so they are copied out
        // rather than read through a cast pointer.
        std::memcpy (values, static_cast<const char*> (data) + magic, sizeof (values));
        *gain = values[0];
        *shape = (int) values[1];
        return true;
    }

    static bool restoreState (juce::AudioProcessor& processor, const void* data, int size)
    {
        // The cast holds because the creator in the same plugin definition makes nothing but
        // ProbeProcessor objects.
        return static_cast<ProbeProcessor&> (processor).restore (data, size);
    }

    static inline ProbeProcessor* latest = nullptr;

    juce::AudioParameterFloat* gain = nullptr;
    juce::AudioParameterChoice* shape = nullptr;
    juce::AudioParameterBool* enabled = nullptr;

    // NaN compares equal to nothing, so a test that expects a gain fails if no block has reached
    // the processor.
    float gainSeen = std::nanf ("");
    int preparedBlock = 0;
    int largestBlock = 0;
    int framesSeen = 0;
    int stateLoads = 0;
    bool changeShapeWhileProcessing = false;
    // While set, a block waits inside processBlock (after saying so in insideBlock).
    std::atomic<bool> holdInBlock { false };
    std::atomic<bool> insideBlock { false };
};

// The null entry marks the end of the list.
const char* const features[] = { "audio-effect", nullptr };
const PluginDescriptor descriptor { abiVersion, "test.probe", "Probe", "Test", "", "", "", "1.0.0", "", features };
} // namespace

const PluginDefinition& vlm::clap::getPluginDefinition()
{
    // Static, so the returned reference stays valid. It ties together the function that creates
    // the probe, the one that restores its state and the largest state it takes.
    static const PluginDefinition definition { &descriptor, []() -> juce::AudioProcessor*
                                               { return new ProbeProcessor(); },
                                               ProbeProcessor::restoreState,
                                               probeMaxStateSize };
    return definition;
}

namespace
{
// Gives each test a freshly created plugin. The tests act from both sides: as the host through the
// plugin's functions, and as the processor through the probe pointer.
class ClapLayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (entryInit (""));
        const auto& factory = *static_cast<const PluginFactory*> (entryGetFactory (pluginFactoryId));
        host = std::make_unique<HostedPlugin> (factory, "test.probe");
        ASSERT_TRUE (host->initialised());
        // Has to come after the HostedPlugin is made, since the probe's constructor is what sets
        // the pointer.
        probe = ProbeProcessor::latest;
        ASSERT_NE (probe, nullptr);
        params = host->extension<PluginParams> (extParams);
    }

    void TearDown() override
    {
        // The plugin goes before the entry it came from is shut down. From here on the probe
        // pointer must not be used.
        host.reset();
        entryDeinit();
    }

    // Looks an id up by the displayed name, such as "Gain", not by the identifier "gain" that the
    // id is hashed from.
    Id idOf (const char* name) const
    {
        if (const auto s = findParam (*host, name))
            return s->info.id;

        // The ASSERT macros return without a value and so cannot be used here. The failure is
        // recorded and the test carries on with an id that means no parameter.
        ADD_FAILURE() << "no parameter " << name;
        return invalidId;
    }

    void activate (std::uint32_t maxFrames = 256)
    {
        ASSERT_TRUE (host->get().activate (&host->get(), 48000.0, 1, maxFrames));
        ASSERT_TRUE (host->get().startProcessing (&host->get()));
    }

    // One block of a constant 0.5 in both channels, in place.
    std::vector<float> process (std::uint32_t frames, const InputEventList& in, OutputEventRecorder& out, std::uint32_t outputChannels = 2, bool withInput = true)
    {
        std::vector<float> left (frames, 0.5f), right (frames, 0.5f);
        float* channels[] = { left.data(), right.data() };
        // One buffer serves as input and output, so the samples returned are what the plugin left
        // in the left channel. With outputChannels at 1 the array still holds two pointers, but
        // only the first is announced.
        AudioBuffer buffer { channels, nullptr, outputChannels, 0, 0 };
        Process data {};
        data.framesCount = frames;
        data.audioInputs = &buffer;
        data.audioOutputs = &buffer;
        // Without input the pointer stays set and only the count says there is none, so the plugin
        // has to go by the count.
        data.audioInputsCount = withInput ? 1 : 0;
        data.audioOutputsCount = 1;
        data.inEvents = in.get();
        data.outEvents = out.get();
        EXPECT_EQ (host->get().process (&host->get(), &data), processContinue);
        return left;
    }

    std::unique_ptr<HostedPlugin> host;
    ProbeProcessor* probe = nullptr;
    const PluginParams* params = nullptr;
};

TEST_F (ClapLayer, ParameterIdsAreStableHashesOfTheParameterIds)
{
    EXPECT_EQ (idOf ("Gain"), 0x1b5426feu); // FNV-1a of "gain", top bit cleared
    EXPECT_NE (idOf ("Shape"), idOf ("Enabled"));

    ParamInfo info {};
    ASSERT_TRUE (params->getInfo (&host->get(), 1, &info));
    // Compares the whole set of flags, so an extra flag fails as surely as a missing one.
    EXPECT_EQ (info.flags, (std::uint32_t) (paramIsAutomatable | paramIsStepped | paramIsEnum));
    EXPECT_EQ (info.minValue, 0.0);
    EXPECT_EQ (info.maxValue, 2.0);
    // Values cross this interface in plain units: the default is the index 1, not the normalised
    // 0.5.
    EXPECT_EQ (info.defaultValue, 1.0);
}

TEST_F (ClapLayer, TextThatIsNotWellFormedUtf8IsRefused)
{
    struct Case
    {
        const char* name;
        const char* text;
        std::optional<double> expected; // unset: refused
    };

    // A lead byte promising more bytes than follow once let the framework's
    // string read past the end of the text.
    const Case cases[] = {
        { "three-byte lead before a four-byte lead", ";\xe9\xf4", {} },
        { "lead byte at the end", "-6\xc3", {} },
        { "continuation byte alone", "\x80-6", {} },
        { "five-byte lead", "\xf8\x88\x80\x80\x80", {} },
        { "lead byte in front of the label", "-6\xe2 dB", {} },
        // Over-long forms decode to fewer bytes than they hold, which the
        // framework's strings do not size for; "\xc0\xae" reads as a point.
        { "two-byte form of the point", "-6\xc0\xae"
                                        "5",
          {} },
        { "four-byte form of a digit", "-\xf0\x80\x80\xb6", {} },
        { "three-byte form of a letter after the number", "-6\xe0\x81\x81", {} },
        { "surrogate", "-6\xed\xa0\x80", {} },
        { "beyond the largest code point", "-6\xf4\x90\x80\x80", {} },
        { "the largest code point", "\xf4\x8f\xbf\xbf", 0.0 },
        { "well formed, not a number", "\xc3\xa9", 0.0 },
        { "plain text with the label", "-6 dB", -6.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Lies outside the parameter's range, so a call that accepts the text without writing a
        // value does not pass unnoticed.
        double value = 123.0;
        const auto accepted = params->textToValue (&host->get(), idOf ("Gain"), c.text, &value);
        EXPECT_EQ (accepted, c.expected.has_value());

        // Keeps the empty optional from being read when a text is accepted that should have been
        // refused.
        if (accepted && c.expected.has_value())
        {
            EXPECT_DOUBLE_EQ (value, *c.expected);
        }
    }
}

TEST_F (ClapLayer, TextThatReadsAsNoUsableNumberIsRefused)
{
    // So is an exponent longer than the framework's reader can add up.
    for (const auto* text : { "nan", "NaN dB", "-nan", " nan ", "1e0000777777777777", "-2E+99999 dB" })
    {
        double value = 123.0;
        EXPECT_FALSE (params->textToValue (&host->get(), idOf ("Gain"), text, &value)) << text << " gave " << value;
    }

    // Infinities are numbers beyond the range, limited like any other.
    double value = 0.0;
    ASSERT_TRUE (params->textToValue (&host->get(), idOf ("Gain"), "inf", &value));
    EXPECT_EQ (value, 12.0);
    // Leading zeros in the exponent do not make it too long: this reads as -1 times 10 to the
    // power 1, which is -10.
    ASSERT_TRUE (params->textToValue (&host->get(), idOf ("Gain"), "-1e00001 dB", &value));
    EXPECT_EQ (value, -10.0);
}

TEST_F (ClapLayer, HostValuesReachTheProcessorAtTheStartOfTheirBlock)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, double>> events;
        float expectedGain;
    };

    // The cases run one after another on the same plugin, so each starts from the gain the last
    // one left. The NaN case therefore sets 3 first, to know what must remain.
    const Case cases[] = {
        { "single value", { { "Gain", -12.0 } }, -12.0f },
        { "later event wins", { { "Gain", -12.0 }, { "Gain", 6.0 } }, 6.0f },
        { "beyond the range is limited", { { "Gain", 100.0 } }, 12.0f },
        { "NaN is ignored", { { "Gain", 3.0 }, { "Gain", std::nan ("") } }, 3.0f },
    };

    activate();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        InputEventList in;
        std::uint32_t time = 0;

        // Times rise by 50, so the second event falls on frame 100. Its value still applies from
        // frame 0: in the second case the first sample is already scaled by 6 dB, to about 0.998.
        for (auto& [name, value] : c.events)
            in.addParamValue (idOf (name), value, time += 50);

        // An unknown id must be passed over without spoiling the events before it.
        in.addParamValue (0x12345, 1.0); // no such parameter
        OutputEventRecorder out;
        const auto output = process (256, in, out);

        EXPECT_FLOAT_EQ (probe->gainSeen, c.expectedGain);
        EXPECT_NEAR (output.front(), 0.5f * juce::Decibels::decibelsToGain (c.expectedGain), 1.0e-5f);
        EXPECT_TRUE (out.events.empty()) << "host values were echoed back";
    }
}

TEST_F (ClapLayer, EditorChangesReachTheHostAsGestures)
{
    const auto gainId = idOf ("Gain");

    // A change without a gesture of its own is wrapped in one.
    probe->gain->setValueNotifyingHost (probe->gain->convertTo0to1 (-6.0f));
    // No block is running to carry the change out, so the layer has to ask the host for a flush.
    EXPECT_EQ (host->flushRequests.load(), 1);

    OutputEventRecorder out;
    params->flush (&host->get(), nullptr, out.get());
    ASSERT_EQ (out.events.size(), 3u);
    EXPECT_EQ (out.events[0].type, eventParamGestureBegin);
    EXPECT_EQ (out.events[0].size, sizeof (ParamGestureEvent));
    EXPECT_EQ (out.events[1].type, eventParamValue);
    EXPECT_EQ (out.events[1].size, sizeof (ParamValueEvent));
    // The value has travelled in normalised form, (-6 + 24) / 36 = 0.5, and back again, hence the
    // tolerance.
    EXPECT_NEAR (out.events[1].value, -6.0, 1.0e-4);
    EXPECT_EQ (out.events[2].type, eventParamGestureEnd);

    for (auto& e : out.events)
        EXPECT_EQ (e.paramId, gainId);

    // A drag: one gesture around several values.
    probe->gain->beginChangeGesture();
    probe->gain->setValueNotifyingHost (probe->gain->convertTo0to1 (-3.0f));
    probe->gain->setValueNotifyingHost (probe->gain->convertTo0to1 (-2.0f));
    probe->gain->endChangeGesture();

    OutputEventRecorder drag;
    params->flush (&host->get(), nullptr, drag.get());
    // Begin, two values, end: values inside an open gesture are not wrapped a second time.
    ASSERT_EQ (drag.events.size(), 4u);
    EXPECT_EQ (drag.events[0].type, eventParamGestureBegin);
    EXPECT_NEAR (drag.events[1].value, -3.0, 1.0e-4);
    EXPECT_NEAR (drag.events[2].value, -2.0, 1.0e-4);
    EXPECT_EQ (drag.events[3].type, eventParamGestureEnd);

    OutputEventRecorder empty;
    // The flush before took everything that was waiting, so a second one finds nothing.
    params->flush (&host->get(), nullptr, empty.get());
    EXPECT_TRUE (empty.events.empty());
}

TEST_F (ClapLayer, ChangesWhileProcessingGoOutWithTheNextBlock)
{
    activate();
    // Read after activation, so that requests made up to then do not count.
    const auto flushesBefore = host->flushRequests.load();

    probe->shape->setValueNotifyingHost (probe->shape->convertTo0to1 (2.0f));
    EXPECT_EQ (host->flushRequests.load(), flushesBefore) << "no flush needed while processing";

    InputEventList in;
    OutputEventRecorder out;
    process (64, in, out);
    ASSERT_EQ (out.events.size(), 3u);
    EXPECT_EQ (out.events[1].paramId, idOf ("Shape"));
    EXPECT_EQ (out.events[1].value, 2.0);

    // The processor changing a parameter inside its block sends it with that block.
    probe->changeShapeWhileProcessing = true;
    OutputEventRecorder inside;
    process (64, in, inside);
    // Just the value this time, with no gesture around it. Shape was already at 2, so a change is
    // sent even when the value stays the same.
    ASSERT_EQ (inside.events.size(), 1u);
    EXPECT_EQ (inside.events[0].type, eventParamValue);
    EXPECT_EQ (inside.events[0].paramId, idOf ("Shape"));
    EXPECT_EQ (inside.events[0].value, 2.0);
}

TEST_F (ClapLayer, RefusedStateNeverReachesTheProcessor)
{
    MemoryInput junk ({ 'J', 'U', 'N', 'K', '!', '!', '!' });
    EXPECT_FALSE (host->extension<PluginState> (extState)->load (&host->get(), junk.get()));
    EXPECT_EQ (probe->stateLoads, 0);
    EXPECT_EQ (host->valueRescans.load(), 0);
    EXPECT_FALSE (host->logMessages.empty());

    *probe->gain = -9.0f;
    MemoryOutput saved (3);
    ASSERT_TRUE (host->extension<PluginState> (extState)->save (&host->get(), saved.get()));
    *probe->gain = 0.0f;
    OutputEventRecorder edits;
    params->flush (&host->get(), nullptr, edits.get());
    // Setting the gain to -9 and back to 0 makes two changes of three events each. Flushing them
    // here leaves nothing waiting, so the flush after the load shows only what the load itself
    // caused.
    EXPECT_EQ (edits.events.size(), 6u);

    MemoryInput good (saved.bytes, 2);
    EXPECT_TRUE (host->extension<PluginState> (extState)->load (&host->get(), good.get()));
    EXPECT_EQ (probe->stateLoads, 1);
    EXPECT_EQ (probe->gain->get(), -9.0f);
    // Still one in all: the refused load asked for no rescan, the accepted one tells the host to
    // read the values again.
    EXPECT_EQ (host->valueRescans.load(), 1);

    OutputEventRecorder out;
    params->flush (&host->get(), nullptr, out.get());
    EXPECT_TRUE (out.events.empty()) << "a state load is not reported back as edits";
}

TEST_F (ClapLayer, AStateHandedOverInSmallPiecesIsNotCopiedOncePerPiece)
{
    // A megabyte in 11-byte pieces: a buffer grown by each piece would be
    // reallocated (and copied whole) some 95000 times.
    const std::vector<std::uint8_t> junk (1 << 20, 'J');
    MemoryInput input (junk, 11);
    const auto pieces = (int) junk.size() / 11;

    // Starts as true, so the refusal checked below has to come from load() itself.
    bool loaded = true;
    int allocations = 0;
    {
        vlm::test::CountedRegion counting;
        loaded = host->extension<PluginState> (extState)->load (&host->get(), input.get());
        // Read while the region is still open, so that only the load is measured.
        allocations = vlm::test::countedAllocations();
    }

    EXPECT_FALSE (loaded);
    EXPECT_EQ (probe->stateLoads, 0);
    // 1048576 / 11 gives 95325 pieces and so a limit of 95 allocations. A buffer that doubles
    // needs only about 20 to reach a megabyte.
    EXPECT_LT (allocations, pieces / 1000) << "allocations while reading " << pieces << " pieces";
}

TEST_F (ClapLayer, AStreamLongerThanTheProcessorTakesIsRefusedAsSoonAsItShows)
{
    // A stream that never ends, as a device would be.
    struct Endless
    {
        std::uint64_t handedOver = 0;
        InputStream stream {};
    } endless;

    endless.stream.ctx = &endless;
    // A lambda without captures converts to the plain function pointer the stream needs. It finds
    // its counter through ctx instead.
    endless.stream.read = [] (const InputStream* s, void* buffer, std::uint64_t size) -> std::int64_t
    {
        auto& self = *static_cast<Endless*> (s->ctx);
        std::memset (buffer, 'J', (size_t) size);
        self.handedOver += size;
        // Grants every request in full, so handedOver is the sum of the sizes the layer asked for.
        return (std::int64_t) size;
    };

    EXPECT_FALSE (host->extension<PluginState> (extState)->load (&host->get(), &endless.stream));
    // The one byte past the limit is what tells a stream that is too long from one that just fits.
    // Reading must stop there, at 2097153 bytes.
    EXPECT_EQ (endless.handedOver, probeMaxStateSize + 1);
    EXPECT_EQ (probe->stateLoads, 0);
    EXPECT_FALSE (host->logMessages.empty());
}

TEST_F (ClapLayer, LongBlocksAreSplitAndMissingChannelsAreSilent)
{
    activate (64);
    EXPECT_EQ (probe->preparedBlock, 64);

    InputEventList in;
    OutputEventRecorder out;
    // 200 frames with a maximum of 64 reach the processor as 64 + 64 + 64 + 8. The last sample is
    // checked to show that the short remainder is handled too.
    const auto output = process (200, in, out);
    EXPECT_EQ (probe->framesSeen, 200);
    EXPECT_EQ (probe->largestBlock, 64);
    EXPECT_FLOAT_EQ (output.back(), 0.5f);

    // A host giving one output channel and no input gets silence, and nothing is written beyond.
    const auto silent = process (32, in, out, 1, false);
    // The buffer went in filled with 0.5, so a zero here was written by the plugin.
    EXPECT_FLOAT_EQ (silent.front(), 0.0f);
}

TEST_F (ClapLayer, SuspendingWaitsForTheRunningBlock)
{
    activate (64);
    // Set before the thread starts, otherwise the block could run through without waiting.
    probe->holdInBlock = true;
    std::thread audio ([this]
                       {
                           InputEventList in;
                           OutputEventRecorder out;
                           process (64, in, out); });

    // Suspending must begin only once the block is inside the processor, or there would be nothing
    // for it to wait for.
    while (! probe->insideBlock)
        std::this_thread::yield();

    std::atomic<bool> suspended { false };
    std::thread other ([&]
                       {
                           probe->suspendProcessing (true);
                           // Reached only when suspendProcessing() has returned, so the flag shows
                           // whether that call is still waiting.
                           suspended = true; });

    // The block is still running: suspending must not have returned.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_FALSE (suspended.load());

    // Has to come before the joins: the audio thread spins until this is false, and the other one
    // waits for the audio thread.
    probe->holdInBlock = false;
    audio.join();
    other.join();
    EXPECT_TRUE (suspended.load());
}

TEST_F (ClapLayer, BlocksComeOutSilentWhileSuspendedOrWhileTheLockIsHeld)
{
    activate (64);
    InputEventList in;
    OutputEventRecorder out;

    const struct
    {
        const char* name;
        bool suspend, holdLock;
    } rows[] = { { "suspended", true, false }, { "lock held by another thread", false, true } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Passes false in the second row, which lifts the suspension of the first, so each row has
        // a single cause for its silence.
        probe->suspendProcessing (row.suspend);
        const auto framesBefore = probe->framesSeen;
        std::vector<float> output;

        if (row.holdLock)
        {
            // JUCE's lock can be taken again by the thread that holds it, so the block has to run
            // on another thread to find it taken.
            const juce::ScopedLock held (probe->getCallbackLock());
            std::thread audio ([&]
                               { output = process (64, in, out); });
            // Joined while the lock is still held: a block that waited for the lock instead of
            // going silent would hang here.
            audio.join();
        }
        else
        {
            output = process (64, in, out);
        }

        EXPECT_EQ (probe->framesSeen, framesBefore) << "the processor never saw the block";
        EXPECT_TRUE (std::all_of (output.begin(), output.end(), [] (float x)
                                  { return x == 0.0f; }));
    }

    probe->suspendProcessing (false);
    // Sound returns at once, and at 0 dB the 0.5 passes unchanged, so neither kind of silence
    // leaves anything behind.
    EXPECT_FLOAT_EQ (process (64, in, out).front(), 0.5f);
}

TEST_F (ClapLayer, AFloodOfChangesIsDroppedWithAWarning)
{
    // Nothing collects the changes during the loop, so they pile up until no more fit. Each value
    // differs from the one before it.
    for (int i = 0; i < 2000; ++i)
        probe->gain->setValueNotifyingHost ((float) (i % 100) / 100.0f);

    EXPECT_FALSE (host->logMessages.empty());

    OutputEventRecorder out;
    params->flush (&host->get(), nullptr, out.get());
    EXPECT_GT (out.events.size(), 0u);
    // Each change is a begin, a value and an end. A remainder would mean that a gesture was cut
    // off partway, for instance begun but not ended.
    EXPECT_EQ (out.events.size() % 3, 0u) << "a change is sent whole or not at all";
}
} // namespace
