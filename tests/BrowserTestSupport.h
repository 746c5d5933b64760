#pragma once

#include "EditorControlsTestSupport.h"

namespace vlm::test
{
inline void pumpMessages (int milliseconds = 50) { TestWindow::pumpMessages (milliseconds); }

// A left click at a point of target, through the peer of the window it sits
// in: hit-testing, viewports and modal state all take part.
inline void clickAt (juce::Component& target, juce::Point<int> local)
{
    auto* window = dynamic_cast<TestWindow*> (target.getTopLevelComponent());
    ASSERT_NE (window, nullptr) << "the component is not in a test window";
    window->press (target, local.toFloat());
    window->release (target, local.toFloat());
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
