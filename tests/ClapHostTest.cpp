// Loads the built CLAP module and drives it as a CLAP host would.

#include "FontLicenceCases.h"
#include "XmlBoundsCases.h"
#include "clap/ClapTestHost.h"
#if ! defined(_WIN32)
#include "clap/X11Parent.h"
#include "x11/X11Inspector.h"
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

using namespace vlm::clap;
using namespace vlm::clap::testing;

namespace
{
// Used twice over: the factory is asked for this id, and the descriptor must report the same one.
// A change of the module's identity therefore has to be made here too.
constexpr const char* pluginId = "com.velmoraudio.velmor-shaver-ryn-demo";
constexpr double pi = 3.14159265358979323846; // M_PI is not standard C++ (MinGW leaves it out)

// The value starts as NaN, so a getValue that returns without writing cannot pass for a real
// reading: NaN compares unequal even to itself, and later equality checks fail as well.
double valueOf (const HostedPlugin& p, Id id)
{
    double value = std::nan ("");
    EXPECT_TRUE (p.extension<PluginParams> (extParams)->getValue (&p.get(), id, &value));
    return value;
}

// The buffer is zeroed first, so a call that writes nothing gives an empty string, and a text of
// up to 127 characters keeps its closing zero.
std::string textOf (const HostedPlugin& p, Id id, double value)
{
    char buffer[128] {};
    EXPECT_TRUE (p.extension<PluginParams> (extParams)->valueToText (&p.get(), id, value, buffer, sizeof (buffer)));
    return buffer;
}

// Values come in the order of listParams, so two results can be compared element by element,
// whether they are from one instance at two moments or from two instances.
std::vector<double> allValues (const HostedPlugin& p)
{
    std::vector<double> values;

    for (auto& s : listParams (p))
        values.push_back (valueOf (p, s.info.id));

    return values;
}

// Sets parameters outside processing, as a host does through flush.
void setParams (const HostedPlugin& p, const std::vector<std::pair<Id, double>>& values)
{
    InputEventList in;

    for (auto& [id, value] : values)
        in.addParamValue (id, value);

    // flush takes an output list as well as an input list; what the plug-in writes to it is
    // dropped here.
    OutputEventRecorder out;
    p.extension<PluginParams> (extParams)->flush (&p.get(), in.get(), out.get());
}

// A chunk in the framework's binary XML form ("VC2!", the text's length, the
// text and a zero byte) around the given XML text.
std::vector<std::uint8_t> binaryXmlChunk (const std::string& text)
{
    std::vector<std::uint8_t> chunk { 'V', 'C', '2', '!' };
    const auto length = static_cast<std::uint32_t> (text.size());

    // The length goes out low byte first, each cast keeping the lowest eight bits of what is left:
    // 300, which is 0x12C, becomes 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        chunk.push_back (static_cast<std::uint8_t> (length >> shift));

    chunk.insert (chunk.end(), text.begin(), text.end());
    // The closing zero is not counted in the length, which was taken from the text alone.
    chunk.push_back (0);
    return chunk;
}

// Builds well-formed XML under the root element that the other state tests use, so the nesting is
// what sets it apart. A depth of 2 gives <a><a></a></a> inside PARAMETERS.
std::string deeplyNestedParameters (int depth)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>";

    for (int i = 0; i < depth; ++i)
        text += "<a>";

    for (int i = 0; i < depth; ++i)
        text += "</a>";

    return text + "</PARAMETERS>";
}

// A failed save is recorded as a test failure, but the bytes written so far are still returned.
// Callers compare two results byte for byte, which relies on an unchanged state being saved the
// same way twice.
std::vector<std::uint8_t> saveState (const HostedPlugin& p)
{
    MemoryOutput out;
    EXPECT_TRUE (p.extension<PluginState> (extState)->save (&p.get(), out.get()));
    return out.bytes;
}

// Runs stereo audio through an active, processing plug-in.
class StereoRunner
{
public:
    // The buffers are sized once, to maxBlock, so run must not be asked for more frames than that.
    StereoRunner (const HostedPlugin& p, std::uint32_t maxBlock, bool inPlace)
        : plugin (p), inPlace (inPlace), inL (maxBlock), inR (maxBlock), outL (maxBlock), outR (maxBlock)
    {
    }

