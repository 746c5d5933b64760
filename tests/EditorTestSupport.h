#pragma once

#include "editor/EditorFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace vlm::test
{
// Editor tests draw text and open windows: they need an X display and fail,
// never skip, without one.
inline ::testing::AssertionResult haveDisplay()
{
    const auto* name = std::getenv ("DISPLAY");

    if (name == nullptr || *name == '\0')
        return ::testing::AssertionFailure() << "DISPLAY is not set; editor tests need an X display";

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return ::testing::AssertionFailure() << "no X display could be opened at " << name;

    return ::testing::AssertionSuccess();
}

// The framework's message thread and fonts for one test, on a display.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (haveDisplay());
        ui::applyEditorTypefaces();
    }

    juce::ScopedJuceInitialiser_GUI gui;
};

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
        auto* peer = component.getPeer();
        ASSERT_NE (peer, nullptr) << "the component is not showing in a window";
        auto& top = peer->getComponent();
        const auto inPeer = top.getLocalPoint (&component, p).toFloat();
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons.getRawFlags());
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, buttons, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time += 20);
    }

    juce::Component& component;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// A component drawn into an image of its own size, as a person would see it.
inline juce::Image renderComponent (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    const auto far = [tolerance] (juce::uint8 a, juce::uint8 b)
    { return std::abs ((int) a - (int) b) > tolerance; };

    if (far (actual.getRed(), expected.getRed()) || far (actual.getGreen(), expected.getGreen())
        || far (actual.getBlue(), expected.getBlue()) || far (actual.getAlpha(), expected.getAlpha()))
        return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true) << " is not within " << tolerance << " of " << expected.toDisplayString (true);

    return ::testing::AssertionSuccess();
}

// The build folder, where rendered images are kept for a person to look at.
inline juce::File artefactFolder()
{
    return juce::File (VSR_ARTEFACT_DIR);
}

inline void writePng (const juce::Image& image, const juce::String& fileName)
{
    const auto file = artefactFolder().getChildFile (fileName);
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    juce::PNGImageFormat png;
    ASSERT_TRUE (png.writeImageToStream (image, out)) << file.getFullPathName();
}
} // namespace vlm::test
