/*
 * Keeps two snapshots beside the live parameter state and exchanges them with it, while one mutex
 * serialises the public operations. The snapshot helpers take no lock of their own; selectSlot
 * holds it around the ones it calls.
 */
#include "engine/ProgramSlots.h"

namespace vlm
{
ProgramSlots::ProgramSlots (juce::AudioProcessorValueTreeState& s, juce::UndoManager& u)
    : state (s), undoManager (u)
{
}

void ProgramSlots::resetSnapshots()
{
    const auto current = state.copyState();
    // A ValueTree is a shared handle, so without separate copies both slots would be the same
    // tree.
    snapshotA = current.createCopy();
    snapshotB = current.createCopy();
    activeSnapshot = 0;
}

juce::ValueTree& ProgramSlots::getActiveSnapshotTree() noexcept
{
    return activeSnapshot.load() == 0 ? snapshotA : snapshotB;
}

void ProgramSlots::storeActiveSnapshot()
{
    getActiveSnapshotTree() = state.copyState();
}

void ProgramSlots::recallActiveSnapshot()
{
    if (const auto& tree = getActiveSnapshotTree(); tree.isValid())
        state.replaceState (tree.createCopy());
}

void ProgramSlots::replaceState (const juce::ValueTree& tree)
{
    const juce::ScopedLock lock (mutex);
    // JUCE's replaceState also clears the undo history.
    state.replaceState (tree);
}

void ProgramSlots::selectSlot (int slot)
{
    const juce::ScopedLock lock (mutex);

    if (slot < 0 || slot > 1 || activeSnapshot == slot)
        return;

    // Must precede the switch, because activeSnapshot decides which tree is written: going from 0
    // to 1 saves the live state in snapshotA, then loads snapshotB.
    storeActiveSnapshot();
    activeSnapshot = slot;
    recallActiveSnapshot();
}

void ProgramSlots::undo()
{
    const juce::ScopedLock lock (mutex);
    undoManager.undo();
}

void ProgramSlots::redo()
{
    const juce::ScopedLock lock (mutex);
    undoManager.redo();
}

bool ProgramSlots::canUndo()
{
    const juce::ScopedLock lock (mutex);
    return undoManager.canUndo();
}

bool ProgramSlots::canRedo()
{
    const juce::ScopedLock lock (mutex);
    return undoManager.canRedo();
}

void ProgramSlots::beginNewTransaction()
{
    const juce::ScopedLock lock (mutex);
    undoManager.beginNewTransaction();
}

void ProgramSlots::clearUndoHistory()
{
    const juce::ScopedLock lock (mutex);
    undoManager.clearUndoHistory();
}

juce::ValueTree ProgramSlots::copyState()
{
    const juce::ScopedLock lock (mutex);
    return state.copyState();
}
} // namespace vlm
