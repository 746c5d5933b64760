#pragma once

#include "EditorControlsTestSupport.h"
#include "PresetNameCases.h"
#include "ProcessorTestSupport.h"
#include "TemporaryHome.h"

#include "editor/HeaderBar.h"
#include "editor/PresetFiles.h"
#include "editor/UserFolders.h"
#include "engine/ParameterLayout.h"

#include <functional>
#include <memory>

namespace vlm::test
{
// The framework's alert window on the desktop whose title is given, or the
// topmost one when the title is empty.
inline juce::AlertWindow* findAlert (const juce::String& title = {})
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            if (title.isEmpty() || alert->getName() == title)
                return alert;

    return nullptr;
}

// The message an alert window shows (it keeps it with its title for screen
// readers).
inline juce::String messageOf (const juce::AlertWindow& alert)
{
    return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
}

// A click as the system delivers it: through the peer of the window that holds
// the component, at the component's centre, with an optional pause after the
// pointer arrives and after the press (a menu only takes an entry the pointer
// has rested on).
inline void clickThroughPeer (juce::Component& target, int pauseMilliseconds = 0)
{
    ASSERT_NE (target.getPeer(), nullptr) << "the component is not in a window";
    const auto centre = target.getLocalBounds().getCentre();
    static auto time = juce::Time::currentTimeMillis();
    juce::Desktop::setMousePosition (target.localPointToGlobal (centre));

    for (const auto buttons : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
    {
        time += 40;
        sendMouseEvent (target, centre.toFloat(), buttons, time);
        TestWindow::pumpMessages (pauseMilliseconds);
    }

    TestWindow::pumpMessages();
}

// Waits, pumping messages, until the condition holds or a second has passed.
inline bool pumpUntil (std::function<bool()> condition)
{
    for (int i = 0; i < 100 && ! condition(); ++i)
        TestWindow::pumpMessages (10);

    return condition();
}

// The framework's own file chooser once it shows; null, and a failure, when
// none opens within a second.
inline juce::FileChooserDialogBox* waitForFileChooser()
{
    juce::FileChooserDialogBox* dialog = nullptr;

    if (! pumpUntil ([&dialog]
                     { return (dialog = findWindow<juce::FileChooserDialogBox>()) != nullptr; }))
        ADD_FAILURE() << "no file chooser opened";

    return dialog;
}

// A flow that should have finished without a word: an alert window that is
// open fails the test with its message. Every modal component is closed, so
// the next case starts clean. Returns whether there was an alert.
inline bool failOnOpenAlert()
{
    auto* alert = findAlert();

    if (alert != nullptr)
        ADD_FAILURE() << messageOf (*alert);

    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    TestWindow::pumpMessages();
    return alert != nullptr;
}

// The header's controls, found by their place among its children.
inline juce::ComboBox& bankBoxOf (ui::HeaderBar& header)
{
    return *dynamic_cast<juce::ComboBox*> (header.getChildComponent (0));
}

inline juce::ComboBox& presetBoxOf (ui::HeaderBar& header)
{
    return *dynamic_cast<juce::ComboBox*> (header.getChildComponent (1));
}

inline juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;

    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));

    return texts;
}

// A header bar on a real processor, in a window of its own, with the user
// folders in a temporary home.
class HeaderBarTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        makeHeader();
    }

    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        TestWindow::pumpMessages();
        window.reset();
        header.reset();
        TestWindow::pumpMessages();
    }

    void makeHeader()
    {
        window.reset();
        header = std::make_unique<ui::HeaderBar> (
            processor.getParameterState(),
            &processor.getFactoryPresets(),
            [this] (int index)
            {
                factoryLoads.push_back (index);
                processor.loadFactoryPreset (index);
            },
            [this]
            { processor.selectSnapshotA(); },
            [this]
            { processor.selectSnapshotB(); },
            [this]
            { processor.undo(); },
            [this]
            { processor.redo(); },
            [this]
            { processor.applyInitState(); });
        window = std::make_unique<TestWindow> (*header, 1100, 68);
    }

    juce::ComboBox& bankBox() { return bankBoxOf (*header); }
    juce::ComboBox& presetBox() { return presetBoxOf (*header); }
    juce::TextButton& button (const juce::String& text) { return *findButton (*header, text); }
    juce::StringArray presetTexts() { return itemTexts (presetBox()); }

    juce::File writePreset (const juce::String& fileName, float drive, const juce::String& nameAttribute = {})
    {
        VelmorDeckShaverAudioProcessor source;
        setPlainParameterValue (source.getParameterState(), ParameterIDs::drive, drive);
        const auto file = literalChild (ui::getUserPresetFolder(), fileName);
        const auto name = nameAttribute.isNotEmpty() ? nameAttribute : file.getFileNameWithoutExtension();
        EXPECT_TRUE (ui::writePresetFile (ui::createPresetTree (source.getParameterState().copyState(), name, "Bass"), file));
        return file;
    }

    TemporaryHome home;
    VelmorDeckShaverAudioProcessor processor;
    std::vector<int> factoryLoads;
    std::unique_ptr<ui::HeaderBar> header;
    std::unique_ptr<TestWindow> window;
};
} // namespace vlm::test
