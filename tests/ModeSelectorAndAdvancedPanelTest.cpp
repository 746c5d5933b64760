/*
 * Drives the mode selector and the advanced panel against a real processor and compares what the
 * controls show with what the parameters hold. Changes are sent both ways: from a control, by
 * mouse, key or call, with the gestures around the parameter change counted, and from the host
 * side, with the control read back. Combo box ids are one higher than the choice indices
 * throughout. Menus are found by comparing the number of desktop windows before and after opening,
 * so that count has to be taken once the test window exists and before the menu opens.
 */
#include "EditorControlsTestSupport.h"

#include "editor/AdvancedPanel.h"
#include "editor/ModeSelector.h"
#include "editor/Palette.h"
#include "editor/VelmorKnob.h"
#include "engine/PluginProcessor.h"

namespace
{
using vlm::test::coloursClose;
using vlm::test::EditorTest;
using vlm::test::GestureCount;
using vlm::test::TestWindow;
namespace Palette = vlm::ui::Palette;

// The raw value of a choice parameter is its index held as a float, hence the rounding. The id
// must exist in the state, as the pointer is used unchecked.
int choiceOf (juce::AudioProcessorValueTreeState& state, const char* id)
{
    return juce::roundToInt (state.getRawParameterValue (id)->load());
}

// Returns the last desktop component if the count has grown, otherwise null. It can only tell that
// some window was added, so nothing else may open between taking the count and calling this.
juce::Component* popupMenuWindow (int desktopCountBefore)
{
    auto& desktop = juce::Desktop::getInstance();
    return desktop.getNumComponents() > desktopCountBefore ? desktop.getComponent (desktop.getNumComponents() - 1) : nullptr;
}

//==============================================================================
TEST_F (EditorTest, ModeSelectorListsTheModesInParameterOrder)
{
    vlm::VelmorDeckShaverAudioProcessor processor;
    auto& state = processor.getParameterState();
    vlm::ui::ModeSelector selector;
    // Declared after the processor and the selector so that it is destroyed first; it refers to
    // both.
    juce::AudioProcessorValueTreeState::ComboBoxAttachment attachment (state, "mode", selector);

    const juce::StringArray modes { "Steel Clip", "Velmor Lift", "Club Heat", "Bass Forge", "Tape Alloy" };
    ASSERT_EQ (selector.getNumItems(), modes.size());

    for (int k = 0; k < modes.size(); ++k)
    {
        SCOPED_TRACE (modes[k]);
        EXPECT_EQ (selector.getItemText (k), modes[k]);
        // Ids start at 1 because juce::ComboBox uses 0 for "nothing selected".
        EXPECT_EQ (selector.getItemId (k), k + 1);
    }

    EXPECT_EQ (selector.getSelectedId(), choiceOf (state, "mode") + 1) << "the processor starts from its Init program";
}

struct SelectionRow
{
    const char* what;
    int itemId;
    int choice;
};

TEST_F (EditorTest, ChoosingAModeSetsTheParameterWithinOneGesture)
{
    vlm::VelmorDeckShaverAudioProcessor processor;
    auto& state = processor.getParameterState();
    vlm::ui::ModeSelector selector;
    juce::AudioProcessorValueTreeState::ComboBoxAttachment attachment (state, "mode", selector);

    // No row repeats the mode selected before it, starting from Init's Tape Alloy. Setting the id
    // that is already selected sends no notification, and the row would count no gesture.
    const SelectionRow rows[] = {
        { "Steel Clip", 1, 0 },
        { "Velmor Lift", 2, 1 },
        { "Tape Alloy", 5, 4 },
        { "Bass Forge", 4, 3 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        GestureCount host (*state.getParameter ("mode"));
        // The synchronous notification runs the attachment before the call returns, so the
        // parameter can be read without pumping messages.
        selector.setSelectedId (row.itemId, juce::sendNotificationSync);
        EXPECT_EQ (choiceOf (state, "mode"), row.choice);
        EXPECT_EQ (host.begins, 1);
        EXPECT_EQ (host.ends, 1);
        EXPECT_EQ (host.changesInGesture, 1);
        EXPECT_EQ (host.changesOutside, 0);
    }

    // And back: the host's change shows in the selector.
    auto* mode = state.getParameter ("mode");
    // convertTo0to1 maps index 2 of the five choices to 2 / 4 = 0.5, the normalised form a host
    // sends; the selector then shows id 3.
    mode->setValueNotifyingHost (mode->convertTo0to1 (2.0f));
    TestWindow::pumpMessages();
    EXPECT_EQ (selector.getSelectedId(), 3);
}

enum class Opening
{
    mouseClick,
    returnKey,
    code
};

// One way of opening the menu. Without the callback the menu still has to open, which checks that
// an empty onBeforePopup is tolerated.
struct PopupRow
{
    const char* what;
    Opening opening;
    bool withCallback;
};

TEST_F (EditorTest, ModeSelectorCallsItsOwnerBeforeEveryPopup)
{
    const PopupRow rows[] = {
        { "mouse click", Opening::mouseClick, true },
        { "return key", Opening::returnKey, true },
        { "from code", Opening::code, true },
        { "mouse click without a callback", Opening::mouseClick, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        vlm::ui::ModeSelector selector;
        selector.setSelectedId (1, juce::dontSendNotification);
        TestWindow window (selector, 96, 30);
        // Taken after the test window is up, so the window is part of the base count and only the
        // menu can raise it.
        const auto desktopCount = juce::Desktop::getInstance().getNumComponents();

        int calls = 0;
        bool menuAlreadyShown = false;

        if (row.withCallback)
            selector.onBeforePopup = [&]
            {
                ++calls;
                // Looks for the menu at the moment of the call. The flag also stays false if the
                // callback never runs, so it proves the order only together with the check on
                // calls.
                menuAlreadyShown = popupMenuWindow (desktopCount) != nullptr;
            };

        switch (row.opening)
        {
            case Opening::mouseClick:
                window.press (selector, { 40.0f, 15.0f });
                window.release (selector, { 40.0f, 15.0f });
                break;
            case Opening::returnKey:
                // The key goes in through the window's peer, which passes it to the focused
                // component; without focus the selector would not receive it.
                ASSERT_TRUE (TestWindow::focus (selector));
                ASSERT_TRUE (window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey)));
                break;
            case Opening::code:
                selector.showPopup();
                break;
        }

        // Opening may be finished by a queued message, so the loop runs for a while before the
        // state is read.
        TestWindow::pumpMessages (100);
        EXPECT_EQ (calls, row.withCallback ? 1 : 0);
        EXPECT_FALSE (menuAlreadyShown);
        EXPECT_TRUE (selector.isPopupActive());
        EXPECT_NE (popupMenuWindow (desktopCount), nullptr) << "the menu is open";

        // Closed within the iteration, while the selector, its window and the locals captured by
        // the callback still exist.
        selector.hidePopup();
        TestWindow::pumpMessages (100);
        EXPECT_FALSE (selector.isPopupActive());
    }
}

TEST_F (EditorTest, ChoosingFromTheOpenModeMenuSetsTheParameter)
{
    vlm::VelmorDeckShaverAudioProcessor processor;
    auto& state = processor.getParameterState();
    vlm::ui::ModeSelector selector;
    juce::AudioProcessorValueTreeState::ComboBoxAttachment attachment (state, "mode", selector);
    TestWindow window (selector, 96, 30);
    const auto desktopCount = juce::Desktop::getInstance().getNumComponents();
    // Created before the menu opens and read after it closes, so the single begin and end cover
    // the whole interaction: opening the menu must not start a gesture of its own.
    GestureCount host (*state.getParameter ("mode"));

    window.press (selector, { 40.0f, 15.0f });
    window.release (selector, { 40.0f, 15.0f });
    TestWindow::pumpMessages (100);
    auto* menu = popupMenuWindow (desktopCount);
    ASSERT_NE (menu, nullptr);

    // The list is drawn by the selector's look and feel: the current mode
    // (Init's Tape Alloy) carries the teal tick dot.
    const auto menuImage = vlm::test::renderComponent (*menu, "mode-menu-open");
    EXPECT_TRUE (vlm::test::areaHasColour (menuImage, menuImage.getBounds(), Palette::accentTeal));

    // Keyboard through the open list: the first item, then two down.
    for (int i = 0; i < 3; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    // Choosing an item closes the menu, so the menu pointer is not used past this line. The result
    // arrives through the message loop, which is pumped next.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    TestWindow::pumpMessages (100);

    EXPECT_FALSE (selector.isPopupActive());
    EXPECT_EQ (selector.getSelectedId(), 3);
    EXPECT_EQ (choiceOf (state, "mode"), 2);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
}

//==============================================================================
struct PanelLayoutRow
{
    int height;
    juce::Rectangle<int> lowGuardCaption, lowGuardBox, biasCaption, biasKnob, dynamicsCaption, dynamicsKnob, autoGain;
};

// Finds the n-th child of a type, counting from 0 in child order. Only matching children lower n,
// so for VelmorKnob n = 1 passes over Bias and returns Dynamics whatever labels lie between.
// Derived types count as matches, and the result is null if there are too few.
template <typename Type>
Type* nthChild (juce::Component& parent, int n)
{
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<Type*> (child))
            if (n-- == 0)
                return typed;

    return nullptr;
}

// Returns the first label whose text matches exactly, including case, or null if there is none.
juce::Label* captionWithText (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            if (label->getText() == text)
                return label;

    return nullptr;
}

// Lower rows lose their height before upper ones. At 200 the Dynamics knob keeps 17 of its 73
// pixels and ends at 173 + 17 = 190, 10 above the bottom edge; at 100 the Bias knob is cut to 11
// and the Dynamics row to 0. The switch is never squeezed: it stays 26 high and is centred on what
// remains, so at 200 its top is 190 - 13 = 177, and at height 0 it is -3.
TEST_F (EditorTest, AdvancedPanelShrinksFromTheBottomUp)
{
    const PanelLayoutRow rows[] = {
        { 304, { 10, 10, 112, 14 }, { 15, 24, 102, 25 }, { 10, 64, 112, 15 }, { 10, 79, 112, 73 }, { 10, 158, 112, 15 }, { 10, 173, 112, 73 }, { 14, 250, 104, 26 } },
        { 270, { 10, 10, 112, 14 }, { 15, 24, 102, 25 }, { 10, 64, 112, 15 }, { 10, 79, 112, 73 }, { 10, 158, 112, 15 }, { 10, 173, 112, 73 }, { 14, 242, 104, 26 } },
        { 200, { 10, 10, 112, 14 }, { 15, 24, 102, 25 }, { 10, 64, 112, 15 }, { 10, 79, 112, 73 }, { 10, 158, 112, 15 }, { 10, 173, 112, 17 }, { 14, 177, 104, 26 } },
        { 100, { 10, 10, 112, 14 }, { 15, 24, 102, 25 }, { 10, 64, 112, 15 }, { 10, 79, 112, 11 }, { 10, 90, 112, 0 }, { 10, 90, 112, 0 }, { 14, 77, 104, 26 } },
        { 30, { 10, 10, 112, 10 }, { 15, 20, 102, 0 }, { 10, 20, 112, 0 }, { 10, 20, 112, 0 }, { 10, 20, 112, 0 }, { 10, 20, 112, 0 }, { 14, 7, 104, 26 } },
        { 0, { 10, 10, 112, 0 }, { 15, 10, 102, 0 }, { 10, 10, 112, 0 }, { 10, 10, 112, 0 }, { 10, 10, 112, 0 }, { 10, 10, 112, 0 }, { 14, -3, 104, 26 } },
    };

    vlm::VelmorDeckShaverAudioProcessor processor;
    // One panel goes through all heights in turn, so each layout must come from the current size
    // alone and not from the bounds left by the previous row.
    vlm::ui::AdvancedPanel panel (processor.getParameterState());

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("height " + juce::String (row.height));
        panel.setSize (132, row.height);

        const std::pair<const char*, std::pair<juce::Component*, juce::Rectangle<int>>> children[] = {
            { "Low Guard caption", { captionWithText (panel, "Low Guard"), row.lowGuardCaption } },
            { "low-guard box", { nthChild<juce::ComboBox> (panel, 0), row.lowGuardBox } },
            { "Bias caption", { captionWithText (panel, "Bias"), row.biasCaption } },
            { "Bias knob", { nthChild<vlm::ui::VelmorKnob> (panel, 0), row.biasKnob } },
            { "Dynamics caption", { captionWithText (panel, "Dynamics"), row.dynamicsCaption } },
            { "Dynamics knob", { nthChild<vlm::ui::VelmorKnob> (panel, 1), row.dynamicsKnob } },
            { "Auto Gain switch", { nthChild<juce::ToggleButton> (panel, 0), row.autoGain } },
        };

        for (const auto& [what, child] : children)
        {
            // A missing child ends the test here, before the pointer is used.
            ASSERT_NE (child.first, nullptr) << what;
            EXPECT_EQ (child.first->getBounds(), child.second) << what;
            EXPECT_GE (child.first->getHeight(), 0) << what;
        }
    }
}

