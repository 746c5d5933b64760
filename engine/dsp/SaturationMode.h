#pragma once

#include "engine/dsp/EngineRecords.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

namespace vlm::dsp
{
// Base of the five saturation modes. The engine owns one object of each and
// drives the selected one block by block.
class SaturationMode
{
public:
    virtual ~SaturationMode() = default;

    virtual void prepare (const juce::dsp::ProcessSpec& spec);
    virtual void reset() = 0;
    virtual void setParameters (const ModeParameters& p);
    virtual void process (juce::AudioBuffer<float>& buffer);
    virtual float processSample (float x, int channel) = 0;
    virtual float shape (float x) = 0;
    virtual const char* getName() const = 0;

    // Returns any channel's filter memory that is no longer finite to rest, so
    // that it cannot stay stuck; the engine calls it once per block.
    virtual void clearNonFiniteState() noexcept {}

    const ModeParameters& getParameters() const noexcept { return params; }

protected:
    ModeParameters params;
};
} // namespace vlm::dsp
