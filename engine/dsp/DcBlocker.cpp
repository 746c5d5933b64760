#include "engine/dsp/DcBlocker.h"

#include <cmath>

namespace vlm::dsp
{
void applyDcBlocker (std::vector<DcBlockerState>& states, float coefficient, juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = juce::jmin (static_cast<int> (states.size()), buffer.getNumChannels());
    const auto numSamples = buffer.getNumSamples();

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        auto state = states[static_cast<size_t> (channel)];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = std::isfinite (samples[i]) ? samples[i] : 0.0f;
            const auto y = coefficient * state.y1 + (x - state.x1);
            state.x1 = x;
            state.y1 = y;
            samples[i] = y;
        }

        states[static_cast<size_t> (channel)] = state;
    }
}
} // namespace vlm::dsp
