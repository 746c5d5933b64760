#include "editor/PresetFiles.h"

#include "editor/UserFolders.h"
#include "engine/GuardedXml.h"
#include "engine/PluginProcessor.h"
#include "engine/StateChunk.h"

#include <vector>

namespace vlm::ui
{
bool isPresetElement (const juce::XmlElement& element)
{
    return element.hasTagName (presetTag) || element.hasTagName (olderPresetTag);
}

bool isBankElement (const juce::XmlElement& element)
{
    return element.hasTagName (bankTag) || element.hasTagName (olderBankTag);
}

juce::String makeSafePresetFileName (const juce::String& name)
{
    auto safe = name;

    for (const auto c : juce::String ("\\/:*?\"<>|"))
        safe = safe.replaceCharacter (c, '_');

    safe = safe.trim();

    if (safe.isEmpty() || safe == "." || safe == "..")
        return "Untitled";

    return safe;
}

juce::File getPresetFileInFolder (const juce::File& folder, const juce::String& name)
{
    if (folder == juce::File())
        return {};

    // The path is joined by hand: getChildFile would read a leading "~" as the
    // home folder (so "~Pad" and "~Lead" would both leave the folder), while a
    // safe name holds no separator and so is only ever a name in the folder.
    const auto fileName = makeSafePresetFileName (name) + presetExtension;
    const juce::File file (juce::File::addTrailingSeparator (folder.getFullPathName()) + fileName);

    // Anything else would write where the user did not ask, or put two names
    // into one file, so nothing is written at all.
    if (file.getParentDirectory() != folder || file.getFileName() != fileName)
        return {};

    return file;
}

juce::ValueTree createPresetTree (const juce::ValueTree& state, const juce::String& name, const juce::String& category)
{
    juce::ValueTree tree (presetTag);
    tree.setProperty ("name", name, nullptr);
    tree.setProperty ("category", category, nullptr);
    tree.setProperty ("version", "0.9.0", nullptr);
    tree.appendChild (state.createCopy(), nullptr);
    return tree;
}

bool writePresetFile (const juce::ValueTree& tree, const juce::File& target)
{
    const auto xml = tree.createXml();
    return xml != nullptr && xml->writeTo (target, juce::XmlElement::TextFormat());
}

namespace
{
    // Hosts restore state and select programs on threads of their own; the
    // plug-in's processor replaces the state under the lock those calls take,
    // so that a load never lands in the middle of one of them.
    void replaceParameterState (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& tree)
    {
        if (auto* processor = dynamic_cast<VelmorDeckShaverAudioProcessor*> (&parameters.processor))
            processor->replaceParameterState (tree);
        else
            parameters.replaceState (tree);
    }
} // namespace

bool applyPresetFile (juce::AudioProcessorValueTreeState& parameters, const juce::File& file)
{
    const auto xml = readGuardedXmlFile (file, presetXmlBounds);

    if (xml == nullptr || ! isPresetElement (*xml))
        return false;

    const auto stateType = juce::String (parameterStateType);
    auto applied = false;

    for (auto* child : xml->getChildIterator())
    {
        if (child->hasTagName (stateType))
        {
            replaceParameterState (parameters, makeParameterStateTree (*child, parameters));
            applied = true;
        }
    }

    return applied;
}

int importPresetBank (const juce::File& bankFile)
{
    const auto bank = readGuardedXmlFile (bankFile, bankXmlBounds);

    if (bank == nullptr || ! isBankElement (*bank))
        return 0;

    std::vector<const juce::XmlElement*> presets;

    for (auto* element : bank->getChildIterator())
        if (isPresetElement (*element))
            presets.push_back (element);

    // Each preset is a file written and synced to disk on the message thread.
    if (presets.empty() || presets.size() > static_cast<size_t> (maxBankPresets))
        return 0;

    const auto folder = getUserPresetFolder();

    if (folder == juce::File())
        return 0;

    auto written = 0;

    for (const auto* element : presets)
    {
        const auto name = element->getStringAttribute ("name", "Imported Preset");
        const auto tree = juce::ValueTree::fromXml (*element);

        if (! tree.isValid())
            continue;

        const auto xml = tree.createXml();

        if (xml == nullptr)
            continue;

        // A preset the preset reader would refuse is not written: it could never be loaded.
        const auto text = xml->toString();

        if (parseGuardedXml (text.toRawUTF8(), text.getNumBytesAsUTF8(), presetXmlBounds) == nullptr)
            continue;

        const auto target = getPresetFileInFolder (folder, name);

        if (target != juce::File() && xml->writeTo (target, juce::XmlElement::TextFormat()))
            ++written;
    }

    return written;
}
} // namespace vlm::ui
