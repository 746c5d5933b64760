// What the editor costs on the message thread: painting the whole window once,
// and one tick of the main panel's 50 ms timer with a moving signal together
// with the painting that tick asks for (the two meters; the transfer view only
// repaints when a parameter changes, which a moving signal does not do).

#include "editor/EditorFonts.h"
#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>

namespace
{
struct EditorSetUp
{
    EditorSetUp()
    {
        vlm::ui::applyEditorTypefaces();
        editor = std::make_unique<vlm::VelmorDeckShaverAudioProcessorEditor> (processor);
        editor->setVisible (true);
    }

    vlm::VelmorDeckShaverAudioProcessor processor;
    std::unique_ptr<vlm::VelmorDeckShaverAudioProcessorEditor> editor;
    juce::Image image { juce::Image::ARGB, 1100, 560, true };
};

vlm::ui::MainPanel& mainPanelOf (juce::Component& editor)
{
    return *dynamic_cast<vlm::ui::MainPanel*> (editor.getChildComponent (0));
}

void paintWholeEditor (benchmark::State& state)
{
    EditorSetUp s;

    for (auto _ : state)
    {
        juce::Graphics g (s.image);
        s.editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (s.image.getPixelAt (550, 280));
    }
}

// One tick as the host's audio would drive it: the peaks move every tick.
void timerTickWithMovingSignal (benchmark::State& state)
{
    EditorSetUp s;
    auto& panel = mainPanelOf (*s.editor);
    auto& meters = s.processor.getMeterLevels();

    // The areas that a tick repaints: the two meters.
    juce::RectangleList<int> meterAreas;
    for (auto* child : panel.getChildren())
        if (dynamic_cast<vlm::ui::MeterView*> (child) != nullptr)
            meterAreas.add (child->getBounds());

    const bool paintToo = state.range (0) != 0;
    int tick = 0;

    for (auto _ : state)
    {
        const auto level = (float) (0.5 + 0.45 * std::sin (0.7 * tick++));
        meters.inputPeak.store (level);
        meters.outputPeak.store (level * 0.8f);
        panel.timerCallback();

        if (paintToo)
        {
            juce::Graphics g (s.image);
            g.reduceClipRegion (meterAreas);
            s.editor->paintEntireComponent (g, true);
        }
    }

    state.SetLabel (paintToo ? "tick and the meters' repaint" : "tick alone");
}

BENCHMARK (paintWholeEditor)->Unit (benchmark::kMillisecond);
BENCHMARK (timerTickWithMovingSignal)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
