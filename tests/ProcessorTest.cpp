/*
 * Drives the processor as a host would, through its bus layouts, parameters, latency and audio
 * blocks, and checks what comes back. Parameters go in as plain values through a small helper, or
 * as normalised ones where the host's own route matters, and come out through readEngineSettings.
 * Each test builds its own processor, and the table-driven ones build one per row, so nothing
 * carries over between cases. Tests that run audio call prepareToPlay first, with the block length
 * they then process.
 */
#include "ProcessorTestSupport.h"

#include "engine/ParameterLayout.h"

#include <cmath>
#include <limits>

using namespace vlm;
using namespace vlm::test;

namespace
{
// Takes the value in the parameter's own units, so 4.0 for lowGuard reads back as 4.
// setValueNotifyingHost takes a normalised value from 0 to 1 instead; both are floats, so the
// compiler will not catch a mix-up.
void set (VelmorDeckShaverAudioProcessor& processor, const char* id, float plain)
{
    setPlainParameterValue (processor.getParameterState(), id, plain);
}
} // namespace

TEST (Processor, AnswersTheHostsQuestions)
{
    VelmorDeckShaverAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Velmor Shaver Ryn Demo");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    // The bypass parameter that EngineSettingsCarryTheRawParameterValues switches on is not
    // announced to the host here: null means there is none to offer.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    // ASSERT rather than EXPECT, since the lines below dereference bus 0 on each side.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabled());
}