    // Returns the largest absolute output sample; checks finiteness and that inputs stay untouched,
    // and with expectUnchanged that the output is the input bit for bit.
    float run (std::uint32_t frames, const InputEventList& events, double& phase, OutputEventRecorder& out, bool expectUnchanged = false)
    {
        // The caller owns the phase, so the sine carries on smoothly from one block to the next
        // whatever their sizes. The step assumes 48 kHz: in a plug-in activated at 96 kHz the same
        // samples stand for 880 Hz.
        for (std::uint32_t i = 0; i < frames; ++i, phase += 2.0 * pi * 440.0 / 48000.0)
            inL[i] = inR[i] = 0.9f * (float) std::sin (phase);

        float* inputs[] = { inL.data(), inR.data() };
        // In place, the output pointers are the input pointers, so process writes over the sine it
        // reads.
        float* outputs[] = { inPlace ? inL.data() : outL.data(), inPlace ? inR.data() : outR.data() };
        // Has to be taken before process, which overwrites inL in an in-place run. Both channels
        // carry the same samples, so one copy describes either.
        const std::vector<float> inputCopy (inL.begin(), inL.begin() + frames);

        // A sample the plug-in leaves unwritten then shows up as a peak of 12345, far above the
        // ceilings that callers compare with.
        if (! inPlace)
            std::fill (outL.begin(), outL.end(), 12345.0f); // hosts do not clear outputs

        AudioBuffer inBuffer { inputs, nullptr, 2, 0, 0 };
        // The output's constant mask starts with all its bits set. The plug-in has to clear it, or
        // it would be telling the host that the channels hold one constant value while they carry
        // a sine.
        AudioBuffer outBuffer { outputs, nullptr, 2, 0, ~0ull };
        Process process {};
        // In CLAP a steady time of -1 means that the host has none to offer, and a null transport
        // means that it runs freely, so the plug-in must cope without either.
        process.steadyTime = -1;
        process.framesCount = frames;
        process.transport = nullptr;
        process.audioInputs = &inBuffer;
        process.audioOutputs = &outBuffer;
        process.audioInputsCount = 1;
        process.audioOutputsCount = 1;
        process.inEvents = events.get();
        process.outEvents = out.get();

        EXPECT_EQ (plugin.get().process (&plugin.get(), &process), processContinue);
        EXPECT_EQ (outBuffer.constantMask, 0u);

        if (! inPlace)
            EXPECT_TRUE (std::equal (inputCopy.begin(), inputCopy.end(), inL.begin())) << "input buffer was written";

        // Works in both modes: outputs[0] is inL for an in-place run and outL otherwise, and by
        // now either holds the processed signal, while inputCopy still holds the sine.
        if (expectUnchanged)
            EXPECT_TRUE (std::equal (inputCopy.begin(), inputCopy.end(), outputs[0])) << "output differs from input";

        float peak = 0.0f;

        for (std::uint32_t i = 0; i < frames; ++i)
        {
            for (auto* channel : outputs)
            {
                // Checked apart from the peak because std::max (peak, NaN) returns peak: a NaN
                // sample would leave the result looking normal.
                EXPECT_TRUE (std::isfinite (channel[i]));
                peak = std::max (peak, std::abs (channel[i]));
            }
        }

        return peak;
    }

private:
    // Held by reference, so the plug-in must outlive the runner.
    const HostedPlugin& plugin;
    bool inPlace;
    // outL and outR are allocated for in-place runs too, but only separate-buffer runs hand them
    // to the plug-in.
    std::vector<float> inL, inR, outL, outR;
};

//==============================================================================
class ClapModule : public ::testing::Test
{
protected:
    // Runs once per test suite, and the fixtures derived from this one inherit it. Each suite thus
    // loads and initialises the module for itself, and its tests share that one copy.
    static void SetUpTestSuite()
    {
        module = std::make_unique<LoadedModule> (VSR_CLAP_MODULE_PATH);
        ASSERT_TRUE (module->isOpen()) << module->getError();
        ASSERT_TRUE (module->getEntry().init (VSR_CLAP_MODULE_PATH));
    }

    static void TearDownTestSuite()
    {
        // Teardown runs even when the set-up stopped at a failed load, and then there is no entry
        // to call. Otherwise deinit has to come before the reset, while the module that holds its
        // code is still loaded.
        if (module != nullptr && module->isOpen())
            module->getEntry().deinit();

        module.reset();
    }

    // Valid only between init and deinit, as the factory belongs to the module. It is asked for
    // anew on each call, so no pointer is carried over from one suite's copy to the next.
    static const PluginFactory& factory()
    {
        return *static_cast<const PluginFactory*> (module->getEntry().getFactory (pluginFactoryId));
    }

    // Gives back a created and initialised instance, with a simulated host that offers timers and
    // file descriptors unless told otherwise. The last check holds the plug-in to a CLAP rule:
    // host callbacks may not be used until create_plugin has returned and init is called.
    std::unique_ptr<HostedPlugin> makePlugin (HostedPlugin::EventLoop loop = HostedPlugin::EventLoop::timersAndFds)
    {
        auto p = std::make_unique<HostedPlugin> (factory(), pluginId, loop);
        EXPECT_TRUE (p->isCreated());
        EXPECT_TRUE (p->initialised());
        EXPECT_EQ (p->hostCallsDuringCreate.load(), 0) << "the host was called inside create_plugin";
        return p;
    }

    static inline std::unique_ptr<LoadedModule> module;
};

//==============================================================================
TEST (ClapModuleEntry, InitialisesTwiceAndHandsOutOnlyThePluginFactory)
{
    LoadedModule module (VSR_CLAP_MODULE_PATH);
    ASSERT_TRUE (module.isOpen()) << module.getError();
    const auto& entry = module.getEntry();

    EXPECT_EQ (entry.clapVersion.major, 1u);
    EXPECT_GE (entry.clapVersion.minor, 2u);

    // The second round shows that deinit leaves the module in a state from which it can be
    // initialised again without being reloaded.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (entry.init (VSR_CLAP_MODULE_PATH));
        EXPECT_NE (entry.getFactory (pluginFactoryId), nullptr);
        // A host takes null to mean that a factory is not offered, so an id the module does not
        // implement must not be answered with the plug-in factory.
        EXPECT_EQ (entry.getFactory ("clap.preset-discovery-factory/2"), nullptr);
        EXPECT_EQ (entry.getFactory (""), nullptr);
        entry.deinit();
    }
}

