#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace vlm
{
// The current program, the two compare slots and the undo history of the
// parameter state. Hosts restore state and select programs on threads of their
// own while the editor switches slots, applies Init, loads preset files or
// undoes on the message thread, so every operation here holds one lock. The
// audio thread never calls any of them and never waits for it.
class ProgramSlots
{
public:
    ProgramSlots (juce::AudioProcessorValueTreeState& state, juce::UndoManager& undoManager);

    // Runs change on the parameter state, then makes program (-1 for none) the
    // current one and starts both slots from the result, slot A active.
    template <typename Change>
    void startFrom (Change&& change, int program)
    {
        const juce::ScopedLock lock (mutex);
        change();
        currentPreset = program;
        resetSnapshots();
    }

    // Replaces the parameter state, as a preset file load does: the current
    // program and the slots stay as they are.
    void replaceState (const juce::ValueTree& tree);

    // Switches to slot 0 (A) or 1 (B), keeping the values of the slot left.
    void selectSlot (int slot);

    void undo();
    void redo();
    bool canUndo();
    bool canRedo();
    void beginNewTransaction();
    void clearUndoHistory();

    // A copy of the parameter state, for saving.
    juce::ValueTree copyState();

    int getActiveSnapshot() const noexcept { return activeSnapshot.load(); }
    int getCurrentPreset() const noexcept { return currentPreset.load(); }

private:
    // Both slots from the current parameter state, slot A active.
    void resetSnapshots();
    void storeActiveSnapshot();
    void recallActiveSnapshot();
    juce::ValueTree& getActiveSnapshotTree() noexcept;

    juce::AudioProcessorValueTreeState& state;
    juce::UndoManager& undoManager;
    // Recursive, so that a listener that calls back in from a change cannot lock itself out.
    juce::CriticalSection mutex;
    juce::ValueTree snapshotA;
    juce::ValueTree snapshotB;
    // Atomic so that the host and the editor can ask without the lock.
    std::atomic<int> activeSnapshot { 0 };
    std::atomic<int> currentPreset { -1 };
};
} // namespace vlm
