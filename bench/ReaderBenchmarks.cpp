// What the guarded readers cost on the thread that runs them (a host's thread
// for a state restore, the message thread for a preset load or a bank import)
// at the largest input of each kind they take: one at each bound, and the
// largest real ones. Each counter "bytes" is the input's size.

#include "TemporaryHome.h"
#include "XmlBoundsCases.h"

#include "editor/PresetFiles.h"
#include "editor/UserFolders.h"
#include "engine/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";

// Wraps text as a binary state chunk: a leading word, the text's length in bytes, the text, and a
// zero byte that the length leaves out. A 100-byte text becomes a 109-byte chunk, and that larger
// figure is what restore reports as "bytes".
juce::MemoryBlock chunkAround (const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    // The stream may grow the block beyond what was written; flushing trims it to the exact size
    // before it is returned.
    out.flush();
    return block;
}

// The largest state and preset file among the factory programs, and a bank of
// the given number of factory programs (repeated past the 70), as text.
struct RealInputs
{
    // Loads each program into the one processor and measures it in both forms. The two maxima are
    // tracked separately, so the largest state and the largest preset may come from different
    // programs.
    RealInputs()
    {
        for (int i = 0; i < processor.getNumPrograms(); ++i)
        {
            processor.loadFactoryPreset (i);
            const auto& row = vlm::getFactoryPreset (processor.getFactoryPresets(), i);
            const auto tree = vlm::ui::createPresetTree (processor.getParameterState().copyState(), row.name, row.category);

            juce::MemoryBlock chunk;
            processor.getStateInformation (chunk);

            if (chunk.getSize() > largestState.getSize())
                largestState = chunk;

            const auto preset = tree.createXml()->toString().toStdString();

            if (preset.size() > largestPreset.size())
                largestPreset = preset;

            // Without a header, because bank() writes the declaration once ahead of the root, the
            // only place XML allows it.
            elements.push_back (tree.createXml()->toString (juce::XmlElement::TextFormat().withoutHeader()).toStdString());
        }
    }

    std::string bank (int presets) const
    {
        std::string text = declaration + "<VelmorShaverRynBank>\r\n";

        for (int i = 0; i < presets; ++i)
        {
            // Names of their own, so that every preset is a file.
            auto element = elements[static_cast<size_t> (i) % elements.size()];
            // Puts the index in front of the element's first name: with 70 elements, preset 72
            // reuses element 2 and its name starts with "72 ". Every element must contain the
            // searched text, or find returns npos and replace throws.
            element.replace (element.find ("name=\""), 6, "name=\"" + std::to_string (i) + " ");
            text += element;
        }

        return text + "</VelmorShaverRynBank>\r\n";
    }

    vlm::VelmorDeckShaverAudioProcessor processor;
    juce::MemoryBlock largestState;
    std::string largestPreset;
    std::vector<std::string> elements;
};

// One processor takes the same chunk in every iteration, so its construction stays out of the
// timing. A refusal is reported as an error, because the time of a rejected input would not be the
// cost of a restore.
void restore (benchmark::State& state, juce::MemoryBlock chunk)
{
    vlm::VelmorDeckShaverAudioProcessor processor;

    for (auto _ : state)
        if (! processor.restoreState (chunk.getData(), static_cast<int> (chunk.getSize())))
            state.SkipWithError ("the state was refused");

    state.counters["bytes"] = static_cast<double> (chunk.getSize());
}

// The file is written and the processor built before the loop, so the timing covers only the calls
// to applyPresetFile on an unchanged file.
void loadPreset (benchmark::State& state, std::string text)
{
    const vlm::test::TemporaryHome home;
    const auto file = home.home.getChildFile ("Bench.rynp");
    file.replaceWithData (text.data(), text.size());
    vlm::VelmorDeckShaverAudioProcessor processor;

    for (auto _ : state)
        if (! vlm::ui::applyPresetFile (processor.getParameterState(), file))
            state.SkipWithError ("the preset file was refused");

    state.counters["bytes"] = static_cast<double> (text.size());
}

