/*
 * Checks the factory bank in two forms: as plain data built by createFactoryPresets and worked on
 * by its helper functions, and as the programs a host sees through the processor. One table of
 * seventy rows gives the expected name, category and output for both forms. The data tests compare
 * the output as the compensation pass leaves it, the program tests after the parameter has snapped
 * it to its 0.01 step. Full parameter sets are compared for the first and last rows only, which
 * are also the rows that out-of-range indices end on. Each test builds its own bank, value list or
 * processor, so the constant tables are all they share here.
 */
#include "ProcessorTestSupport.h"

#include "engine/FactoryPresets.h"

using namespace vlm;
using namespace vlm::test;

namespace
{
// One expected row of the bank. The tests look rows up by the index field, so it must equal the
// row's position in the bank.
struct BankRow
{
    int index;
    const char* name;
    const char* category;
    // The output before any parameter has rounded it: row 17 holds 0.708 here, while a processor
    // that loaded it reads 0.71.
    float compensatedOutput;
};

// Names, categories and output gains after compensation, in bank order.
const BankRow bankTable[] {
    { 0, "Init", "Init", 0.156f },
    { 1, "Drum Warm Ceiling", "Drum Bus", 0.24f },
    { 2, "808 Warm Weight", "Bass / 808", 0.88f },
    { 3, "808 Heat Speaker Slam", "Bass / 808", 0.92f },
    { 4, "Bass Warm Pressure", "Bass", 0.65f },
    { 5, "Lead Heat Ceiling", "Lead Synth", 0.62f },
    { 6, "Lead Alloy Push", "Lead Synth", 0.6f },
    { 7, "Synth Warm Bloom", "Synth", 0.6f },
    { 8, "Parallel Warm Crush", "Parallel Dirt", 0.786f },
    { 9, "Kick Warm Thump", "Kick", 0.48f },
    { 10, "Snare Warm Slam", "Snare", 0.24f },
    { 11, "Mix Warm Ceiling", "Mix Bus", 0.6f },
    { 12, "FX Heat Smoke", "FX", 1.8f },
    { 13, "Lead Edge Cutter", "Lead Synth", 0.2f },
    { 14, "Lead Focus Gloss", "Lead Synth", 0.6f },
    { 15, "Lead Warm Clamp", "Lead Synth", 0.38f },
    { 16, "Lead Wide Heat", "Lead Synth", 0.6f },
    { 17, "Arp Bright Density", "Synth", 0.708f },
    { 18, "Pad Ceiling Glue", "Synth", 1.2f },
    { 19, "Pad Warm Alloy", "Synth", 0.6f },
    { 20, "Synth Heat Stack", "Synth", 0.6f },
    { 21, "Synth Stack Lift", "Synth", 0.176f },
    { 22, "Drum Alloy Glue Hot", "Drum Bus", 0.6f },
    { 23, "Drum Bus Steel Snap", "Drum Bus", 0.075f },
    { 24, "Drum Heat Slam", "Drum Bus", 0.48f },
    { 25, "Drum Loop Warm Push", "Drum Bus", 0.0f },
    { 26, "Parallel Alloy Smear", "Parallel Dirt", 1.2f },
    { 27, "Parallel Drum Dirt", "Parallel Dirt", 0.576f },
    { 28, "Parallel Heat Return", "Parallel Dirt", 1.2f },
    { 29, "Kick Ceiling Punch", "Kick", 0.0f },
    { 30, "Kick Click Clip", "Kick", 0.1f },
    { 31, "Kick Hard Safety", "Kick", 0.0f },
    { 32, "Kick Heat Knock", "Kick", 0.27f },
    { 33, "Kick Low Punch", "Kick", 0.6f },
    { 34, "Snare Alloy Weight", "Snare", 0.6f },
    { 35, "Snare Body Alloy", "Snare", 0.6f },
    { 36, "Snare Crack Heat", "Snare", 0.069f },
    { 37, "Snare Heat Crack", "Snare", 0.38f },
    { 38, "Snare Parallel Bite", "Snare", 1.2f },
    { 39, "Hat Alloy Smooth Clip", "Hi-Hat", 1.8f },
    { 40, "Hat Grain Control", "Hi-Hat", 1.892f },
    { 41, "Hat Heat Sizzle", "Hi-Hat", 1.8f },
    { 42, "Hat Silk Bright", "Hi-Hat", 1.8f },
    { 43, "Hat Transient Trim", "Hi-Hat", 1.2f },
    { 44, "Hat Warm Sheen", "Hi-Hat", 1.8f },
    { 45, "Bass Alloy Weight", "Bass", 0.76f },
    { 46, "Bass Heat Growl Hot", "Bass", 0.82f },
    { 47, "Bass Mid Growl", "Bass", 0.609f },
    { 48, "Bass Solid Clip", "Bass", 0.6f },
    { 49, "Bass Warm Glue", "Bass", 0.6f },
    { 50, "808 Alloy Sub Push", "Bass / 808", 0.89f },
    { 51, "808 Dirty Parallel", "Bass / 808", 1.2f },
    { 52, "808 Speaker Growl", "Bass / 808", 0.65f },
    { 53, "808 Sub Safe Lift", "Bass / 808", 0.69f },
    { 54, "Acid Alloy Squelch", "Acid", 0.6f },
    { 55, "Acid Gloss Lift", "Acid", 0.731f },
    { 56, "Acid Heat Drive", "Acid", 0.63f },
    { 57, "Acid Line Bite", "Acid", 0.6f },
    { 58, "Acid Resonance Tamer", "Acid", 1.2f },
    { 59, "Acid Warm Clamp", "Acid", 0.6f },
    { 60, "Mix Alloy Glue Hot", "Mix Bus", 0.6f },
    { 61, "Mix Bus Lift Safe", "Mix Bus", 0.416f },
    { 62, "Mix Heat Forward", "Mix Bus", 0.6f },
    { 63, "PreMaster Alloy Ceiling", "Pre-Master", 0.6f },
    { 64, "PreMaster Heat Level", "Pre-Master", 0.6f },
    { 65, "Pre-Master Steel Ceiling", "Pre-Master", 0.157f },
    { 66, "PreMaster Warm Clip", "Pre-Master", 0.6f },
    { 67, "FX Alloy Return", "FX", 1.2f },
    { 68, "FX Return Smoke", "FX", 1.2f },
    { 69, "FX Warm Bloom", "FX", 1.2f },
};

// A complete parameter set after loading. Choices and switches are held as floats too, so one list
// can carry them all.
struct ProgramValues
{
    // The rows below are initialised by position, so reordering these members silently gives the
    // figures to other parameters.
    float mode, input, drive, character, tone, ceiling, mix, output, autoGain, bypass, oversampling, bias, dynamics, lowGuard;