#if ! defined(_WIN32)
// The Linux module carries fonts; their licences go in a folder beside it,
// named after it.
TEST (ClapModuleFiles, TheLicenceOfEachFontTheModuleCarriesLiesBesideIt)
{
    std::string folder (VSR_CLAP_MODULE_PATH);
    // Swaps the five characters of the extension for the folder's suffix: "dir/Name.clap" becomes
    // "dir/Name font licences/". The module path must end in ".clap" for this to hold.
    folder = folder.substr (0, folder.size() - std::strlen (".clap")) + " font licences/";

    for (const auto& row : vlm::test::fontLicenceRows)
    {
        SCOPED_TRACE (row.fileName);
        const auto text = vlm::test::readWholeFile (folder + row.fileName);
        EXPECT_NE (text.find (row.copyrightNotice), std::string::npos);
        EXPECT_NE (text.find (row.licence), std::string::npos);
    }
}
#endif

TEST_F (ClapModule, DescribesThePlugin)
{
    ASSERT_EQ (factory().getPluginCount (&factory()), 1u);
    // With one plug-in, index 1 is the first beyond the end and must give null rather than read
    // past the descriptor.
    EXPECT_EQ (factory().getPluginDescriptor (&factory(), 1), nullptr);

    const auto* d = factory().getPluginDescriptor (&factory(), 0);
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->clapVersion.major, 1u);
    EXPECT_STREQ (d->id, pluginId);
    EXPECT_STREQ (d->name, "Velmor Shaver Ryn Demo");
    EXPECT_STREQ (d->vendor, "Velmor Audio");
    EXPECT_STREQ (d->version, "0.9.0");

    // These texts may be empty but not null, since a host may read them as strings without
    // checking.
    for (auto* text : { d->url, d->manualUrl, d->supportUrl, d->description })
        EXPECT_NE (text, nullptr);

    std::vector<std::string> features;

    // The feature list carries no count; a null entry ends it. The comparison below fixes the
    // order as well as the contents.
    for (auto* f = d->features; f != nullptr && *f != nullptr; ++f)
        features.emplace_back (*f);

    EXPECT_EQ (features, (std::vector<std::string> { "audio-effect", "distortion", "limiter", "mixing", "mastering", "stereo" }));
}

TEST_F (ClapModule, RefusesUnknownPluginIdsAndExtensions)
{
    // An unknown id must make the factory return no plug-in at all, rather than its only one.
    HostedPlugin wrong (factory(), "com.velmoraudio.something-else");
    EXPECT_FALSE (wrong.isCreated());

    auto p = makePlugin();

    for (auto* id : { extParams, extState, extAudioPorts, extLatency, extTail, extGui })
        EXPECT_NE (p->get().getExtension (&p->get(), id), nullptr) << id;

    // The host's timers and fds drive the framework's message loop only on
    // Linux; on Windows that loop runs on the host's own window messages.
    for (auto* id : { extTimerSupport, extPosixFdSupport })
#if defined(_WIN32)
        EXPECT_EQ (p->get().getExtension (&p->get(), id), nullptr) << id;
#else
        EXPECT_NE (p->get().getExtension (&p->get(), id), nullptr) << id;
#endif

    EXPECT_EQ (p->get().getExtension (&p->get(), "clap.note-ports"), nullptr);
    // Begins like the id of the supported parameter extension, so the lookup has to compare whole
    // ids and not just a prefix.
    EXPECT_EQ (p->get().getExtension (&p->get(), "clap.params.draft"), nullptr);
}

class ClapModuleTwoInstances : public ClapModule, public ::testing::WithParamInterface<bool>
{
};

TEST_P (ClapModuleTwoInstances, LiveSideBySideAndDestroyInEitherOrder)
{
    auto first = makePlugin();
    auto second = makePlugin();

    // Each instance goes through a full activate, process and deactivate cycle while the other one
    // is alive, so state shared inside the module would have a chance to show.
    for (auto* p : { first.get(), second.get() })
    {
        ASSERT_TRUE (p->get().activate (&p->get(), 48000.0, 1, 256));
        ASSERT_TRUE (p->get().startProcessing (&p->get()));
        StereoRunner runner (*p, 256, true);
        InputEventList events;
        OutputEventRecorder out;
        double phase = 0.0;
        runner.run (256, events, phase, out);
        p->get().stopProcessing (&p->get());
        p->get().deactivate (&p->get());
        p->runMainLoop (true, true, true);
    }

    // After the swap, first is the instance created last, so the two parameter values cover both
    // orders of destruction.
    if (GetParam())
        std::swap (first, second);

    // Destroying an instance must take back the timers and descriptors it registered with its own
    // host; one left behind would have the host call into an object that is gone.
    first->destroy();
    EXPECT_TRUE (first->timers.empty());
    EXPECT_TRUE (first->fds.empty());

    // The survivor must still run its main loop and answer queries, which fails if the first
    // destruction tore down something both were using.
    second->runMainLoop (true, true, true);
    EXPECT_FALSE (listParams (*second).empty());
    second->destroy();
    EXPECT_TRUE (second->timers.empty());
    EXPECT_TRUE (second->fds.empty());
}

