/*
 * Builds a fixed column of controls and ties them to the plugin's parameters through attachments,
 * which from then on carry changes both ways without further code here. The constructor fills the
 * controls before it makes the attachments, resized stacks them from the top down, and paint draws
 * only the panel behind them. The destructor takes back the look and feel that the constructor
 * lent out.
 */
#include "editor/AdvancedPanel.h"

#include "editor/ComboBoxColours.h"
#include "editor/Palette.h"
#include "editor/SectionPainting.h"

namespace vlm::ui
{
AdvancedPanel::AdvancedPanel (juce::AudioProcessorValueTreeState& parameters)
{
    setupCaption (biasCaption, "Bias");
    setupCaption (dynamicsCaption, "Dynamics");
    setupCaption (lowGuardCaption, "Low Guard");

    addAndMakeVisible (biasCaption);
    addAndMakeVisible (dynamicsCaption);
    addAndMakeVisible (lowGuardCaption);
    addAndMakeVisible (biasKnob);
    addAndMakeVisible (dynamicsKnob);

    // Item k + 1 stands for choice k of the "lowGuard" parameter.
    lowGuardBox.addItemList ({ "Off", "40 Hz", "60 Hz", "80 Hz", "120 Hz" }, 1);
    setComboBoxColours (lowGuardBox);
    addAndMakeVisible (lowGuardBox);

    autoGainButton.setToggleState (false, juce::dontSendNotification);
    autoGainButton.setEnabled (true);
    autoGainButton.setAlpha (1.0f);
    autoGainButton.setLookAndFeel (&panelLookAndFeel);
    addAndMakeVisible (autoGainButton);

    // Making an attachment also writes the parameter's current value into its control. The box
    // needs its items by now, as the attachment picks one by position: choice 2, counted from 0,
    // shows "60 Hz".
    biasAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, "bias", biasKnob);
    dynamicsAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, "dynamics", dynamicsKnob);
    lowGuardAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (parameters, "lowGuard", lowGuardBox);
    autoGainAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (parameters, "autoGain", autoGainButton);

    lowGuardBox.setLookAndFeel (&panelLookAndFeel);
}

AdvancedPanel::~AdvancedPanel()
{
    // panelLookAndFeel is declared after both controls and so is destroyed before them; they must
    // let go of it first.
    lowGuardBox.setLookAndFeel (nullptr);
    autoGainButton.setLookAndFeel (nullptr);
}

void AdvancedPanel::setupCaption (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, Palette::textMuted);
    label.setFont (juce::Font (9.5f, juce::Font::bold));
}

void AdvancedPanel::paint (juce::Graphics& g)
{
    drawSectionPanel (g, getLocalBounds().toFloat(), 7.0f);
}

void AdvancedPanel::resized()
{
    auto r = getLocalBounds().reduced (10);

    // The 48 px hold a 14 px caption and a 25 px box, with 9 px left over. The whole column needs
    // 286 px of height, margins included.
    auto lowGuardBlock = r.removeFromTop (48);
    lowGuardCaption.setBounds (lowGuardBlock.removeFromTop (14));
    lowGuardBox.setBounds (lowGuardBlock.removeFromTop (25).reduced (5, 0));

    r.removeFromTop (6);
    auto biasBlock = r.removeFromTop (88);
    biasCaption.setBounds (biasBlock.removeFromTop (15));
    biasKnob.setBounds (biasBlock.withSizeKeepingCentre (112, biasBlock.getHeight()));

    r.removeFromTop (6);
    auto dynamicsBlock = r.removeFromTop (88);
    dynamicsCaption.setBounds (dynamicsBlock.removeFromTop (15));
    dynamicsKnob.setBounds (dynamicsBlock.withSizeKeepingCentre (112, dynamicsBlock.getHeight()));

    r.removeFromTop (4);
    autoGainButton.setBounds (r.removeFromTop (26).withSizeKeepingCentre (104, 26));
}
} // namespace vlm::ui