    // The list carries no identifiers: its order alone ties a figure to its parameter, and has to
    // stay the one expectPlainValues reads.
    std::vector<float> asList() const
    {
        return { mode, input, drive, character, tone, ceiling, mix, output, autoGain, bypass, oversampling, bias, dynamics, lowGuard };
    }
};

// Row 0 "Init" and the last row as the parameters hold them (output snapped to 0.01 dB).
const ProgramValues firstRowApplied { 4, -1.2f, 0.32f, 0.58f, -0.1f, -0.6f, 0.82f, 0.16f, 0, 0, 1, 0.02f, 0.3f, 2 };
const ProgramValues lastRowApplied { 4, -3.8f, 0.66f, 0.92f, -0.24f, -1.8f, 0.82f, 1.2f, 0, 0, 1, 0.08f, 0.52f, 1 };

// Compares all fourteen parameters, so a load that leaves one at its earlier value fails as well.
void expectValues (VelmorDeckShaverAudioProcessor& processor, const ProgramValues& expected)
{
    expectPlainValues (processor, expected.asList());
}
} // namespace

TEST (FactoryPresets, BankHoldsSeventyRowsWithCompensatedOutputs)
{
    const auto bank = createFactoryPresets();
    // Stops the test on a different size, since the loop below indexes the bank with the table's
    // rows.
    ASSERT_EQ (bank.size(), std::size (bankTable));
    EXPECT_EQ (getNumFactoryPresets (bank), 70);

    for (const auto& row : bankTable)
    {
        SCOPED_TRACE (juce::String (row.index) + " " + row.name);
        const auto& preset = bank[static_cast<size_t> (row.index)];
        EXPECT_STREQ (preset.name, row.name);
        EXPECT_STREQ (preset.category, row.category);
        EXPECT_EQ (preset.rating, 0);
        EXPECT_EQ (getFactoryPresetRating (bank, row.index), 0);

        // Must hold before the loop, which uses the same index for the values and for
        // ParameterIDs::all.
        ASSERT_EQ (preset.values.size(), 14u);

        // Entries have to follow the order of ParameterIDs::all, not merely cover the same
        // identifiers.
        for (size_t i = 0; i < preset.values.size(); ++i)
            EXPECT_STREQ (preset.values[i].parameterID, ParameterIDs::all[i]);

        // The table's figures are rounded to three decimals; the pass computes
        // in single precision, which leaves a few units in the last place.
        EXPECT_NEAR (findPresetValue (preset.values, ParameterIDs::output, -99.0f), row.compensatedOutput, 1.0e-6f);
    }
}

