/*
 * Holds the string identifiers under which the layout registers the parameters and the processor
 * reads their values back, so both sides take the spelling from one place.
 */
#pragma once

namespace vlm::ParameterIDs
{
// Host order: the host sees the parameters in exactly this order.
inline constexpr const char* mode = "mode";
inline constexpr const char* input = "input";
inline constexpr const char* drive = "drive";
inline constexpr const char* character = "character";
inline constexpr const char* tone = "tone";
inline constexpr const char* ceiling = "ceiling";
inline constexpr const char* mix = "mix";
inline constexpr const char* output = "output";
inline constexpr const char* autoGain = "autoGain";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* oversampling = "oversampling";
inline constexpr const char* bias = "bias";
inline constexpr const char* dynamics = "dynamics";
inline constexpr const char* lowGuard = "lowGuard";

// Repeats the declaration order above, which createParameterLayout also follows when it adds the
// parameters; count must change together with this list.
inline constexpr const char* all[] = { mode, input, drive, character, tone, ceiling, mix, output, autoGain, bypass, oversampling, bias, dynamics, lowGuard };
inline constexpr int count = 14;
} // namespace vlm::ParameterIDs
