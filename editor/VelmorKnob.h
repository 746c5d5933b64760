#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vlm::ui
{
// The editor's rotary knob: a framework slider that paints its own dial, value
// arc, scale, pointer and value box. Value, range and dragging are the
// slider's; the owner binds it to a parameter with an attachment.
class VelmorKnob : public juce::Slider
{
public:
    // A size above 84 makes the large kind (bigger arc, teal, three decimals);
    // anything else the normal kind.
    explicit VelmorKnob (double size);

    // Where the parts of the drawing lie for the knob's current size.
    struct Geometry
    {
        juce::Rectangle<float> content; // the bounds less the margin
        juce::Rectangle<float> dial;
        juce::Point<float> centre;
        float arcRadius = 0.0f;
        juce::Rectangle<float> valueBox; // may be narrower than nothing on a tiny knob
    };

    Geometry getGeometry() const;

    // The proportion of the range that the value covers, 0..1; 0 when the range
    // is empty.
    double getValueProportion() const;

    // The value as the value box shows it.
    juce::String getValueBoxText() const;

    void paint (juce::Graphics& g) override;

    const bool large;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorKnob)
};
} // namespace vlm::ui
