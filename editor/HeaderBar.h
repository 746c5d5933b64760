#pragma once

#include "engine/FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace vlm::ui
{
// The top strip of the main panel: title, preset and bank handling, the
// processor's actions, Bypass and oversampling.
class HeaderBar final : public juce::Component
{
public:
    HeaderBar (juce::AudioProcessorValueTreeState& parameters,
               const std::vector<FactoryPreset>* factoryPresets,
               std::function<void (int)> onFactoryPresetSelected,
               std::function<void()> onSelectSnapshotA,
               std::function<void()> onSelectSnapshotB,
               std::function<void()> onUndo,
               std::function<void()> onRedo,
               std::function<void()> onInit);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::function<void (int)> onFactoryPresetSelected;
    std::function<void()> onSelectSnapshotA;
    std::function<void()> onSelectSnapshotB;
    std::function<void()> onUndo;
    std::function<void()> onRedo;
    std::function<void()> onInit;
    juce::AudioProcessorValueTreeState& parameters;
    const std::vector<FactoryPreset>* factoryPresets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
} // namespace vlm::ui
