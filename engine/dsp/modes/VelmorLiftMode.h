#pragma once

#include "engine/dsp/SaturationMode.h"

namespace vlm::dsp
{
// Placeholder until the mode's own sound lands: passes the signal through.
class VelmorLiftMode final : public SaturationMode
{
public:
    void reset() override {}
    float processSample (float x, int) override { return x; }
    float shape (float x) override { return x; }
    const char* getName() const override { return "Velmor Lift"; }
};
} // namespace vlm::dsp
