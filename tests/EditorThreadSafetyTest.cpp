// The real editor on the message thread while the host's threads work. The
// editor is driven through its own controls: the header's buttons clicked and
// the knobs dragged with mouse events through the window, the combo boxes'
// choices and the load flow's result handler called as the framework calls
// them; its 50 ms timer reads the meters and its attachments follow the
// values that the audio thread and a restoring host thread set. Built with
// VSR_SANITIZER=thread, ThreadSanitizer fails the test on any race in the
// editor's code as well.

#include "ConcurrentHost.h"
#include "EditorFixture.h"
#include "HeaderBarTestSupport.h"

#include "editor/PresetFiles.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

namespace vlm::test
{
namespace
{
// ThreadSanitizer checks every access, so a few rounds find what many would;
// drawing the editor is many times slower under it.
#if defined(__SANITIZE_THREAD__)
    constexpr int roundsPerAction = 2;
#else
    constexpr int roundsPerAction = 6;
#endif

    // A preset file written as the editor writes one, from the values of a
    // processor that the caller has set up.
    void writePresetFrom (VelmorDeckShaverAudioProcessor& source, const juce::File& file)
    {
        ASSERT_TRUE (ui::writePresetFile (ui::createPresetTree (source.getParameterState().copyState(), "Shared", "Test"), file));
    }

    // Each parameter moved from the given plain values by a part of its
    // steps (a quarter, a half: divisor 4 or 2), wrapping at the end of its
    // range, and read back from a processor after setting them.
    std::vector<float> shiftedValues (const std::vector<float>& from, int divisor)
    {
        VelmorDeckShaverAudioProcessor scratch;
        auto& state = scratch.getParameterState();

        for (size_t k = 0; k < from.size(); ++k)
        {
            auto* parameter = state.getParameter (ParameterIDs::all[k]);
            const auto steps = juce::jmin (parameter->getNumSteps(), 100000);
            const auto index = juce::roundToInt (parameter->convertTo0to1 (from[k]) * static_cast<float> (steps - 1));
            const auto shifted = (index + steps / divisor) % steps;
            setPlainParameterValue (state, ParameterIDs::all[k], parameter->convertFrom0to1 (static_cast<float> (shifted) / static_cast<float> (steps - 1)));
        }

        return allPlainValues (scratch);
    }

    void setPlainValues (VelmorDeckShaverAudioProcessor& processor, const std::vector<float>& values)
    {
        for (size_t k = 0; k < values.size(); ++k)
            setPlainParameterValue (processor.getParameterState(), ParameterIDs::all[k], values[k]);
    }

    // Spins for the given time: two threads start their work at staggered
    // moments, finer than a sleep can place them.
    void spinFor (std::chrono::microseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;

        while (std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
    }
} // namespace

class EditorThreadSafety : public EditorFixture
{
protected:
    ui::HeaderBar& header() { return child<ui::HeaderBar> (PanelChild::header); }
    juce::ComboBox& presetBox() { return presetBoxOf (header()); }
    juce::ComboBox& oversamplingBox() { return *dynamic_cast<juce::ComboBox*> (header().getChildComponent (12)); }
    juce::ToggleButton& bypassButton() { return *findChild<juce::ToggleButton> (header()); }

    void click (const juce::String& text)
    {
        auto* button = findButton (header(), text);
        ASSERT_NE (button, nullptr) << text;
        clickThroughPeer (*button);
    }

    // A drag of the knob from its centre, up or down by ten pixels a step.
    void dragKnob (int knobIndex, bool up)
    {
        auto& knob = child<ui::VelmorKnob> (knobIndex);
        MouseDriver mouse (knob);
        const auto from = knob.getLocalBounds().getCentre();
        mouse.move (from);
        mouse.down (from);

        for (int step = 1; step <= 4; ++step)
            mouse.drag (from.translated (0, (up ? -10 : 10) * step));

        mouse.up (from.translated (0, (up ? -40 : 40)));
        TestWindow::pumpMessages (5);
    }

    void choose (juce::ComboBox& box, int itemId)
    {
        box.setSelectedId (itemId, juce::sendNotificationSync);
        TestWindow::pumpMessages (5);
    }

