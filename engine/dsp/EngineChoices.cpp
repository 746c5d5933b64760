/*
 * Turns stored choice indices and engine settings into the values the processing works with. The
 * two lookups accept any integer, and makeModeParameters uses the low-guard one while building its
 * record.
 */
#include "engine/dsp/EngineChoices.h"

namespace vlm::dsp
{
int oversamplingFactorForChoice (int choice) noexcept
{
    switch (choice)
    {
        case 1:
            return 2;
        case 2:
            return 4;
        default:
            return 1;
    }
}

float lowGuardFrequencyForChoice (int choice) noexcept
{
    switch (choice)
    {
        case 1:
            return 40.0f;
        case 2:
            return 60.0f;
        case 3:
            return 80.0f;
        case 4:
            return 120.0f;
        default:
            return 0.0f;
    }
}

ModeParameters makeModeParameters (const EngineSettings& settings, double sampleRate, int numChannels) noexcept
{
    ModeParameters p;
    p.drive = settings.drive;
    p.character = settings.character;
    p.tone = settings.tone;
    p.bias = settings.bias;
    p.dynamics = settings.dynamics;
    p.ceilingDb = settings.ceilingDb;
    p.mix = settings.mix;
    // The record carries a frequency, not the index: choice 2 arrives as 60 Hz, and 0 means the
    // guard is off.
    p.lowGuardHz = lowGuardFrequencyForChoice (settings.lowGuard);
    p.sampleRate = sampleRate;
    p.numChannels = numChannels;
    return p;
}
} // namespace vlm::dsp
