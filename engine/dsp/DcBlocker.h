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
// channels pass unfiltered. A non-finite sample enters as 0, and a memory that
// huge finite samples overflowed starts again from rest at the end of the block,
// so one bad sample from the host cannot leave it stuck for the rest of the
// session; that block's output may hold non-finite samples.
void applyDcBlocker (std::vector<DcBlockerState>& states, float coefficient, juce::AudioBuffer<float>& buffer) noexcept;
} // namespace vlm::dsp
