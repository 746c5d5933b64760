#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vlm::ui
{
// A vertical level meter from -60 to +20 dB with its caption underneath. It
// takes positions in 0..1 and smooths them itself: fast rise, slow fall.
class MeterView final : public juce::Component
{
public:
    explicit MeterView (juce::String caption);

    // Moves the drawn level toward the position (clamped to 0..1) and repaints
    // only when the drawn level moved visibly.
    void setLevel (float position);

    float getDisplayedLevel() const noexcept { return displayedLevel; }

    // Where the meter draws for a view of the given size, in view coordinates.
    struct Layout
    {
        float contentX = 0, contentWidth = 0, contentY = 0, contentHeight = 0;
        float scaleX = 0, scaleWidth = 0;
        juce::Rectangle<float> bar;
        juce::Rectangle<float> innerBar;
    };

    static Layout computeLayout (float width, float height);

    // The height of a scale mark at dB inside the given bar.
    static float markY (const Layout& layout, float decibels);

    void paint (juce::Graphics& g) override;

private:
    juce::String caption;
    float displayedLevel = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterView)
};
} // namespace vlm::ui
