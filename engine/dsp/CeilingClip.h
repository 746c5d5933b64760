#pragma once

#include "engine/dsp/GainRamps.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vlm::dsp
{
// Clips every sample to +/- the ramped ceiling level (one ramp step per sample
// period, shared by all channels) and returns the largest gain reduction in dB
// that the clip caused, measured against that sample's ramped level; 0 when
// nothing was clipped.
float applyCeilingClip (GainRamp& ceiling, juce::AudioBuffer<float>& buffer) noexcept;
} // namespace vlm::dsp
