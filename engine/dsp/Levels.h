#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vlm::dsp
{
// Peak (largest magnitude) and RMS over every sample of every channel, in one
// pass; the squares are summed in double precision. Both are 0 for an empty buffer.
void measureLevels (const juce::AudioBuffer<float>& buffer, float& peak, float& rms) noexcept;

// The same, with every sample that is not a number counted as silence (a second
// pass, taken only when the first finds one): for the host's own audio in a
// bypassed block, whose meters must stay numbers.
void measureFiniteLevels (const juce::AudioBuffer<float>& buffer, float& peak, float& rms) noexcept;

// True for a finite level above 0.00001: only such levels steer the auto gain.
bool isUsableLevel (float level) noexcept;
} // namespace vlm::dsp
