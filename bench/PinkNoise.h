/*
 * Runs seeded white noise through six one-pole filters plus a direct and a delayed term, then
 * applies one gain per channel, so the RMS holds for the very samples returned.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace vlm::bench
{
// Deterministic pink noise (Voss-McCartney style filter bank on white noise),
// scaled so that every channel has the given RMS level.
inline juce::AudioBuffer<float> makePinkNoise (int numChannels, int numSamples, float rmsDb, unsigned seed = 1234u)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // One generator serves the channels in turn, so they carry different noise, and a mono buffer
    // equals the first channel of a stereo one made with the same length, seed and level.
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> white (-1.0f, 1.0f);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
        auto* samples = buffer.getWritePointer (channel);
        double sumOfSquares = 0.0;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto w = white (generator);
            b0 = 0.99886f * b0 + w * 0.0555179f;
            b1 = 0.99332f * b1 + w * 0.0750759f;
            b2 = 0.96900f * b2 + w * 0.1538520f;
            b3 = 0.86650f * b3 + w * 0.3104856f;
            b4 = 0.55000f * b4 + w * 0.5329522f;
            b5 = -0.7616f * b5 - w * 0.0168980f;
            samples[i] = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362f;
            // Set after the sum, so each sample adds the previous white value here.
            b6 = w * 0.115926f;
            sumOfSquares += double (samples[i]) * samples[i];
        }

        // The max keeps an empty buffer from dividing by zero.
        const auto rms = std::sqrt (sumOfSquares / std::max (numSamples, 1));
        const auto scale = juce::Decibels::decibelsToGain (rmsDb) / static_cast<float> (rms);
        juce::FloatVectorOperations::multiply (samples, scale, numSamples);
    }

    return buffer;
}
} // namespace vlm::bench
