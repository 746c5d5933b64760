#include "engine/dsp/EngineRecords.h"
#include "engine/dsp/SaturationEngine.h"

#include <gtest/gtest.h>

using namespace vlm::dsp;

TEST (EngineRecords, DefaultsMatchTheParameterDefaults)
{
    const EngineSettings s;
    EXPECT_EQ (s.mode, 0);
    EXPECT_FLOAT_EQ (s.inputDb, 0.0f);
    EXPECT_FLOAT_EQ (s.drive, 0.25f);
    EXPECT_FLOAT_EQ (s.character, 0.5f);
    EXPECT_FLOAT_EQ (s.tone, 0.0f);
    EXPECT_FLOAT_EQ (s.bias, 0.0f);
    EXPECT_FLOAT_EQ (s.dynamics, 0.2f);
    EXPECT_FLOAT_EQ (s.ceilingDb, -0.3f);
    EXPECT_FLOAT_EQ (s.mix, 1.0f);
    EXPECT_FLOAT_EQ (s.outputDb, 0.0f);
    EXPECT_FALSE (s.autoGain);
    EXPECT_FALSE (s.bypass);
    EXPECT_EQ (s.oversampling, 1);
    EXPECT_EQ (s.lowGuard, 2);

    const ModeParameters p;
    EXPECT_FLOAT_EQ (p.lowGuardHz, 60.0f);
    EXPECT_DOUBLE_EQ (p.sampleRate, 44100.0);
    EXPECT_EQ (p.numChannels, 2);
}

TEST (EngineRecords, NewEngineMetersReadZero)
{
    const SaturationEngine engine;
    for (const auto* level : { &engine.meters.inputPeak, &engine.meters.outputPeak, &engine.meters.inputRms, &engine.meters.outputRms, &engine.meters.gainReductionDb, &engine.meters.autoGainDb })
        EXPECT_EQ (level->load(), 0.0f);
}
