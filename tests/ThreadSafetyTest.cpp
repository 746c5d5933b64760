// Every thread a host uses at once: the audio thread processes blocks (taking
// the host's parameter changes as the VST3 client hands them over) while host
// threads save and restore the state and select programs, and the message
// thread switches compare slots, applies Init, loads programs and preset files,
// edits, undoes and redoes and reads the meters as the editor's timer does.
// Built with VSR_SANITIZER=thread, ThreadSanitizer fails the test on any data
// race; in any build the processor must come out whole, with finite audio
// throughout.

#include "ConcurrentHost.h"
#include "editor/PresetFiles.h"

#include <cmath>

namespace vlm
{
TEST (ThreadSafety, AudioHostAndEditorThreadsAtOnce)
{
    VelmorDeckShaverAudioProcessor processor;
    processor.prepareToPlay (48000.0, test::ConcurrentHost::maxBlockSize);
    processor.setCurrentProgram (21);
    const auto chunk = test::saveState (processor);

    // A preset file for the editor to load, written as the editor writes one.
    const juce::TemporaryFile presetFile (".rynp");
    ASSERT_TRUE (ui::writePresetFile (ui::createPresetTree (processor.getParameterState().copyState(), "Shared", "Test"), presetFile.getFile()));

    test::ConcurrentHost host (processor, chunk);

    // This thread plays the message thread: the editor's actions and its timer.
    auto& meters = processor.getMeterLevels();
    auto meterSum = 0.0f;

    for (int i = 0; i < 2000; ++i)
    {
        test::switchSlotsInitAndUndo (processor, i);

        if (i % 11 == 0)
            processor.loadFactoryPreset (i % 70);

        if (i % 13 == 0)
            ui::applyPresetFile (processor.getParameterState(), presetFile.getFile());

        for (const auto* meter : { &meters.inputPeak, &meters.outputPeak, &meters.inputRms, &meters.outputRms, &meters.gainReductionDb, &meters.autoGainDb })
            meterSum += meter->load();

        processor.getActiveSnapshot();
    }

    host.join();

    EXPECT_TRUE (host.audioWasFinite());
    EXPECT_TRUE (std::isfinite (meterSum));
    EXPECT_TRUE (processor.getActiveSnapshot() == 0 || processor.getActiveSnapshot() == 1);

    // Whatever the interleaving, the state is whole.
    test::restoreState (processor, chunk);
    EXPECT_EQ (test::saveState (processor), chunk);
    processor.releaseResources();
}
} // namespace vlm
