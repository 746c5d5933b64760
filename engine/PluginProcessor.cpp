/*
 * Connects the host and the editor to one parameter state and one engine. For audio, each block
 * reads the parameters' raw values into a settings record and hands it to the engine with the
 * buffer. Program changes, Init, state restore, the compare slots and undo go through slots
 * instead, which works on the same parameter state and undo manager. Their effect reaches the
 * sound when a later block reads the parameters.
 */
#include "engine/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "engine/ParameterIDs.h"
#include "engine/ParameterLayout.h"
#include "engine/StateChunk.h"

#include <cmath>

namespace vlm
{
namespace
{
    // Names the root of the parameter tree, and so the XML tag that restoreState demands. If it
    // changes, chunks saved under the former tag are refused.
    const juce::Identifier stateType { parameterStateType };

    // The values that the editor's Init action applies; not the same as the
    // parameters' defaults (drive and mix differ) nor as factory program 0.
    std::vector<PresetValue> makeInitValues()
    {
        return makePresetValues (0.0f, 0.0f, 0.0f, 0.5f, 0.0f, -0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.2f, 2.0f);
    }
} // namespace

// Members are built in the header's declaration order: undoManager before parameters, which keeps
// a pointer to it, and both before slots, which keeps references to them. That order has to hold
// if members are moved.
VelmorDeckShaverAudioProcessor::VelmorDeckShaverAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, &undoManager, stateType, createParameterLayout())
    , factoryPresets (createFactoryPresets())
{
    // Needs the finished parameters, presets and slots, so it stands in the body and not among the
    // initialisers.
    loadFactoryPreset (0);

    // Writing program 0 into the state was recorded as an undoable change;
    // undoing it would fall back to the bare parameter defaults, a sound the
    // user never chose.
    slots.clearUndoHistory();
}

VelmorDeckShaverAudioProcessor::~VelmorDeckShaverAudioProcessor() = default;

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

// Returns the plain value, not the host's 0 to 1 form: an Input of 6 dB reads as 6.
float VelmorDeckShaverAudioProcessor::readRawParameterValue (const char* id) const
{
    // A host's NaN passes the framework's parameters unchanged; it reads as 0
    // (inside every parameter's range), like a parameter that is not there.
    if (auto* value = parameters.getRawParameterValue (id))
        if (const auto v = value->load(); std::isfinite (v))
            return v;

    return 0.0f;
}

// Called once at the start of a block, so the whole block runs on one record even if a parameter
// moves meanwhile.
dsp::EngineSettings VelmorDeckShaverAudioProcessor::readEngineSettings() const
{
    namespace id = ParameterIDs;

    dsp::EngineSettings settings;
    // Choice parameters hold their index as a float, so the third entry reads 2.0 and casts to 2.
    settings.mode = static_cast<std::int32_t> (readRawParameterValue (id::mode));
    settings.inputDb = readRawParameterValue (id::input);
    settings.drive = readRawParameterValue (id::drive);
    settings.character = readRawParameterValue (id::character);
    settings.tone = readRawParameterValue (id::tone);
    settings.ceilingDb = readRawParameterValue (id::ceiling);
    settings.mix = readRawParameterValue (id::mix);
    settings.outputDb = readRawParameterValue (id::output);
    // Toggles read as 0 or 1; the halfway test turns that into a bool.
    settings.autoGain = readRawParameterValue (id::autoGain) > 0.5f;
    settings.bypass = readRawParameterValue (id::bypass) > 0.5f;
    settings.oversampling = static_cast<std::int32_t> (readRawParameterValue (id::oversampling));
    settings.bias = readRawParameterValue (id::bias);
    settings.dynamics = readRawParameterValue (id::dynamics);
    settings.lowGuard = static_cast<std::int32_t> (readRawParameterValue (id::lowGuard));
    return settings;
}

void VelmorDeckShaverAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // Very small floats can slow the processor badly, as in a fading tail, so they are flushed to
    // zero for the length of this call.
    juce::ScopedNoDenormals noDenormals;
    midiMessages.clear();

    // Output channels without a matching input may arrive holding leftover data. With the layouts
    // accepted below, input and output counts are equal and the loop does not run.
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    const auto settings = readEngineSettings();
    engine.process (buffer, settings);
}

juce::AudioProcessorEditor* VelmorDeckShaverAudioProcessor::createEditor()
{
    // The caller takes ownership of the editor, hence the bare new.
    return new VelmorDeckShaverAudioProcessorEditor (*this);
}

int VelmorDeckShaverAudioProcessor::getNumPrograms()
{
    return getNumFactoryPresets (factoryPresets);
}

int VelmorDeckShaverAudioProcessor::getCurrentProgram()
{
    return juce::jmax (0, slots.getCurrentPreset());
}

void VelmorDeckShaverAudioProcessor::setCurrentProgram (int index)
{
    loadFactoryPreset (index);
}

const juce::String VelmorDeckShaverAudioProcessor::getProgramName (int index)
{
    return getFactoryPreset (factoryPresets, index).name;
}

void VelmorDeckShaverAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The copy is taken under the slots' lock, while the conversion to XML and binary works on
    // that copy outside it. If no XML results, destData is left as it was.
    if (auto xml = slots.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void VelmorDeckShaverAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The host's callback has no return value, so the result is dropped here.
    restoreState (data, sizeInBytes);
}

bool VelmorDeckShaverAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    // Parsing and the tag check come before anything is changed, which is how a refused chunk
    // leaves the current sound alone.
    const auto xml = readStateChunkXml (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (stateType.toString()))
        return false;

    const auto restored = makeParameterStateTree (*xml, parameters);
    // The call captures restored by reference, so it must have run before this function returns.
    // The -1 records that no factory program is the source.
    slots.startFrom ([this, &restored]
                     { parameters.replaceState (restored); },
                     -1);
    return true;
}

bool VelmorDeckShaverAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    const auto in = layouts.getMainInputChannelSet();
    // Accepts mono to mono and stereo to stereo; mono in with stereo out is refused, as is a
    // disabled input.
    return (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo()) && in == out;
}

void VelmorDeckShaverAudioProcessor::loadFactoryPreset (int index)
{
    // The index serves twice: it picks the preset to apply and is recorded as the current program.
    slots.startFrom ([this, index]
                     { applyFactoryPreset (factoryPresets, parameters, index); },
                     index);
}

void VelmorDeckShaverAudioProcessor::applyInitState()
{
    slots.startFrom ([this]
                     {
                         // Each entry is written as its own gesture, so the host is notified
                         // parameter by parameter.
                         for (const auto& entry : makeInitValues())
                             setPlainParameterValue (parameters, entry.parameterID, entry.value); },
                     -1);
}

void VelmorDeckShaverAudioProcessor::replaceParameterState (const juce::ValueTree& tree)
{
    slots.replaceState (tree);
}

void VelmorDeckShaverAudioProcessor::selectSnapshotA()
{
    slots.selectSlot (0);
}

void VelmorDeckShaverAudioProcessor::selectSnapshotB()
{
    slots.selectSlot (1);
}

void VelmorDeckShaverAudioProcessor::undo()
{
    slots.undo();
}

void VelmorDeckShaverAudioProcessor::redo()
{
    slots.redo();
}

bool VelmorDeckShaverAudioProcessor::canUndo()
{
    return slots.canUndo();
}

bool VelmorDeckShaverAudioProcessor::canRedo()
{
    return slots.canRedo();
}

void VelmorDeckShaverAudioProcessor::beginUndoTransaction()
{
    // Changes made after this call undo separately from those before it.
    slots.beginNewTransaction();
}
} // namespace vlm

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The plug-in wrapper calls this for each instance and owns the result.
    return new vlm::VelmorDeckShaverAudioProcessor();
}
