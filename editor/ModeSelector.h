#pragma once

#include "editor/VelmorLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vlm::ui
{
// The combo box that picks the saturation mode. It tells its owner just before
// its pop-up opens, so the owner can pause its own repaints meanwhile.
class ModeSelector : public juce::ComboBox
{
public:
    ModeSelector();
    ~ModeSelector() override;

    // Every way of opening the menu passes through here.
    void showPopup() override;

    std::function<void()> onBeforePopup;

private:
    VelmorLookAndFeel selectorLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeSelector)
};
} // namespace vlm::ui
