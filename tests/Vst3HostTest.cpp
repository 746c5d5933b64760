// Loads the built VST3 module through the framework's own VST3 hosting, as a
// host would, and checks what the host sees. This program does not link the
// plug-in's code: everything it learns comes through the VST3 interfaces.

#include "Vst3BundlePath.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#if JUCE_LINUX
#include "FontLicenceCases.h"
#include "x11/X11Inspector.h"
#endif

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>

namespace
{
struct HostedParameterRow
{
    const char* id;
    const char* name;
    const char* textAtProgramZero;
};

// Host order, with the value texts that factory program 0 ("Init") shows.
const HostedParameterRow parameterTable[] {
    { "mode", "Type", "Tape Alloy" },
    { "input", "Input", "-1.20" },
    { "drive", "Drive", "0.320" },
    { "character", "Character", "0.580" },
    { "tone", "Tone", "-0.100" },
    { "ceiling", "Ceiling", "-0.60" },
    { "mix", "Mix", "0.820" },
    { "output", "Output", "0.16" },
    { "autoGain", "Auto Gain", "Off" },
    { "bypass", "Bypass", "Off" },
    { "oversampling", "Oversampling", "2x" },
    { "bias", "Bias", "0.020" },
    { "dynamics", "Dynamics", "0.300" },
    { "lowGuard", "Low Guard", "60 Hz" },
};

// The framework's VST3 client derives each parameter's VST3 id from a hash of
// its identifier string, which lets the host test tell ours from its own.
juce::String vst3ParameterID (const char* id)
{
    return juce::String (static_cast<juce::uint32> (juce::String (id).hashCode()) & 0x7fffffffu);
}

juce::File bundle()
{
    return juce::File (VSR_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
}

// What the framework's host is handed: the bundle, except on Windows, where
// its VST3 host (7.0.5) wants the DLL inside the bundle (named as the bundle).
juce::File moduleToLoad()
{
#if JUCE_WINDOWS
    return juce::File (VSR_VST3_BINARY_DIR).getChildFile (bundle().getFileName());
#else
    return bundle();
#endif
}

void pumpMessages (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Feeds the plug-in a moving signal from a thread of its own, as a host's
// audio thread does, for as long as it lives.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& pluginToRun)
        : plugin (pluginToRun), thread ([this]
                                        { run(); })
    {
    }

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    int blocksDone() const { return blocks.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        double phase = 0.0;

        while (running)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 0.06)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, i, (float) (0.8 * std::sin (phase) * std::sin (phase * 0.001)));

            plugin.processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

class Vst3Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        formats.addDefaultFormats();
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, moduleToLoad().getFullPathName());
        ASSERT_EQ (found.size(), 1) << moduleToLoad().getFullPathName();

        description = *found[0];
        juce::String error;
        plugin = formats.createPluginInstance (description, 44100.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
    }

    void TearDown() override
    {
        plugin.reset();
        pumpMessages();
    }

    // Ours among the host's parameters, found by their VST3 ids, in host order.
    std::vector<juce::AudioProcessorParameter*> ourParameters() const
    {
        std::vector<juce::AudioProcessorParameter*> ours;

        for (auto* parameter : plugin->getParameters())
            if (auto* withID = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                for (const auto& row : parameterTable)
                    if (withID->getParameterID() == vst3ParameterID (row.id))
                        ours.push_back (parameter);

        return ours;
    }

    std::vector<juce::String> ourValueTexts() const
    {
        std::vector<juce::String> texts;

        for (auto* parameter : ourParameters())
            texts.push_back (parameter->getCurrentValueAsText());

        return texts;
    }

    // The parameter values inside the plug-in's own state chunk, which the host
    // keeps as the component state of its saved state.
    std::map<juce::String, float> stateChunkValues() const
    {
        juce::MemoryBlock hostState;
        plugin->getStateInformation (hostState);
        const auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));

        std::map<juce::String, float> values;

        if (hostXml == nullptr || hostXml->getChildByName ("IComponent") == nullptr)
            return values;

