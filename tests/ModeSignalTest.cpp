/*
 * Runs each saturation mode on stereo sine and noise and checks that the output is finite, bounded
 * and not silent. Four parameter sets, two signals, two amplitudes and three rate factors give 48
 * runs per mode, each with a new mode object so that no state leaks between them. Within a run,
 * six blocks go through the same object, and the signal generator takes the running sample offset
 * to keep the sine continuous.
 */
#include "ModeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace vlm::dsp;
using namespace vlm::dsp::testing;

struct ParameterSet
{
    const char* name;
    float drive, character, tone, bias, dynamics, lowGuardHz;
};

const ParameterSet parameterSets[] {
    { "defaults", 0.25f, 0.5f, 0.0f, 0.0f, 0.2f, 60.0f },
    { "hot", 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 120.0f },
    { "dark", 1.0f, 0.0f, -1.0f, -1.0f, 0.0f, 0.0f },
    { "clean", 0.0f, 0.3f, -0.4f, 0.6f, 0.7f, 40.0f },
};

enum class Signal
{
    sine,
    noise
};

// Overwrites the buffer with one block that starts at sample offset. The sine takes its phase from
// offset + i and so runs on across blocks, with channels 1.3 radians apart. The noise is seeded
// from offset, which makes it repeatable but different from block to block, and each channel draws
// its own values in -1 to 1. The rate passed in is the one the samples are meant for, oversampling
// included.
void fill (juce::AudioBuffer<float>& buffer, Signal signal, float amplitude, int offset, double hostRate)
{
    auto random = juce::Random (offset + 17);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * 997.0 * (offset + i) / hostRate;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            const auto value = signal == Signal::sine ? std::sin (phase + 1.3 * channel)
                                                      : static_cast<double> (random.nextFloat() * 2.0f - 1.0f);
            buffer.setSample (channel, i, amplitude * static_cast<float> (value));
        }
    }
}

// Every mode at the rates it meets at 1x, 2x and 4x oversampling of a 44.1 kHz
// host: the output stays finite and inside the mode's bound.
TEST (SaturationModes, StereoSignalsStayFiniteAndWithinBounds)
{
    constexpr double hostRate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int numBlocks = 6;

    for (const auto& entry : allModes())
    {
        for (const auto factor : { 1, 2, 4 })
        {
            for (const auto& set : parameterSets)
            {
                for (const auto signal : { Signal::sine, Signal::noise })
                {
                    for (const auto amplitude : { 0.5f, 4.0f })
                    {
                        SCOPED_TRACE (entry.name + " at " + std::to_string (factor) + "x, " + set.name + ", "
                                      + (signal == Signal::sine ? "sine" : "noise") + " of " + std::to_string (amplitude));

                        ModeParameters p;
                        p.drive = set.drive;
                        p.character = set.character;
                        p.tone = set.tone;
                        p.bias = set.bias;
                        p.dynamics = set.dynamics;
                        p.lowGuardHz = set.lowGuardHz;
                        p.sampleRate = hostRate * factor;

                        auto mode = entry.make();
                        // The spec carries the host rate, while the oversampled rate, 176400 at
                        // 4x, reaches the mode through p.sampleRate.
                        mode->prepare (makeProcessSpec (hostRate, 2));
                        juce::AudioBuffer<float> buffer (2, blockSize);

                        // Steel Clip's bound follows its threshold, at most the ceiling's level.
                        const auto bound = entry.name == "SteelClip" ? entry.bound * juce::Decibels::decibelsToGain (p.ceilingDb)
                                                                     : entry.bound;
                        auto largest = 0.0f;
                        auto finite = true;

                        for (int block = 0; block < numBlocks; ++block)
                        {
                            fill (buffer, signal, amplitude, block * blockSize, hostRate * factor);
                            mode->setParameters (p);
                            mode->process (buffer);

                            for (int channel = 0; channel < 2; ++channel)
                            {
                                for (int i = 0; i < blockSize; ++i)
                                {
                                    const auto y = buffer.getSample (channel, i);
                                    // Tracked apart from the peak because std::max keeps the old
                                    // value when compared with NaN: a NaN would leave largest
                                    // unchanged and pass the bound check.
                                    finite = finite && std::isfinite (y);
                                    largest = std::max (largest, std::abs (y));
                                }
                            }
                        }

                        EXPECT_TRUE (finite);
                        EXPECT_LE (largest, bound);
                        // Without a lower limit, a mode that put out only zeros would meet both
                        // checks above.
                        EXPECT_GT (largest, 0.01f) << "the signal comes through";
                    }
                }
            }
        }
    }
}
} // namespace