INSTANTIATE_TEST_SUITE_P (Order, ClapModuleTwoInstances, ::testing::Bool());

//==============================================================================
TEST_F (ClapModule, DescribesEveryParameterAndRoundTripsItsTexts)
{
    auto p = makePlugin();
    const auto* params = p->extension<PluginParams> (extParams);
    const auto list = listParams (*p);
    ASSERT_FALSE (list.empty());

    std::set<Id> ids;

    for (auto& s : list)
    {
        SCOPED_TRACE (s.name);
        const auto& info = s.info;
        EXPECT_NE (info.id, invalidId);
        // insert reports false in second when the id is already in the set. Hosts tell parameters
        // apart by id, so two may not share one.
        EXPECT_TRUE (ids.insert (info.id).second) << "duplicate id";
        EXPECT_FALSE (s.name.empty());
        EXPECT_NE (info.cookie, nullptr);
        EXPECT_NE (info.flags & paramIsAutomatable, 0u);
        EXPECT_LT (info.minValue, info.maxValue);
        EXPECT_GE (info.defaultValue, info.minValue);
        EXPECT_LE (info.defaultValue, info.maxValue);

        // CLAP allows the enum flag only together with the stepped flag.
        if ((info.flags & paramIsEnum) != 0)
            EXPECT_NE (info.flags & paramIsStepped, 0u);

        const auto current = valueOf (*p, info.id);
        EXPECT_GE (current, info.minValue);
        EXPECT_LE (current, info.maxValue);

        const auto span = info.maxValue - info.minValue;
        const bool stepped = (info.flags & paramIsStepped) != 0;

        // Stepped parameters are rounded to a whole step, halves away from zero: a range of 0 to 2
        // is tried at 0, 1, 1 and 2, and one of 0 to 4 at 0, 1, 2 and 4.
        for (double fraction : { 0.0, 0.25, 0.5, 1.0 })
        {
            auto value = info.minValue + fraction * span;

            if (stepped)
                value = std::round (value);

            SCOPED_TRACE (value);
            const auto text = textOf (*p, info.id, value);
            EXPECT_FALSE (text.empty());

            double parsed = std::nan ("");
            ASSERT_TRUE (params->textToValue (&p->get(), info.id, text.c_str(), &parsed)) << text;
            // The text has to survive a round trip exactly, even where the number behind it was
            // rounded for display.
            EXPECT_EQ (textOf (*p, info.id, parsed), text);

            // A step must come back exactly. A continuous value may lose what its text does not
            // show, up to a thousandth of the range: 0.048 for a parameter from -24 to 24.
            if (stepped)
                EXPECT_EQ (parsed, value);
            else
                EXPECT_NEAR (parsed, value, span * 1.0e-3);
        }

        double ignored = 0.0;
        // Empty text is refused rather than read as zero, which would be a valid value for many
        // parameters.
        EXPECT_FALSE (params->textToValue (&p->get(), info.id, "", &ignored));
    }

    ParamInfo info {};
    // The list's size is the first index beyond its end.
    EXPECT_FALSE (params->getInfo (&p->get(), (std::uint32_t) list.size(), &info));
    double value = 0.0;
    // Counts up from 1 to an id that no parameter uses, so the refusals below hold whatever ids
    // the plug-in has given out.
    Id unknown = 1;

    while (ids.count (unknown) != 0)
        ++unknown;

    EXPECT_FALSE (params->getValue (&p->get(), unknown, &value));
    char buffer[16];
    EXPECT_FALSE (params->valueToText (&p->get(), unknown, 0.0, buffer, sizeof (buffer)));
}

TEST_F (ClapModule, ShowsTheProductParametersWithTheirRanges)
{
    struct Row
    {
        const char* name;
        double min, max, defaultValue;
        bool isEnum;
    };

    // The rows stand in the order the host must see, which is checked by index further down.
    // Adding, moving or re-ranging a parameter means changing this table.
    const Row rows[] = {
        { "Type", 0, 4, 0, true },
        { "Input", -24, 24, 0, false },
        { "Drive", 0, 1, 0.25, false },
        { "Character", 0, 1, 0.5, false },
        { "Tone", -1, 1, 0, false },
        { "Ceiling", -12, 0, -0.3, false },
        { "Mix", 0, 1, 1, false },
        { "Output", -24, 12, 0, false },
        { "Auto Gain", 0, 1, 0, true },
        { "Bypass", 0, 1, 0, true },
        { "Oversampling", 0, 2, 1, true },
        { "Bias", -1, 1, 0, false },
        { "Dynamics", 0, 1, 0.2, false },
        { "Low Guard", 0, 4, 2, true },
    };

    auto p = makePlugin();
    const auto list = listParams (*p);
    // Stops the test on a mismatch, because the order check below indexes rows with positions from
    // list.
    ASSERT_EQ (list.size(), std::size (rows));

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto s = findParam (*p, row.name);
        ASSERT_TRUE (s.has_value());
        EXPECT_DOUBLE_EQ (s->info.minValue, row.min);
        EXPECT_DOUBLE_EQ (s->info.maxValue, row.max);
        // Defaults such as -0.3 and 0.2 have no exact binary form, so they are compared with a
        // margin.
        EXPECT_NEAR (s->info.defaultValue, row.defaultValue, 1.0e-6);
        EXPECT_EQ ((s->info.flags & paramIsEnum) != 0, row.isEnum);
        EXPECT_EQ ((s->info.flags & paramIsStepped) != 0, row.isEnum);
        EXPECT_EQ (s->info.flags & paramIsBypass, 0u) << "no parameter is named to the host as its bypass";
    }

    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ (list[i].name, rows[i].name) << "host order at " << i;

    const auto type = findParam (*p, "Type");
    ASSERT_TRUE (type.has_value());
    // Choices are numbered from 0, so 2.0 is the third type and "Tape Alloy", the last of the
    // five, must be read as 4.
    EXPECT_EQ (textOf (*p, type->info.id, 2.0), "Club Heat");
    double value = 0.0;
    EXPECT_TRUE (p->extension<PluginParams> (extParams)->textToValue (&p->get(), type->info.id, "Tape Alloy", &value));
    EXPECT_EQ (value, 4.0);
    // A name that is not among the choices must fail, not fall back to some type.
    EXPECT_FALSE (p->extension<PluginParams> (extParams)->textToValue (&p->get(), type->info.id, "Velvet", &value));

    const auto ceiling = findParam (*p, "Ceiling");
    ASSERT_TRUE (ceiling.has_value());
    EXPECT_NE (textOf (*p, ceiling->info.id, -6.0).find ("dBFS"), std::string::npos);
}

