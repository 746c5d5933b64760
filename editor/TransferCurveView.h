#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace vlm::ui
{
// The TRANSFER section's display: a stylised input/output curve of the
// selected mode under the current settings, the mode's name, and four value
// boxes (DRV, CHR, TONE, CEIL) that the user drags vertically. The view never
// touches parameters: its owner feeds it values and takes the dragged ones
// through the box callbacks.
class TransferCurveView final : public juce::Component
{
public:
    TransferCurveView() = default;
    ~TransferCurveView() override = default;

    static constexpr int numHandles = 4;

    // Stores the values and repaints, unless the mode is the same and every
    // value is within 5e-4 of the stored one.
    void setParameters (int mode, float drive, float character, float tone, float bias, float ceiling);

    // The callbacks of the boxes, in box order drive, character, tone, ceiling.
    void setHandleCallbacks (std::function<void (float)> onDrive,
                             std::function<void (float)> onCharacter,
                             std::function<void (float)> onTone,
                             std::function<void (float)> onCeiling);

    // The box of the last paint that holds the point, or -1.
    int hitTestHandle (juce::Point<float> point) const;

    static juce::String modeName (int mode);

    // The output bound that the stored ceiling puts on the curve.
    float ceilingLimit (float value) const;

    // The displayed curve's output for an input, under the stored values.
    float displayTransfer (float input) const;

    static float clampHandleValue (int index, float value);

    // Where the view draws for a given size, in view coordinates.
    struct Layout
    {
        juce::Rectangle<float> content, titleRow, plot, strip;
        std::array<juce::Rectangle<float>, numHandles> boxes;
    };

    static Layout computeLayout (float width, float height);

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    float handleValue (int index) const;

    int mode = 0;
    float drive = 0.25f;
    float character = 0.5f;
    float tone = 0.0f;
    float bias = 0.0f;
    float ceiling = -0.3f;
    std::array<juce::Rectangle<float>, numHandles> handleBounds;
    std::array<std::function<void (float)>, numHandles> onHandleChanged;
    int dragIndex = -1;
    int hoverIndex = -1;
    float dragStartValue = 0.0f;
    int dragStartY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransferCurveView)
};
} // namespace vlm::ui
