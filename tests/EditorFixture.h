#pragma once

#include "EditorTestSupport.h"

#include "editor/MainPanel.h"
#include "editor/PluginEditor.h"
#include "engine/ParameterLayout.h"
#include "engine/PluginProcessor.h"

#include <memory>

namespace juce
{
// The framework's own step of its message loop; the plug-in is built without
// modal loops, so tests run the loop with this.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace vlm::test
{
// The real editor of a real processor, for one test.
class EditorFixture : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        editor = std::make_unique<VelmorDeckShaverAudioProcessorEditor> (processor);
        panel = dynamic_cast<ui::MainPanel*> (editor->getChildComponent (0));
        ASSERT_NE (panel, nullptr);
    }

    void TearDown() override
    {
        closeEditor();
    }

    void closeEditor()
    {
        if (editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();

        editor.reset();
        panel = nullptr;
    }

    // Shows the editor in a window of its own, so that mouse events reach it.
    void showInWindow()
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_NE (editor->getPeer(), nullptr);

        // A pop-up menu closes when its window is not the active one; the
        // window manager activates a new window in its own time.
        editor->toFront (true);

        for (int waited = 0; waited < 1000 && ! editor->getPeer()->isFocused(); waited += 20)
            pump (20);
    }

    // The main panel's child at a given place in its back-to-front order.
    template <typename Type>
    Type& child (int index)
    {
        auto* c = dynamic_cast<Type*> (panel->getChildComponent (index));
        EXPECT_NE (c, nullptr) << "child " << index;
        return *c;
    }

    void tick() { static_cast<juce::Timer&> (*panel).timerCallback(); }

    void setPlain (const char* id, float value) { setPlainParameterValue (processor.getParameterState(), id, value); }

    float plain (const char* id) { return processor.getParameterState().getRawParameterValue (id)->load(); }

    // Runs the message loop for a while, as the host's would.
    static void pump (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    VelmorDeckShaverAudioProcessor processor;
    std::unique_ptr<VelmorDeckShaverAudioProcessorEditor> editor;
    ui::MainPanel* panel = nullptr;
};

// Child indices of the main panel, back to front.
namespace PanelChild
{
    enum
    {
        header,
        typeLabel,
        modeSelector,
        driveLabel,
        driveKnob,
        characterLabel,
        characterKnob,
        toneLabel,
        toneKnob,
        inputLabel,
        inputKnob,
        ceilingLabel,
        ceilingKnob,
        mixLabel,
        mixKnob,
        outputLabel,
        outputKnob,
        inputMeter,
        outputMeter,
        transferView,
        advancedPanel,
        count
    };
}
} // namespace vlm::test