//==============================================================================
TEST_F (ClapModule, StateSavedThenChangedThenLoadedRestoresEveryValue)
{
    auto p = makePlugin();
    const auto saved = saveState (*p);
    ASSERT_FALSE (saved.empty());

    const auto before = allValues (*p);
    const auto list = listParams (*p);
    std::vector<std::pair<Id, double>> changes;

    // Sends each parameter to its maximum, or to its minimum if it is already there, so that each
    // one really moves: Drive goes from 0.25 to 1, while Mix, whose default is 1, goes to 0.
    for (auto& s : list)
        changes.emplace_back (s.info.id, valueOf (*p, s.info.id) == s.info.maxValue ? s.info.minValue : s.info.maxValue);

    setParams (*p, changes);
    // Without this, a flush that did nothing would let the restore check below pass without
    // proving anything.
    ASSERT_NE (allValues (*p), before);

    MemoryInput in (saved, 3);
    EXPECT_TRUE (p->extension<PluginState> (extState)->load (&p->get(), in.get()));
    EXPECT_EQ (allValues (*p), before);
    // Loading must also ask the host to read the values again, or it could go on showing the ones
    // from before.
    EXPECT_GT (p->valueRescans.load(), 0);

    // A second instance takes the same chunk.
    auto other = makePlugin();
    // Moved away from the defaults first, so that only the chunk can bring the expected values
    // back.
    setParams (*other, changes);
    MemoryInput again (saved, 1000);
    EXPECT_TRUE (other->extension<PluginState> (extState)->load (&other->get(), again.get()));
    EXPECT_EQ (allValues (*other), before);
}

