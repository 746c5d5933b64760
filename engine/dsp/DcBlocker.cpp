#include "engine/dsp/DcBlocker.h"

#include <cmath>

namespace vlm::dsp
{
namespace
{
    inline float blockOne (DcBlockerState& state, float coefficient, float sample) noexcept
    {
        const auto x = std::isfinite (sample) ? sample : 0.0f;
        const auto y = coefficient * state.y1 + (x - state.x1);
        state.x1 = x;
        state.y1 = y;
        return y;
    }

    // Huge but finite samples can still overflow x - x1 or the feedback; a state
    // left infinite or NaN would never decay, so it starts again from rest.
    // Checked once per block, never per sample.
    inline DcBlockerState finiteOrRest (DcBlockerState state) noexcept
    {
        return std::isfinite (state.x1) && std::isfinite (state.y1) ? state : DcBlockerState {};
    }
} // namespace

void applyDcBlocker (std::vector<DcBlockerState>& states, float coefficient, juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = juce::jmin (static_cast<int> (states.size()), buffer.getNumChannels());
    const auto numSamples = buffer.getNumSamples();
    int channel = 0;

    // Two channels per pass, so that their independent recursions overlap.
    for (; channel + 1 < numChannels; channel += 2)
    {
        auto* first = buffer.getWritePointer (channel);
        auto* second = buffer.getWritePointer (channel + 1);
        auto firstState = states[static_cast<size_t> (channel)];
        auto secondState = states[static_cast<size_t> (channel + 1)];

        for (int i = 0; i < numSamples; ++i)
        {
            first[i] = blockOne (firstState, coefficient, first[i]);
            second[i] = blockOne (secondState, coefficient, second[i]);
        }

        states[static_cast<size_t> (channel)] = finiteOrRest (firstState);
        states[static_cast<size_t> (channel + 1)] = finiteOrRest (secondState);
    }

    for (; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        auto state = states[static_cast<size_t> (channel)];

        for (int i = 0; i < numSamples; ++i)
            samples[i] = blockOne (state, coefficient, samples[i]);

        states[static_cast<size_t> (channel)] = finiteOrRest (state);
    }
}
} // namespace vlm::dsp
