#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vlm::ui
{
inline constexpr const char* presetExtension = ".rynp";
inline constexpr const char* bankExtension = ".rynb";

inline constexpr const char* presetTag = "VelmorShaverRynPreset";
inline constexpr const char* olderPresetTag = "VelmorDeckShaverPreset";
inline constexpr const char* bankTag = "VelmorShaverRynBank";
inline constexpr const char* olderBankTag = "VelmorDeckShaverBank";

// Tags match ignoring letter case; both spellings of the root are read alike.
bool isPresetElement (const juce::XmlElement& element);
bool isBankElement (const juce::XmlElement& element);

// A preset name as a file name without extension: the characters Windows
// refuses in file names become underscores, the ends are trimmed, and a name
// that would be empty or name a folder ("." or "..") becomes "Untitled".
// A name too long for the file system (see maxPresetFileNameBytes) is cut on
// a character boundary and ends in "~" and a hash of the whole safe name, so
// that names differing only beyond the cut still get files of their own and
// the same name always gets the same file, on every platform.
juce::String makeSafePresetFileName (const juce::String& name);

// The longest file name, without extension, that a preset file can have: each
// file is written through a temporary sibling named
// "<name>_temp<up to 8 hex digits>.rynp", and both must stay within the 255
// bytes (Linux, macOS) or 255 UTF-16 units (Windows) a file name may have.
// A name never has more UTF-16 units than UTF-8 bytes, so counting bytes
// keeps both, and the same names are cut on every platform.
inline constexpr int maxPresetFileNameBytes = 255 - 5 - 8 - 5; // "_temp", the hex digits, ".rynp"

// Whether makeSafePresetFileName has to cut this name short: its file's name
// then no longer spells the preset's name, which the file still holds whole.
bool isPresetFileNameShortened (const juce::String& name);

// The file in the folder for a preset name: its safe file name with ".rynp"
// appended, taken literally ("~Pad" is "~Pad.rynp", never a path below the
// home folder) and always directly in the folder, so that distinct safe names
// give distinct files. Empty when the folder is.
juce::File getPresetFileInFolder (const juce::File& folder, const juce::String& name);

// The file with the extension ".rynp", in place of any other extension it has
// (everything from the last dot of its name on), in its own folder: "~Lead"
// chosen in the preset folder is "~Lead.rynp" there. The file itself when it
// has that extension already, in any letter case.
juce::File withPresetExtension (const juce::File& file);

// The file itself when its name fits the file system, else the file that
// getPresetFileInFolder gives for its name in the same folder.
juce::File fitPresetFileName (const juce::File& file);

// The preset tree: name, category and version, and a copy of the state.
juce::ValueTree createPresetTree (const juce::ValueTree& state, const juce::String& name, const juce::String& category);

// Writes the tree as preset file text (laid out as the framework writes XML,
// with values escaped so that nothing the readers took outgrows them),
// replacing the target whole (replaceFileWithBytes); a write that fails (a
// full disk, a rename refused) leaves the target as it was. Text that the
// preset reader would refuse is not written. Returns whether the file was
// written.
bool writePresetFile (const juce::ValueTree& tree, const juce::File& target);

// Replaces the parameter state with the "PARAMETERS" child of a preset file
// (each one in turn when there are several), read through the guarded reader
// with presetXmlBounds and cleaned like a host state. A file that is missing,
// not a regular file, beyond the bounds, unsafe, ill-formed or not a preset
// changes nothing, not even the undo history.
// The plug-in's own processor makes each replacement, under the lock its host
// calls take. Returns whether anything was applied.
bool applyPresetFile (juce::AudioProcessorValueTreeState& parameters, const juce::File& file);

// The most presets one bank may hold: the factory's 70 several times over.
inline constexpr int maxBankPresets = 256;

// Copies every preset element of a bank file into its own preset file in the
// user preset folder (looked up once), replacing files of the same name (a
// file that cannot be written whole leaves the one it would replace). An
// element that the preset reader takes as a file of its own is written as a
// file it takes (on one line when the usual layout would make it too large);
// any other is skipped. A bank
// that cannot be read, has another root or holds more than maxBankPresets
// presets writes nothing. Returns the number of files written.
int importPresetBank (const juce::File& bankFile);
} // namespace vlm::ui
