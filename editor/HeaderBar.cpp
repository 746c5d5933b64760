#include "editor/HeaderBar.h"

namespace vlm::ui
{
HeaderBar::HeaderBar (juce::AudioProcessorValueTreeState& parametersToUse,
                      const std::vector<FactoryPreset>* factoryPresetsToUse,
                      std::function<void (int)> onFactoryPresetSelectedToUse,
                      std::function<void()> onSelectSnapshotAToUse,
                      std::function<void()> onSelectSnapshotBToUse,
                      std::function<void()> onUndoToUse,
                      std::function<void()> onRedoToUse,
                      std::function<void()> onInitToUse)
    : onFactoryPresetSelected (std::move (onFactoryPresetSelectedToUse))
    , onSelectSnapshotA (std::move (onSelectSnapshotAToUse))
    , onSelectSnapshotB (std::move (onSelectSnapshotBToUse))
    , onUndo (std::move (onUndoToUse))
    , onRedo (std::move (onRedoToUse))
    , onInit (std::move (onInitToUse))
    , parameters (parametersToUse)
    , factoryPresets (factoryPresetsToUse)
{
}

void HeaderBar::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff17304a), 0.0f, 0.0f, juce::Colour (0xff081827), 0.0f, h, false));
    g.fillAll();

    g.setColour (juce::Colour (0xbf33b7ff));
    g.fillRect (0.0f, h - 2.0f, w, 2.0f);

    g.setColour (juce::Colour (0xff3a5268));
    g.drawHorizontalLine (getHeight() - 1, 0.0f, w);
}

void HeaderBar::resized()
{
}
} // namespace vlm::ui