        juce::MemoryBlock component;
        component.fromBase64Encoding (hostXml->getChildByName ("IComponent")->getAllSubText());

        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), static_cast<int> (component.getSize())))
            for (auto* child : xml->getChildIterator())
                values[child->getStringAttribute ("id")] = static_cast<float> (child->getDoubleAttribute ("value"));

        return values;
    }

    // Parameter changes travel with the audio; a block lets them arrive.
    void processOneBlock (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
        pumpMessages();
    }

    void processSilence()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        processOneBlock (buffer);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

#if JUCE_LINUX
// The Linux module carries fonts; their licences travel inside the bundle.
TEST (Vst3Bundle, HoldsTheLicenceOfEachFontTheModuleCarries)
{
    const auto folder = bundle().getChildFile ("Contents/Resources/Font licences");

    for (const auto& row : vlm::test::fontLicenceRows)
    {
        SCOPED_TRACE (row.fileName);
        const auto text = vlm::test::readWholeFile (folder.getChildFile (row.fileName).getFullPathName().toStdString());
        EXPECT_NE (text.find (row.copyrightNotice), std::string::npos);
        EXPECT_NE (text.find (row.licence), std::string::npos);
    }
}
#endif

TEST_F (Vst3Host, DescribesThePlugIn)
{
    EXPECT_EQ (description.name, "Velmor Shaver Ryn Demo");
    EXPECT_EQ (description.manufacturerName, "Velmor Audio");
    EXPECT_EQ (description.version, "0.9.0");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (plugin->getName(), "Velmor Shaver Ryn Demo");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
}

TEST_F (Vst3Host, ShowsTheFourteenParametersInHostOrder)
{
    const auto ours = ourParameters();
    ASSERT_EQ (ours.size(), std::size (parameterTable));

    int previousIndex = -1;

    for (size_t i = 0; i < ours.size(); ++i)
    {
        const auto& row = parameterTable[i];
        SCOPED_TRACE (row.id);
        EXPECT_EQ (dynamic_cast<juce::HostedAudioProcessorParameter*> (ours[i])->getParameterID(), vst3ParameterID (row.id));
        EXPECT_EQ (ours[i]->getName (100), row.name);
        EXPECT_EQ (ours[i]->getCurrentValueAsText(), row.textAtProgramZero);
        EXPECT_GT (ours[i]->getParameterIndex(), previousIndex);
        previousIndex = ours[i]->getParameterIndex();
    }

    // Whatever else the host lists is the framework's own: its bypass and
    // program-change parameters.
    for (auto* parameter : plugin->getParameters())
        if (std::find (ours.begin(), ours.end(), parameter) == ours.end())
            EXPECT_TRUE (parameter == plugin->getBypassParameter() || parameter->getName (100) == "Program") << parameter->getName (100);
}