TEST_F (ClapModule, StateThatCannotBeReadIsRefusedAndChangesNothing)
{
    auto p = makePlugin();
    const auto saved = saveState (*p);
    ASSERT_FALSE (saved.empty());

    // Move away from the saved values, so that a wrongly accepted chunk would show.
    std::vector<std::pair<Id, double>> changes;

    for (auto& s : listParams (*p))
        changes.emplace_back (s.info.id, s.info.maxValue);

    setParams (*p, changes);
    const auto values = allValues (*p);
    // Kept beside the parameter values because the saved state may hold more than they do; a
    // refused chunk must leave both as they were.
    const auto stateBefore = saveState (*p);

    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random (5);
    std::vector<std::uint8_t> noise (300);

    for (auto& b : noise)
        b = (std::uint8_t) random();

    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool errorAtEnd;
    };

    // In the form binaryXmlChunk writes, the first eight bytes are just the tag and the length,
    // with no text after them. The read error follows a complete, valid chunk, which must be
    // refused all the same: a load counts only if the stream ended properly.
    const Case cases[] = {
        { "random bytes", noise, false },
        { "empty stream", {}, false },
        { "truncated chunk", std::vector<std::uint8_t> (saved.begin(), saved.begin() + (long) saved.size() / 2), false },
        { "first 8 bytes", std::vector<std::uint8_t> (saved.begin(), saved.begin() + 8), false },
        { "read error after the chunk", saved, true },
        { "another root element", binaryXmlChunk ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <SOMETHING/>"), false },
        { "XML nested too deeply to parse safely", binaryXmlChunk (deeplyNestedParameters (200000)), false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MemoryInput in (c.bytes, 11, c.errorAtEnd);
        EXPECT_FALSE (p->extension<PluginState> (extState)->load (&p->get(), in.get()));
        // Compared after each case, so that a change is reported under the name of the chunk that
        // caused it.
        EXPECT_EQ (allValues (*p), values);
        EXPECT_EQ (saveState (*p), stateBefore);
    }
}

TEST_F (ClapModule, StateAtTheReadersBoundsIsTakenAndBeyondThemChangesNothing)
{
    auto p = makePlugin();
    const auto drive = findParam (*p, "Drive");
    ASSERT_TRUE (drive.has_value());

    // The frame goes around each case's filling and sets drive to 0.4, the value by which a chunk
    // that was taken is recognised.
    const vlm::test::XmlFrame frame { "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS><PARAM id=\"drive\" value=\"0.4\"/>", "</PARAMETERS>", 2, 2 };

    for (const auto& c : vlm::test::makeXmlBoundsCases (vlm::stateXmlBounds, frame))
    {
        SCOPED_TRACE (c.name);
        // Drive goes back to its maximum before each case; a 0.4 left by an earlier accepted chunk
        // would otherwise make a load that did nothing look like a success.
        setParams (*p, { { drive->info.id, drive->info.maxValue } });
        const auto values = allValues (*p);
        const auto stateBefore = saveState (*p);

        MemoryInput in (binaryXmlChunk (c.text), 4096);
        EXPECT_EQ (p->extension<PluginState> (extState)->load (&p->get(), in.get()), c.taken);

        // A taken chunk must show its drive value; the checks after this branch, that nothing
        // changed, are for refused ones.
        if (c.taken)
        {
            EXPECT_NEAR (valueOf (*p, drive->info.id), 0.4, 1.0e-6);
            continue;
        }

        EXPECT_EQ (allValues (*p), values);
        EXPECT_EQ (saveState (*p), stateBefore);
    }
}

TEST_F (ClapModule, StateSaveReportsAFailingStream)
{
    auto p = makePlugin();
    // Shows that saving works on a sound stream, so the failure below is due to the stream alone.
    ASSERT_FALSE (saveState (*p).empty());

    MemoryOutput out;
    out.failNextWrite = true;
    EXPECT_FALSE (p->extension<PluginState> (extState)->save (&p->get(), out.get()));
}

//==============================================================================
TEST_F (ClapModule, HasOneStereoMainPortEachWayAsAnInPlacePair)
{
    auto p = makePlugin();
    const auto* ports = p->extension<PluginAudioPorts> (extAudioPorts);
    ASSERT_NE (ports, nullptr);

    for (bool isInput : { true, false })
    {
        SCOPED_TRACE (isInput ? "input" : "output");
        ASSERT_EQ (ports->count (&p->get(), isInput), 1u);

        AudioPortInfo info {};
        ASSERT_TRUE (ports->get (&p->get(), 0, isInput, &info));
        EXPECT_EQ (info.id, 0u);
        EXPECT_STREQ (info.name, isInput ? "Input" : "Output");
        EXPECT_EQ (info.flags & audioPortIsMain, audioPortIsMain);
        EXPECT_EQ (info.flags & audioPortSupports64Bits, 0u);
        EXPECT_EQ (info.channelCount, 2u);
        EXPECT_STREQ (info.portType, portStereo);
        // The pair is named by the id of the port on the other side. Input and output both have id
        // 0 and point at each other, which lets a host pass one buffer for both, as StereoRunner
        // does in place.
        EXPECT_EQ (info.inPlacePair, 0u);
        // Index 1 is beyond the single port and must be refused.
        EXPECT_FALSE (ports->get (&p->get(), 1, isInput, &info));
    }
}

class ClapModuleRates : public ClapModule, public ::testing::WithParamInterface<double>
{
};

TEST_P (ClapModuleRates, ActivatesWithNoLatencyAndNoTail)
{
    auto p = makePlugin();
    // Declares blocks of 32 to 1024 frames; the run below uses the upper bound.
    ASSERT_TRUE (p->get().activate (&p->get(), GetParam(), 32, 1024));
    EXPECT_EQ (p->extension<PluginLatency> (extLatency)->get (&p->get()), 0u);
    EXPECT_EQ (p->extension<PluginTail> (extTail)->get (&p->get()), 0u);

    ASSERT_TRUE (p->get().startProcessing (&p->get()));
    StereoRunner runner (*p, 1024, false);
    InputEventList events;
    OutputEventRecorder out;
    double phase = 0.0;
    runner.run (1024, events, phase, out);
    // The order follows CLAP's life cycle: processing stops first, reset needs a plug-in that is
    // still active, and deactivate comes last.
    p->get().stopProcessing (&p->get());
    p->get().reset (&p->get());
    p->get().deactivate (&p->get());

    // Activating again after deactivating works as the first time.
    ASSERT_TRUE (p->get().activate (&p->get(), GetParam(), 32, 512));
    p->get().deactivate (&p->get());
}

INSTANTIATE_TEST_SUITE_P (SampleRates, ClapModuleRates, ::testing::Values (44100.0, 48000.0, 96000.0));

class ClapModuleProcessing : public ClapModule, public ::testing::WithParamInterface<bool>
{
};

TEST_P (ClapModuleProcessing, ProcessesASineInBlocksOfVaryingSizeWithParameterEvents)
{
    constexpr std::uint32_t maxBlock = 512;
    auto p = makePlugin();
    ASSERT_TRUE (p->get().activate (&p->get(), 48000.0, 1, maxBlock));
    ASSERT_TRUE (p->get().startProcessing (&p->get()));

    const auto list = listParams (*p);
    const auto ceiling = findParam (*p, "Ceiling");
    const auto bypass = findParam (*p, "Bypass");
    ASSERT_TRUE (ceiling.has_value());
    ASSERT_TRUE (bypass.has_value());
    const auto& first = list.front();
    // Chooses the end of the range where the first parameter is not yet, so the check after the
    // loop cannot pass on an event that was lost.
    const auto firstTarget = valueOf (*p, first.info.id) == first.info.maxValue ? first.info.minValue : first.info.maxValue;

    StereoRunner runner (*p, maxBlock, GetParam());
    double phase = 0.0;
    std::uint32_t done = 0;
    // Runs from a single frame to the full maxBlock, with odd sizes between. One round is 1813
    // frames, so four make about 151 ms at 48 kHz.
    const std::uint32_t sizes[] = { 1, 17, 512, 64, 333, 2, 256, 500, 128 };

    for (int round = 0; round < 4; ++round)
    {
        for (auto frames : sizes)
        {
            SCOPED_TRACE (::testing::Message() << "block of " << frames << " at " << done);
            InputEventList events;

            // The events go in with the first block only; the values must then hold through the
            // blocks that follow.
            if (done == 0)
            {
                events.addParamValue (first.info.id, firstTarget, 0);
                events.addParamValue (ceiling->info.id, -6.0, 0);
                events.addParamValue (bypass->info.id, 0.0, 0);
            }

            OutputEventRecorder out;
            const auto peak = runner.run (frames, events, phase, out);
            // From here on done - frames is where this block began. The starts are 0, 1, 18, 530,
            // 594, 927, 929, 1185 and so on, so the stricter limit, about 0.501 for -6 dB, first
            // applies to the block at 1185; 960 frames are 20 ms.
            done += frames;

            for (size_t i = 1; i < out.events.size(); ++i)
                EXPECT_LE (out.events[i - 1].time, out.events[i].time) << "output events out of order";

            // The ceiling ramp takes 10 ms; after 20 ms the output stays under the new ceiling.
            if (done - frames > 960)
                EXPECT_LE (peak, std::pow (10.0, -6.0 / 20.0) + 1.0e-4);
            else
                EXPECT_LE (peak, 1.0f);
        }
    }

    EXPECT_EQ (valueOf (*p, first.info.id), firstTarget) << "the event did not reach the parameter";

    EXPECT_DOUBLE_EQ (valueOf (*p, ceiling->info.id), -6.0);

    // A switch set by an event acts on the very block it arrives in.
    InputEventList events;
    events.addParamValue (bypass->info.id, 1.0, 0);
    OutputEventRecorder out;
    // The last argument demands output equal to the input bit for bit from the first frame, so a
    // fade into bypass would fail here.
    runner.run (300, events, phase, out, true);

    p->get().stopProcessing (&p->get());
    p->get().deactivate (&p->get());
}

INSTANTIATE_TEST_SUITE_P (Buffers, ClapModuleProcessing, ::testing::Values (false, true), [] (const auto& info)
                          { return info.param ? "InPlace" : "Separate"; });

//==============================================================================
// The embedding test needs an X11 window to stand in for the host's; there is
// no Windows counterpart of it yet.
#if ! defined(_WIN32)
class ClapModuleGui : public ClapModule, public ::testing::WithParamInterface<HostedPlugin::EventLoop>
{
};

// Opens the editor twice on one instance while a thread of its own processes
// audio, as a host's audio thread does.
TEST_P (ClapModuleGui, EmbedsTheEditorInAnX11WindowAndPaintsFromTheHostLoop)
{
    X11Parent parent;
    ASSERT_TRUE (parent.isOpen()) << "the editor test needs an X display";

    const auto loop = GetParam();
    auto p = makePlugin (loop);
    const auto* gui = p->extension<PluginGui> (extGui);
    ASSERT_NE (gui, nullptr);

    // Holds before any editor exists: the plug-in registers its timer and message queue with the
    // host on creation, not when its window opens.
    if (loop == HostedPlugin::EventLoop::timersAndFds)
    {
        EXPECT_EQ (p->timers.size(), 1u);
        EXPECT_FALSE (p->fds.empty()) << "the framework's message queue is not registered";
    }

    EXPECT_TRUE (gui->isApiSupported (&p->get(), windowApiX11, false));
    EXPECT_FALSE (gui->isApiSupported (&p->get(), windowApiX11, true));
    EXPECT_FALSE (gui->isApiSupported (&p->get(), "wayland", false));

    // Both variables start as the opposite of what is expected, so a call that reports success
    // without writing them is caught.
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui->getPreferredApi (&p->get(), &api, &floating));
    EXPECT_STREQ (api, windowApiX11);
    EXPECT_FALSE (floating);

    constexpr std::uint32_t maxBlock = 256;
    ASSERT_TRUE (p->get().activate (&p->get(), 48000.0, 1, maxBlock));
    std::atomic<bool> audioRunning { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
                       {
                           // CLAP assigns starting and stopping to the audio thread, so both
                           // happen in here, while activate and deactivate stay with the main
                           // thread.
                           ASSERT_TRUE (p->get().startProcessing (&p->get()));
                           StereoRunner runner (*p, maxBlock, false);
                           double phase = 0.0;

                           while (audioRunning)
                           {
                               InputEventList events;
                               OutputEventRecorder out;
                               runner.run (maxBlock, events, phase, out);
                               ++blocks;
                               // A block of 256 frames lasts about 5.3 ms at 48 kHz, so the pause
                               // keeps roughly to real time.
                               std::this_thread::sleep_for (std::chrono::milliseconds (5));
                           }

                           p->get().stopProcessing (&p->get()); });

    Window window {};
    window.api = windowApiX11;
    window.x11 = parent.getWindow();

    // The second round shows that closing the editor leaves the instance able to open it again.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round == 0 ? "first opening" : "second opening");
        ASSERT_TRUE (gui->create (&p->get(), windowApiX11, false));
        EXPECT_FALSE (gui->canResize (&p->get()));

        std::uint32_t width = 0, height = 0;
        ASSERT_TRUE (gui->getSize (&p->get(), &width, &height));
        EXPECT_EQ (width, 1100u);
        EXPECT_EQ (height, 560u);
        EXPECT_TRUE (gui->setSize (&p->get(), width, height));
        // The editor has one fixed size: setting that size succeeds, any other must be refused, in
        // line with canResize.
        EXPECT_FALSE (gui->setSize (&p->get(), width + 10, height));

        ASSERT_TRUE (gui->setParent (&p->get(), &window));
        ASSERT_TRUE (gui->show (&p->get()));

        // Timer ticks alone (or, without timer support, main-thread callbacks) must get the editor painted.
        double share = 0.0;

        // Waits up to 300 ticks of 10 ms, some three seconds, and stops as soon as nine tenths of
        // the window are painted.
        for (int tick = 0; tick < 300 && share < 0.9; ++tick)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
            // Descriptors are left out of this loop, so painting cannot depend on the host
            // dispatching them.
            p->runMainLoop (true, false, true);
            share = parent.paintedShare (width, height);
        }

        EXPECT_GE (share, 0.9) << "the editor did not paint";

        if (loop == HostedPlugin::EventLoop::timersAndFds)
        {
            // The X11 connection has joined the registered descriptors, and dispatching them is harmless.
            EXPECT_GE (p->fds.size(), 2u);
            p->runMainLoop (false, true, false);
        }

        EXPECT_TRUE (gui->hide (&p->get()));
        gui->destroy (&p->get());
        // Gives work still queued from the closing a chance to run before the next opening or the
        // final destroy.
        p->runMainLoop (true, true, true);
    }

    // The order matters: the thread sees the flag, stops processing and is joined, and only then
    // may the plug-in be deactivated. The join also protects the local variables that the thread
    // uses by reference.
    audioRunning = false;
    audio.join();
    EXPECT_GT (blocks.load(), 10) << "the audio thread was held up";
    p->get().deactivate (&p->get());

    p->destroy();
    EXPECT_TRUE (p->timers.empty());
    EXPECT_TRUE (p->fds.empty());
}

