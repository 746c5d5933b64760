#pragma once

#include "EditorControlsTestSupport.h"

#include "editor/PresetBrowserPanel.h"

#include <vector>

namespace vlm::ui
{
// Reaches the panel's private members so the tests can read its state and
// drive its combo boxes as a user would.
struct PresetBrowserPanelInspector
{
    PresetBrowserPanel& panel;

    juce::Rectangle<int> listHeaderArea() const { return panel.listHeaderArea; }
    const juce::String& categoryFilter() const { return panel.categoryFilter; }
    int bank() const { return panel.bank; }
    juce::ComboBox& bankBox() { return panel.bankBox; }
    juce::ComboBox& categoryBox() { return panel.categoryBox; }
    juce::ComboBox& typeBox() { return panel.typeBox; }
    juce::ComboBox& sortBox() { return panel.sortBox; }
    juce::ComboBox& orderBox() { return panel.orderBox; }
    juce::ComboBox& ratingBox() { return panel.ratingBox; }
    juce::TextButton& previousButton() { return panel.previousButton; }
    juce::TextButton& nextButton() { return panel.nextButton; }
    juce::Viewport& categoryViewport() { return panel.categoryViewport; }
    juce::Viewport& presetViewport() { return panel.presetViewport; }
    PresetBrowserPanel::CategoryList& categoryList() { return panel.categoryList; }
    PresetBrowserPanel::PresetList& presetList() { return panel.presetList; }
    const std::vector<BrowserPresetItem>& items() const { return panel.items; }
};
} // namespace vlm::ui

namespace vlm::test
{
inline void pumpMessages (int milliseconds = 50) { TestWindow::pumpMessages (milliseconds); }

// A left click at a point of target, through the peer of the window it sits
// in (a test window or a call-out box).
inline void clickAt (juce::Component& target, juce::Point<int> local)
{
    const auto time = juce::Time::currentTimeMillis();
    juce::Desktop::setMousePosition (target.localPointToGlobal (local));
    sendMouseEvent (target, local.toFloat(), {}, time);
    sendMouseEvent (target, local.toFloat(), juce::ModifierKeys::leftButtonModifier, time + 10);
    sendMouseEvent (target, local.toFloat(), {}, time + 20);
}

// The pop-up menu that is open now, if any: the top modal component.
inline juce::Component* openPopupMenu()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    return modal.getNumModalComponents() > 0 ? modal.getModalComponent (0) : nullptr;
}

// Picks item number index (0-based) of the open pop-up menu with the menu's
// own keyboard handling, then lets the result arrive.
inline void chooseInPopupMenu (int index)
{
    auto* menu = openPopupMenu();
    ASSERT_NE (menu, nullptr) << "no pop-up menu is open";

    for (int i = 0; i <= index; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages();
}
} // namespace vlm::test