TEST_F (Vst3Host, ChoiceAndSwitchParametersShowTheirTexts)
{
    const auto ours = ourParameters();
    ASSERT_EQ (ours.size(), 14u);

    const struct
    {
        size_t index;
        float normalised;
        const char* text;
    } cases[] {
        { 0, 0.0f, "Steel Clip" },
        { 0, 0.25f, "Velmor Lift" },
        { 0, 0.5f, "Club Heat" },
        { 0, 0.75f, "Bass Forge" },
        { 8, 1.0f, "On" },
        { 10, 0.0f, "Off" },
        { 10, 1.0f, "4x" },
        { 13, 0.25f, "40 Hz" },
        { 13, 1.0f, "120 Hz" },
        { 1, 1.0f, "24.00" },
        { 7, 0.0f, "-24.00" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (ours[c.index]->getText (c.normalised, 100), c.text);
    }
}

TEST_F (Vst3Host, ListsAndSelectsTheSeventyPrograms)
{
    ASSERT_EQ (plugin->getNumPrograms(), 70);
    EXPECT_EQ (plugin->getProgramName (0), "Init");
    EXPECT_EQ (plugin->getProgramName (13), "Lead Edge Cutter");
    EXPECT_EQ (plugin->getProgramName (37), "Snare Heat Crack");
    EXPECT_EQ (plugin->getProgramName (69), "FX Warm Bloom");

    for (int i = 0; i < 70; ++i)
        EXPECT_TRUE (plugin->getProgramName (i).isNotEmpty()) << i;

    EXPECT_EQ (plugin->getCurrentProgram(), 0);

    EXPECT_NEAR (stateChunkValues()["drive"], 0.32f, 1.0e-5f);

    // Outside an editor the framework's VST3 client on Linux reports the new
    // values from its own message thread, which the host does not take into
    // its parameter cache; the plug-in's state shows them at once.
    plugin->setCurrentProgram (13);
    EXPECT_EQ (plugin->getCurrentProgram(), 13);

    auto values = stateChunkValues();
    EXPECT_EQ (values["mode"], 0.0f);
    EXPECT_NEAR (values["input"], -1.5f, 1.0e-5f);
    EXPECT_NEAR (values["drive"], 0.42f, 1.0e-5f);
    EXPECT_NEAR (values["output"], 0.2f, 1.0e-5f);
    EXPECT_EQ (values["oversampling"], 2.0f);

    // A host that reloads the state reads the program's values back.
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    pumpMessages();

    const auto texts = ourValueTexts();
    ASSERT_EQ (texts.size(), 14u);
    EXPECT_EQ (texts[0], "Steel Clip");
    EXPECT_EQ (texts[1], "-1.50");
    EXPECT_EQ (texts[2], "0.420");
    EXPECT_EQ (texts[7], "0.20");
    EXPECT_EQ (texts[10], "4x");
}

TEST_F (Vst3Host, StateSurvivesSaveAndRestore)
{
    const auto ours = ourParameters();
    ASSERT_EQ (ours.size(), 14u);

    const auto setAll = [&ours] (float normalised)
    {
        for (auto* parameter : ours)
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (normalised);
            parameter->endChangeGesture();
        }

        pumpMessages();
    };

    plugin->prepareToPlay (44100.0, 256);
    setAll (0.75f);
    processSilence();

    const auto savedTexts = ourValueTexts();
    const auto savedValues = stateChunkValues();
    EXPECT_EQ (savedTexts[0], "Bass Forge");
    EXPECT_NEAR (savedValues.at ("drive"), 0.75f, 1.0e-5f);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    setAll (0.25f);
    processSilence();
    ASSERT_NE (ourValueTexts(), savedTexts);

    plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    pumpMessages();
    EXPECT_EQ (ourValueTexts(), savedTexts);
    EXPECT_EQ (stateChunkValues(), savedValues);
}

TEST_F (Vst3Host, AcceptsMatchingMonoOrStereoOnly)
{
    using Set = juce::AudioChannelSet;

    const struct
    {
        const char* name;
        Set in, out;
        bool supported;
    } cases[] {
        { "stereo", Set::stereo(), Set::stereo(), true },
        { "mono", Set::mono(), Set::mono(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "5.1", Set::create5point1(), Set::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.supported);
    }
}

TEST_F (Vst3Host, ProcessesABlockWithoutLatency)
{
    plugin->prepareToPlay (48000.0, 512);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);

    juce::AudioBuffer<float> buffer (2, 512);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, 0.5f * std::sin (0.05f * static_cast<float> (i)));

    processOneBlock (buffer);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i))) << channel << " " << i;

    plugin->releaseResources();
}

