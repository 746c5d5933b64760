/*
 * Hosts the main panel as the sole child of a plug-in window of one fixed size. The constructor
 * ties the panel's actions to the processor through small callbacks and ends with setSize, which
 * lays the panel out through resized. Painting only fills the background behind the panel.
 */
#include "editor/PluginEditor.h"

#include "editor/EditorFonts.h"
#include "editor/Palette.h"
#include "engine/PluginProcessor.h"

namespace vlm
{
// Each callback holds the processor alone: the host deletes the editor before
// the processor, so the pointer outlives every call.
VelmorDeckShaverAudioProcessorEditor::VelmorDeckShaverAudioProcessorEditor (VelmorDeckShaverAudioProcessor& p)
    : juce::AudioProcessorEditor (p)
    , mainPanel (
          p.getParameterState(),
          &p.getMeterLevels(),
          &p.getFactoryPresets(),
          [processor = &p] (int index)
          { processor->loadFactoryPreset (index); },
          [processor = &p]
          { processor->selectSnapshotA(); },
          [processor = &p]
          { processor->selectSnapshotB(); },
          [processor = &p]
          { processor->undo(); },
          [processor = &p]
          { processor->redo(); },
          [processor = &p]
          { processor->applyInitState(); },
          [processor = &p]
          { return processor->getActiveSnapshot(); })
{
    ui::applyEditorTypefaces();

    addAndMakeVisible (mainPanel);
    setWantsKeyboardFocus (false);
    setResizable (false, false);
    // The smallest and largest size are equal, so the limits admit no size but 1100 x 560.
    setResizeLimits (windowWidth, windowHeight, windowWidth, windowHeight);
    setMouseCursor (juce::MouseCursor::NormalCursor);
    // Comes last because it triggers resized, which gives the panel its bounds; without it the
    // panel would stay empty.
    setSize (windowWidth, windowHeight);
}

VelmorDeckShaverAudioProcessorEditor::~VelmorDeckShaverAudioProcessorEditor() = default;

void VelmorDeckShaverAudioProcessorEditor::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void VelmorDeckShaverAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (ui::Palette::editorBackground);
}

void VelmorDeckShaverAudioProcessorEditor::resized()
{
    mainPanel.setBounds (0, 0, getWidth(), getHeight());
}
} // namespace vlm
