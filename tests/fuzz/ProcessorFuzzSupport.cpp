/*
 * Gives fuzz targets one long-lived processor, a fixed starting point and two ways to judge the
 * outcome. After startFromKnownState(), a target can call observe() before and after an input and
 * compare the two to show that nothing changed. requireUsableValues() checks the live values
 * instead, whatever the input did.
 */
#include "fuzz/ProcessorFuzzSupport.h"

#include "engine/ParameterIDs.h"
#include "fuzz/FuzzCheck.h"

#include <cmath>

namespace vlm::fuzz
{
VelmorDeckShaverAudioProcessor& fuzzProcessor()
{
    // Statics initialise once and in this order, so JUCE is set up before the processor's
    // constructor runs.
    static const auto* framework = new juce::ScopedJuceInitialiser_GUI();
    static auto* instance = new VelmorDeckShaverAudioProcessor();
    juce::ignoreUnused (framework);
    return *instance;
}

void startFromKnownState (VelmorDeckShaverAudioProcessor& processor)
{
    processor.loadFactoryPreset (7);
    processor.selectSnapshotB();
    processor.beginUndoTransaction();
    processor.getParameterState().getParameter (ParameterIDs::drive)->setValueNotifyingHost (0.9f);
    // The returned copy is dropped: copyState() first flushes pending parameter values into the
    // tree, which would otherwise wait for a timer.
    processor.getParameterState().copyState();
}

// Floats compare exactly, so a NaN makes two observations differ even when nothing changed.
bool Observed::operator== (const Observed& other) const
{
    return values == other.values && chunk == other.chunk && program == other.program && slot == other.slot
           && canUndo == other.canUndo && canRedo == other.canRedo;
}

std::vector<float> plainValues (VelmorDeckShaverAudioProcessor& processor)
{
    std::vector<float> values;

    for (const auto* id : ParameterIDs::all)
        values.push_back (processor.getParameterState().getRawParameterValue (id)->load());

    return values;
}

Observed observe (VelmorDeckShaverAudioProcessor& processor)
{
    Observed o;
    o.values = plainValues (processor);
    processor.getStateInformation (o.chunk);
    o.program = processor.getCurrentProgram();
    o.slot = processor.getActiveSnapshot();
    o.canUndo = processor.canUndo();
    o.canRedo = processor.canRedo();
    return o;
}

void requireUsableValues (VelmorDeckShaverAudioProcessor& processor)
{
    auto& state = processor.getParameterState();

    for (const auto* id : ParameterIDs::all)
    {
        const auto& range = state.getParameter (id)->getNormalisableRange();
        const auto value = state.getRawParameterValue (id)->load();
        require (std::isfinite (value), "a parameter is not finite");
        require (value >= range.start && value <= range.end, "a parameter is outside its range");
    }
}
} // namespace vlm::fuzz