TEST (FactoryPresets, EveryCallBuildsAFreshBank)
{
    auto first = createFactoryPresets();
    // Changes the mode of Init from 4 to 2 in this copy; a bank kept and shared between calls
    // would show the 2 in the next one.
    first[0].values[0].value = 2.0f;
    EXPECT_FLOAT_EQ (createFactoryPresets()[0].values[0].value, 4.0f);
}

TEST (FactoryPresets, RowAccessorsClampTheIndex)
{
    const auto bank = createFactoryPresets();

    // Pairs of the index asked for and the row expected. 70 is the first index past the end and
    // gives row 69.
    const std::pair<int, int> cases[] { { -5, 0 }, { -1, 0 }, { 0, 0 }, { 37, 37 }, { 69, 69 }, { 70, 69 }, { 1000, 69 } };

    for (const auto& [index, row] : cases)
    {
        SCOPED_TRACE (index);
        // Comparing addresses shows that the accessor refers into the bank passed in, so the
        // result is valid only as long as that bank.
        EXPECT_EQ (&getFactoryPreset (bank, index), &bank[static_cast<size_t> (row)]);
        EXPECT_EQ (getFactoryPresetRating (bank, index), 0);
    }
}

TEST (FactoryPresets, ValueListHelpers)
{
    // Fourteen different numbers, so two swapped arguments show: position 0 must read 1 and
    // position 13 must read 14.
    auto values = makePresetValues (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14);

    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_FLOAT_EQ (findPresetValue (values, ParameterIDs::all[i], -1.0f), static_cast<float> (i + 1));

    // An identifier that is not in the list gives the caller's fallback.
    EXPECT_FLOAT_EQ (findPresetValue (values, "missing", -1.0f), -1.0f);

    setPresetOutputValue (values, 2.5f);
    EXPECT_FLOAT_EQ (findPresetValue (values, ParameterIDs::output, 0.0f), 2.5f);

    // Without an output entry the setter changes nothing: it neither appends one nor writes into
    // another entry.
    std::vector<PresetValue> withoutOutput { { ParameterIDs::drive, 0.5f } };
    setPresetOutputValue (withoutOutput, 2.5f);
    ASSERT_EQ (withoutOutput.size(), 1u);
    EXPECT_FLOAT_EQ (withoutOutput[0].value, 0.5f);
}

