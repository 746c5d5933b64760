// Importing a bank file into the user preset folder. After every bank: every
// file written lies directly in the user preset folder and ends in ".rynp", no
// more files were written than the import reports, a bank that imports
// nothing changed no file at all, and the preset reader takes every file
// written.

#include "editor/PresetFiles.h"
#include "engine/GuardedXml.h"
#include "fuzz/FileFuzzSupport.h"
#include "fuzz/FuzzCheck.h"

using namespace vlm::fuzz;

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto& home = fuzzHome();
    static const juce::ScopedJuceInitialiser_GUI* framework = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (framework);

    // Every bank starts from an empty user bank.
    home.presetFolder().deleteRecursively();

    const auto bank = writeInputFile (data, size, "Input.rynb");
    const auto before = filesUnder (home.home);
    const auto written = vlm::ui::importPresetBank (bank);
    const auto after = filesUnder (home.home);

    require (written >= 0, "the import reported a negative count");

    auto changed = 0;

    for (const auto& [path, content] : after)
    {
        const auto it = before.find (path);

        if (it != before.end() && it->second == content)
            continue;

        const juce::File file (path);
        require (file.getParentDirectory() == home.presetFolder(), "a bank wrote a file outside the user preset folder");
        require (file.hasFileExtension (".rynp"), "a bank wrote a file that is not a preset file");
        require (vlm::readGuardedXmlFile (file, vlm::presetXmlBounds) != nullptr, "a bank wrote a preset file that the preset reader refuses");
        ++changed;
    }

    for (const auto& entry : before)
        require (after.count (entry.first) == 1, "a bank import removed a file");

    require (changed <= written, "a bank wrote more files than it reports");
    return 0;
}