TEST_F (EditorTest, AdvancedPanelBuildsItsControlsAsTheEditorShowsThem)
{
    vlm::VelmorDeckShaverAudioProcessor processor;
    vlm::ui::AdvancedPanel panel (processor.getParameterState());
    // At 304 the layout has its full size. The pixel positions further down depend on it, with the
    // switch at (14, 250) and the low-guard box at (15, 24).
    panel.setSize (132, 304);

    auto* bias = nthChild<vlm::ui::VelmorKnob> (panel, 0);
    auto* dynamics = nthChild<vlm::ui::VelmorKnob> (panel, 1);
    auto* lowGuard = nthChild<juce::ComboBox> (panel, 0);
    auto* autoGain = nthChild<juce::ToggleButton> (panel, 0);
    ASSERT_TRUE (bias != nullptr && dynamics != nullptr && lowGuard != nullptr && autoGain != nullptr);

    EXPECT_TRUE (bias->large);
    EXPECT_TRUE (dynamics->large);
    EXPECT_EQ (autoGain->getButtonText(), "Auto Gain");

    const juce::StringArray guards { "Off", "40 Hz", "60 Hz", "80 Hz", "120 Hz" };
    ASSERT_EQ (lowGuard->getNumItems(), guards.size());
    for (int k = 0; k < guards.size(); ++k)
    {
        EXPECT_EQ (lowGuard->getItemText (k), guards[k]);
        EXPECT_EQ (lowGuard->getItemId (k), k + 1);
    }

    for (const auto* text : { "Bias", "Dynamics", "Low Guard" })
    {
        auto* caption = captionWithText (panel, text);
        ASSERT_NE (caption, nullptr) << text;
        EXPECT_FLOAT_EQ (caption->getFont().getHeight(), 9.5f) << text;
        EXPECT_TRUE (caption->getFont().isBold()) << text;
        EXPECT_EQ (caption->findColour (juce::Label::textColourId), Palette::textMuted) << text;
    }

    // The switch is drawn by the panel's look and feel; the knobs paint themselves.
    const auto image = vlm::test::renderComponent (panel, "advanced-panel");
    // The switch is 26 high, so + 13 is its middle line. The thumb is sampled at x + 9 when off;
    // the test with Auto Gain on looks at x + 25.
    EXPECT_TRUE (coloursClose (image.getPixelAt (14 + 9, 250 + 13), Palette::textMuted)) << "switch thumb, off";
    EXPECT_TRUE (coloursClose (image.getPixelAt (14 + 20, 250 + 13), juce::Colour (0xff091727), 2)) << "switch track, off";
    // Accent bar of the low-guard box: (15, 24) + (95.5, 9.5, 4, 6).
    EXPECT_GT (image.getPixelAt (15 + 97, 24 + 12).getGreen(), 0x60) << "teal accent bar";
}

