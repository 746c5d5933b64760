// Loading a user preset file into the parameter state. After every file: a
// refused file changed nothing (values, program, slots, undo history); a taken
// one left every parameter finite and in range and the current program and
// compare slots as they were, and saving it again with its name and category
// gives text that the reader takes; and loading wrote no file at all.

#include "editor/PresetFiles.h"
#include "editor/PresetXmlText.h"
#include "engine/GuardedXml.h"
#include "fuzz/FileFuzzSupport.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ProcessorFuzzSupport.h"

using namespace vlm::fuzz;

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto& home = fuzzHome();
    auto& p = fuzzProcessor();
    startFromKnownState (p);

    const auto file = writeInputFile (data, size, "Input.rynp");
    const auto filesBefore = filesUnder (home.home);
    const auto before = observe (p);

    if (vlm::ui::applyPresetFile (p.getParameterState(), file))
    {
        requireUsableValues (p);
        const auto after = observe (p);
        require (after.program == before.program && after.slot == before.slot, "a preset file moved the program or the compare slot");

        const auto read = vlm::readGuardedXmlFile (file, vlm::presetXmlBounds);
        require (read != nullptr, "a preset file was applied but not read");
        const auto tree = vlm::ui::createPresetTree (p.getParameterState().copyState(), read->getStringAttribute ("name"), read->getStringAttribute ("category"));
        const auto saved = vlm::ui::writePresetXmlText (*tree.createXml(), vlm::ui::PresetTextForm::laidOut);
        require (vlm::parseGuardedXml (saved.data(), saved.size(), vlm::presetXmlBounds) != nullptr, "a preset saved from a taken file is refused");
    }
    else
    {
        require (observe (p) == before, "a refused preset file changed the state");
    }

    require (filesUnder (home.home) == filesBefore, "loading a preset file wrote a file");
    return 0;
}