// A host that hands over longer blocks than it prepared for (twice and ten
// times as long) hears the same as from blocks of the prepared size: the
// module's VST3 client hands them on in slices of that size.
TEST_F (Vst3Host, BlocksLongerThanPreparedSoundTheSameAsPreparedOnes)
{
    constexpr int preparedSize = 256;

    for (const int multiple : { 2, 10 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << multiple << "x the prepared size");

        juce::String error;
        auto reference = formats.createPluginInstance (description, 44100.0, preparedSize, error);
        auto oversized = formats.createPluginInstance (description, 44100.0, preparedSize, error);
        ASSERT_NE (reference, nullptr) << error;
        ASSERT_NE (oversized, nullptr) << error;
        reference->prepareToPlay (44100.0, preparedSize);
        oversized->prepareToPlay (44100.0, preparedSize);

        juce::AudioBuffer<float> signal (2, preparedSize * multiple * 3);
        juce::Random random (7);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < signal.getNumSamples(); ++i)
                signal.setSample (channel, i, 0.7f * std::sin (0.023f * static_cast<float> (i * (channel + 1))) + 0.2f * (random.nextFloat() - 0.5f));

        const auto runInBlocks = [&signal] (juce::AudioPluginInstance& instance, int blockSize)
        {
            juce::AudioBuffer<float> output (signal);
            juce::MidiBuffer midi;

            for (int start = 0; start < output.getNumSamples(); start += blockSize)
            {
                // A block of its own, so that anything written past its end lands outside it.
                juce::AudioBuffer<float> block (2, blockSize);

                for (int channel = 0; channel < 2; ++channel)
                    block.copyFrom (channel, 0, output, channel, start, blockSize);

                instance.processBlock (block, midi);

                for (int channel = 0; channel < 2; ++channel)
                    output.copyFrom (channel, start, block, channel, 0, blockSize);
            }

            return output;
        };

        const auto expected = runInBlocks (*reference, preparedSize);
        const auto actual = runInBlocks (*oversized, preparedSize * multiple);
        EXPECT_GT (expected.getMagnitude (0, expected.getNumSamples()), 0.0f);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i)) << "channel " << channel << ", sample " << i;

        reference->releaseResources();
        oversized->releaseResources();
    }
}

// Editors need a display: without one this fails instead of passing quietly.
TEST_F (Vst3Host, EditorOpensAtItsSizeAndClosesTwiceWhileAudioRuns)
{
    const auto* display = std::getenv ("DISPLAY");
    ASSERT_TRUE (display != nullptr && *display != 0) << "the editor test needs an X display (DISPLAY is not set)";
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << display << " could not be opened";

    ASSERT_TRUE (plugin->hasEditor());
    plugin->prepareToPlay (44100.0, 256);

    {
        AudioThread audio (*plugin);

        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE (round == 0 ? "first opening" : "second opening");
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (editor->getWidth(), 1100);
            EXPECT_EQ (editor->getHeight(), 560);

            editor->addToDesktop (0);
            editor->setVisible (true);
            pumpMessages (300);

            EXPECT_TRUE (editor->isShowing());
            EXPECT_EQ (editor->getWidth(), 1100);
            EXPECT_EQ (editor->getHeight(), 560);
            EXPECT_EQ (plugin->getActiveEditor(), editor.get());

            editor.reset();
            pumpMessages (100);
            EXPECT_EQ (plugin->getActiveEditor(), nullptr);
        }

        EXPECT_GT (audio.blocksDone(), 20) << "the audio thread was held up";
    }

    plugin->releaseResources();
}

#if JUCE_LINUX
namespace
{
std::unique_ptr<juce::AudioProcessorEditor> openEditor (juce::AudioPluginInstance& instance, juce::Point<int> position)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());

    if (editor != nullptr)
    {
        editor->setTopLeftPosition (position);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    return editor;
}

// The host's X window for an editor, which holds the plug-in's own window.
unsigned long windowOf (const juce::Component& editor)
{
    auto* peer = editor.getPeer();
    return peer == nullptr ? 0 : static_cast<unsigned long> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()));
}

// How many different pictures the window shows while the host's loop runs:
// with a moving signal, the editor's meters change on every tick of its
// 50 ms timer. Stops once `wanted` were seen, or after 5 seconds.
size_t picturesShown (const vlm::testing::X11Inspector& x11, unsigned long window, size_t wanted)
{
    std::set<std::uint64_t> pictures;

    for (int sample = 0; sample < 50 && pictures.size() < wanted; ++sample)
    {
        pumpMessages (100);

        if (const auto picture = x11.pictureOf (window))
            pictures.insert (picture);
    }

    return pictures.size();
}