// The caller passes the number of presets the import must return, so a bank taken only in part
// counts as an error too. Clearing the preset folder is kept out of the timing.
void importBank (benchmark::State& state, std::string text, int expected)
{
    const vlm::test::TemporaryHome home;
    const auto file = home.home.getChildFile ("Bench.rynb");
    file.replaceWithData (text.data(), text.size());

    for (auto _ : state)
    {
        // Every import starts from an empty user bank.
        state.PauseTiming();
        home.presetFolder().deleteRecursively();
        state.ResumeTiming();

        if (vlm::ui::importPresetBank (file) != expected)
            state.SkipWithError ("the bank did not import as expected");
    }

    state.counters["bytes"] = static_cast<double> (text.size());
}

void registerAll()
{
    // Each benchmark keeps a copy of its input.
    const RealInputs real;
    const auto param = std::string ("<PARAM id=\"drive\" value=\"0.4\"/>");

    benchmark::RegisterBenchmark ("restore/largest factory state", restore, real.largestState)->Unit (benchmark::kMicrosecond);

    // Cases not marked as taken are skipped here and in the loops below, since these benchmarks
    // treat a refusal as an error.
    for (const auto& c : vlm::test::makeXmlBoundsCases (vlm::stateXmlBounds, { "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>" + param, "</PARAMETERS>", 2, 2 }))
        if (c.taken)
            benchmark::RegisterBenchmark (("restore/" + c.name).c_str(), restore, chunkAround (c.text))->Unit (benchmark::kMicrosecond);

    benchmark::RegisterBenchmark ("preset load/largest factory preset", loadPreset, real.largestPreset)->Unit (benchmark::kMicrosecond);

    // The opening text stops inside PARAMETERS and the closing text ends what is still open. The
    // two numbers agree with the markup: three nested levels, and five attributes among them. Keep
    // them in step when editing the text.
    const vlm::test::XmlFrame presetFrame { declaration + "<VelmorShaverRynPreset name=\"P\" category=\"User\" version=\"0.9.0\"><PARAMETERS>" + param,
                                            "</PARAMETERS></VelmorShaverRynPreset>",
                                            3,
                                            5 };

    for (const auto& c : vlm::test::makeXmlBoundsCases (vlm::presetXmlBounds, presetFrame))
        if (c.taken)
            benchmark::RegisterBenchmark (("preset load/" + c.name).c_str(), loadPreset, c.text)->Unit (benchmark::kMicrosecond);

    const auto factoryPrograms = static_cast<int> (real.elements.size());
    benchmark::RegisterBenchmark ("bank import/the factory programs", importBank, real.bank (factoryPrograms), factoryPrograms)->Unit (benchmark::kMillisecond);
    // Beyond the number of factory programs, bank() repeats elements under new names, so the
    // expected count still equals the number of presets written.
    benchmark::RegisterBenchmark ("bank import/the most presets a bank holds", importBank, real.bank (vlm::ui::maxBankPresets), vlm::ui::maxBankPresets)->Unit (benchmark::kMillisecond);

    // Unlike the preset frame, this one closes its preset before the opening text ends, leaving
    // only the bank's root open. That one complete preset is why the imports below expect a count
    // of 1. The markup again matches the numbers, with four levels and three attributes.
    const vlm::test::XmlFrame bankFrame { "<VelmorShaverRynBank><VelmorShaverRynPreset name=\"P\"><PARAMETERS>" + param + "</PARAMETERS></VelmorShaverRynPreset>",
                                          "</VelmorShaverRynBank>",
                                          4,
                                          3 };

    for (const auto& c : vlm::test::makeXmlBoundsCases (vlm::bankXmlBounds, bankFrame))
        if (c.taken)
            benchmark::RegisterBenchmark (("bank import/" + c.name).c_str(), importBank, c.text, 1)->Unit (benchmark::kMillisecond);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // Must follow the JUCE initialiser, as it constructs a processor, and must precede the run,
    // which only sees registered benchmarks. The factory programs are loaded here, outside any
    // timing.
    registerAll();
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
