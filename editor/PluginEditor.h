#pragma once

#include "editor/MainPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vlm
{
class VelmorDeckShaverAudioProcessor;

// The plug-in's window, fixed at 1100 x 560. It is the one place where the
// editor reaches into the processor: it hands the main panel the parameter
// state, the meter levels, the factory programs and seven callbacks, and
// everything below works only through those.
class VelmorDeckShaverAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    static constexpr int windowWidth = 1100;
    static constexpr int windowHeight = 560;

    explicit VelmorDeckShaverAudioProcessorEditor (VelmorDeckShaverAudioProcessor& processor);
    ~VelmorDeckShaverAudioProcessorEditor() override;

    void mouseExit (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    ui::MainPanel mainPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorDeckShaverAudioProcessorEditor)
};
} // namespace vlm
