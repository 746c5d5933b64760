#include "engine/PluginProcessor.h"

#include "engine/ParameterIDs.h"

namespace vlm
{
VelmorDeckShaverAudioProcessor::VelmorDeckShaverAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, &undoManager, "PARAMETERS", createParameterLayout())
{
}

VelmorDeckShaverAudioProcessor::~VelmorDeckShaverAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout VelmorDeckShaverAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParameterIDs::mode, 0 }, "Type",
                                                              juce::StringArray { "Steel Clip", "Velmor Lift", "Club Heat", "Bass Forge", "Tape Alloy" }, 0));
    return layout;
}

const juce::String VelmorDeckShaverAudioProcessor::getName() const
{
    return "Velmor Shaver Ryn Demo";
}

void VelmorDeckShaverAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock, getTotalNumOutputChannels());
    setLatencySamples (0);
}

void VelmorDeckShaverAudioProcessor::releaseResources()
{
    engine.reset();
}

float VelmorDeckShaverAudioProcessor::readRawParameterValue (const char* id) const
{
    if (auto* value = parameters.getRawParameterValue (id))
        return value->load();
    return 0.0f;
}

void VelmorDeckShaverAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    midiMessages.clear();

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    dsp::EngineSettings settings;
    settings.mode = static_cast<int> (readRawParameterValue (ParameterIDs::mode));
    engine.process (buffer, settings);
}

juce::AudioProcessorEditor* VelmorDeckShaverAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void VelmorDeckShaverAudioProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void VelmorDeckShaverAudioProcessor::setStateInformation (const void*, int)
{
}

bool VelmorDeckShaverAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo())
        && layouts.getMainInputChannelSet() == out;
}
} // namespace vlm

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new vlm::VelmorDeckShaverAudioProcessor();
}
