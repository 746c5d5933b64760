#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace vlm::dsp
{
// A 2x or 4x oversampler of half-band polyphase IIR stages for the given channel
// count and maximum host block size, ready to process; null when either is not
// greater than 0.
std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler (int numChannels, int numStages, int maxBlockSize);

// The "oversampling" choice as an index into the pair: 1 (2x) gives 1, 2 (4x)
// gives 2, anything else 0 (off).
int oversamplingIndexForChoice (int choice) noexcept;

// Both oversamplers are built in prepare so that following the "oversampling"
// choice on the audio thread only resets filter state and never allocates.
class OversamplingPair
{
public:
    OversamplingPair() = default;
    OversamplingPair (const OversamplingPair&) = delete;
    OversamplingPair& operator= (const OversamplingPair&) = delete;

    // Rebuilds both oversamplers for the host's maximum block size and channel
    // count; their half-band filters do not depend on the host rate, which is
    // not kept. The active index is kept; the next block sets it.
    void prepare (double sampleRate, int maxBlockSize, int numChannels);

    // Switching to another index resets both oversamplers, so the filter history
    // starts from silence; an unchanged index does nothing.
    void setActiveIndex (int index) noexcept;
    int getActiveIndex() const noexcept { return activeIndex; }

    // The oversampler of the active index, or null when off or not built.
    juce::dsp::Oversampling<float>* getActive() const noexcept;

    // Clears both filter histories; the active index stays.
    void reset() noexcept;

    // Runs processUpsampled on the whole buffer raised to the active oversampler's
    // rate, in place, then brings the result back down into the buffer. Returns
    // false, touching nothing, when no oversampler is active.
    template <typename Processor>
    bool process (juce::AudioBuffer<float>& buffer, Processor&& processUpsampled) noexcept
    {
        auto* oversampler = getActive();

        if (oversampler == nullptr)
            return false;

        juce::dsp::AudioBlock<float> hostBlock (buffer);
        auto upsampled = oversampler->processSamplesUp (hostBlock);

        const auto upsampledChannels = juce::jmin (static_cast<int> (upsampled.getNumChannels()),
                                                   static_cast<int> (channelPointers.size()));

        for (int channel = 0; channel < upsampledChannels; ++channel)
            channelPointers[static_cast<size_t> (channel)] = upsampled.getChannelPointer (static_cast<size_t> (channel));

        juce::AudioBuffer<float> upsampledBuffer (channelPointers.data(), upsampledChannels, static_cast<int> (upsampled.getNumSamples()));
        processUpsampled (upsampledBuffer);

        oversampler->processSamplesDown (hostBlock);
        return true;
    }

private:
    int maxBlockSize = 0;
    int numChannels = 0;
    int activeIndex = 0;
    std::unique_ptr<juce::dsp::Oversampling<float>> twoTimes;
    std::unique_ptr<juce::dsp::Oversampling<float>> fourTimes;
    std::vector<float*> channelPointers;
};
} // namespace vlm::dsp
