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

namespace
{
    // The name with the characters Windows refuses replaced and its ends
    // trimmed, at its full length.
    juce::String replaceRefusedCharacters (const juce::String& name)
    {
        auto safe = name;

        for (const auto c : juce::String ("\\/:*?\"<>|"))
            safe = safe.replaceCharacter (c, '_');

        safe = safe.trim();

        if (safe.isEmpty() || safe == "." || safe == "..")
            return "Untitled";

        return safe;
    }

    bool fitsTheFileSystem (const juce::String& fileName)
    {
        return fileName.getNumBytesAsUTF8() <= static_cast<size_t> (maxPresetFileNameBytes);
    }

    // 64-bit FNV-1a over the UTF-8 bytes: the same on every platform and run,
    // unlike std::hash.
    juce::uint64 stableHash (const juce::String& text)
    {
        auto hash = static_cast<juce::uint64> (14695981039346656037ull);

        for (auto* byte = text.toRawUTF8(); *byte != 0; ++byte)
        {
            hash ^= static_cast<juce::uint8> (*byte);
            hash *= 1099511628211ull;
        }

        return hash;
    }

    // Whole characters from the start, as many as fit beside the hash: a cut
    // inside a character would leave invalid UTF-8, and whole code points never
    // split a UTF-16 surrogate pair.
    juce::String shortenFileName (const juce::String& safe)
    {
        const auto suffix = "~" + juce::String::toHexString (static_cast<juce::int64> (stableHash (safe))).paddedLeft ('0', 16);
        const auto budget = static_cast<size_t> (maxPresetFileNameBytes) - suffix.getNumBytesAsUTF8();
        const auto start = safe.getCharPointer();
        auto end = start;
        size_t bytes = 0;

        while (! end.isEmpty())
        {
            const auto next = juce::CharPointer_UTF8::getBytesRequiredFor (*end);

            if (bytes + next > budget)
                break;

            bytes += next;
            ++end;
        }

        return juce::String (start, end) + suffix;
    }
} // namespace

juce::String makeSafePresetFileName (const juce::String& name)
{
    const auto safe = replaceRefusedCharacters (name);
    return fitsTheFileSystem (safe) ? safe : shortenFileName (safe);
}

bool isPresetFileNameShortened (const juce::String& name)
{
    return ! fitsTheFileSystem (replaceRefusedCharacters (name));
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

juce::File fitPresetFileName (const juce::File& file)
{
    if (fitsTheFileSystem (file.getFileNameWithoutExtension()))
        return file;

    return getPresetFileInFolder (file.getParentDirectory(), file.getFileNameWithoutExtension());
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
