#pragma once

#include "engine/dsp/SaturationMode.h"
#include "engine/dsp/ShapingPrimitives.h"
#include "engine/dsp/VectorPrimitives.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace vlm::dsp
{
// The rules every mode with per-channel filter state shares. Mode supplies,
// reachable from here (public or through friendship):
//   void updateFromParameters()           - after params changed, once per block
//   template <typename V>
//   V chain (V x, LaneState<V>& state)    - its chain for one sample, x already
//                                           finite; V is float for the plain path
//                                           and F4 (VectorMath.h) for the block loop
//   float shape (float x)                 - its stateless curve
// BasicState<V> is the mode's channel state with fields of type V (float or F4):
// a plain record whose zero value is rest.
template <typename Mode, template <typename> class BasicState>
class StatefulMode : public SaturationMode
{
public:
    using ChannelState = BasicState<float>;
    template <typename V>
    using LaneState = BasicState<V>;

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

        return self().chain (finiteOrZero (x), stateFor (channel));
    }

    // What process does, in one inline loop per block. Mono and stereo blocks
    // run their channels side by side in the lanes of F4, each lane with its own
    // state, so that the chain needs no branches and the two channels share
    // their tanh and atan calls. The output may differ from process by the
    // rounding of those functions (VectorMath.h). Other channel counts take the
    // plain path.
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

        if ((numChannels == 1 || numChannels == 2) && channelStates.size() >= static_cast<size_t> (numChannels))
        {
            auto lanes = gatherLanes (numChannels);
            auto* left = buffer.getWritePointer (0);
            auto* right = numChannels == 2 ? buffer.getWritePointer (1) : nullptr;

            for (int i = 0; i < numSamples; ++i)
            {
                const auto in = right != nullptr ? _mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i))
                                                 : _mm_load_ss (left + i);
                const F4 out = self().chain (finiteOrZero (F4 (in)), lanes);
                _mm_store_ss (left + i, out.v);

                if (right != nullptr)
                    _mm_store_ss (right + i, _mm_shuffle_ps (out.v, out.v, _MM_SHUFFLE (1, 1, 1, 1)));
            }

            scatterLanes (lanes, numChannels);
            return;
        }

        // Channels past the prepared ones share the last state, so they run one
        // after the other, each continuing where the previous one left it.
        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);
            auto& state = stateFor (channel);

            for (int i = 0; i < numSamples; ++i)
                samples[i] = self().chain (finiteOrZero (samples[i]), state);
        }
    }

    const std::vector<ChannelState>& getChannelStates() const noexcept { return channelStates; }

private:
    Mode& self() noexcept { return static_cast<Mode&> (*this); }

    using Lanes = BasicState<F4>;
    static constexpr size_t fieldCount = sizeof (ChannelState) / sizeof (float);

    // The first numLanes channel states side by side, field by field; the other
    // lanes start at rest and are never read back.
    Lanes gatherLanes (int numLanes) const noexcept
    {
        static_assert (sizeof (Lanes) == fieldCount * sizeof (F4) && std::is_trivially_copyable_v<Lanes>);
        alignas (16) float fields[fieldCount][4] {};

        for (int lane = 0; lane < numLanes; ++lane)
        {
            float record[fieldCount];
            std::memcpy (record, &channelStates[static_cast<size_t> (lane)], sizeof (ChannelState));

            for (size_t field = 0; field < fieldCount; ++field)
                fields[field][lane] = record[field];
        }

        F4 packed[fieldCount];

        for (size_t field = 0; field < fieldCount; ++field)
            packed[field] = _mm_load_ps (fields[field]);

        Lanes lanes;
        std::memcpy (&lanes, packed, sizeof (Lanes));
        return lanes;
    }

    void scatterLanes (const Lanes& lanes, int numLanes) noexcept
    {
        F4 packed[fieldCount];
        std::memcpy (packed, &lanes, sizeof (Lanes));
        alignas (16) float fields[fieldCount][4];

        for (size_t field = 0; field < fieldCount; ++field)
            _mm_store_ps (fields[field], packed[field].v);

        for (int lane = 0; lane < numLanes; ++lane)
        {
            float record[fieldCount];

            for (size_t field = 0; field < fieldCount; ++field)
                record[field] = fields[field][lane];

            std::memcpy (&channelStates[static_cast<size_t> (lane)], record, sizeof (ChannelState));
        }
    }

    ChannelState& stateFor (int channel) noexcept
    {
        const auto last = static_cast<int> (channelStates.size()) - 1;
        const auto index = channel < 0 ? 0 : (channel > last ? last : channel);
        return channelStates[static_cast<size_t> (index)];
    }

    std::vector<ChannelState> channelStates;
};
} // namespace vlm::dsp
