#pragma once

#include "editor/EditorFonts.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>

namespace juce
{
// The framework's own step of its message loop. Modal loops are switched off
// in the plug-in, so tests pump messages with this instead.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace vlm::test
{
// The framework's GUI for the whole test program. Editor tests need a real X
// display; without one they fail instead of passing quietly.
class GuiEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { gui.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

inline ::testing::Environment* const guiEnvironment = ::testing::AddGlobalTestEnvironment (new GuiEnvironment);

class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* display = std::getenv ("DISPLAY");
        ASSERT_TRUE (display != nullptr && *display != 0) << "editor tests need an X display (DISPLAY is not set)";
        ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
            << "editor tests need an X display; " << display << " could not be opened";
        vlm::ui::applyEditorTypefaces();
    }
};

// Images go next to the test program so a failing look can be inspected.
inline void writeImage (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (VSR_TEST_IMAGE_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

// What a component draws on an opaque black ground.
inline juce::Image renderComponent (juce::Component& component, const juce::String& name)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (component.getWidth(), 1), juce::jmax (component.getHeight(), 1), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        component.paintEntireComponent (g, true);
    }
    writeImage (image, name);
    return image;
}

inline juce::String hex (juce::Colour c)
{
    return "0x" + c.toDisplayString (true).toLowerCase();
}

// Colours compared channel by channel within a small tolerance for gradient
// interpolation.
inline ::testing::AssertionResult coloursClose (juce::Colour actual, juce::Colour expected, int tolerance = 0)
{
    const auto near = [tolerance] (int a, int b)
    { return std::abs (a - b) <= tolerance; };

    if (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
        && near (actual.getBlue(), expected.getBlue()) && near (actual.getAlpha(), expected.getAlpha()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel " << hex (actual) << ", expected " << hex (expected) << " (tolerance " << tolerance << ")";
}

// Whether any pixel in the area has exactly this colour.
inline bool areaHasColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) == colour)
                return true;

    return false;
}

// What the host sees of one parameter while it lives: gesture starts and
// ends, and value changes inside and outside a gesture.
struct GestureCount final : juce::AudioProcessorParameter::Listener
{
    explicit GestureCount (juce::AudioProcessorParameter& p)
        : parameter (p) { parameter.addListener (this); }
    ~GestureCount() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++(inGesture ? changesInGesture : changesOutside); }

    void parameterGestureChanged (int, bool starting) override
    {
        if (starting)
            nested = nested || inGesture;

        ++(starting ? begins : ends);
        inGesture = starting;
    }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, changesInGesture = 0, changesOutside = 0;
    bool inGesture = false, nested = false;

    JUCE_DECLARE_NON_COPYABLE (GestureCount)
};

// A component on the desktop in a real window, so that mouse events reach it
// through the window's peer as they do from the system.
class TestWindow final : public juce::Component
{
public:
    TestWindow (juce::Component& content, int width, int height)
    {
        setOpaque (true);
        // The window keeps the keyboard focus itself unless a test hands it on.
        setWantsKeyboardFocus (true);
        addAndMakeVisible (content);
        content.setBounds (0, 0, width, height);
        setBounds (40, 40, width, height);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
        toFront (true);
        pumpMessages (60);
    }

    ~TestWindow() override
    {
        removeFromDesktop();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    static void pumpMessages (int milliseconds = 30)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    // A mouse event at a point of the component, through the window's peer.
    void mouse (juce::Component& target, juce::Point<float> local, juce::ModifierKeys buttons)
    {
        auto* peer = getPeer();
        ASSERT_NE (peer, nullptr);
        const auto inPeer = getLocalPoint (&target, local);
        // The real pointer goes there too: hover state reads the live position.
        juce::Desktop::setMousePosition (target.localPointToGlobal (local).roundToInt());
        time += 20;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, buttons, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    void wheel (juce::Component& target, juce::Point<float> local, float deltaY)
    {
        auto* peer = getPeer();
        ASSERT_NE (peer, nullptr);
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        time += 20;
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, getLocalPoint (&target, local), time, details);
    }

    void press (juce::Component& target, juce::Point<float> local)
    {
        mouse (target, local, {});
        mouse (target, local, juce::ModifierKeys::leftButtonModifier);
    }

    void release (juce::Component& target, juce::Point<float> local) { mouse (target, local, {}); }

    // The window manager hands the window the focus in its own time; ask
    // until the component has it or a second has passed.
    static bool focus (juce::Component& target)
    {
        for (int attempt = 0; attempt < 50 && ! target.hasKeyboardFocus (false); ++attempt)
        {
            target.grabKeyboardFocus();
            pumpMessages (20);
        }

        return target.hasKeyboardFocus (false);
    }

private:
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace vlm::test
