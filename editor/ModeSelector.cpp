#include "editor/ModeSelector.h"

#include "editor/ComboBoxColours.h"

namespace vlm::ui
{
ModeSelector::ModeSelector()
    : juce::ComboBox (juce::String())
{
    // Item k + 1 stands for choice k of the "mode" parameter.
    addItemList ({ "Steel Clip", "Velmor Lift", "Club Heat", "Bass Forge", "Tape Alloy" }, 1);
    setComboBoxColours (*this);
    setLookAndFeel (&selectorLookAndFeel);
}

ModeSelector::~ModeSelector()
{
    setLookAndFeel (nullptr);
}

void ModeSelector::showPopup()
{
    if (onBeforePopup)
        onBeforePopup();

    juce::ComboBox::showPopup();
}
} // namespace vlm::ui
