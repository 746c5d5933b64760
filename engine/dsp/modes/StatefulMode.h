#pragma once

#include "engine/dsp/SaturationMode.h"
#include "engine/dsp/ShapingPrimitives.h"

#include <algorithm>
#include <vector>

namespace vlm::dsp
{
// The rules every mode with per-channel filter state shares. Mode supplies,
// reachable from here (public or through friendship):
//   void updateFromParameters()                       - after params changed, once per block
//   float processChannel (float x, ChannelState&)     - its chain, x already finite
//   float shape (float x)                             - its stateless curve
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

        const auto last = static_cast<int> (channelStates.size()) - 1;
        const auto index = channel < 0 ? 0 : (channel > last ? last : channel);
        return self().processChannel (finiteOrZero (x), channelStates[static_cast<size_t> (index)]);
    }

    const std::vector<ChannelState>& getChannelStates() const noexcept { return channelStates; }

private:
    Mode& self() noexcept { return static_cast<Mode&> (*this); }

    std::vector<ChannelState> channelStates;
};
} // namespace vlm::dsp
