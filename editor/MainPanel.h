#pragma once

#include "editor/AdvancedPanel.h"
#include "editor/HeaderBar.h"
#include "editor/MeterView.h"
#include "editor/ModeSelector.h"
#include "editor/TransferCurveView.h"
#include "editor/VelmorKnob.h"
#include "engine/FactoryPresets.h"
#include "engine/dsp/EngineRecords.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace vlm::ui
{
// A linear level as a meter position: -60 dB and below is 0, 0 dB is 0.75,
// +20 dB and above is 1.
float gainToMeterPosition (float level);

// The editor's only child: the header across the top and, below it, the
// INPUT, OUTPUT, DRIVE CORE, TRANSFER and SHAPE sections and the advanced
// panel. A 50 ms timer feeds the meters and the transfer view; while the mode
// selector's pop-up is open a slower poll waits for it to close instead.
class MainPanel final : public juce::Component,
                        public juce::Timer
{
public:
    MainPanel (juce::AudioProcessorValueTreeState& parameters,
               const dsp::MeterLevels* meters,
               const std::vector<FactoryPreset>* factoryPresets,
               std::function<void (int)> onFactoryPresetSelected,
               std::function<void()> onSelectSnapshotA,
               std::function<void()> onSelectSnapshotB,
               std::function<void()> onUndo,
               std::function<void()> onRedo,
               std::function<void()> onInit,
               std::function<int()> getActiveSnapshot);
    ~MainPanel() override;

    // The panel's areas, in panel coordinates.
    struct Layout
    {
        juce::Rectangle<int> header, input, output, driveCore, transfer, shape, advanced;
    };

    Layout computeLayout() const;

    // Sets a parameter from a plain value within one change gesture; an
    // identifier that names no parameter is ignored.
    void setParameterValue (const juce::String& id, float plainValue);

    // The parameter's current plain value, or 0 for an unknown identifier.
    float getParameterValue (const juce::String& id) const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseExit (const juce::MouseEvent& event) override;
    void timerCallback() override;

private:
    void addKnobWithLabel (VelmorKnob& knob, juce::Label& label, const juce::String& text, bool isPrimary);
    // Hands the view the parameters' current values; it repaints only on a change.
    void showParametersInTransferView();

    juce::AudioProcessorValueTreeState& parameters;
    const dsp::MeterLevels* meters;
    std::function<int()> getActiveSnapshot;

    HeaderBar header;
    ModeSelector modeSelector;
    AdvancedPanel advancedPanel;
    VelmorKnob driveKnob { 86.0 };
    VelmorKnob characterKnob { 82.0 }, toneKnob { 82.0 }, inputKnob { 82.0 }, ceilingKnob { 82.0 }, mixKnob { 82.0 }, outputKnob { 82.0 };
    juce::Label typeLabel, driveLabel, characterLabel, toneLabel, inputLabel, ceilingLabel, mixLabel, outputLabel;
    MeterView inputMeter { "In" }, outputMeter { "Out" };
    TransferCurveView transferView;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> modeAttachment;
    std::unique_ptr<SliderAttachment> driveAttachment, characterAttachment, toneAttachment, inputAttachment, ceilingAttachment, mixAttachment, outputAttachment;

    // Waits for the mode selector's pop-up to close, then starts the panel's
    // timer again. A member rather than a delayed call, so that nothing of the
    // panel's is left pending once the panel is gone.
    class ModePopupPoll final : public juce::Timer
    {
    public:
        explicit ModePopupPoll (MainPanel& ownerToUse)
            : owner (ownerToUse) {}
        void timerCallback() override;

    private:
        MainPanel& owner;
    };

    ModePopupPoll modePopupPoll { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainPanel)
};
} // namespace vlm::ui
