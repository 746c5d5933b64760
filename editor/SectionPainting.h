#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vlm::ui
{
// The recurring shapes of the editor's style. Each paints with the context it
// is given and leaves its last colour or fill set; none saves the context.

// The rounded card behind each area of the main panel.
void drawSectionPanel (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);

// A section's caption, muted and bold, shortened with an ellipsis.
void drawSectionTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area);

// A rounded area filled with a gradient from top to bottom.
void fillVerticalGradient (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour top, juce::Colour bottom);

// The inset frame behind meters, knob value boxes and the transfer view.
void drawControlWell (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);
} // namespace vlm::ui