// Every opening of the editor makes the plug-in's windows on its own X
// connection; closing it must give back what they held there.
TEST_F (ClapModule, EditorOpenedAndClosedRepeatedlyLeavesNoColormapsBehind)
{
    X11Parent parent;
    vlm::testing::X11Inspector x11;
    ASSERT_TRUE (parent.isOpen() && x11.isOpen()) << "the editor test needs an X display";

    auto p = makePlugin();
    const auto* gui = p->extension<PluginGui> (extGui);
    ASSERT_NE (gui, nullptr);

    Window window {};
    window.api = windowApiX11;
    window.x11 = parent.getWindow();
    // Zero stands for not found yet.
    unsigned long pluginClient = 0;
    std::vector<int> colormapsAfterClosing;

    for (int cycle = 0; cycle < 6; ++cycle)
    {
        ASSERT_TRUE (gui->create (&p->get(), windowApiX11, false));
        ASSERT_TRUE (gui->setParent (&p->get(), &window));
        ASSERT_TRUE (gui->show (&p->get()));
        p->runMainLoop (true, true, true);

        // Looked up while the editor is open, because the plug-in's window inside the host's is
        // what leads to its X client. The client is then kept, so that its resources can still be
        // counted once the window is gone.
        if (pluginClient == 0)
            pluginClient = x11.clientOfForeignChild (parent.getWindow());

        ASSERT_NE (pluginClient, 0u) << "the plug-in's window was not found inside the host's";

        EXPECT_TRUE (gui->hide (&p->get()));
        gui->destroy (&p->get());
        p->runMainLoop (true, true, true);
        // Counted after the main loop has run, so that cleaning up done late by the plug-in is
        // included.
        colormapsAfterClosing.push_back (x11.resourcesHeldBy (pluginClient, "COLORMAP"));
    }

    ASSERT_GE (colormapsAfterClosing.front(), 0) << "the X server does not report the plug-in's resources";
    std::string listed;

    for (auto held : colormapsAfterClosing)
        listed += std::to_string (held) + " ";

    // The last count is compared with the first, not with zero: what one opening sets up and keeps
    // is accepted, growth is not. Counts of 1 1 1 1 1 1 pass, 1 2 3 4 5 6 fail.
    EXPECT_EQ (colormapsAfterClosing.back(), colormapsAfterClosing.front()) << "colormaps after each closing: " << listed;

    p->destroy();
}

// Runs the embedding test against a host with timers and descriptors and one with neither, where
// main-thread callbacks alone have to keep the editor going.
INSTANTIATE_TEST_SUITE_P (HostLoops, ClapModuleGui, ::testing::Values (HostedPlugin::EventLoop::timersAndFds, HostedPlugin::EventLoop::none), [] (const auto& info)
                          { return info.param == HostedPlugin::EventLoop::none ? "CallbacksOnly" : "TimersAndFds"; });
#endif
} // namespace