TEST_F (EditorTest, AdvancedPanelControlsChangeTheirParametersAsTheHostSeesIt)
{
    vlm::VelmorDeckShaverAudioProcessor processor;
    auto& state = processor.getParameterState();
    vlm::ui::AdvancedPanel panel (state);
    TestWindow window (panel, 132, 304);

    auto* lowGuard = nthChild<juce::ComboBox> (panel, 0);
    auto* autoGain = nthChild<juce::ToggleButton> (panel, 0);
    auto* bias = nthChild<vlm::ui::VelmorKnob> (panel, 0);
    ASSERT_TRUE (lowGuard != nullptr && autoGain != nullptr && bias != nullptr);

    EXPECT_EQ (lowGuard->getSelectedId(), choiceOf (state, "lowGuard") + 1);

    {
        SCOPED_TRACE ("low guard Off");
        GestureCount host (*state.getParameter ("lowGuard"));
        // Id 1 is choice 0. The gesture count needs a starting choice other than Off, since
        // selecting the current id again would notify nobody.
        lowGuard->setSelectedId (1, juce::sendNotificationSync);
        EXPECT_EQ (choiceOf (state, "lowGuard"), 0);
        EXPECT_EQ (host.begins, 1);
        EXPECT_EQ (host.ends, 1);
        EXPECT_EQ (host.changesOutside, 0);
    }

    {
        SCOPED_TRACE ("Auto Gain clicked on");
        // The click toggles, so the switch has to be off beforehand for the checks on 1 and on the
        // green thumb to mean anything.
        ASSERT_EQ (choiceOf (state, "autoGain"), 0);
        GestureCount host (*state.getParameter ("autoGain"));
        window.press (*autoGain, { 15.0f, 13.0f });
        window.release (*autoGain, { 15.0f, 13.0f });
        EXPECT_TRUE (autoGain->getToggleState());
        EXPECT_EQ (choiceOf (state, "autoGain"), 1);
        EXPECT_EQ (host.begins, 1);
        EXPECT_EQ (host.ends, 1);
        EXPECT_EQ (host.changesInGesture, 1);
        EXPECT_EQ (host.changesOutside, 0);

        const auto image = vlm::test::renderComponent (panel, "advanced-panel-auto-gain-on");
        EXPECT_TRUE (coloursClose (image.getPixelAt (14 + 25, 250 + 13), Palette::signalGreen)) << "switch thumb, on";

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        // A second processor takes the saved block, so the value read below can only have come
        // through the state and not from the first processor's memory.
        vlm::VelmorDeckShaverAudioProcessor restored;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (choiceOf (restored.getParameterState(), "autoGain"), 1) << "the saved state carries it";
    }

    {
        SCOPED_TRACE ("Bias dragged up");
        const auto before = state.getRawParameterValue ("bias")->load();
        GestureCount host (*state.getParameter ("bias"));
        const auto centre = bias->getGeometry().centre;
        window.press (*bias, centre);
        // Up is negative y, so this drags 20 pixels upwards with the button held. The release is
        // at the same point and adds no further movement.
        window.mouse (*bias, centre.translated (0.0f, -20.0f), juce::ModifierKeys::leftButtonModifier);
        window.release (*bias, centre.translated (0.0f, -20.0f));
        EXPECT_GT (state.getRawParameterValue ("bias")->load(), before);
        EXPECT_EQ (host.begins, 1);
        EXPECT_EQ (host.ends, 1);
        // A drag may send several changes, so their number is left open; what counts is that none
        // falls outside the one gesture.
        EXPECT_EQ (host.changesOutside, 0);
    }

    {
        SCOPED_TRACE ("the host moves low guard and dynamics");
        auto* guard = state.getParameter ("lowGuard");
        // Index 4 is the last of five choices, 4 / 4 = 1.0 normalised, and appears as id 5.
        guard->setValueNotifyingHost (guard->convertTo0to1 (4.0f));
        auto* dynamicsParameter = state.getParameter ("dynamics");
        dynamicsParameter->setValueNotifyingHost (dynamicsParameter->convertTo0to1 (0.75f));
        TestWindow::pumpMessages();
        EXPECT_EQ (lowGuard->getSelectedId(), 5);
        // The value passes through a normalised float on its way to the knob, hence the small
        // tolerance.
        EXPECT_NEAR (nthChild<vlm::ui::VelmorKnob> (panel, 1)->getValue(), 0.75, 1.0e-6);
    }
}
} // namespace
