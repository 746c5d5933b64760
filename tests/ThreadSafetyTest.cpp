// Every thread a host uses at once: the audio thread processes blocks (taking
// the host's parameter changes as the VST3 client hands them over) while host
// threads save and restore the state and select programs, and the message
// thread switches compare slots, applies Init, loads programs and preset files,
// edits, undoes and redoes and reads the meters as the editor's timer does. Built with
// VSR_SANITIZER=thread, ThreadSanitizer fails the test on any data race; in any
// build the processor must come out whole, with finite audio throughout.

#include "ProcessorTestSupport.h"
#include "editor/PresetFiles.h"

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace vlm
{
namespace
{
    constexpr int maxBlockSize = 512;

    // The audio thread: blocks of random length, with host parameter changes
    // between them, until told to stop. Returns whether every sample was finite.
    bool runAudio (VelmorDeckShaverAudioProcessor& processor, const std::atomic<bool>& stop)
    {
        std::mt19937 random (5);
        juce::AudioBuffer<float> buffer (2, maxBlockSize);
        juce::MidiBuffer midi;
        auto finite = true;
        auto& parameters = processor.getParameters();

        while (! stop.load())
        {
            const auto length = 1 + static_cast<int> (random() % maxBlockSize);
            buffer.setSize (2, length, false, false, true);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < length; ++i)
                    buffer.setSample (channel, i, std::uniform_real_distribution<float> (-1.0f, 1.0f) (random));

            auto* parameter = parameters[static_cast<int> (random() % static_cast<unsigned> (parameters.size()))];
            parameter->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (random));

            processor.processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < length; ++i)
                    finite = finite && std::isfinite (buffer.getSample (channel, i));
        }

        return finite;
    }
} // namespace

TEST (ThreadSafety, AudioHostAndEditorThreadsAtOnce)
{
    VelmorDeckShaverAudioProcessor processor;
    processor.prepareToPlay (48000.0, maxBlockSize);
    processor.setCurrentProgram (21);
    const auto chunk = test::saveState (processor);

    // A preset file for the editor to load, written as the editor writes one.
    const juce::TemporaryFile presetFile (".rynp");
    ASSERT_TRUE (ui::writePresetFile (ui::createPresetTree (processor.getParameterState().copyState(), "Shared", "Test"), presetFile.getFile()));

    std::atomic<bool> stop { false };
    std::atomic<bool> audioFinite { true };
    std::thread audio ([&]
                       { audioFinite = runAudio (processor, stop); });

    // A host thread that restores and selects programs.
    std::thread host ([&]
                      {
                          for (int i = 0; ! stop.load(); ++i)
                          {
                              test::restoreState (processor, chunk);

                              if (i % 3 == 0)
                                  processor.setCurrentProgram (i % processor.getNumPrograms());

                              processor.getProgramName (processor.getCurrentProgram());
                          } });

    // A second host thread that only saves, as hosts do when they autosave.
    std::thread saver ([&]
                       {
                           while (! stop.load())
                               test::saveState (processor); });

    // This thread plays the message thread: the editor's actions and its timer.
    auto& meters = processor.getMeterLevels();
    auto meterSum = 0.0f;

    for (int i = 0; i < 2000; ++i)
    {
        if (i % 2 == 0)
            processor.selectSnapshotB();
        else
            processor.selectSnapshotA();

        if (i % 7 == 0)
            processor.applyInitState();

        if (i % 11 == 0)
            processor.loadFactoryPreset (i % 70);

        if (i % 13 == 0)
            ui::applyPresetFile (processor.getParameterState(), presetFile.getFile());

        if (i % 4 == 0)
        {
            processor.beginUndoTransaction();
            auto* drive = processor.getParameterState().getParameter (ParameterIDs::drive);
            drive->beginChangeGesture();
            drive->setValueNotifyingHost (static_cast<float> (i % 10) / 10.0f);
            drive->endChangeGesture();
            processor.undo();
            processor.redo();
        }

        for (const auto* meter : { &meters.inputPeak, &meters.outputPeak, &meters.inputRms, &meters.outputRms, &meters.gainReductionDb, &meters.autoGainDb })
            meterSum += meter->load();

        processor.getActiveSnapshot();
    }

    stop = true;
    audio.join();
    host.join();
    saver.join();

    EXPECT_TRUE (audioFinite.load());
    EXPECT_TRUE (std::isfinite (meterSum));
    EXPECT_TRUE (processor.getActiveSnapshot() == 0 || processor.getActiveSnapshot() == 1);

    // Whatever the interleaving, the state is whole.
    test::restoreState (processor, chunk);
    EXPECT_EQ (test::saveState (processor), chunk);
    processor.releaseResources();
}
} // namespace vlm
