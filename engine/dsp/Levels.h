#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vlm::dsp
{
// Peak (largest magnitude) and RMS over every sample of every channel, in one
// pass; the squares are summed in double precision. Both are 0 for an empty buffer.
void measureLevels (const juce::AudioBuffer<float>& buffer, float& peak, float& rms) noexcept;

// True for a finite level above 0.00001: only such levels steer the auto gain.
bool isUsableLevel (float level) noexcept;
} // namespace vlm::dsp