TEST (Processor, AcceptsMonoAndStereoWhenInputMatchesOutput)
{
    using Set = juce::AudioChannelSet;

    // Equal sides are needed but not enough: 5.1, quadraphonic and two disabled buses match and
    // are still refused.
    const struct
    {
        const char* name;
        Set in, out;
        bool supported;
    } cases[] {
        { "mono", Set::mono(), Set::mono(), true },
        { "stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "5.1", Set::create5point1(), Set::create5point1(), false },
        { "quadraphonic", Set::quadraphonic(), Set::quadraphonic(), false },
        { "no input", Set::disabled(), Set::stereo(), false },
        { "no output", Set::stereo(), Set::disabled(), false },
        { "nothing", Set::disabled(), Set::disabled(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VelmorDeckShaverAudioProcessor processor;
        // The first call only asks, the second tries to apply the layout; both must give the same
        // answer. Applying changes the processor, hence a new one for each row.
        EXPECT_EQ (processor.checkBusesLayoutSupported (makeLayout (c.in, c.out)), c.supported);
        EXPECT_EQ (processor.setBusesLayout (makeLayout (c.in, c.out)), c.supported);
    }
}

TEST (Processor, LatencyIsZeroWhateverTheOversampling)
{
    for (const auto oversampling : { 0.0f, 1.0f, 2.0f })
    {
        SCOPED_TRACE (oversampling);
        VelmorDeckShaverAudioProcessor processor;
        // Set before prepareToPlay, so that the preparation already sees the choice whose latency
        // is read next.
        set (processor, ParameterIDs::oversampling, oversampling);
        processor.prepareToPlay (48000.0, 256);
        EXPECT_EQ (processor.getLatencySamples(), 0);
        processor.releaseResources();
    }
}

TEST (Processor, EmptiesTheMidiBuffer)
{
    VelmorDeckShaverAudioProcessor processor;
    processor.prepareToPlay (44100.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    // Both events lie inside the 64-sample block, at positions 3 and 10.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 10);

    processor.processBlock (buffer, midi);
    EXPECT_TRUE (midi.isEmpty());
}

TEST (Processor, EngineSettingsCarryTheRawParameterValues)
{
    VelmorDeckShaverAudioProcessor processor;

    // Row 13 "Lead Edge Cutter", with its output compensated to 0.2 dB.
    processor.setCurrentProgram (13);
    auto settings = processor.readEngineSettings();
    EXPECT_EQ (settings.mode, 0);
    // Continuous values get a small tolerance for rounding on their way through the parameter,
    // while modes, choices and switches must match exactly.
    EXPECT_NEAR (settings.inputDb, -1.5f, 1.0e-5f);
    EXPECT_NEAR (settings.drive, 0.42f, 1.0e-5f);
    EXPECT_NEAR (settings.character, 0.24f, 1.0e-5f);
    EXPECT_NEAR (settings.tone, 0.22f, 1.0e-5f);
    EXPECT_NEAR (settings.bias, 0.0f, 1.0e-5f);
    EXPECT_NEAR (settings.dynamics, 0.16f, 1.0e-5f);
    EXPECT_NEAR (settings.ceilingDb, -0.7f, 1.0e-5f);
    EXPECT_NEAR (settings.mix, 0.86f, 1.0e-5f);
    EXPECT_NEAR (settings.outputDb, 0.2f, 1.0e-5f);
    EXPECT_FALSE (settings.autoGain);
    EXPECT_FALSE (settings.bypass);
    EXPECT_EQ (settings.oversampling, 2);
    EXPECT_EQ (settings.lowGuard, 2);

    // Each new value differs from what the preset left, such as mode 0 to 3 and lowGuard 2 to 4,
    // so a field that failed to follow its parameter would show. The settings must be read again
    // afterwards, because the earlier result is a copy.
    set (processor, ParameterIDs::autoGain, 1.0f);
    set (processor, ParameterIDs::bypass, 1.0f);
    set (processor, ParameterIDs::bias, -0.35f);
    set (processor, ParameterIDs::mode, 3.0f);
    set (processor, ParameterIDs::lowGuard, 4.0f);
    settings = processor.readEngineSettings();
    EXPECT_TRUE (settings.autoGain);
    EXPECT_TRUE (settings.bypass);
    EXPECT_NEAR (settings.bias, -0.35f, 1.0e-5f);
    EXPECT_EQ (settings.mode, 3);
    EXPECT_EQ (settings.lowGuard, 4);
}

// The block processing clears output channels that have no input. Under the
// layout rule that case never arises: every way the framework offers to give
// the output more channels than the input ends with both sides equal.
TEST (Processor, OutputNeverGetsMoreChannelsThanInput)
{
    using Set = juce::AudioChannelSet;

    const std::pair<const char*, std::function<void (VelmorDeckShaverAudioProcessor&)>> attempts[] {
        { "play configuration 1 in, 2 out", [] (VelmorDeckShaverAudioProcessor& p)
          { p.setPlayConfigDetails (1, 2, 44100.0, 64); } },
        { "mono input bus", [] (VelmorDeckShaverAudioProcessor& p)
          { p.getBus (true, 0)->setCurrentLayout (Set::mono()); } },
        { "input bus disabled", [] (VelmorDeckShaverAudioProcessor& p)
          { p.getBus (true, 0)->enable (false); } },
        { "layout without enabling", [] (VelmorDeckShaverAudioProcessor& p)
          { p.setBusesLayoutWithoutEnabling (makeLayout (Set::mono(), Set::stereo())); } },
    };

    for (const auto& [name, attempt] : attempts)
    {
        SCOPED_TRACE (name);
        VelmorDeckShaverAudioProcessor processor;
        attempt (processor);
        // Whether an attempt succeeded is not checked, only that the sides agree: a refusal that
        // leaves 2 and 2 passes just like a change that takes both to 1.
        EXPECT_EQ (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    }
}

// The framework's VST3 client hands a host's normalised value to the parameter
// as it comes, and a NaN stays NaN through the parameter's range; the block
// then reads that parameter as 0, like an identifier that names no parameter,
// so a single bad automation point neither reaches the engine nor lingers in
// its smoothing.
TEST (Processor, AParameterSetToNaNByTheHostReadsAsZero)
{
    for (const auto* id : ParameterIDs::all)
    {
        SCOPED_TRACE (id);
        VelmorDeckShaverAudioProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        // Sent after prepareToPlay, so the NaN reaches a processor that is already prepared, and
        // sent directly because the host's route is normalised.
        processor.getParameterState().getParameter (id)->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

        const auto settings = processor.readEngineSettings();
        const float fields[] { settings.inputDb, settings.drive, settings.character, settings.tone, settings.ceilingDb, settings.mix, settings.outputDb, settings.bias, settings.dynamics };

        // Asks for finite values rather than zero, because the fields of the other parameters keep
        // their defaults.
        for (auto field : fields)
            EXPECT_TRUE (std::isfinite (field));

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // The fixed seed gives every parameter the same noise, so a failure can be repeated.
        juce::Random random (3);

        // Blocks 0 to 19 run with the NaN in place and 20 to 39 after the recovery, 10240 samples
        // in all, so trouble that builds up or outlasts the bad value can surface.
        for (int block = 0; block < 40; ++block)
        {
            // Half way, the host sends a proper value again.
            if (block == 20)
                processor.getParameterState().getParameter (id)->setValueNotifyingHost (0.5f);

            // Refilled for every block, since processBlock writes its output over the input.
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

            processor.processBlock (buffer, midi);

            // The first bad sample ends the whole test, which avoids thousands of repeated
            // failures. The trace names the parameter, and a block number below 20 means the NaN
            // was still set.
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i))) << "block " << block;
        }
    }
}
