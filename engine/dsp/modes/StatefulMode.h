#pragma once

#include "engine/dsp/SaturationMode.h"
#include "engine/dsp/ShapingPrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <vector>

namespace vlm::dsp
{
// The rules every mode with per-channel filter state shares. Mode supplies,
// reachable from here (public or through friendship):
//   void updateFromParameters()          - after params changed, once per block
//   template <typename V> struct Front   - what the rest of its chain needs of
//                                          the filters before the shaper: a
//                                          plain record of V
//   template <typename V> Front<V> front (V x, LaneState<V>&)
//                                        - the filters up to the shaper, x finite
//   template <typename V> V shaper (const Front<V>&)
//                                        - the stateless part from there on
//                                          up to the filters after the shaper
//   template <typename V> V back (V shaped, LaneState<V>&)
//                                        - the filters after the shaper
//   template <typename V> V finish (V shaped, V filtered, const Front<V>&)
//                                        - the stateless rest, from back's result
//   float shape (float x)                - its stateless curve
// Whatever needs no state belongs in shaper or finish, which the block loop
// runs on four samples at a time; front and back run sample after sample.
// V is float for the plain path and F4 or FiniteF4 (VectorMath.h) for the
// block loop.
// BasicState<V> is the mode's channel state with fields of type V: a plain
// record whose zero value is rest.
template <typename Mode, template <typename> class BasicState>
class StatefulMode : public SaturationMode
{
public:
    using ChannelState = BasicState<float>;
    template <typename V>
    using LaneState = BasicState<V>;

    void prepare (const juce::dsp::ProcessSpec& processSpec) final
    {
        SaturationMode::prepare (processSpec);
        channelStates.assign (processSpec.numChannels, ChannelState {});
    }

    void reset() final
    {
        std::fill (channelStates.begin(), channelStates.end(), ChannelState {});
    }

    void clearNonFiniteState() noexcept final
    {
        for (auto& state : channelStates)
        {
            float fields[fieldCount];
            std::memcpy (fields, &state, sizeof (ChannelState));

            if (! std::all_of (std::begin (fields), std::end (fields), [] (float x)
                               { return std::isfinite (x); }))
                state = ChannelState {};
        }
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

        return chain (finiteOrZero (x), stateFor (channel));
    }

    // What process does, faster. Mono and stereo blocks run in chunks of four
    // passes: the filters before the shaper with the channels side by side in
    // the lanes of F4 (each lane with its own state); the shaper, which holds
    // no state, on four independent samples at a time; the filters after it;
    // the stateless rest, four samples at a time again.
    // Nothing branches per sample, and the costly shaper runs free of the
    // filters' sample-to-sample dependency. Mono and stereo each have their own
    // loop, so nothing asks per sample how many channels there are. A chunk
    // whose inputs and states are all moderate runs without the finiteness
    // guards (see finiteRunBound): same output, fewer instructions. The output
    // may differ from process by the rounding of tanh and atan (VectorMath.h).
    // Other channel counts take the plain path.
    void processBlock (juce::AudioBuffer<float>& buffer) noexcept
    {
        const auto numChannels = buffer.getNumChannels();
        const auto numSamples = buffer.getNumSamples();
        const auto unguardedAllowed = shapingWithinRanges (getParameters());

        if (numChannels == 1 && ! channelStates.empty())
        {
            auto lanes = gatherLanes (1);
            auto* samples = buffer.getWritePointer (0);

            for (int start = 0; start < numSamples; start += chunkLength)
                processCheckedChunk<1> (samples + start, samples + start, std::min (chunkLength, numSamples - start), lanes, unguardedAllowed);

            scatterLanes (lanes, 1);
            return;
        }

        if (numChannels == 2 && channelStates.size() >= 2)
        {
            auto lanes = gatherLanes (2);
            auto* const* channels = buffer.getArrayOfWritePointers();

            for (int start = 0; start < numSamples; start += chunkLength)
                processCheckedChunk<2> (channels[0] + start, channels[1] + start, std::min (chunkLength, numSamples - start), lanes, unguardedAllowed);

            scatterLanes (lanes, 2);
            return;
        }

        // Anything else runs sample by sample. Channels past the prepared ones
        // share the last state, so they run one after the other, each
        // continuing where the previous one left it.
        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);

            for (int i = 0; i < numSamples; ++i)
                samples[i] = nextSample (samples[i], channel);
        }
    }

    const std::vector<ChannelState>& getChannelStates() const noexcept { return channelStates; }

