#pragma once

#include "EditorControlsTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vlm::test
{
// Counts the repaints that a component asks for. While attached, the
// component's repaints stop here instead of reaching its parent or window.
class RepaintCounter final
{
public:
    explicit RepaintCounter (juce::Component& componentToWatch)
        : component (componentToWatch)
    {
        // The component owns the image it is given.
        component.setCachedComponentImage (new CountingImage (count));
        count = 0;
    }

    ~RepaintCounter()
    {
        component.setCachedComponentImage (nullptr);
    }

    int count = 0;

private:
    struct CountingImage final : juce::CachedComponentImage
    {
        explicit CountingImage (int& c)
            : counter (c)
        {
        }

        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return note(); }
        bool invalidate (const juce::Rectangle<int>&) override { return note(); }
        void releaseResources() override {}

        bool note()
        {
            ++counter;
            return false;
        }

        int& counter;
    };

    juce::Component& component;
};

// Sends mouse events through a window's peer, so that they reach components
// the way the user's mouse does: hit-testing, enter/exit, down, drag and up.
class MouseDriver
{
public:
    // The component must be showing in a window of its own or of a parent.
    explicit MouseDriver (juce::Component& componentToDrive)
        : component (componentToDrive)
    {
    }

    void move (juce::Point<int> p) { send (p, {}); }
    void down (juce::Point<int> p) { send (p, juce::ModifierKeys::leftButtonModifier); }
    void drag (juce::Point<int> p) { send (p, juce::ModifierKeys::leftButtonModifier); }
    void up (juce::Point<int> p) { send (p, {}); }

private:
    // p is in the driven component's coordinates.
    void send (juce::Point<int> p, juce::ModifierKeys buttons)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons.getRawFlags());
        sendMouseEvent (component, p.toFloat(), buttons, time += 20);
    }

    juce::Component& component;
    juce::int64 time = juce::Time::currentTimeMillis();
};

} // namespace vlm::test
