#pragma once

// The threads a host runs beside the message thread: the audio thread
// processes blocks (taking the host's parameter changes as the VST3 client
// hands them over), one host thread restores a state and selects programs, and
// another saves, as hosts do when they autosave. They run until destroyed.

#include "ProcessorTestSupport.h"

#include "engine/ParameterLayout.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

namespace vlm::test
{
// What an attachment gesture does in the editor: open a transaction, change a
// parameter, and let the parameter state write it into its tree through the
// undo manager (its timer or any copy does that; a copy keeps the tests
// independent of the timer).
inline void editDriveAsTheUser (VelmorDeckShaverAudioProcessor& processor, float value)
{
    processor.beginUndoTransaction();
    setPlainParameterValue (processor.getParameterState(), ParameterIDs::drive, value);
    processor.getParameterState().copyState();
}

// One step of the editor's work with the compare slots, Init and the undo
// history, as the threads that play the editor run it beside the host's: the
// slots switch at every step, Init comes every 7th, and every 4th an edit of
// "drive" is undone and redone.
inline void switchSlotsInitAndUndo (VelmorDeckShaverAudioProcessor& processor, int step)
{
    if (step % 2 == 0)
        processor.selectSnapshotB();
    else
        processor.selectSnapshotA();

    if (step % 7 == 0)
        processor.applyInitState();

    if (step % 4 == 0)
    {
        editDriveAsTheUser (processor, static_cast<float> (step % 10) / 10.0f);
        processor.undo();
        processor.redo();
    }
}

class ConcurrentHost
{
public:
    static constexpr int maxBlockSize = 512;

    // pause: how long the host's state threads rest after each call. None
    // keeps the lock busy all the time; a thread that plays the message
    // thread and pumps its queue between actions needs some room to get its
    // turn, as it has from a real host.
    ConcurrentHost (VelmorDeckShaverAudioProcessor& p, const juce::MemoryBlock& stateToRestore, std::chrono::microseconds pause = {})
        : processor (p), chunk (stateToRestore), pauseBetweenCalls (pause)
    {
        audio = std::thread ([this]
                             { runAudio(); });
        host = std::thread ([this]
                            {
                                for (int i = 0; ! stop.load(); ++i)
                                {
                                    restoreState (processor, chunk);

                                    if (i % 3 == 0)
                                        processor.setCurrentProgram (i % processor.getNumPrograms());

                                    processor.getProgramName (processor.getCurrentProgram());
                                    rest();
                                } });
        saver = std::thread ([this]
                             {
                                 while (! stop.load())
                                 {
                                     saveState (processor);
                                     rest();
                                 } });
    }

    ~ConcurrentHost() { join(); }

    void join()
    {
        stop = true;

        for (auto* t : { &audio, &host, &saver })
            if (t->joinable())
                t->join();
    }

    // Whether every sample the audio thread produced was finite.
    bool audioWasFinite() const { return finite.load(); }

private:
    void rest() const
    {
        if (pauseBetweenCalls.count() > 0)
            std::this_thread::sleep_for (pauseBetweenCalls);
    }

    void runAudio()
    {
        std::mt19937 random (5);
        juce::AudioBuffer<float> buffer (2, maxBlockSize);
        juce::MidiBuffer midi;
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
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        finite = false;
        }
    }

    VelmorDeckShaverAudioProcessor& processor;
    const juce::MemoryBlock chunk;
    const std::chrono::microseconds pauseBetweenCalls;
    std::atomic<bool> stop { false };
    std::atomic<bool> finite { true };
    std::thread audio, host, saver;
};
} // namespace vlm::test
