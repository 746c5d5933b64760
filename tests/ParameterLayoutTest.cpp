/*
 * Fixes the parameter list that the host sees and the behaviour of the helper that sets a
 * parameter in plain units. A table holds the expected layout, and one test walks it beside a
 * fresh processor's parameters, comparing identity, range, default and the traits of each kind.
 * The remaining tests build a single float parameter directly, then send plain values through
 * setPlainParameterValue and check both the value that sticks and the notifications that a
 * listening host receives.
 */
#include "ProcessorTestSupport.h"

#include "engine/ParameterLayout.h"

using namespace vlm;
using namespace vlm::test;

namespace
{
// Selects the extra checks in the switch below, where each kind is matched to its own JUCE
// parameter class.
enum class Kind
{
    choice,
    floating,
    toggle
};

// One expected parameter. Numbers are in plain units, not normalised to 0..1, and for a choice
// they are list indices. The choices stay empty for other kinds.
struct ParameterRow
{
    const char* id;
    const char* name;
    Kind kind;
    float minimum, maximum, step, defaultValue;
    const char* label;
    juce::StringArray choices;
};

// Row order matters: row i is compared with host parameter i and with ParameterIDs::all[i].
// Inserting or moving a row therefore claims a new host order.
const std::vector<ParameterRow> parameterTable {
    { "mode", "Type", Kind::choice, 0, 4, 1, 0, "", { "Steel Clip", "Velmor Lift", "Club Heat", "Bass Forge", "Tape Alloy" } },
    { "input", "Input", Kind::floating, -24, 24, 0.01f, 0, "dB", {} },
    { "drive", "Drive", Kind::floating, 0, 1, 0.001f, 0.25f, "", {} },
    { "character", "Character", Kind::floating, 0, 1, 0.001f, 0.5f, "", {} },
    { "tone", "Tone", Kind::floating, -1, 1, 0.001f, 0, "", {} },
    { "ceiling", "Ceiling", Kind::floating, -12, 0, 0.01f, -0.3f, "dBFS", {} },
    { "mix", "Mix", Kind::floating, 0, 1, 0.001f, 1, "", {} },
    { "output", "Output", Kind::floating, -24, 12, 0.01f, 0, "dB", {} },
    { "autoGain", "Auto Gain", Kind::toggle, 0, 1, 1, 0, "", {} },
    { "bypass", "Bypass", Kind::toggle, 0, 1, 1, 0, "", {} },
    { "oversampling", "Oversampling", Kind::choice, 0, 2, 1, 1, "", { "Off", "2x", "4x" } },
    { "bias", "Bias", Kind::floating, -1, 1, 0.001f, 0, "", {} },
    { "dynamics", "Dynamics", Kind::floating, 0, 1, 0.001f, 0.2f, "", {} },
    { "lowGuard", "Low Guard", Kind::choice, 0, 4, 1, 2, "", { "Off", "40 Hz", "60 Hz", "80 Hz", "120 Hz" } },
};
} // namespace

TEST (ParameterLayout, HostSeesTheFourteenParametersInOrder)
{
    VelmorDeckShaverAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Must stop the test on a mismatch, since the loop indexes the parameters by table position.
    ASSERT_EQ (parameters.size(), static_cast<int> (parameterTable.size()));

    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& row = parameterTable[i];
        SCOPED_TRACE (row.id);

        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[static_cast<int> (i)]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterIndex(), static_cast<int> (i));
        EXPECT_EQ (parameter->paramID, row.id);
        EXPECT_STREQ (ParameterIDs::all[i], row.id);
        EXPECT_EQ (parameter->getVersionHint(), 0);
        EXPECT_EQ (parameter->getName (100), row.name);
        EXPECT_EQ (parameter->getLabel(), row.label);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.minimum);
        EXPECT_FLOAT_EQ (range.end, row.maximum);
        EXPECT_FLOAT_EQ (range.interval, row.step);
        // JUCE reports defaults normalised to 0..1, so they are converted back first. For the
        // ceiling, -0.3 dBFS in -12..0 is stored as 11.7 / 12 = 0.975.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue, 1.0e-6f);

        switch (row.kind)
        {
            case Kind::choice:
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
                ASSERT_NE (choice, nullptr);
                EXPECT_EQ (choice->choices, row.choices);

                // Asks for the text the way a host does, from a normalised value. For lowGuard,
                // index 2 of 0..4 becomes 0.5 and must read "60 Hz".
                for (int index = 0; index < row.choices.size(); ++index)
                    EXPECT_EQ (parameter->getText (choice->convertTo0to1 (static_cast<float> (index)), 100), row.choices[index]);
                break;
            }
            case Kind::floating:
            {
                auto* floating = dynamic_cast<juce::AudioParameterFloat*> (parameter);
                ASSERT_NE (floating, nullptr);
                // A skew of 1 keeps the mapping linear, so half way along the host's control is
                // the middle of the plain range: 0 dB for input.
                EXPECT_FLOAT_EQ (range.skew, 1.0f);
                EXPECT_FALSE (range.symmetricSkew);
                EXPECT_TRUE (floating->isAutomatable());
                break;
            }
            case Kind::toggle:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
                break;
        }
    }
}

