/*
 * Builds a 2x and a 4x oversampler up front and hands out the one the active index selects. Until
 * prepare has run with a positive size and channel count, both pointers are null and getActive
 * returns null for every index.
 */
#include "engine/dsp/OversamplingPair.h"

namespace vlm::dsp
{
std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler (int numChannels, int numStages, int maxBlockSize)
{
    if (numChannels <= 0 || maxBlockSize <= 0)
        return nullptr;

    using Oversampling = juce::dsp::Oversampling<float>;
    auto oversampler = std::make_unique<Oversampling> (static_cast<size_t> (numChannels));
    // The constructor installs a pass-through stage of its own; it goes, so that only the stages
    // added below count, each doubling the rate.
    oversampler->clearOversamplingStages();

    // Every stage equally steep, so the second stage of 4x filters as hard as the first.
    for (int stage = 0; stage < numStages; ++stage)
        oversampler->addOversamplingStage (Oversampling::filterHalfBandPolyphaseIIR, 0.12f, -90.0f, 0.12f, -90.0f);

    // Sizes the stages' buffers, so it must follow the last added stage.
    oversampler->initProcessing (static_cast<size_t> (maxBlockSize));
    oversampler->reset();
    return oversampler;
}

int oversamplingIndexForChoice (int choice) noexcept
{
    return (choice == 1 || choice == 2) ? choice : 0;
}

void OversamplingPair::prepare (double, int newMaxBlockSize, int newNumChannels)
{
    maxBlockSize = juce::jmax (newMaxBlockSize, 0);
    numChannels = juce::jmax (newNumChannels, 0);

    // Sized here because process fills it on the audio thread.
    channelPointers.resize (static_cast<size_t> (numChannels), nullptr);

    twoTimes = makeOversampler (numChannels, 1, maxBlockSize);
    fourTimes = makeOversampler (numChannels, 2, maxBlockSize);

    reset();
}

void OversamplingPair::setActiveIndex (int index) noexcept
{
    // Without this return, a call with the same index would wipe the filter history between
    // blocks.
    if (index == activeIndex)
        return;

    activeIndex = index;
    reset();
}

juce::dsp::Oversampling<float>* OversamplingPair::getActive() const noexcept
{
    if (activeIndex == 1)
        return twoTimes.get();

    if (activeIndex == 2)
        return fourTimes.get();

    return nullptr;
}

void OversamplingPair::reset() noexcept
{
    if (twoTimes != nullptr)
        twoTimes->reset();

    if (fourTimes != nullptr)
        fourTimes->reset();
}
} // namespace vlm::dsp