private:
    Mode& self() noexcept { return static_cast<Mode&> (*this); }

    using Lanes = BasicState<F4>;
    using FiniteLanes = BasicState<FiniteF4>;

    template <typename V>
    V chain (V x, LaneState<V>& state) noexcept
    {
        const auto front = self().front (x, state);
        const auto shaped = self().shaper (front);
        return self().finish (shaped, self().back (shaped, state), front);
    }

    static constexpr int chunkLength = 64;

    // A chunk whose inputs and filter states all lie within this bound (about
    // +96 dBFS), with the shaping parameters within their ranges, produces no
    // NaN or infinity anywhere in the chain: the filters average their inputs,
    // the curves are bounded, the gains are small, and the largest value formed
    // (a cube of a driven input) stays below 1e20. The guards would pass every
    // value unchanged, so such a chunk skips them.
    static constexpr float finiteRunBound = 65536.0f;

    static bool shapingWithinRanges (const ModeParameters& p) noexcept
    {
        for (const auto value : { p.drive, p.character, p.tone, p.bias, p.dynamics })
            if (! (std::abs (value) <= 1.0f))
                return false;

        return true;
    }

    template <int numChannels>
    void processCheckedChunk (float* left, float* right, int length, Lanes& lanes, bool unguardedAllowed) noexcept
    {
        static_assert (sizeof (FiniteLanes) == sizeof (Lanes) && std::is_trivially_copyable_v<FiniteLanes>);
        alignas (16) float stateValues[sizeof (Lanes) / sizeof (float)];
        std::memcpy (stateValues, &lanes, sizeof (Lanes));

        const auto moderate = unguardedAllowed
                              && allWithin (left, length, finiteRunBound)
                              && (numChannels == 1 || allWithin (right, length, finiteRunBound))
                              && allWithin (stateValues, static_cast<int> (std::size (stateValues)), finiteRunBound);

        if (! moderate)
        {
            processChunk<numChannels> (left, right, length, lanes);
            return;
        }

        FiniteLanes finiteLanes;
        std::memcpy (static_cast<void*> (&finiteLanes), &lanes, sizeof (Lanes));
        processChunk<numChannels> (left, right, length, finiteLanes);
        std::memcpy (static_cast<void*> (&lanes), &finiteLanes, sizeof (Lanes));
    }

    // One chunk of a mono or stereo block (right is left for mono). The fronts
    // are kept field by field, interleaved as the channels come (L R L R ... or
    // M M ...), so that the shaper pass can take any four consecutive entries
    // as one F4.
    template <int numChannels, typename L>
    void processChunk (float* left, float* right, int length, BasicState<L>& lanes) noexcept
    {
        using Front = typename Mode::template Front<L>;
        static constexpr auto frontFields = sizeof (Front) / sizeof (L);
        static_assert (sizeof (Front) == frontFields * sizeof (L) && std::is_trivially_copyable_v<Front>);

        alignas (16) float fronts[frontFields][2 * chunkLength + 4];
        alignas (16) float shaped[2 * chunkLength + 4];
        const auto entries = numChannels * length;

        for (int i = 0; i < length; ++i)
        {
            const auto front = self().front (finiteOrZero (loadInput<numChannels, L> (left + i, right + i)), lanes);
            L fields[frontFields];
            std::memcpy (fields, &front, sizeof (Front));

            for (size_t field = 0; field < frontFields; ++field)
                storeFirstLanes<numChannels> (fronts[field] + numChannels * i, fields[field]);
        }

        // The last group of four may reach past the entries: give it zeros.
        for (size_t field = 0; field < frontFields; ++field)
            storeLanes (fronts[field] + entries, L (0.0f));

        // The front of the four entries from j on.
        const auto frontOfFour = [&fronts] (int j)
        {
            L fields[frontFields];

            for (size_t field = 0; field < frontFields; ++field)
                fields[field] = loadAlignedLanes<L> (fronts[field] + j);

            Front front;
            std::memcpy (&front, fields, sizeof (Front));
            return front;
        };

        for (int j = 0; j < entries; j += 4)
            storeAlignedLanes (shaped + j, self().shaper (frontOfFour (j)));

        alignas (16) float filtered[2 * chunkLength + 4];

        for (int i = 0; i < length; ++i)
            storeFirstLanes<numChannels> (filtered + numChannels * i, self().back (loadFirstLanes<numChannels, L> (shaped + numChannels * i), lanes));

        storeLanes (filtered + entries, L (0.0f));

        // The results go to a local array first: stores into the host's buffer
        // could alias the mode's values and would make the loop reload them.
        alignas (16) float results[2 * chunkLength + 4];

        for (int j = 0; j < entries; j += 4)
            storeAlignedLanes (results + j, self().finish (loadAlignedLanes<L> (shaped + j), loadAlignedLanes<L> (filtered + j), frontOfFour (j)));

        if constexpr (numChannels == 2)
        {
            for (int i = 0; i < length; ++i)
            {
                left[i] = results[2 * i];
                right[i] = results[2 * i + 1];
            }
        }
        else
        {
            std::copy (results, results + length, left);
        }
    }

    // One sample of every channel, side by side in the first lanes.
    template <int numChannels, typename L>
    static L loadInput (const float* left, const float* right) noexcept
    {
        if constexpr (numChannels == 2)
            return loadSideBySide<L> (left, right);
        else
            return loadFirstLanes<1, L> (left);
    }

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
            packed[field] = loadAlignedLanes (fields[field]);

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
            storeAlignedLanes (fields[field], packed[field]);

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