TEST (FactoryPresets, CompensationSkipsUnknownEntriesAndUsesFallbacks)
{
    // No input, drive, mix or ceiling entries: the fallbacks (0, 0, 1, -0.3)
    // raise the output by 0.3 * 0.8 for drive and 0.5 * 0.25 for the ceiling.
    std::vector<FactoryPreset> bank { { "Test", "Test", { { ParameterIDs::output, 0.0f } } } };
    compensatePresetOutputs (bank);
    // The sum is 0.24 + 0.125 = 0.365, on top of the entry's own 0.
    EXPECT_FLOAT_EQ (bank[0].values[0].value, 0.3f * 0.8f + 0.5f * 0.25f);
}

TEST (FactoryPresets, ApplyingARowSkipsIdentifiersThatNameNoParameter)
{
    VelmorDeckShaverAudioProcessor processor;
    // The unknown identifier stands first, so drive is reached only if the loop carries on past
    // it. 0.7 differs from the 0.32 a new instance holds, so the check cannot pass without the
    // load.
    const std::vector<FactoryPreset> bank { { "Odd", "Test", { { "volume", 1.0f }, { ParameterIDs::drive, 0.7f } } } };
    applyFactoryPreset (bank, processor.getParameterState(), 0);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::drive), 0.7f);
}

TEST (FactoryPrograms, NewInstanceHoldsRowZero)
{
    VelmorDeckShaverAudioProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 70);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    expectValues (processor, firstRowApplied);
}

TEST (FactoryPrograms, HostProgramCallsClampTheRowButKeepTheIndex)
{
    struct Case
    {
        int index;
        const char* name;
        // Negative indices are reported as 0, but those past the end as given: 75 loads row 69 and
        // still reads back as 75.
        int reportedProgram;
        const ProgramValues* applied;
    };

    const Case cases[] {
        { -5, "Init", 0, &firstRowApplied },
        { -1, "Init", 0, &firstRowApplied },
        { 69, "FX Warm Bloom", 69, &lastRowApplied },
        { 75, "FX Warm Bloom", 75, &lastRowApplied },
        { 1000, "FX Warm Bloom", 1000, &lastRowApplied },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        VelmorDeckShaverAudioProcessor processor;
        // Leaves row 0 first. A new instance already holds Init, so without this the negative
        // cases would pass even if nothing were loaded.
        processor.setCurrentProgram (12);
        // Asked while program 12 is selected: the name follows the index passed, clamped like the
        // load.
        EXPECT_EQ (processor.getProgramName (c.index), c.name);

        processor.setCurrentProgram (c.index);
        EXPECT_EQ (processor.getCurrentProgram(), c.reportedProgram);
        expectValues (processor, *c.applied);
    }
}

TEST (FactoryPrograms, EveryProgramNameReachesTheHost)
{
    VelmorDeckShaverAudioProcessor processor;

    for (const auto& row : bankTable)
        EXPECT_EQ (processor.getProgramName (row.index), row.name);

    // Renaming has no effect: the name still comes from the bank.
    processor.changeProgramName (3, "Renamed");
    EXPECT_EQ (processor.getProgramName (3), bankTable[3].name);
}

TEST (FactoryPrograms, LoadingAProgramSetsItsOutputSnappedToTheStep)
{
    // One processor goes through all rows, so each load has to replace what the previous row left.
    VelmorDeckShaverAudioProcessor processor;

    for (const auto& row : bankTable)
    {
        SCOPED_TRACE (row.name);
        processor.loadFactoryPreset (row.index);
        EXPECT_EQ (processor.getCurrentProgram(), row.index);
        // For example 1.892 becomes 189.2, rounds to 189 and gives 1.89. The tolerance is far
        // below the 0.01 step, so an unsnapped 1.892 would fail.
        EXPECT_NEAR (plainValue (processor, ParameterIDs::output), std::round (row.compensatedOutput * 100.0f) / 100.0f, 1.0e-5f);
    }
}
