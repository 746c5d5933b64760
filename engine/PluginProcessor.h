#pragma once

#include "engine/dsp/SaturationEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vlm
{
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

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState& getParameterState() noexcept { return parameters; }
    dsp::MeterLevels& getMeterLevels() noexcept { return engine.meters; }

private:
    float readRawParameterValue (const char* id) const;

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    dsp::SaturationEngine engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorDeckShaverAudioProcessor)
};
} // namespace vlm