TEST (ParameterLayout, MakeFloatParameterSetsOnlyTheLabel)
{
    const auto parameter = makeFloatParameter ("x", "X", { -2.0f, 2.0f, 0.5f }, 1.0f, "Hz");
    EXPECT_EQ (parameter->paramID, "x");
    EXPECT_EQ (parameter->getName (10), "X");
    EXPECT_EQ (parameter->getLabel(), "Hz");
    EXPECT_FLOAT_EQ (parameter->get(), 1.0f);
    EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
    // The cast reaches getText through the base class, where it is public. The value 1.5 in -2..2
    // is passed as 3.5 / 4 = 0.875 and must come back as plain text without the unit.
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter&> (*parameter).getText (parameter->convertTo0to1 (1.5f), 10), "1.5");
}

TEST (SetPlainParameterValue, SnapsToTheParametersLegalValues)
{
    struct Case
    {
        const char* id;
        float plain;
        float expected;
    };

    // Values outside the range are clamped to its ends and the rest go to the nearest step: 0.1236
    // at a step of 0.001 becomes 0.124. Halves go up, so 3.5 selects choice 4 and 0.5 turns a
    // toggle on.
    const Case cases[] {
        { "input", 30.0f, 24.0f },
        { "input", -30.0f, -24.0f },
        { "output", 20.0f, 12.0f },
        { "ceiling", 0.5f, 0.0f },
        { "drive", 0.1234f, 0.123f },
        { "drive", 0.1236f, 0.124f },
        { "tone", -0.4444f, -0.444f },
        { "mode", 2.6f, 3.0f },
        { "mode", -1.0f, 0.0f },
        { "mode", 9.0f, 4.0f },
        { "oversampling", 1.4f, 1.0f },
        { "lowGuard", 3.5f, 4.0f },
        { "autoGain", 0.5f, 1.0f },
        { "autoGain", 0.49f, 0.0f },
        { "bypass", 7.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.plain));
        // A new processor for each case, so no value set by an earlier row can make a later one
        // pass.
        VelmorDeckShaverAudioProcessor processor;
        setPlainParameterValue (processor.getParameterState(), c.id, c.plain);
        EXPECT_NEAR (plainValue (processor, c.id), c.expected, 1.0e-6f);
    }
}

// The host is told begin, change and end exactly once each, even if the value is the one already
// set.
TEST (SetPlainParameterValue, SendsOneGestureEvenWithoutAChange)
{
    VelmorDeckShaverAudioProcessor processor;
    HostNotifications host;
    processor.addListener (&host);

    const auto current = plainValue (processor, ParameterIDs::drive);
    setPlainParameterValue (processor.getParameterState(), ParameterIDs::drive, current);

    EXPECT_EQ (host.gestureBegins, 1);
    EXPECT_EQ (host.gestureEnds, 1);
    EXPECT_EQ (host.changes, 1);
    // The listener was declared after the processor and is destroyed first, so it is removed
    // before its address goes stale.
    processor.removeListener (&host);
}

TEST (SetPlainParameterValue, UnknownIdentifierChangesNothingAndTellsTheHostNothing)
{
    VelmorDeckShaverAudioProcessor processor;
    HostNotifications host;
    processor.addListener (&host);
    const auto before = allPlainValues (processor);

    setPlainParameterValue (processor.getParameterState(), "volume", 0.5f);
    // Identifiers are case-sensitive: the table has "drive", so "Drive" is as unknown as "volume".
    setPlainParameterValue (processor.getParameterState(), "Drive", 0.5f);

    EXPECT_EQ (allPlainValues (processor), before);
    EXPECT_EQ (host.gestureBegins + host.gestureEnds + host.changes, 0);
    processor.removeListener (&host);
}
