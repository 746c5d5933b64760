/*
 * Builds the parameter set and offers a way to write one parameter from code.
 * createParameterLayout is static and runs while the processor's parameter state is being
 * constructed, so it uses no processor member. The ranges chosen here fix both the plain values
 * that the processor later reads and the limits that setPlainParameterValue snaps to.
 */
#include "engine/ParameterLayout.h"

#include "engine/ParameterIDs.h"
#include "engine/PluginProcessor.h"

namespace vlm
{
std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const char* id,
                                                               const juce::String& name,
                                                               juce::NormalisableRange<float> range,
                                                               float defaultValue,
                                                               const juce::String& label)
{
    // The second ParameterID argument is JUCE's version hint; the float, choice and toggle
    // parameters here all give 0.
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 0 },
                                                        name,
                                                        range,
                                                        defaultValue,
                                                        juce::AudioParameterFloatAttributes().withLabel (label));
}

void setPlainParameterValue (juce::AudioProcessorValueTreeState& state, const juce::String& id, float plainValue)
{
    auto* parameter = state.getParameter (id);

    if (parameter == nullptr)
        return;

    // The begin and end calls must stay paired around the write, so that the host sees one
    // finished edit and not a control still being held.
    parameter->beginChangeGesture();
    // The host works in 0 to 1, so the plain value is snapped, then scaled: for Input, 6 dB in -24
    // to 24 becomes 30 / 48 = 0.625, and 30 dB is first held to 24 and becomes 1.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    parameter->endChangeGesture();
}

juce::AudioProcessorValueTreeState::ParameterLayout VelmorDeckShaverAudioProcessor::createParameterLayout()
{
    using Range = juce::NormalisableRange<float>;
    namespace id = ParameterIDs;

    const auto choice = [] (const char* parameterID, const char* name, juce::StringArray choices, int defaultIndex)
    {
        return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { parameterID, 0 }, name, choices, defaultIndex);
    };

    const auto toggle = [] (const char* parameterID, const char* name)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { parameterID, 0 }, name, false);
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // A choice's raw value is its index, which readEngineSettings passes on as a number.
    // Reordering or inserting names therefore changes what the engine receives for a given name.
    layout.add (choice (id::mode, "Type", { "Steel Clip", "Velmor Lift", "Club Heat", "Bass Forge", "Tape Alloy" }, 0));
    layout.add (makeFloatParameter (id::input, "Input", Range (-24.0f, 24.0f, 0.01f), 0.0f, "dB"));
    layout.add (makeFloatParameter (id::drive, "Drive", Range (0.0f, 1.0f, 0.001f), 0.25f, {}));
    layout.add (makeFloatParameter (id::character, "Character", Range (0.0f, 1.0f, 0.001f), 0.5f, {}));
    layout.add (makeFloatParameter (id::tone, "Tone", Range (-1.0f, 1.0f, 0.001f), 0.0f, {}));
    layout.add (makeFloatParameter (id::ceiling, "Ceiling", Range (-12.0f, 0.0f, 0.01f), -0.3f, "dBFS"));
    layout.add (makeFloatParameter (id::mix, "Mix", Range (0.0f, 1.0f, 0.001f), 1.0f, {}));
    layout.add (makeFloatParameter (id::output, "Output", Range (-24.0f, 12.0f, 0.01f), 0.0f, "dB"));
    layout.add (toggle (id::autoGain, "Auto Gain"));
    layout.add (toggle (id::bypass, "Bypass"));
    layout.add (choice (id::oversampling, "Oversampling", { "Off", "2x", "4x" }, 1));
    layout.add (makeFloatParameter (id::bias, "Bias", Range (-1.0f, 1.0f, 0.001f), 0.0f, {}));
    layout.add (makeFloatParameter (id::dynamics, "Dynamics", Range (0.0f, 1.0f, 0.001f), 0.2f, {}));
    // Default index 2 selects "60 Hz", since "Off" takes index 0.
    layout.add (choice (id::lowGuard, "Low Guard", { "Off", "40 Hz", "60 Hz", "80 Hz", "120 Hz" }, 2));
    return layout;
}
} // namespace vlm
