#include "ProcessorTestSupport.h"

#include "engine/dsp/EngineChoices.h"
#include "engine/dsp/EngineRecords.h"
#include "engine/dsp/SaturationEngine.h"

#include <gtest/gtest.h>

using namespace vlm::dsp;

// A default EngineSettings is what the processor reads with every parameter at
// its layout default, and a default ModeParameters what those settings give the
// modes at the default rate and channel count.
TEST (EngineRecords, DefaultsMatchTheParameterDefaults)
{
    vlm::VelmorDeckShaverAudioProcessor processor;

    for (const auto* id : vlm::ParameterIDs::all)
    {
        auto* parameter = processor.getParameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }

    // The raw values pass through the parameters' ranges: equal to the precision of their steps.
    constexpr auto stepPrecision = 1.0e-5f;
    const auto read = processor.readEngineSettings();
    const EngineSettings s;
    EXPECT_EQ (s.mode, read.mode);
    EXPECT_NEAR (s.inputDb, read.inputDb, stepPrecision);
    EXPECT_NEAR (s.drive, read.drive, stepPrecision);
    EXPECT_NEAR (s.character, read.character, stepPrecision);
    EXPECT_NEAR (s.tone, read.tone, stepPrecision);
    EXPECT_NEAR (s.bias, read.bias, stepPrecision);
    EXPECT_NEAR (s.dynamics, read.dynamics, stepPrecision);
    EXPECT_NEAR (s.ceilingDb, read.ceilingDb, stepPrecision);
    EXPECT_NEAR (s.mix, read.mix, stepPrecision);
    EXPECT_NEAR (s.outputDb, read.outputDb, stepPrecision);
    EXPECT_EQ (s.autoGain, read.autoGain);
    EXPECT_EQ (s.bypass, read.bypass);
    EXPECT_EQ (s.oversampling, read.oversampling);
    EXPECT_EQ (s.lowGuard, read.lowGuard);

    const ModeParameters p;
    const auto made = makeModeParameters (s, p.sampleRate, p.numChannels);
    EXPECT_EQ (p.drive, made.drive);
    EXPECT_EQ (p.character, made.character);
    EXPECT_EQ (p.tone, made.tone);
    EXPECT_EQ (p.bias, made.bias);
    EXPECT_EQ (p.dynamics, made.dynamics);
    EXPECT_EQ (p.ceilingDb, made.ceilingDb);
    EXPECT_EQ (p.mix, made.mix);
    EXPECT_EQ (p.lowGuardHz, made.lowGuardHz);
}

TEST (EngineRecords, NewEngineMetersReadZero)
{
    const SaturationEngine engine;
    for (const auto* level : { &engine.meters.inputPeak, &engine.meters.outputPeak, &engine.meters.inputRms, &engine.meters.outputRms, &engine.meters.gainReductionDb, &engine.meters.autoGainDb })
        EXPECT_EQ (level->load(), 0.0f);
}
