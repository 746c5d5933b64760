#include "engine/ProgramSlots.h"

namespace vlm
{
ProgramSlots::ProgramSlots (juce::AudioProcessorValueTreeState& s, juce::UndoManager& u)
    : state (s), undoManager (u)
{
}

void ProgramSlots::resetSlots()
{
    const auto current = state.copyState();
    slots[0] = current.createCopy();
    slots[1] = current.createCopy();
    activeSlot = 0;
}

void ProgramSlots::selectSlot (int slot)
{
    const juce::ScopedLock lock (mutex);

    if (slot < 0 || slot > 1 || activeSlot == slot)
        return;

    slots[activeSlot.load()] = state.copyState();
    activeSlot = slot;

    if (slots[slot].isValid())
        state.replaceState (slots[slot].createCopy());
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
