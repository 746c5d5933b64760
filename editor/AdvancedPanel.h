#pragma once

#include "editor/VelmorKnob.h"
#include "editor/VelmorLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vlm::ui
{
// The narrow section beside the transfer view: low-frequency guard, Bias and
// Dynamics knobs and the Auto Gain switch, each bound to its parameter.
class AdvancedPanel : public juce::Component
{
public:
    // The parameter state only serves to create the attachments; the panel
    // keeps no reference to it.
    explicit AdvancedPanel (juce::AudioProcessorValueTreeState& parameters);
    ~AdvancedPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    static void setupCaption (juce::Label& label, const juce::String& text);

    VelmorKnob biasKnob { 86.0 };
    VelmorKnob dynamicsKnob { 86.0 };
    juce::ComboBox lowGuardBox { juce::String() };
    juce::ToggleButton autoGainButton { "Auto Gain" };
    VelmorLookAndFeel panelLookAndFeel;
    juce::Label biasCaption, dynamicsCaption, lowGuardCaption;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> biasAttachment, dynamicsAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> lowGuardAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> autoGainAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvancedPanel)
};
} // namespace vlm::ui
