#pragma once

#include "engine/ParameterIDs.h"
#include "engine/ParameterLayout.h"
#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vlm::test
{
inline float plainValue (VelmorDeckShaverAudioProcessor& processor, const char* id)
{
    return processor.getParameterState().getRawParameterValue (id)->load();
}

inline std::vector<float> allPlainValues (VelmorDeckShaverAudioProcessor& processor)
{
    std::vector<float> values;

    for (const auto* id : ParameterIDs::all)
        values.push_back (plainValue (processor, id));

    return values;
}

// A parameter's default from the layout, as a plain value.
inline float layoutDefault (VelmorDeckShaverAudioProcessor& processor, const char* id)
{
    auto* parameter = processor.getParameterState().getParameter (id);
    return parameter->convertFrom0to1 (parameter->getDefaultValue());
}

// Plain values compared to the precision of a parameter's steps.
inline void expectPlainValues (VelmorDeckShaverAudioProcessor& processor, const std::vector<float>& expected)
{
    const auto actual = allPlainValues (processor);
    ASSERT_EQ (actual.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1.0e-5f) << ParameterIDs::all[i];
}

inline juce::MemoryBlock saveState (VelmorDeckShaverAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restoreState (VelmorDeckShaverAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// One input bus and one output bus of the given sets.
inline juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

// A chunk in the framework's binary XML form around the given bytes, taken as
// they are (they need not be valid UTF-8).
inline juce::MemoryBlock makeChunk (const char* bytes, size_t length)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (length));
    out.write (bytes, length);
    out.writeByte (0);
    out.flush();
    return block;
}

// A chunk in the framework's binary XML form around the given text.
inline juce::MemoryBlock makeChunk (const juce::String& xmlText)
{
    const auto bytes = xmlText.toRawUTF8();
    return makeChunk (bytes, std::strlen (bytes));
}

// Counts what reaches the host through the processor's listeners.
struct HostNotifications final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestureBegins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }

    int changes = 0, gestureBegins = 0, gestureEnds = 0;
};

// A processor on factory program 5, compare slot B active and an undoable
// drive change: everything a refused state or file must leave alone.
struct PreparedProcessor
{
    PreparedProcessor()
    {
        processor.setCurrentProgram (5);
        slotA = allPlainValues (processor);
        processor.selectSnapshotB();
        processor.getUndoManager().beginNewTransaction();
        setPlainParameterValue (processor.getParameterState(), ParameterIDs::drive, 0.9f);
        // The tree takes the new value, and the undo history its change, when
        // the state is flushed.
        processor.getParameterState().copyState();
        before = allPlainValues (processor);
    }

    void expectUntouched()
    {
        EXPECT_EQ (allPlainValues (processor), before);
        EXPECT_TRUE (processor.getUndoManager().canUndo());
        expectProgramAndSlotsKept();
    }

    void expectProgramAndSlotsKept()
    {
        EXPECT_EQ (processor.getCurrentPresetIndex(), 5);
        EXPECT_EQ (processor.getActiveSnapshot(), 1);
        processor.selectSnapshotA();
        EXPECT_EQ (allPlainValues (processor), slotA);
    }

    VelmorDeckShaverAudioProcessor processor;
    std::vector<float> slotA, before;
};
} // namespace vlm::test