std::string listed (const std::vector<int>& values)
{
    std::string text;

    for (auto value : values)
        text += (text.empty() ? "" : ", ") + std::to_string (value);

    return text;
}

class Vst3HostTwoEditors : public Vst3Host, public ::testing::WithParamInterface<bool>
{
};
} // namespace

// Two instances of the module with their editors open in one host, audio
// running in both; closing one editor (the first opened, or the second) must
// leave the other one painting. All editors share the host's run loop, which
// is where the module's X connection and message queue are served from.
TEST_P (Vst3HostTwoEditors, ClosingOneEditorLeavesTheOtherRepainting)
{
    vlm::testing::X11Inspector x11;
    ASSERT_TRUE (x11.isOpen()) << "the editor test needs an X display (DISPLAY is not set or cannot be opened)";

    juce::String error;
    auto second = formats.createPluginInstance (description, 44100.0, 512, error);
    ASSERT_NE (second, nullptr) << error;

    plugin->prepareToPlay (44100.0, 256);
    second->prepareToPlay (44100.0, 256);

    {
        AudioThread audioFirst (*plugin), audioSecond (*second);
        std::unique_ptr<juce::AudioProcessorEditor> editors[] { openEditor (*plugin, { 0, 0 }), openEditor (*second, { 400, 300 }) };
        ASSERT_NE (editors[0], nullptr);
        ASSERT_NE (editors[1], nullptr);
        pumpMessages (300);

        for (auto& editor : editors)
            x11.keepContents (windowOf (*editor));

        const auto closed = GetParam() ? 0 : 1;
        auto& remaining = editors[1 - closed];

        // The pictures can be told apart while both are open.
        ASSERT_GE (picturesShown (x11, windowOf (*remaining), 4), 4u) << "the editor did not repaint with both open";

        editors[closed].reset();
        EXPECT_GE (picturesShown (x11, windowOf (*remaining), 4), 4u) << "the editor left open stopped repainting";

        remaining.reset();
        pumpMessages (100);
    }

    second->releaseResources();
    plugin->releaseResources();
    second.reset();
}

INSTANTIATE_TEST_SUITE_P (CloseOrder, Vst3HostTwoEditors, ::testing::Bool(), [] (const auto& info)
                          { return info.param ? "FirstOpenedClosed" : "SecondOpenedClosed"; });

// Every opening of the editor makes the plug-in's windows on its own X
// connection; closing it must give back what they held there.
TEST_F (Vst3Host, EditorOpenedAndClosedRepeatedlyLeavesNoColormapsBehind)
{
    vlm::testing::X11Inspector x11;
    ASSERT_TRUE (x11.isOpen()) << "the editor test needs an X display (DISPLAY is not set or cannot be opened)";

    plugin->prepareToPlay (44100.0, 256);

    {
        AudioThread audio (*plugin);
        unsigned long pluginClient = 0;
        std::vector<int> colormapsAfterClosing;

        for (int cycle = 0; cycle < 6; ++cycle)
        {
            auto editor = openEditor (*plugin, { 0, 0 });
            ASSERT_NE (editor, nullptr);
            pumpMessages (200);

            if (pluginClient == 0)
                pluginClient = x11.clientOfForeignChild (windowOf (*editor));

            ASSERT_NE (pluginClient, 0u) << "the plug-in's window was not found inside the host's";

            editor.reset();
            pumpMessages (100);
            colormapsAfterClosing.push_back (x11.resourcesHeldBy (pluginClient, "COLORMAP"));
        }

        ASSERT_GE (colormapsAfterClosing.front(), 0) << "the X server does not report the plug-in's resources";
        EXPECT_EQ (colormapsAfterClosing.back(), colormapsAfterClosing.front()) << "colormaps after each closing: " << listed (colormapsAfterClosing);
    }

    plugin->releaseResources();
}
#endif
