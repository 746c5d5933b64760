#pragma once

#include "engine/FactoryPresets.h"
#include "engine/ProgramSlots.h"
#include "engine/dsp/SaturationEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace vlm
{
// The plug-in's audio processor: parameters, factory programs, host state,
// Init, the two compare slots, undo, and the saturation engine.
class VelmorDeckShaverAudioProcessor final : public juce::AudioProcessor
{
public:
    VelmorDeckShaverAudioProcessor();
    ~VelmorDeckShaverAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The restore behind setStateInformation; returns whether the chunk was
    // taken, for hosts that want to know (a refused chunk changes nothing).
    bool restoreState (const void* data, int sizeInBytes);

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // What the editor works with, on the message thread (the parameter state's
    // own timer writes its tree there too); safe at the same time as the host
    // restores state or selects programs on a thread of its own.
    void loadFactoryPreset (int index);
    void selectSnapshotA();
    void selectSnapshotB();
    void undo();
    void redo();
    bool canUndo();
    bool canRedo();
    void beginUndoTransaction();
    void applyInitState();
    // Replaces the parameter state as a preset file load does; the current
    // program and the compare slots stay as they were.
    void replaceParameterState (const juce::ValueTree& tree);
    int getActiveSnapshot() const noexcept { return slots.getActiveSnapshot(); }
    // The factory program last applied, or -1 when the sound came from
    // elsewhere (Init, a restored state); getCurrentProgram shows -1 as 0.
    int getCurrentPresetIndex() const noexcept { return slots.getCurrentPreset(); }

    juce::AudioProcessorValueTreeState& getParameterState() noexcept { return parameters; }
    dsp::MeterLevels& getMeterLevels() noexcept { return engine.meters; }
    const std::vector<FactoryPreset>& getFactoryPresets() const noexcept { return factoryPresets; }
    // For listening to the history; it is changed only through the calls above.
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }

    // The record that the next block hands to the engine, read from the
    // parameters' current raw values.
    dsp::EngineSettings readEngineSettings() const;

private:
    float readRawParameterValue (const char* id) const;

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    std::vector<FactoryPreset> factoryPresets;
    ProgramSlots slots { parameters, undoManager };
    dsp::SaturationEngine engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorDeckShaverAudioProcessor)
};
} // namespace vlm
