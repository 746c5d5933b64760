#pragma once

#include "engine/dsp/EngineRecords.h"

namespace vlm::dsp
{
// The "oversampling" choice as a rate factor: 1 (2x) gives 2, 2 (4x) gives 4,
// anything else 1.
int oversamplingFactorForChoice (int choice) noexcept;

// The "lowGuard" choice in Hz: 1..4 give 40, 60, 80, 120; anything else 0 (off).
float lowGuardFrequencyForChoice (int choice) noexcept;

// The targets the modes work toward: the settings' seven shaping values as they
// are, the low-guard frequency of the choice, and the given processing rate and
// channel count.
ModeParameters makeModeParameters (const EngineSettings& settings, double sampleRate, int numChannels) noexcept;
} // namespace vlm::dsp
