#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace vlm::dsp
{
// One channel's memory of the DC blocker: previous input and previous output.
struct DcBlockerState
{
    float x1 = 0.0f;
    float y1 = 0.0f;
};

// y = coefficient * y1 + (x - x1) on the channels that have a state; further
// channels pass unfiltered. A non-finite sample enters as 0, so one bad sample
// from the host cannot leave the filter's memory NaN for the rest of the session.
void applyDcBlocker (std::vector<DcBlockerState>& states, float coefficient, juce::AudioBuffer<float>& buffer) noexcept;
} // namespace vlm::dsp
