#pragma once

#include "editor/PresetBrowserModel.h"
#include "editor/VelmorLookAndFeel.h"
#include "engine/FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace vlm::ui
{
// The top strip of the main panel: title, bank and preset selection with
// previous and next, the preset browser, saving, loading, the header menu,
// Undo, Redo, Init, Bypass and oversampling.
//
// The flows that wait for the user (message boxes, file choosers) continue in
// static steps that hold a SafePointer to the header: the editor can close at
// any time in between, and a step that finds the header gone ends at once.
class HeaderBar final : public juce::Component
{
public:
    using SafeHeader = juce::Component::SafePointer<HeaderBar>;

    HeaderBar (juce::AudioProcessorValueTreeState& parameters,
               const std::vector<FactoryPreset>* factoryPresets,
               std::function<void (int)> onFactoryPresetSelected,
               std::function<void()> onSelectSnapshotA,
               std::function<void()> onSelectSnapshotB,
               std::function<void()> onUndo,
               std::function<void()> onRedo,
               std::function<void()> onInit);
    ~HeaderBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Preset selection.
    // Rebuilds the preset list for the selected bank; loads nothing.
    void refreshPresetBox();
    // Loads what the preset list has selected.
    void loadSelectedPreset();
    // Selects the neighbouring entry (-1 or +1, wrapping), which loads it.
    void stepPreset (int delta);
    // Opens the preset browser at the Browser button.
    void openPresetBrowser();
    // Shows the browser's chosen row in both combo boxes without notification,
    // then loads it; a user file that the preset list does not hold yet is
    // listed anew first. A user file that is gone by now changes nothing.
    void presetChosenInBrowser (BrowserPresetItem item);

    // Saving and loading.
    void confirmSavePreset();
    static void launchSaveChooser (SafeHeader header, int result, const juce::String& name, const juce::String& category);
    // The chosen file names the preset; name is the one confirmed before, which
    // the preset keeps when the chooser's proposal for it, cut short to fit the
    // file system, is accepted as it is.
    static void saveChosenPresetFile (SafeHeader header, const juce::String& name, const juce::String& category, const juce::File& chosen);
    void chooseAndLoadPreset();
    static void loadChosenPresetFile (SafeHeader header, const juce::File& chosen);
    static void importChosenBankFile (SafeHeader header, const juce::File& chosen);

    // The header menu.
    void showPresetMenu();
    void handlePresetMenuResult (int result);
    void showAboutBox();
    void chooseBankToImport();
    void showRenameBankNotice();
    void confirmDeleteBank();
    void confirmDeletePreset();
    static void deleteAllUserPresets (SafeHeader header, int result);
    static void deleteUserPresetFile (SafeHeader header, const juce::File& file, int result);

    // The menu's result ids.
    enum MenuItem
    {
        aboutItem = 1,
        importBankItem,
        renameBankItem,
        deleteBankItem,
        deletePresetItem
    };

    static juce::String getAboutText();

private:
    // Writes the current settings as a preset file; a failed write is reported
    // and leaves the lists as they were.
    static void writeChosenPresetFile (SafeHeader header, const juce::String& name, const juce::String& category, const juce::File& file);
    // Selects the processor's current factory program, or nothing when the
    // sound did not come from one.
    void showCurrentFactoryProgram();

    juce::Rectangle<int> titleArea;
    juce::ComboBox bankBox;
    juce::ComboBox presetBox;
    juce::TextButton previousButton { "<" };
    juce::TextButton nextButton { ">" };
    juce::TextButton browserButton { "Browser" };
    juce::TextButton menuButton { "Menu" };
    juce::TextButton initButton { "Init" };
    juce::TextButton saveButton { "Save" };
    juce::TextButton loadButton { "Load" };
    juce::TextButton undoButton { "Undo" };
    juce::TextButton redoButton { "Redo" };
    juce::ToggleButton bypassButton { "Bypass" };
    juce::ComboBox oversamplingBox;
    VelmorLookAndFeel headerLookAndFeel;
    std::function<void (int)> onFactoryPresetSelected;
    std::function<void()> onSelectSnapshotA;
    std::function<void()> onSelectSnapshotB;
    std::function<void()> onUndo;
    std::function<void()> onRedo;
    std::function<void()> onInit;
    juce::AudioProcessorValueTreeState& parameters;
    const std::vector<FactoryPreset>* factoryPresets;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::Array<juce::File> userPresetFiles;
    juce::Component::SafePointer<juce::CallOutBox> browserCallOut;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> oversamplingAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
} // namespace vlm::ui