    void loadThroughTheLoadFlow (const juce::File& file)
    {
        ui::HeaderBar::loadChosenPresetFile (&header(), file);
    }
};

TEST_F (EditorThreadSafety, TheEditorsControlsWorkWhileTheHostsThreadsDo)
{
    processor.prepareToPlay (48000.0, ConcurrentHost::maxBlockSize);
    processor.setCurrentProgram (33);
    const auto chunk = saveState (processor);

    const juce::TemporaryFile presetFile (".rynp");
    {
        VelmorDeckShaverAudioProcessor source;
        source.setCurrentProgram (52);
        writePresetFrom (source, presetFile.getFile());
    }

    showInWindow();
    const std::pair<int, const char*> knobs[] {
        { PanelChild::driveKnob, ParameterIDs::drive },
        { PanelChild::characterKnob, ParameterIDs::character },
        { PanelChild::toneKnob, ParameterIDs::tone },
        { PanelChild::inputKnob, ParameterIDs::input },
        { PanelChild::ceilingKnob, ParameterIDs::ceiling },
        { PanelChild::mixKnob, ParameterIDs::mix },
        { PanelChild::outputKnob, ParameterIDs::output },
    };

    // Each of the editor's actions, as the user takes it.
    const std::pair<const char*, std::function<void (int)>> actions[] {
        { "preset box", [&] (int round)
          { choose (presetBox(), 1 + (round * 7) % presetBox().getNumItems()); } },
        { "next", [&] (int)
          { click (">"); } },
        { "previous", [&] (int)
          { click ("<"); } },
        { "knob drag", [&] (int round)
          { dragKnob (knobs[static_cast<size_t> (round) % std::size (knobs)].first, round % 2 == 0); } },
        { "Undo", [&] (int)
          { click ("Undo"); } },
        { "Redo", [&] (int)
          { click ("Redo"); } },
        { "Bypass", [&] (int)
          { clickThroughPeer (bypassButton()); } },
        { "oversampling", [&] (int round)
          { choose (oversamplingBox(), 1 + round % 3); } },
        { "Init", [&] (int)
          { click ("Init"); } },
        { "Load", [&] (int)
          { loadThroughTheLoadFlow (presetFile.getFile()); } },
    };

    // Alone first, so that every action is known to reach the processor.
    {
        choose (presetBox(), 11);
        EXPECT_EQ (processor.getCurrentPresetIndex(), 10);
        click (">");
        EXPECT_EQ (processor.getCurrentPresetIndex(), 11);
        click ("<");
        EXPECT_EQ (processor.getCurrentPresetIndex(), 10);

        const auto driveBefore = plain (ParameterIDs::drive);
        dragKnob (PanelChild::driveKnob, driveBefore < 0.5f);
        const auto driveAfter = plain (ParameterIDs::drive);
        EXPECT_NE (driveAfter, driveBefore);
        // The parameter state writes the change into its tree, through the undo manager.
        processor.getParameterState().copyState();
        click ("Undo");
        EXPECT_FLOAT_EQ (plain (ParameterIDs::drive), driveBefore);
        click ("Redo");
        EXPECT_FLOAT_EQ (plain (ParameterIDs::drive), driveAfter);

        const auto bypass = plain (ParameterIDs::bypass);
        clickThroughPeer (bypassButton());
        EXPECT_FLOAT_EQ (plain (ParameterIDs::bypass), 1.0f - bypass);

        choose (oversamplingBox(), 3);
        EXPECT_FLOAT_EQ (plain (ParameterIDs::oversampling), 2.0f);

        click ("Init");
        EXPECT_EQ (processor.getCurrentPresetIndex(), -1);
        EXPECT_FLOAT_EQ (plain (ParameterIDs::mix), 0.0f);

        loadThroughTheLoadFlow (presetFile.getFile());
        VelmorDeckShaverAudioProcessor source;
        source.setCurrentProgram (52);
        EXPECT_EQ (allPlainValues (processor), allPlainValues (source));
        EXPECT_EQ (processor.getCurrentPresetIndex(), -1);
    }

    ConcurrentHost host (processor, chunk, std::chrono::milliseconds (1));
    auto meterSum = 0.0f;

    for (int round = 0; round < roundsPerAction * static_cast<int> (std::size (actions)); ++round)
    {
        const auto& [name, act] = actions[static_cast<size_t> (round) % std::size (actions)];
        SCOPED_TRACE (name);
        act (round);

        // No control selects a compare slot; the editor's callbacks do it the same way.
        if (round % 3 == 0)
            round % 2 == 0 ? processor.selectSnapshotB() : processor.selectSnapshotA();

        // The message loop runs the panel's timer and the attachments' updates.
        TestWindow::pumpMessages (10);
        tick();
        meterSum += processor.getMeterLevels().outputPeak.load();
    }

    host.join();
    EXPECT_TRUE (host.audioWasFinite());
    EXPECT_TRUE (std::isfinite (meterSum));

    // Once the threads are done, the controls come to show the parameters.
    const auto controlsShowTheParameters = [&]
    {
        for (const auto& [index, id] : knobs)
            if (std::abs (child<ui::VelmorKnob> (index).getValue() - plain (id)) > 1.0e-6)
                return false;

        return bypassButton().getToggleState() == (plain (ParameterIDs::bypass) > 0.5f)
               && oversamplingBox().getSelectedId() == 1 + static_cast<int> (plain (ParameterIDs::oversampling));
    };
    EXPECT_TRUE (pumpUntil (controlsShowTheParameters));

    // Whatever the interleaving, the state is whole.
    restoreState (processor, chunk);
    EXPECT_EQ (saveState (processor), chunk);

    closeEditor();
    processor.releaseResources();
}

// The editor's preset loads replace the parameter state on the message thread
// while a host thread restores a state or selects a program. Each round runs
// one load through the header's load flow against one host call, started
// together at staggered moments; whichever comes first, the result must be
// one of the two orders: the parameters hold either the file or the host's
// source whole (every parameter tells the sources apart), the current program
// is the host's, both compare slots hold the host's source with slot A
// active, and a load that came last left nothing to undo.
TEST_F (EditorThreadSafety, PresetLoadsTakeTurnsWithTheHostsStateCalls)
{
    constexpr int program = 17;
    constexpr int rounds = 300;

    VelmorDeckShaverAudioProcessor source;
    source.setCurrentProgram (program);
    const auto programValues = allPlainValues (source);

    setPlainValues (source, shiftedValues (programValues, 4));
    const auto chunk = saveState (source);
    const auto chunkValues = allPlainValues (source);

    setPlainValues (source, shiftedValues (programValues, 2));
    const auto fileValues = allPlainValues (source);
    const juce::TemporaryFile presetFile (".rynp");
    writePresetFrom (source, presetFile.getFile());

    for (size_t k = 0; k < fileValues.size(); ++k)
    {
        ASSERT_NE (fileValues[k], programValues[k]) << ParameterIDs::all[k];
        ASSERT_NE (fileValues[k], chunkValues[k]) << ParameterIDs::all[k];
    }

    // Each source alone gives its values.
    restoreState (processor, chunk);
    ASSERT_EQ (allPlainValues (processor), chunkValues);
    processor.setCurrentProgram (program);
    ASSERT_EQ (allPlainValues (processor), programValues);
    loadThroughTheLoadFlow (presetFile.getFile());
    ASSERT_EQ (allPlainValues (processor), fileValues);

    std::atomic<int> started { -1 }, finished { -1 };
    std::thread host ([&]
                      {
                          std::mt19937 random (11);

                          for (int round = 0; round < rounds; ++round)
                          {
                              while (started.load() < round)
                                  std::this_thread::yield();

                              spinFor (std::chrono::microseconds (random() % 150));

                              if (round % 2 == 0)
                                  restoreState (processor, chunk);
                              else
                                  processor.setCurrentProgram (program);

                              finished = round;
                          } });

    int mixed = 0, wrongProgram = 0, wrongSlots = 0, undoLeft = 0, fileLast = 0;

    for (int round = 0; round < rounds; ++round)
    {
        started = round;
        loadThroughTheLoadFlow (presetFile.getFile());

        while (finished.load() < round)
            std::this_thread::yield();

        const auto restored = round % 2 == 0;
        const auto& hostValues = restored ? chunkValues : programValues;
        const auto values = allPlainValues (processor);
        const auto loadCameLast = values == fileValues;
        fileLast += loadCameLast ? 1 : 0;

        if (! loadCameLast && values != hostValues)
            ++mixed;

        if (processor.getCurrentPresetIndex() != (restored ? -1 : program))
            ++wrongProgram;

        if (loadCameLast && processor.canUndo())
            ++undoLeft;

        // Slot B holds the host's source; going back to A brings the values back.
        const auto activeWasA = processor.getActiveSnapshot() == 0;
        processor.selectSnapshotB();
        const auto slotB = allPlainValues (processor);
        processor.selectSnapshotA();

        if (! activeWasA || slotB != hostValues || allPlainValues (processor) != values)
            ++wrongSlots;
    }

    host.join();

    EXPECT_EQ (mixed, 0) << "rounds whose parameters mix the file and the host's source";
    EXPECT_EQ (wrongProgram, 0) << "rounds whose current program is not the host's";
    EXPECT_EQ (wrongSlots, 0) << "rounds whose compare slots do not hold the host's source";
    EXPECT_EQ (undoLeft, 0) << "rounds whose load came last and left something to undo";
    std::cout << "the load came last in " << fileLast << " of " << rounds << " rounds" << std::endl;
}
} // namespace vlm::test
