#pragma once

#include "engine/dsp/SaturationMode.h"
#include "engine/dsp/ShapingPrimitives.h"
#include "engine/dsp/VectorMath.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vlm::dsp
{
// The rules every mode with per-channel filter state shares. Mode supplies,
// reachable from here (public or through friendship):
//   void updateFromParameters()             - after params changed, once per block
//   template <typename Math, int Lanes>
//   void runFrame (std::array<float, Lanes>& x,
//                  const std::array<ChannelState*, Lanes>& states)
//                                           - its chain for one sample of Lanes
//                                             independent channels, x already finite,
//                                             tanh and atan taken from Math
//   float shape (float x)                   - its stateless curve
// ChannelState must be a plain record of floats whose zero value is rest.
template <typename Mode, typename ChannelState>
class StatefulMode : public SaturationMode
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) final
    {
        SaturationMode::prepare (spec);
        channelStates.assign (spec.numChannels, ChannelState{});
    }

    void reset() final
    {
        std::fill (channelStates.begin(), channelStates.end(), ChannelState{});
    }

    void setParameters (const ModeParameters& p) final
    {
        SaturationMode::setParameters (p);
        self().updateFromParameters();
    }

    float processSample (float x, int channel) final { return nextSample (x, channel); }

    // Non-virtual form of processSample, for loops that know the mode's type.
    // Without prepared channels the mode falls back to its stateless curve; a
    // channel past either end uses the nearest entry; NaN and infinity enter
    // as silence so they never reach the filters.
    float nextSample (float x, int channel) noexcept
    {
        if (channelStates.empty())
            return self().shape (x);

        std::array<float, 1> frame { finiteOrZero (x) };
        self().template runFrame<ExactMath, 1> (frame, { &stateFor (channel) });
        return frame[0];
    }

    // What process does, in one inline loop per block. A stereo block runs both
    // channels in lock-step, so that their tanh and atan evaluations share vector
    // calls; that is safe because each channel has its own state. The output may
    // differ from process by the rounding of those functions (VectorMath.h).
    void processBlock (juce::AudioBuffer<float>& buffer) noexcept
    {
        const auto numChannels = buffer.getNumChannels();
        const auto numSamples = buffer.getNumSamples();

        if (channelStates.empty())
        {
            for (int channel = 0; channel < numChannels; ++channel)
            {
                auto* samples = buffer.getWritePointer (channel);

                for (int i = 0; i < numSamples; ++i)
                    samples[i] = self().shape (samples[i]);
            }

            return;
        }

        if (numChannels == 2 && channelStates.size() >= 2)
        {
            auto* left = buffer.getWritePointer (0);
            auto* right = buffer.getWritePointer (1);
            const std::array<ChannelState*, 2> states { &channelStates[0], &channelStates[1] };

            for (int i = 0; i < numSamples; ++i)
            {
                std::array<float, 2> frame { finiteOrZero (left[i]), finiteOrZero (right[i]) };
                self().template runFrame<VectorMath, 2> (frame, states);
                left[i] = frame[0];
                right[i] = frame[1];
            }

            return;
        }

        // Channels past the prepared ones share the last state, so they run one
        // after the other, each continuing where the previous one left it.
        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);
            const std::array<ChannelState*, 1> state { &stateFor (channel) };

            for (int i = 0; i < numSamples; ++i)
            {
                std::array<float, 1> frame { finiteOrZero (samples[i]) };
                self().template runFrame<VectorMath, 1> (frame, state);
                samples[i] = frame[0];
            }
        }
    }

    const std::vector<ChannelState>& getChannelStates() const noexcept { return channelStates; }

private:
    Mode& self() noexcept { return static_cast<Mode&> (*this); }

    ChannelState& stateFor (int channel) noexcept
    {
        const auto last = static_cast<int> (channelStates.size()) - 1;
        const auto index = channel < 0 ? 0 : (channel > last ? last : channel);
        return channelStates[static_cast<size_t> (index)];
    }

    std::vector<ChannelState> channelStates;
};
} // namespace vlm::dsp
