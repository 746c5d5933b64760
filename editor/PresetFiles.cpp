#include "editor/PresetFiles.h"

#include "editor/FolderFiles.h"
#include "editor/PresetXmlText.h"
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
    // A safe name holds no separator, so it is only ever a name in the folder.
    return getFileInFolder (folder, makeSafePresetFileName (name) + presetExtension);
}

juce::File withPresetExtension (const juce::File& file)
{
    if (file == juce::File() || file.hasFileExtension (presetExtension))
        return file;

    // As withFileExtension names it (everything from the last dot on goes),
    // but in the file's own folder whatever the name starts with.
    auto stem = file.getFileName();

    if (const auto lastDot = stem.lastIndexOfChar ('.'); lastDot >= 0)
        stem = stem.substring (0, lastDot);

    return getFileInFolder (file.getParentDirectory(), stem + presetExtension);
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

namespace
{
    bool isTakenByThePresetReader (const std::string& text)
    {
        return parseGuardedXml (text.data(), text.size(), presetXmlBounds) != nullptr;
    }

    bool replaceFileWithText (const juce::File& target, const std::string& text)
    {
        return replaceFileWithBytes (target, text.data(), text.size());
    }
} // namespace

bool writePresetFile (const juce::ValueTree& tree, const juce::File& target)
{
    const auto xml = tree.createXml();

    if (xml == nullptr)
        return false;

    // A file the preset reader refuses could never be loaded, and saving it
    // over a preset would lose that preset.
    const auto text = writePresetXmlText (*xml, PresetTextForm::laidOut);
    return isTakenByThePresetReader (text) && replaceFileWithText (target, text);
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

namespace
{
    // A bank's preset element as a value tree holds it (text dropped, an
    // attribute named twice kept in its first place with its last value), but
    // with every value's text as it stands: a value tree turns "base64:"
    // attributes into binary data and writes them back newly encoded, not as
    // the bank had them.
    std::unique_ptr<juce::XmlElement> copyPresetElement (const juce::XmlElement& element)
    {
        auto copy = std::make_unique<juce::XmlElement> (element.getTagName());

        for (int i = 0; i < element.getNumAttributes(); ++i)
            copy->setAttribute (element.getAttributeName (i), element.getAttributeValue (i));

        for (const auto* child : element.getChildIterator())
            if (! child->isTextElement())
                copy->addChildElement (copyPresetElement (*child).release());

        return copy;
    }
} // namespace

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
        const auto preset = copyPresetElement (*element);

        // The usual layout, unless it takes the preset past what the preset
        // reader takes (indentation and wrapped attributes add up in deep or
        // crowded elements); then the element on one line, and without the
        // declaration if need be, which no reader's count finds larger than
        // the element's own text in the bank. A preset that the preset reader
        // would refuse even so is not written: it could never be loaded.
        for (const auto form : { PresetTextForm::laidOut, PresetTextForm::oneLine, PresetTextForm::compact })
        {
            const auto text = writePresetXmlText (*preset, form);

            if (! isTakenByThePresetReader (text))
                continue;

            if (replaceFileWithText (getPresetFileInFolder (folder, name), text))
                ++written;

            break;
        }
    }

    return written;
}
} // namespace vlm::ui
