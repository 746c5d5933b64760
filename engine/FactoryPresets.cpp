/*
 * Builds the factory program bank and gives index-based access to it. The bank is a table of
 * literal rows; each row becomes a list of identifier and value pairs, and one pass then rewrites
 * the output entry of each program before the caller receives the vector. Nothing is kept here
 * between calls: the caller owns the bank and hands it back to every accessor. Lookups by row
 * share one clamping helper, and lookups within a program search by identifier text, not by
 * position. Applying a program walks its list and writes each value into the parameter state.
 */
#include "engine/FactoryPresets.h"

#include "engine/ParameterIDs.h"
#include "engine/ParameterLayout.h"

#include <algorithm>
#include <cstring>

namespace vlm
{
namespace
{
    // Shared by the row lookups so that they agree on what an out-of-range index means. The bank
    // must hold at least one program, because the upper limit is the size minus one.
    int clampPresetIndex (const std::vector<FactoryPreset>& presets, int index)
    {
        // The size is cast to int before the subtraction so that the comparison stays signed and a
        // negative index clamps to 0. With 70 programs, -1 gives 0 and 70 gives 69.
        return juce::jlimit (0, static_cast<int> (presets.size()) - 1, index);
    }
} // namespace

// All fourteen arguments are floats, so two swapped ones still compile and quietly change the
// sound. The parameter order here, the columns of the bank table and the list below have to change
// together.
std::vector<PresetValue> makePresetValues (float mode, float input, float drive, float character, float tone, float ceiling, float mix, float output, float autoGain, float bypass, float oversampling, float bias, float dynamics, float lowGuard)
{
    namespace id = ParameterIDs;
    // Each entry stores only the identifier's pointer, not a copy of its text, so the identifiers
    // have to outlive every list made here.
    return { { id::mode, mode },
             { id::input, input },
             { id::drive, drive },
             { id::character, character },
             { id::tone, tone },
             { id::ceiling, ceiling },
             { id::mix, mix },
             { id::output, output },
             { id::autoGain, autoGain },
             { id::bypass, bypass },
             { id::oversampling, oversampling },
             { id::bias, bias },
             { id::dynamics, dynamics },
             { id::lowGuard, lowGuard } };
}

// Programs are addressed by row position, so inserting or moving a row changes which program an
// index names. The rows give no rating, which leaves each at the default 0. Rows with mode 0 carry
// oversampling 2 and the others 1; autoGain and bypass are 0 throughout. The output column is only
// a starting point, since the pass after the table rewrites it.
std::vector<FactoryPreset> createFactoryPresets()
{
    // Columns: mode, input, drive, character, tone, ceiling, mix, output,
    // autoGain, bypass, oversampling, bias, dynamics, lowGuard.
    std::vector<FactoryPreset> presets {
        { "Init", "Init", makePresetValues (4.0f, -1.2f, 0.32f, 0.58f, -0.1f, -0.6f, 0.82f, 0.0f, 0.0f, 0.0f, 1.0f, 0.02f, 0.3f, 2.0f) },
        { "Drum Warm Ceiling", "Drum Bus", makePresetValues (4.0f, -1.4f, 0.64f, 0.86f, -0.1f, -1.6f, 1.0f, 0.1f, 0.0f, 0.0f, 1.0f, 0.06f, 0.5f, 2.0f) },
        { "808 Warm Weight", "Bass / 808", makePresetValues (3.0f, -1.8f, 0.72f, 0.96f, -0.16f, -1.8f, 0.96f, 0.6f, 0.0f, 0.0f, 1.0f, 0.06f, 0.54f, 4.0f) },
        { "808 Heat Speaker Slam", "Bass / 808", makePresetValues (3.0f, -2.2f, 0.4f, 1.0f, -0.04f, -2.4f, 0.9f, 0.5f, 0.0f, 0.0f, 1.0f, 0.12f, 0.58f, 4.0f) },
        { "Bass Warm Pressure", "Bass", makePresetValues (4.0f, -2.0f, 0.66f, 0.9f, -0.24f, -1.8f, 0.96f, 0.3f, 0.0f, 0.0f, 1.0f, 0.06f, 0.54f, 3.0f) },
        { "Lead Heat Ceiling", "Lead Synth", makePresetValues (2.0f, -2.2f, 0.33f, 0.9f, 0.08f, -2.0f, 1.0f, 0.2f, 0.0f, 0.0f, 1.0f, 0.24f, 0.42f, 2.0f) },
        { "Lead Alloy Push", "Lead Synth", makePresetValues (4.0f, -2.0f, 0.62f, 0.86f, -0.08f, -1.6f, 0.96f, 0.0f, 0.0f, 0.0f, 1.0f, 0.08f, 0.5f, 2.0f) },
        { "Synth Warm Bloom", "Synth", makePresetValues (4.0f, -2.4f, 0.58f, 0.88f, -0.18f, -1.6f, 0.95f, 0.0f, 0.0f, 0.0f, 1.0f, 0.06f, 0.48f, 1.0f) },
        { "Parallel Warm Crush", "Parallel Dirt", makePresetValues (2.0f, -2.8f, 0.49f, 0.92f, -0.12f, -2.4f, 0.72f, 0.0f, 0.0f, 0.0f, 1.0f, 0.28f, 0.48f, 2.0f) },
        { "Kick Warm Thump", "Kick", makePresetValues (4.0f, -1.8f, 0.6f, 0.82f, -0.18f, -1.4f, 0.92f, 0.2f, 0.0f, 0.0f, 1.0f, 0.04f, 0.4f, 3.0f) },
        { "Snare Warm Slam", "Snare", makePresetValues (2.0f, -1.4f, 0.43f, 0.86f, 0.04f, -1.8f, 0.94f, 0.1f, 0.0f, 0.0f, 1.0f, 0.26f, 0.34f, 2.0f) },
        { "Mix Warm Ceiling", "Mix Bus", makePresetValues (4.0f, -2.0f, 0.44f, 0.82f, -0.12f, -1.2f, 0.92f, -0.2f, 0.0f, 0.0f, 1.0f, 0.04f, 0.42f, 2.0f) },
        { "FX Heat Smoke", "FX", makePresetValues (2.0f, -4.0f, 0.35f, 0.96f, -0.16f, -2.4f, 0.76f, -0.2f, 0.0f, 0.0f, 1.0f, 0.3f, 0.48f, 1.0f) },
        { "Lead Edge Cutter", "Lead Synth", makePresetValues (0.0f, -1.5f, 0.42f, 0.24f, 0.22f, -0.7f, 0.86f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.16f, 2.0f) },
        { "Lead Focus Gloss", "Lead Synth", makePresetValues (1.0f, -2.0f, 0.34f, 0.62f, 0.18f, -0.5f, 0.82f, 0.0f, 0.0f, 0.0f, 1.0f, 0.02f, 0.28f, 2.0f) },
        { "Lead Warm Clamp", "Lead Synth", makePresetValues (2.0f, -1.8f, 0.4f, 0.84f, -0.04f, -1.4f, 0.94f, 0.1f, 0.0f, 0.0f, 1.0f, 0.18f, 0.34f, 2.0f) },
        { "Lead Wide Heat", "Lead Synth", makePresetValues (2.0f, -2.2f, 0.24f, 0.76f, -0.04f, -0.7f, 0.84f, -0.2f, 0.0f, 0.0f, 1.0f, 0.18f, 0.3f, 2.0f) },
        { "Arp Bright Density", "Synth", makePresetValues (1.0f, -2.5f, 0.31f, 0.56f, 0.28f, -0.5f, 0.76f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.22f, 2.0f) },
        { "Pad Ceiling Glue", "Synth", makePresetValues (4.0f, -3.0f, 0.54f, 0.92f, -0.28f, -2.2f, 0.98f, 0.1f, 0.0f, 0.0f, 1.0f, 0.04f, 0.56f, 1.0f) },
        { "Pad Warm Alloy", "Synth", makePresetValues (4.0f, -2.2f, 0.48f, 0.82f, -0.22f, -0.8f, 0.88f, -0.3f, 0.0f, 0.0f, 1.0f, 0.04f, 0.46f, 1.0f) },
        { "Synth Heat Stack", "Synth", makePresetValues (2.0f, -2.0f, 0.32f, 0.86f, 0.02f, -1.8f, 0.92f, 0.1f, 0.0f, 0.0f, 1.0f, 0.2f, 0.4f, 2.0f) },
        { "Synth Stack Lift", "Synth", makePresetValues (1.0f, -1.0f, 0.28f, 0.7f, 0.1f, -0.4f, 0.8f, 0.0f, 0.0f, 0.0f, 1.0f, 0.02f, 0.36f, 2.0f) },
        { "Drum Alloy Glue Hot", "Drum Bus", makePresetValues (4.0f, -2.0f, 0.7f, 0.94f, -0.2f, -2.0f, 0.96f, 0.0f, 0.0f, 0.0f, 1.0f, 0.06f, 0.58f, 2.0f) },
        { "Drum Bus Steel Snap", "Drum Bus", makePresetValues (0.0f, 0.0f, 0.32f, 0.26f, 0.06f, -0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.18f, 2.0f) },
        { "Drum Heat Slam", "Drum Bus", makePresetValues (2.0f, -1.8f, 0.34f, 0.88f, -0.04f, -2.2f, 0.92f, 0.2f, 0.0f, 0.0f, 1.0f, 0.24f, 0.42f, 2.0f) },
        { "Drum Loop Warm Push", "Drum Bus", makePresetValues (4.0f, -1.2f, 0.52f, 0.78f, -0.14f, -0.8f, 0.9f, -0.2f, 0.0f, 0.0f, 1.0f, 0.04f, 0.48f, 2.0f) },
        { "Parallel Alloy Smear", "Parallel Dirt", makePresetValues (4.0f, -3.0f, 0.76f, 0.94f, -0.26f, -2.2f, 0.7f, 0.0f, 0.0f, 0.0f, 1.0f, 0.1f, 0.62f, 1.0f) },
        { "Parallel Drum Dirt", "Parallel Dirt", makePresetValues (0.0f, -1.8f, 0.68f, 0.18f, 0.12f, -1.4f, 0.52f, -0.1f, 0.0f, 0.0f, 2.0f, 0.0f, 0.16f, 2.0f) },
        { "Parallel Heat Return", "Parallel Dirt", makePresetValues (2.0f, -3.4f, 0.28f, 0.98f, -0.04f, -2.6f, 0.68f, 0.0f, 0.0f, 0.0f, 1.0f, 0.34f, 0.54f, 2.0f) },
        { "Kick Ceiling Punch", "Kick", makePresetValues (0.0f, -0.6f, 0.72f, 0.34f, 0.02f, -2.0f, 1.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.14f, 3.0f) },
        { "Kick Click Clip", "Kick", makePresetValues (0.0f, -0.5f, 0.48f, 0.18f, 0.2f, -0.4f, 0.92f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.12f, 3.0f) },
        { "Kick Hard Safety", "Kick", makePresetValues (0.0f, 0.0f, 0.58f, 0.12f, 0.04f, -0.8f, 1.0f, -0.5f, 0.0f, 0.0f, 2.0f, 0.0f, 0.1f, 4.0f) },
        { "Kick Heat Knock", "Kick", makePresetValues (2.0f, -1.2f, 0.31f, 0.78f, -0.06f, -1.8f, 0.94f, 0.2f, 0.0f, 0.0f, 1.0f, 0.18f, 0.32f, 3.0f) },
        { "Kick Low Punch", "Kick", makePresetValues (3.0f, -2.0f, 0.36f, 0.42f, -0.12f, -0.6f, 0.86f, 0.0f, 0.0f, 0.0f, 1.0f, 0.02f, 0.24f, 3.0f) },
        { "Snare Alloy Weight", "Snare", makePresetValues (4.0f, -2.0f, 0.66f, 0.92f, -0.16f, -1.8f, 0.98f, 0.0f, 0.0f, 0.0f, 1.0f, 0.08f, 0.5f, 2.0f) },
        { "Snare Body Alloy", "Snare", makePresetValues (4.0f, -2.0f, 0.54f, 0.82f, -0.12f, -0.7f, 0.9f, -0.2f, 0.0f, 0.0f, 1.0f, 0.06f, 0.42f, 2.0f) },
        { "Snare Crack Heat", "Snare", makePresetValues (2.0f, -1.5f, 0.26f, 0.76f, 0.1f, -0.6f, 0.84f, -0.2f, 0.0f, 0.0f, 1.0f, 0.22f, 0.26f, 2.0f) },
        { "Snare Heat Crack", "Snare", makePresetValues (2.0f, -1.8f, 0.35f, 0.82f, 0.12f, -2.2f, 0.88f, 0.1f, 0.0f, 0.0f, 1.0f, 0.3f, 0.3f, 2.0f) },
        { "Snare Parallel Bite", "Snare", makePresetValues (1.0f, -3.0f, 0.5f, 0.52f, 0.24f, -0.7f, 0.52f, 0.0f, 0.0f, 0.0f, 1.0f, 0.06f, 0.28f, 2.0f) },
        { "Hat Alloy Smooth Clip", "Hi-Hat", makePresetValues (4.0f, -4.0f, 0.5f, 0.84f, -0.02f, -1.6f, 0.84f, -0.2f, 0.0f, 0.0f, 1.0f, 0.04f, 0.36f, 0.0f) },
        { "Hat Grain Control", "Hi-Hat", makePresetValues (2.0f, -5.0f, 0.15f, 0.36f, 0.18f, -0.8f, 0.54f, 0.0f, 0.0f, 0.0f, 1.0f, 0.08f, 0.12f, 0.0f) },
        { "Hat Heat Sizzle", "Hi-Hat", makePresetValues (2.0f, -5.0f, 0.25f, 0.7f, 0.3f, -1.8f, 0.78f, -0.3f, 0.0f, 0.0f, 1.0f, 0.12f, 0.22f, 0.0f) },
        { "Hat Silk Bright", "Hi-Hat", makePresetValues (1.0f, -4.0f, 0.24f, 0.46f, 0.42f, -0.6f, 0.66f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.14f, 0.0f) },
        { "Hat Transient Trim", "Hi-Hat", makePresetValues (0.0f, -3.0f, 0.3f, 0.16f, 0.3f, -0.5f, 0.72f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.08f, 0.0f) },
        { "Hat Warm Sheen", "Hi-Hat", makePresetValues (4.0f, -4.5f, 0.46f, 0.76f, 0.16f, -1.4f, 0.86f, -0.2f, 0.0f, 0.0f, 1.0f, 0.02f, 0.28f, 0.0f) },
        { "Bass Alloy Weight", "Bass", makePresetValues (4.0f, -2.6f, 0.6f, 0.94f, -0.3f, -1.6f, 0.98f, 0.2f, 0.0f, 0.0f, 1.0f, 0.04f, 0.58f, 3.0f) },
        { "Bass Heat Growl Hot", "Bass", makePresetValues (3.0f, -2.2f, 0.74f, 0.96f, -0.06f, -2.2f, 0.92f, 0.4f, 0.0f, 0.0f, 1.0f, 0.1f, 0.5f, 3.0f) },
        { "Bass Mid Growl", "Bass", makePresetValues (3.0f, -2.5f, 0.48f, 0.68f, -0.02f, -0.8f, 0.78f, 0.0f, 0.0f, 0.0f, 1.0f, 0.04f, 0.34f, 3.0f) },
        { "Bass Solid Clip", "Bass", makePresetValues (0.0f, -2.0f, 0.38f, 0.22f, -0.08f, -0.7f, 0.88f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.16f, 3.0f) },
        { "Bass Warm Glue", "Bass", makePresetValues (4.0f, -2.2f, 0.52f, 0.78f, -0.24f, -0.8f, 0.9f, -0.1f, 0.0f, 0.0f, 1.0f, 0.04f, 0.48f, 3.0f) },
        { "808 Alloy Sub Push", "Bass / 808", makePresetValues (4.0f, -2.4f, 0.68f, 0.94f, -0.26f, -1.6f, 0.98f, 0.4f, 0.0f, 0.0f, 1.0f, 0.04f, 0.62f, 4.0f) },
        { "808 Dirty Parallel", "Bass / 808", makePresetValues (3.0f, -3.0f, 0.78f, 0.96f, 0.04f, -1.0f, 0.68f, 0.2f, 0.0f, 0.0f, 1.0f, 0.1f, 0.52f, 4.0f) },
        { "808 Speaker Growl", "Bass / 808", makePresetValues (3.0f, -2.0f, 0.68f, 0.92f, -0.04f, -0.9f, 0.92f, 0.3f, 0.0f, 0.0f, 1.0f, 0.06f, 0.48f, 4.0f) },
        { "808 Sub Safe Lift", "Bass / 808", makePresetValues (3.0f, -2.4f, 0.56f, 0.74f, -0.16f, -0.8f, 0.94f, 0.2f, 0.0f, 0.0f, 1.0f, 0.02f, 0.42f, 4.0f) },
        { "Acid Alloy Squelch", "Acid", makePresetValues (4.0f, -2.6f, 0.62f, 0.88f, -0.06f, -1.8f, 0.9f, 0.0f, 0.0f, 0.0f, 1.0f, 0.08f, 0.44f, 2.0f) },
        { "Acid Gloss Lift", "Acid", makePresetValues (1.0f, -2.5f, 0.38f, 0.68f, 0.18f, -0.6f, 0.72f, 0.0f, 0.0f, 0.0f, 1.0f, 0.02f, 0.3f, 2.0f) },
        { "Acid Heat Drive", "Acid", makePresetValues (2.0f, -2.8f, 0.35f, 0.9f, 0.2f, -2.4f, 0.86f, 0.0f, 0.0f, 0.0f, 1.0f, 0.3f, 0.38f, 2.0f) },
        { "Acid Line Bite", "Acid", makePresetValues (2.0f, -2.0f, 0.25f, 0.6f, 0.24f, -0.6f, 0.74f, 0.0f, 0.0f, 0.0f, 1.0f, 0.14f, 0.2f, 2.0f) },
        { "Acid Resonance Tamer", "Acid", makePresetValues (0.0f, -3.0f, 0.36f, 0.2f, -0.02f, -0.5f, 0.8f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.18f, 2.0f) },
        { "Acid Warm Clamp", "Acid", makePresetValues (2.0f, -2.2f, 0.41f, 0.84f, 0.06f, -1.8f, 0.92f, 0.0f, 0.0f, 0.0f, 1.0f, 0.24f, 0.34f, 2.0f) },
        { "Mix Alloy Glue Hot", "Mix Bus", makePresetValues (4.0f, -2.2f, 0.5f, 0.9f, -0.2f, -1.4f, 0.94f, -0.3f, 0.0f, 0.0f, 1.0f, 0.04f, 0.52f, 2.0f) },
        { "Mix Bus Lift Safe", "Mix Bus", makePresetValues (1.0f, -1.5f, 0.2f, 0.56f, 0.06f, -0.3f, 0.82f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.28f, 2.0f) },
        { "Mix Heat Forward", "Mix Bus", makePresetValues (2.0f, -2.4f, 0.24f, 0.76f, 0.02f, -1.6f, 0.88f, -0.3f, 0.0f, 0.0f, 1.0f, 0.16f, 0.34f, 2.0f) },
        { "PreMaster Alloy Ceiling", "Pre-Master", makePresetValues (4.0f, -2.4f, 0.42f, 0.86f, -0.18f, -1.2f, 0.98f, -0.5f, 0.0f, 0.0f, 1.0f, 0.02f, 0.44f, 2.0f) },
        { "PreMaster Heat Level", "Pre-Master", makePresetValues (2.0f, -2.6f, 0.22f, 0.74f, 0.02f, -1.4f, 0.9f, -0.5f, 0.0f, 0.0f, 1.0f, 0.14f, 0.3f, 2.0f) },
        { "Pre-Master Steel Ceiling", "Pre-Master", makePresetValues (0.0f, -0.8f, 0.26f, 0.18f, 0.04f, -0.3f, 1.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.12f, 2.0f) },
        { "PreMaster Warm Clip", "Pre-Master", makePresetValues (4.0f, -2.2f, 0.38f, 0.78f, -0.1f, -1.0f, 0.96f, -0.4f, 0.0f, 0.0f, 1.0f, 0.02f, 0.34f, 2.0f) },
        { "FX Alloy Return", "FX", makePresetValues (4.0f, -3.6f, 0.62f, 0.94f, -0.3f, -2.0f, 0.84f, -0.2f, 0.0f, 0.0f, 1.0f, 0.08f, 0.6f, 1.0f) },
        { "FX Return Smoke", "FX", makePresetValues (2.0f, -3.4f, 0.28f, 0.84f, -0.2f, -0.9f, 0.66f, -0.2f, 0.0f, 0.0f, 1.0f, 0.24f, 0.44f, 1.0f) },
        { "FX Warm Bloom", "FX", makePresetValues (4.0f, -3.8f, 0.66f, 0.92f, -0.24f, -1.8f, 0.82f, -0.2f, 0.0f, 0.0f, 1.0f, 0.08f, 0.52f, 1.0f) },
    };

    // Runs exactly once per bank. The pass reads the output it later overwrites, so a second run
    // would start from raised values and add the same terms again.
    compensatePresetOutputs (presets);
    return presets;
}

// Adds up to four independent terms to the stored output, then applies a minimum that depends on
// the input value and an upper limit. For "Init", input -1.2 adds 0.07, mix 0.82 adds 0.036 and
// ceiling -0.6 adds 0.05, while drive 0.32 adds nothing, so the output goes from 0 to about 0.156.
void compensatePresetOutputs (std::vector<FactoryPreset>& presets)
{
    namespace id = ParameterIDs;

    for (auto& preset : presets)
    {
        // The fallbacks matter only for lists that lack an entry, since makePresetValues fills in
        // all of them. They are not all neutral: a missing drive counts as 0 and adds 0.24, and a
        // missing ceiling counts as -0.3 and adds 0.125, whereas a missing input or mix adds
        // nothing.
        const auto input = findPresetValue (preset.values, id::input, 0.0f);
        const auto drive = findPresetValue (preset.values, id::drive, 0.0f);
        const auto mix = findPresetValue (preset.values, id::mix, 1.0f);
        const auto ceiling = findPresetValue (preset.values, id::ceiling, -0.3f);
        const auto stored = findPresetValue (preset.values, id::output, 0.0f);

        auto compensated = stored;

        // Gives back 0.35 for each unit of input below -1. An input of -3 adds 2 * 0.35 = 0.7;
        // exactly -1 adds nothing.
        if (input < -1.0f)
            compensated = (-1.0f - input) * 0.35f + stored;

        // The lower the mix, the larger the lift: 0.52 lies 0.33 under the threshold and adds
        // 0.396.
        if (mix < 0.85f)
            compensated = compensated + (0.85f - mix) * 1.2f;

        // A drive of 0.2 adds 0.1 * 0.8 = 0.08; from 0.3 upwards there is no lift.
        if (drive < 0.3f)
            compensated = compensated + (0.3f - drive) * 0.8f;

        // Ceilings are negative here, so a higher one is nearer zero: -0.3 adds 0.5 * 0.25 =
        // 0.125, and -0.8 or lower adds nothing.
        if (ceiling > -0.8f)
            compensated = compensated + (ceiling + 0.8f) * 0.25f;

        // Minimum output by input step. The tests run from the lowest input upwards and the first
        // match wins; reversed, -4 would already stop at the -2 step and get 0.6 instead of 1.8.
        // The limits are inclusive, so exactly -2 gets 0.6.
        const auto floorForInput = input <= -4.0f   ? 1.8f
                                   : input <= -3.0f ? 1.2f
                                   : input <= -2.0f ? 0.6f
                                                    : 0.0f;

        // The minimum replaces a smaller sum and is not added to it. "Hat Silk Bright" sums to
        // about 1.376, but its input of -4 lifts it to 1.8; "Hat Grain Control" reaches about
        // 1.892 by itself and keeps that. As the lowest minimum is 0, a stored -0.5 with no terms,
        // as in "Kick Hard Safety", ends at 0.
        const auto raised = std::max (floorForInput, compensated);
        // No row of the factory bank reaches the 3.2 limit; the highest result is about 1.89.
        setPresetOutputValue (preset.values, stored > raised ? stored : std::min (raised, 3.2f));
    }
}

// Overwrites every parameter the program lists, bypass, autoGain and oversampling included, so a
// user's own settings of these do not survive a program change.
void applyFactoryPreset (const std::vector<FactoryPreset>& presets, juce::AudioProcessorValueTreeState& state, int index)
{
    // Values go out in list order, mode first and lowGuard last. The loop reads straight from the
    // bank, which must not change until it ends.
    for (const auto& entry : getFactoryPreset (presets, index).values)
        setPlainParameterValue (state, entry.parameterID, entry.value);
}

// The reference points into the caller's vector and is valid only while that vector lives and is
// not resized or reassigned. Don't pass a temporary bank and keep the result.
const FactoryPreset& getFactoryPreset (const std::vector<FactoryPreset>& presets, int index)
{
    return presets[static_cast<size_t> (clampPresetIndex (presets, index))];
}

int getNumFactoryPresets (const std::vector<FactoryPreset>& presets)
{
    return static_cast<int> (presets.size());
}

// Limits the rating to 0 to 5 on reading and leaves the stored number alone: a stored 7 reads as
// 5, a negative one as 0.
int getFactoryPresetRating (const std::vector<FactoryPreset>& presets, int index)
{
    return juce::jlimit (0, 5, static_cast<int> (getFactoryPreset (presets, index).rating));
}

// Compares the characters, not the pointers, so an identifier held in another string constant
// still matches. Case counts, and neither pointer may be null.
float findPresetValue (const std::vector<PresetValue>& values, const char* id, float fallback)
{
    for (const auto& entry : values)
        if (std::strcmp (entry.parameterID, id) == 0)
            return entry.value;

    return fallback;
}

// Stops at the first match, the same entry findPresetValue reads, so with duplicates the value
// read and the value written belong to one entry.
void setPresetOutputValue (std::vector<PresetValue>& values, float value)
{
    for (auto& entry : values)
    {
        if (std::strcmp (entry.parameterID, ParameterIDs::output) == 0)
        {
            entry.value = value;
            return;
        }
    }
}
} // namespace vlm
