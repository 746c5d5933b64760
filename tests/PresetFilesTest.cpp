/*
 * Checks the way of a preset from a name and a parameter state to a file in the user folder and
 * back, and the import of banks, which comes down to the same folder. The tests that touch files
 * first build a TemporaryHome, since the folder lookups follow the home set at that moment. Texts
 * come from small builders (param, presetText, bankOf, handWrittenPreset) and go to disk through
 * writeText or writeBytes. The code under test then reads them, and results are compared as plain
 * parameter values, as folder contents or as bytes. Loops that import clear the preset folder
 * between rounds, so that a file left by one case cannot pass for the result of the next.
 */
#include "CharacterReferenceCases.h"
#include "FileSizeLimit.h"
#include "PresetNameCases.h"
#include "PresetValueCases.h"
#include "ProcessorTestSupport.h"
#include "TemporaryHome.h"
#include "WorkingFolder.h"
#include "XmlBoundsCases.h"

#include "editor/FolderFiles.h"
#include "editor/PresetFiles.h"
#include "editor/PresetXmlText.h"
#include "editor/UserFolders.h"
#include "engine/GuardedXml.h"
#include "engine/ParameterLayout.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vlm;
using namespace vlm::ui;
using namespace vlm::test;

namespace
{
// What the preset writer puts before the root element, with its two CRLF line ends. Tests that
// compare whole files build their expected bytes from it, so it has to change together with the
// writer. It holds no "<Velmor", which lets HostileFilesNeverLeaveAParameterUnusable cut it off by
// searching for the root.
const juce::String declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";

// Joins its arguments in unescaped. A quote or an ampersand in the value would change the XML
// itself, so callers pass text that is already fit for a double-quoted attribute.
juce::String param (const juce::String& id, const juce::String& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

// Wraps parameter elements as a complete preset file named "P". The root and the child tag are
// arguments so that ApplyRules can vary one while the rest stays valid: a refusal then comes from
// the tag and from nothing else in the text.
juce::String presetText (const juce::String& parameterChildren, const juce::String& root = presetTag, const juce::String& childTag = "PARAMETERS")
{
    return declaration + "<" + root + " name=\"P\" category=\"User\" version=\"0.9.0\"><" + childTag + ">" + parameterChildren + "</" + childTag + "></" + root + ">";
}

// Makes missing parent folders first, so a path such as "Sub/Deep.rynp" works and a preset folder
// deleted a moment ago comes back. The file is returned so that the call can stand inside another,
// as in importPresetBank (writeText (...)).
juce::File writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    // The null line-end argument leaves the "\r\n" in the text as they are. EXPECT is needed here
    // and in writeBytes: the ASSERT macros return without a value, which does not compile in a
    // function that returns a file.
    EXPECT_TRUE (file.replaceWithText (text, false, false, nullptr));
    return file;
}

// The counterpart of writeText for content that need not be valid text, such as the broken UTF-8
// row of the hostile cases. The length comes from the string, so the file has exactly those bytes
// and a file size can be aimed at to the byte.
juce::File writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    return file;
}

juce::StringArray fileNames (const juce::Array<juce::File>& files)
{
    juce::StringArray names;

    for (const auto& f : files)
        names.add (f.getFileName());

    // Sorting with letter case makes the order independent of how the folder was listed. Expected
    // lists have to follow it: "." sorts before capitals, capitals before small letters, and "~"
    // last, as in ".._.._Escaped", "A", "Untitled", "~_x".
    names.sort (false);
    return names;
}

// A factory program as a preset file's root element, without the declaration.
juce::String factoryPresetElement (VelmorDeckShaverAudioProcessor& processor, int program, const juce::String& name)
{
    // Leaves the processor on this program as a side effect, so a caller that compares values must
    // read them after this call and before the next one. The name goes through an XmlElement and
    // is escaped there, unlike in the builders that join strings.
    processor.loadFactoryPreset (program);
    const auto& row = getFactoryPreset (processor.getFactoryPresets(), program);
    const auto xml = createPresetTree (processor.getParameterState().copyState(), name, row.category).createXml();
    return xml->toString (juce::XmlElement::TextFormat().withoutHeader());
}

// Takes finished elements and adds the bank root and the declaration. The elements must come
// without a declaration of their own, because XML allows one just at the start of a document;
// factoryPresetElement drops it for that reason.
juce::String bankOf (const juce::String& elements)
{
    return declaration + "<" + bankTag + ">\r\n" + elements + "</" + bankTag + ">\r\n";
}

// Every parameter finite and inside its range.
void expectEveryValueUsable (VelmorDeckShaverAudioProcessor& processor)
{
    for (const auto* id : ParameterIDs::all)
    {
        const auto& range = processor.getParameterState().getParameter (id)->getNormalisableRange();
        const auto value = plainValue (processor, id);
        // A NaN would fail the two range checks below as well, as comparisons with it are false.
        // Testing for a finite value first makes the failure name the real cause.
        EXPECT_TRUE (std::isfinite (value)) << id;
        EXPECT_GE (value, range.start) << id;
        EXPECT_LE (value, range.end) << id;
    }
}

} // namespace

TEST (UserFolders, CreatedInDocumentsAtEveryLookup)
{
    TemporaryHome home;
    // Documents must be absent before the first lookup. Otherwise the checks below could not tell
    // a folder that the lookup made from one that was there already.
    EXPECT_FALSE (home.documents().exists());

    EXPECT_EQ (getUserPresetFolder(), home.presetFolder());
    EXPECT_TRUE (home.presetFolder().isDirectory());
    EXPECT_EQ (getBankImportFolder(), home.bankFolder());
    EXPECT_TRUE (home.bankFolder().isDirectory());

    // Nothing is cached: a folder removed while the editor is open comes back.
    home.documents().deleteRecursively();
    // The whole Documents folder is gone here, so this lookup has to make the missing parents too,
    // not just the last folder of the path.
    EXPECT_EQ (getUserPresetFolder(), home.presetFolder());
    EXPECT_TRUE (home.presetFolder().isDirectory());
}

TEST (UserFolders, NothingIsCreatedWhenTheDocumentsFolderCannotBeFound)
{
    TemporaryHome home;
    const auto documentsAtRoot = home.home.getChildFile (".config/user-dirs.dirs");
    // Points the documents folder of this home at the root of the file system. With that, the
    // first row has a valid home and still no documents folder that may be used, which is a
    // different way to fail from the two rows with a bad home.
    writeText (documentsAtRoot, "XDG_DOCUMENTS_DIR=\"/\"\n");

    const std::pair<const char*, juce::String> homes[] {
        { "home without a Documents folder of its own", home.home.getFullPathName() },
        { "no home", "" },
        { "home at the root", "/" },
    };

    for (const auto& [name, path] : homes)
    {
        SCOPED_TRACE (name);
        TemporaryHome::setHome (path);

        // An empty juce::File stands for "no folder", and the later steps must carry it on: the
        // listing is empty, a preset name gives an empty file rather than a path relative to
        // somewhere else, and an import writes nothing.
        EXPECT_EQ (findDocumentsFolder(), juce::File());
        EXPECT_EQ (getUserPresetFolder(), juce::File());
        EXPECT_EQ (getBankImportFolder(), juce::File());
        EXPECT_TRUE (listUserPresetFiles (getUserPresetFolder()).isEmpty());
        EXPECT_EQ (getPresetFileInFolder (getUserPresetFolder(), "A"), juce::File());

        // The bank is a readable one, written by its full path although the home setting has
        // changed. The result 0 therefore comes from the lack of a destination. Its preset has no
        // PARAMETERS, which does not stop an import elsewhere: "Other" in
        // ARenameThatFailsIsReportedAndTouchesNothing is written without them.
        const auto bank = writeText (home.home.getChildFile ("B.rynb"), "<VelmorShaverRynBank><VelmorShaverRynPreset name=\"A\"/></VelmorShaverRynBank>");
        EXPECT_EQ (importPresetBank (bank), 0);
    }

    // The loop ends with "/" as the home. The made home is put back so that whatever runs from
    // here on, the cleanup of the fixture included, does not meet the root in its place.
    TemporaryHome::setHome (home.home.getFullPathName());
}

// Covers the listing's rules side by side: the last extension decides, so "Warm.rynp.bak" is left
// out and "a.b.rynp" is in; subfolders are not searched; and a folder is not a preset even when
// its name ends like one.
TEST (UserFolders, ListingTakesOnlyPresetFilesDirectlyInTheFolder)
{
    TemporaryHome home;
    const auto folder = getUserPresetFolder();

    for (const auto* name : { "Warm.rynp", "a.b.rynp", ".rynp", ".hidden.rynp", "notes.txt", "Warm.rynp.bak", "Bank.rynb" })
        writeText (folder.getChildFile (name), "x");

    writeText (folder.getChildFile ("Sub/Deep.rynp"), "x");
    folder.getChildFile ("Folder.rynp").createDirectory();

    const auto files = listUserPresetFiles (folder);
    EXPECT_EQ (fileNames (files), juce::StringArray ({ ".hidden.rynp", ".rynp", "Warm.rynp", "a.b.rynp" }));

    juce::StringArray shown;

    // The framework takes a leading dot as part of the name and not as the start of an extension.
    // So ".rynp" keeps its whole name, while ".hidden.rynp" loses its ending and becomes
    // ".hidden".
    for (const auto& f : files)
        shown.add (f.getFileNameWithoutExtension());

    shown.sort (false);
    EXPECT_EQ (shown, juce::StringArray ({ ".hidden", ".rynp", "Warm", "a.b" }));
}

TEST (UserFolders, FilesAreFoundByPathWithThePlatformsCaseRule)
{
    TemporaryHome home;
    const auto folder = getUserPresetFolder();
    writeText (folder.getChildFile ("a.rynp"), "x");
    writeText (folder.getChildFile ("A.rynp"), "x");
    const auto files = listUserPresetFiles (folder);
    // This also states what the test needs from the disk: on a file system that ignores letter
    // case the second write would land on the first file and one entry would be listed. It has to
    // be an ASSERT, as the lookups below mean nothing without both files.
    ASSERT_EQ (files.size(), 2);

    for (const auto* name : { "a.rynp", "A.rynp" })
    {
        // The lookup gives a position in the list passed in, or -1. With two names that differ in
        // case alone, comparing the name at that position shows that the match did not settle for
        // the first that looks alike.
        const auto index = findUserPresetFile (files, folder.getChildFile (name));
        ASSERT_GE (index, 0) << name;
        EXPECT_EQ (files[index].getFileName(), name);
    }

    EXPECT_EQ (findUserPresetFile (files, folder.getChildFile ("B.rynp")), -1);
    EXPECT_EQ (findUserPresetFile (files, juce::File()), -1);
}

TEST (PresetFiles, SafeFileNames)
{
    const std::pair<juce::String, juce::String> cases[] {
        { "   ", "Untitled" },
        { "", "Untitled" },
        { "Kick/Snare: 2?", "Kick_Snare_ 2_" },
        { " Lead ", "Lead" },
        { "a.b", "a.b" },
        { "\\*\"<>|", "______" },
        { "Kick 1.5", "Kick 1.5" },
        { ".", "Untitled" },
        { "..", "Untitled" },
        { " .. ", "Untitled" },
        { "...", "..." },
        { "../..", ".._.." },
        // Too long for a file name: cut, with a hash of the whole safe name
        // that is the same on every platform and in every run.
        { juce::String::repeatedString ("n", 240), juce::String::repeatedString ("n", 220) + "~97ace4fb5fa81be5" },
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 130), juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 110) + "~1d8a8b870cb7dc7d" },
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ (makeSafePresetFileName (name), expected) << "name '" << name.substring (0, 40) << "', " << name.length() << " characters";
}

TEST (PresetFiles, PresetFileForANameStaysInTheFolder)
{
    TemporaryHome home;
    const auto folder = getUserPresetFolder();

    // Replacing separators is what keeps "../../evil" in the folder: as ".._.._evil" it is one
    // ordinary file name, and its dots no longer lead upwards.
    const std::pair<juce::String, juce::String> more[] {
        { "Warm Bus", "Warm Bus.rynp" },
        { "Kick/Snare: 2", "Kick_Snare_ 2.rynp" },
        { ".", "Untitled.rynp" },
        { "", "Untitled.rynp" },
        { "../../evil", ".._.._evil.rynp" },
    };

    std::vector<std::pair<juce::String, juce::String>> cases (std::begin (more), std::end (more));

    // EveryImportedNameGetsAFileOfItsOwnInTheFolder goes through the same table. Thus the file
    // name that a save gives and the one that an import writes are held to one expectation.
    for (const auto& [name, expected] : hostilePresetNames)
        cases.emplace_back (name, expected);

    for (const auto& [name, expected] : cases)
    {
        const auto file = getPresetFileInFolder (folder, name);
        EXPECT_EQ (file.getParentDirectory(), folder) << "name '" << name << "'";
        EXPECT_EQ (file.getFileName(), expected) << "name '" << name << "'";
        // The full path is compared as text besides the parent and the name. juce::File gives "~"
        // and ".." at the start of a path a meaning of their own, so the plain string shows that
        // the name was joined on as it stands.
        EXPECT_EQ (file.getFullPathName(), folder.getFullPathName() + "/" + expected) << "name '" << name << "'";
    }

    // A folder at the root of the file system takes no second separator.
    EXPECT_EQ (getPresetFileInFolder (juce::File ("/"), "~Pad").getFullPathName(), "/~Pad.rynp");
}

TEST (PresetFiles, WrittenFileHasTheExactLayout)
{
    TemporaryHome home;
    // A bare tree with two parameters is enough here, as the writer takes the state as it finds
    // it. It keeps the expected bytes short and independent of the plug-in's parameter list.
    juce::ValueTree state ("PARAMETERS");

    for (const auto& [id, value] : { std::pair ("drive", "0.25"), std::pair ("mix", "1.0") })
        state.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);

    const auto file = home.home.getChildFile ("Warm Bus.rynp");
    ASSERT_TRUE (writePresetFile (createPresetTree (state, "Warm Bus", "Drum Bus"), file));

    juce::MemoryBlock written;
    // Read as raw data because the line ends, the two-space indents and the order of the
    // attributes are what the test is about. BankPresetsTooLargeWhenLaidOutAreWrittenOnOneLine
    // covers presets too large for this layout.
    ASSERT_TRUE (file.loadFileAsData (written));
    const std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                 "\r\n"
                                 "<VelmorShaverRynPreset name=\"Warm Bus\" category=\"Drum Bus\" version=\"0.9.0\">\r\n"
                                 "  <PARAMETERS>\r\n"
                                 "    <PARAM id=\"drive\" value=\"0.25\"/>\r\n"
                                 "    <PARAM id=\"mix\" value=\"1.0\"/>\r\n"
                                 "  </PARAMETERS>\r\n"
                                 "</VelmorShaverRynPreset>\r\n";
    EXPECT_EQ (written.toString().toStdString(), expected);

    // The tree is a copy: the state is not adopted as its child.
    EXPECT_FALSE (state.getParent().isValid());
}

TEST (PresetFiles, WriteReportsFailure)
{
    TemporaryHome home;
    // Two failures of different kinds. Nothing can be created below a path whose parent is an
    // ordinary file, so the first write fails on disk. The second has an invalid tree and a usable
    // target, and it must be turned down before the target comes into being.
    const auto notAFolder = writeText (home.home.getChildFile ("plain"), "x");
    EXPECT_FALSE (writePresetFile (createPresetTree (juce::ValueTree ("PARAMETERS"), "A", "User"), notAFolder.getChildFile ("A.rynp")));
    EXPECT_FALSE (writePresetFile (juce::ValueTree(), home.home.getChildFile ("B.rynp")));
    EXPECT_FALSE (home.home.getChildFile ("B.rynp").exists());
}

// Measured: under a file-size limit, as on a full disk, a preset written over
// another was reported written and left cut short, which the reader refuses.
TEST (PresetFiles, AWriteThatCannotFinishIsReportedAndLeavesTheFolderAsItWas)
{
    TemporaryHome home;
    const auto folder = getUserPresetFolder();
    VelmorDeckShaverAudioProcessor source;
    setPlainParameterValue (source.getParameterState(), ParameterIDs::drive, 0.9f);
    const auto tree = createPresetTree (source.getParameterState().copyState(), "Warm", "User");
    // A trial write outside the preset folder gives the size of the finished file. The limits are
    // derived from that size, so they still cut the file if the format or the parameter list
    // grows.
    const auto measure = home.home.getChildFile ("Measure.rynp");
    ASSERT_TRUE (writePresetFile (tree, measure));

    // One target exists and one does not. A failed write must keep the old bytes in the first case
    // and leave no new file in the second, and both show as an unchanged folder.
    for (const auto* fileName : { "Warm.rynp", "New.rynp" })
    {
        for (const auto& [label, limit] : fileSizeLimitsCutting (measure.getSize()))
        {
            SCOPED_TRACE (juce::String (fileName) + ", " + label);
            folder.deleteRecursively();
            writeText (folder.getChildFile ("Warm.rynp"), presetText (param ("drive", "0.2")));
            // The snapshot covers the whole folder and not just the target, so a temporary file
            // left behind after a failed write is noticed too.
            const auto before = folderContents (folder);
            const auto target = folder.getChildFile (fileName);

            auto written = false;
            {
                // The inner block ends the limit right after the write. The checks and the setup
                // of the next round run without it; writeText would otherwise hit the same limit
                // and spoil the starting state.
                const ScopedFileSizeLimit scoped (limit);
                written = writePresetFile (tree, target);
            }

            // A row without a limit is the control: there the write has to succeed. It shows that
            // the failures in the other rows come from the limit and not from the way the test is
            // set up.
            EXPECT_EQ (written, ! limit.has_value());

            if (limit.has_value())
            {
                EXPECT_EQ (folderContents (folder), before);
                continue;
            }

            VelmorDeckShaverAudioProcessor loaded;
            EXPECT_TRUE (applyPresetFile (loaded.getParameterState(), target));
            EXPECT_NEAR (plainValue (loaded, ParameterIDs::drive), 0.9f, 1.0e-5f);
        }
    }
}

TEST (PresetFiles, RoundTripRestoresEveryValueAndKeepsTheProgram)
{
    TemporaryHome home;
    VelmorDeckShaverAudioProcessor source;
    source.loadFactoryPreset (37);
    const auto file = home.home.getChildFile ("Round.rynp");
    ASSERT_TRUE (writePresetFile (createPresetTree (source.getParameterState().copyState(), "Round", "User"), file));

    // The target starts as a separate processor with a state of its own, so equal values can come
    // from the file alone. The checks below pin the side effects: loading is no undo step, the
    // live state keeps its own type instead of the preset's tag, and the program and slots stay.
    PreparedProcessor target;
    EXPECT_TRUE (applyPresetFile (target.processor.getParameterState(), file));
    EXPECT_EQ (allPlainValues (target.processor), allPlainValues (source));
    EXPECT_FALSE (target.processor.getUndoManager().canUndo());
    EXPECT_EQ (target.processor.getParameterState().state.getType().toString(), "PARAMETERS");
    target.expectProgramAndSlotsKept();
}

TEST (PresetFiles, ApplyRules)
{
    struct Case
    {
        const char* name;
        juce::String text;
        bool applied;
        // Compared in the rows that are applied and unused in the others, for which the whole
        // processor must be untouched.
        float drive = 0.0f;
    };

    // The rows fix what counts as a preset. Tags match in any letter case, the older root is still
    // read, and the version and unknown children do not matter. With two parameter children the
    // later one counts, so 0.3 followed by 0.6 gives 0.6. Parameters directly under the root do
    // not count, nor does the bare PARAMETERS tree, even though its content is the same.
    const std::vector<Case> cases {
        { "current root", presetText (param ("drive", "0.4")), true, 0.4f },
        { "root in other letter case", presetText (param ("drive", "0.4"), "velmorshaverrynpreset"), true, 0.4f },
        { "older root", presetText (param ("drive", "0.4"), olderPresetTag), true, 0.4f },
        { "lower-case parameters child", presetText (param ("drive", "0.4"), presetTag, "parameters"), true, 0.4f },
        { "two parameter children: the second counts",
          declaration + "<VelmorShaverRynPreset><PARAMETERS>" + param ("drive", "0.3") + "</PARAMETERS><PARAMETERS>" + param ("drive", "0.6") + "</PARAMETERS></VelmorShaverRynPreset>",
          true,
          0.6f },
        { "no version, other children", declaration + "<VelmorShaverRynPreset name=\"x\"><Other/><PARAMETERS>" + param ("drive", "0.4") + "</PARAMETERS></VelmorShaverRynPreset>", true, 0.4f },
        { "other version text", declaration + "<VelmorShaverRynPreset version=\"banana\"><PARAMETERS>" + param ("drive", "0.4") + "</PARAMETERS></VelmorShaverRynPreset>", true, 0.4f },
        { "bank root", presetText (param ("drive", "0.4"), bankTag), false },
        { "another root", presetText (param ("drive", "0.4"), "VelmorShaverRynPresetX"), false },
        { "host state root", declaration + "<PARAMETERS>" + param ("drive", "0.4") + "</PARAMETERS>", false },
        { "no parameters child", declaration + "<VelmorShaverRynPreset name=\"x\"><PARAM id=\"drive\" value=\"0.4\"/></VelmorShaverRynPreset>", false },
        { "ill-formed", declaration + "<VelmorShaverRynPreset><PARAMETERS>", false },
        { "not XML", "just words", false },
        { "empty", "", false },
    };

    TemporaryHome home;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeText (home.home.getChildFile ("case.rynp"), c.text);
        // A new processor for each row. With a shared one, the 0.4 set by one row would let the
        // next row pass without having loaded anything.
        PreparedProcessor prepared;

        EXPECT_EQ (applyPresetFile (prepared.processor.getParameterState(), file), c.applied);

        if (c.applied)
        {
            EXPECT_FLOAT_EQ (plainValue (prepared.processor, ParameterIDs::drive), c.drive);
            EXPECT_FALSE (prepared.processor.getUndoManager().canUndo());
            EXPECT_EQ (prepared.processor.getParameterState().state.getType().toString(), "PARAMETERS");
            prepared.expectProgramAndSlotsKept();
        }
        else
        {
            prepared.expectUntouched();
        }
    }

    // One processor goes through both failures, a file that does not exist and a path that is a
    // folder, and is checked once afterwards: neither may have changed it.
    PreparedProcessor missing;
    EXPECT_FALSE (applyPresetFile (missing.processor.getParameterState(), home.home.getChildFile ("gone.rynp")));
    EXPECT_FALSE (applyPresetFile (missing.processor.getParameterState(), home.home));
    missing.expectUntouched();
}

TEST (PresetFiles, HostileFilesNeverLeaveAParameterUnusable)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool applied;
        const char* checkedID = nullptr;
        float expected = 0.0f;
    };

    TemporaryHome home;
    // The value 0.9 is a valid drive setting. If the reader followed the entity to this file, the
    // preset would load with a number that looks ordinary, so the row asks for a refusal and not
    // just for a value in range.
    const auto secret = writeText (home.home.getChildFile ("secret.txt"), "0.9");
    const auto text = [] (const juce::String& s)
    { return s.toStdString(); };
    const auto preset = [&] (const juce::String& children)
    { return text (presetText (children)); };
    // The filling sits inside the root and PARAMETERS, so deep (maxXmlNesting) goes past the limit
    // by the levels around it. The elements are closed properly, which leaves the depth as the one
    // reason to refuse.
    const auto deep = [&] (int levels)
    {
        return preset (juce::String::repeatedString ("<a>", levels) + param ("drive", "0.4") + juce::String::repeatedString ("</a>", levels));
    };

    std::string huge = text (presetText (param ("drive", "0.4")));
    // The text before the spaces is a good preset and trailing white space is legal XML. With as
    // many spaces as the cap has bytes, the file exceeds the cap by the length of the preset, so
    // size alone decides.
    huge += std::string (presetXmlBounds.maxBytes, ' ');

    // Two outcomes are told apart. Text that breaks XML or the reader's limits is refused whole. A
    // well-formed file with a bad number is taken: a value that is no finite number gives the same
    // 0.25 for drive as a file without a PARAM for it, and one out of range goes to the nearest
    // end, as with input 30 to 24, ceiling -100 to -12 and mode 9 to 4.
    const std::vector<Case> cases {
        { "document type naming another file",
          text (declaration + "<!DOCTYPE VelmorShaverRynPreset [<!ENTITY x SYSTEM \"" + secret.getFullPathName()
                + "\">]><VelmorShaverRynPreset><PARAMETERS><PARAM id=\"drive\" value=\"&x;\"/></PARAMETERS></VelmorShaverRynPreset>"),
          false },
        { "entity that refers to itself",
          text (declaration + "<!DOCTYPE VelmorShaverRynPreset [<!ENTITY a \"&a;\">]><VelmorShaverRynPreset><PARAMETERS>&a;</PARAMETERS></VelmorShaverRynPreset>"),
          false },
        { "unknown entity", preset ("&b;" + param ("drive", "0.4")), false },
        { "larger than the cap", huge, false },
        { "nested beyond the limit", deep (maxXmlNesting), false },
        { "nested deeply, never closed", preset (juce::String::repeatedString ("<a>", 100000)), false },
        { "broken UTF-8", "<VelmorShaverRynPreset><PARAMETERS><PARAM id=\"drive\" value=\"0.4\"/>\xc3\x28</PARAMETERS></VelmorShaverRynPreset>", false },
        { "byte order mark", "\xef\xbb\xbf" + preset (param ("drive", "0.4")), true, "drive", 0.4f },
        { "nan", preset (param ("drive", "nan")), true, "drive", 0.25f },
        { "infinity", preset (param ("input", "inf")), true, "input", 0.0f },
        { "not a number", preset (param ("ceiling", "loud")), true, "ceiling", -0.3f },
        { "overflows a double", preset (param ("output", "1e400")), true, "output", 0.0f },
        { "above the range", preset (param ("input", "30")), true, "input", 24.0f },
        { "below the range", preset (param ("ceiling", "-100")), true, "ceiling", -12.0f },
        { "choice out of range", preset (param ("mode", "9")), true, "mode", 4.0f },
        { "unknown identifiers", preset (param ("volume", "nan") + param ("Drive", "2") + param ("drive", "0.6")), true, "drive", 0.6f },
        { "value on another element type", preset ("<FOO id=\"drive\" value=\"nan\"/>"), true, "drive", 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeBytes (home.home.getChildFile ("hostile.rynp"), c.bytes);
        PreparedProcessor prepared;

        EXPECT_EQ (applyPresetFile (prepared.processor.getParameterState(), file), c.applied);
        // Checked for refused files too, since a reader that gave up halfway could already have
        // put a bad value into a parameter.
        expectEveryValueUsable (prepared.processor);

        if (! c.applied)
        {
            prepared.expectUntouched();
        }
        else if (c.checkedID != nullptr)
        {
            EXPECT_NEAR (plainValue (prepared.processor, c.checkedID), c.expected, 1.0e-5f);
        }

        // The same text as a bank element imports nothing when the file is refused.
        const auto bankBytes = std::string ("<VelmorShaverRynBank>") + c.bytes.substr (c.bytes.find ("<Velmor")) + "</VelmorShaverRynBank>";
        // The bytes are cut at the first "<Velmor", which drops the declaration, a byte order mark
        // and a document type, since none of them may stand inside another element. A new row has
        // to contain that text: without it find gives npos and substr throws.
        const auto bank = writeBytes (home.home.getChildFile ("hostile.rynb"), bankBytes);
        home.presetFolder().deleteRecursively();
        // For a preset that was applied the count is left open, because the bank reader has bounds
        // of its own. What must hold is checked below on the files that did get written.
        const auto written = importPresetBank (bank);

        if (! c.applied)
        {
            EXPECT_EQ (written, 0);
        }

        for (const auto& imported : listUserPresetFiles (getUserPresetFolder()))
        {
            VelmorDeckShaverAudioProcessor other;
            // The result is not looked at here. Whether or not an imported file loads, the
            // processor has to end up with finite values within their ranges.
            applyPresetFile (other.getParameterState(), imported);
            expectEveryValueUsable (other);
        }
    }
}

TEST (PresetFiles, BankImport)
{
    TemporaryHome home;
    // The attributes argument brings its own leading space, so an empty string gives an element
    // with no attributes at all, which is one of the cases below.
    const auto element = [] (const juce::String& attributes, const juce::String& drive, const juce::String& tag = presetTag)
    {
        return "<" + tag + attributes + "><PARAMETERS>" + param ("drive", drive) + "</PARAMETERS></" + tag + ">";
    };

    const auto bank = writeText (home.home.getChildFile ("Sent.rynb"),
                                 declaration + "<VelmorShaverRynBank name=\"Sent\">" + element (" name=\"A\"", "0.1") + "<Note name=\"N\"/>"
                                     + element (" name=\"A\" category=\"Bass\"", "0.2") + element (" name=\"B\"", "0.3", olderPresetTag)
                                     + element ("", "0.4") + element (" Name=\"Capital\"", "0.45") + element (" name=\"\"", "0.5")
                                     + element (" name=\"Kick 1.5\"", "0.6") + element (" name=\"Kick 1.6\"", "0.7") + element (" name=\"..\"", "0.8")
                                     + element (" name=\"~/x\"", "0.9") + element (" name=\"../../Escaped\"", "1.0") + "text</VelmorShaverRynBank>");

    // The count is of presets written, not of files left. Eleven elements have a preset tag, while
    // Note and the loose text are passed over. Three of the eleven land on a file written before
    // them: the second "A", the one with "Name", which lacks a name just as the one before it, and
    // "..", which turns into "Untitled" like the empty name. That leaves eight files.
    EXPECT_EQ (importPresetBank (bank), 11);

    const auto folder = home.presetFolder();
    EXPECT_EQ (fileNames (listUserPresetFiles (folder)),
               juce::StringArray ({ ".._.._Escaped.rynp", "A.rynp", "B.rynp", "Imported Preset.rynp", "Kick 1.5.rynp", "Kick 1.6.rynp", "Untitled.rynp", "~_x.rynp" }));

    // Everything the import wrote is directly in the folder.
    EXPECT_EQ (home.home.findChildFiles (juce::File::findFiles, true, "*.rynp").size(), 8);

    // Read with the framework's own parser, so the check does not lean on the reader under test.
    // "Bass" belongs to the second "A" and shows that the later of two equal names wins.
    const auto a = juce::parseXML (folder.getChildFile ("A.rynp"));
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (a->getStringAttribute ("category"), "Bass");

    // Elements keep their tag and attributes: the older tag stays older.
    const auto b = juce::parseXML (folder.getChildFile ("B.rynp"));
    ASSERT_NE (b, nullptr);
    EXPECT_TRUE (b->hasTagName (olderPresetTag));
    EXPECT_EQ (b->getStringAttribute ("name"), "B");
    EXPECT_FALSE (b->hasAttribute ("version"));

    // Each value tells which element wrote the file last. "Imported Preset" holds 0.45 and not
    // 0.4, as attribute names keep their case and "Name" is therefore no name. "Untitled" holds
    // 0.8 from "..", which came after the empty name with 0.5.
    const std::pair<const char*, float> drives[] { { "A", 0.2f }, { "B", 0.3f }, { "Imported Preset", 0.45f }, { "Kick 1.5", 0.6f }, { "Kick 1.6", 0.7f }, { "Untitled", 0.8f }, { "~_x", 0.9f }, { ".._.._Escaped", 1.0f } };

    for (const auto& [name, drive] : drives)
    {
        VelmorDeckShaverAudioProcessor processor;
        // literalChild is used because getChildFile takes a name that begins with "~" for an
        // absolute path, so "~_x.rynp" would be looked up outside this folder.
        EXPECT_TRUE (applyPresetFile (processor.getParameterState(), literalChild (folder, juce::String (name) + ".rynp"))) << name;
        EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::drive), drive) << name;
    }
}

TEST (PresetFiles, EveryImportedNameGetsAFileOfItsOwnInTheFolder)
{
    TemporaryHome home;
    juce::String elements;
    auto drive = 0.0f;

    for (const auto& [name, fileName] : hostilePresetNames)
    {
        // Steps of 0.04 mark each preset with a sound of its own: the first name gets 0.04, the
        // third 0.12. If two names shared a file, the later value would turn up under the earlier
        // name. The second loop adds up the same steps in the same order.
        drive += 0.04f;
        elements += "<VelmorShaverRynPreset name=\"" + juce::String (name) + "\"><PARAMETERS>" + param ("drive", juce::String (drive)) + "</PARAMETERS></VelmorShaverRynPreset>";
    }

    const auto bank = writeText (home.home.getChildFile ("Names.rynb"), declaration + "<VelmorShaverRynBank>" + elements + "</VelmorShaverRynBank>");
    const auto count = static_cast<int> (std::size (hostilePresetNames));
    EXPECT_EQ (importPresetBank (bank), count);

    // Nothing outside the folder, and no preset written over another.
    const auto folder = home.presetFolder();
    EXPECT_EQ (home.home.findChildFiles (juce::File::findFiles, true, "*.rynp").size(), count);
    EXPECT_EQ (listUserPresetFiles (folder).size(), count);

    drive = 0.0f;

    for (const auto& [name, fileName] : hostilePresetNames)
    {
        SCOPED_TRACE (name);
        drive += 0.04f;
        const auto xml = juce::parseXML (literalChild (folder, fileName));
        ASSERT_NE (xml, nullptr);
        // The attribute keeps the name as it was given, however much the file name had to change.
        // The name to show comes from here and cannot be rebuilt from the file name.
        EXPECT_EQ (xml->getStringAttribute ("name"), name);

        VelmorDeckShaverAudioProcessor processor;
        EXPECT_TRUE (applyPresetFile (processor.getParameterState(), literalChild (folder, fileName)));
        EXPECT_NEAR (plainValue (processor, ParameterIDs::drive), drive, 1.0e-5f);
    }
}

// Measured on Linux: "~Pad" and "~Lead" were both written as "Untitled.rynp",
// over the user's own preset of that name.
TEST (PresetFiles, ImportKeepsTheUsersOwnPresets)
{
    TemporaryHome home;
    const auto folder = getUserPresetFolder();
    const auto preset = [] (const juce::String& name, const juce::String& drive)
    {
        return "<VelmorShaverRynPreset name=\"" + name + "\" category=\"User\" version=\"0.9.0\"><PARAMETERS>" + param ("drive", drive) + "</PARAMETERS></VelmorShaverRynPreset>";
    };

    // Drive 0.9 marks the user's own file. Had either imported preset gone to "Untitled.rynp", the
    // loop at the end would read 0.1 or 0.2 there.
    writeText (folder.getChildFile ("Untitled.rynp"), declaration + preset ("Untitled", "0.9"));
    const auto bank = writeText (home.home.getChildFile ("Tilde.rynb"), declaration + "<VelmorShaverRynBank>" + preset ("~Pad", "0.1") + preset ("~Lead", "0.2") + "</VelmorShaverRynBank>");

    EXPECT_EQ (importPresetBank (bank), 2);
    EXPECT_EQ (fileNames (listUserPresetFiles (folder)), juce::StringArray ({ "Untitled.rynp", "~Lead.rynp", "~Pad.rynp" }));

    for (const auto& [fileName, drive] : { std::pair ("Untitled.rynp", 0.9f), std::pair ("~Pad.rynp", 0.1f), std::pair ("~Lead.rynp", 0.2f) })
    {
        VelmorDeckShaverAudioProcessor processor;
        EXPECT_TRUE (applyPresetFile (processor.getParameterState(), literalChild (folder, fileName))) << fileName;
        EXPECT_NEAR (plainValue (processor, ParameterIDs::drive), drive, 1.0e-5f) << fileName;
    }
}

// Measured: importing a bank under a file-size limit replaced the user's
// preset of the same name with a cut file.
TEST (PresetFiles, AnImportThatCannotWriteAPresetWholeKeepsTheOldOneAndWritesTheRest)
{
    TemporaryHome home;
    const auto folder = getUserPresetFolder();
    const auto preset = [] (const juce::String& name, const juce::String& category, const juce::String& drive)
    {
        return "<VelmorShaverRynPreset name=\"" + name + "\" category=\"" + category + "\"><PARAMETERS>" + param ("drive", drive) + "</PARAMETERS></VelmorShaverRynPreset>";
    };

    // A large preset, then one that fits under half of it.
    const auto bank = writeText (home.home.getChildFile ("Bank.rynb"),
                                 declaration + "<VelmorShaverRynBank>" + preset ("Warm", juce::String::repeatedString ("c", 600), "0.9")
                                     + preset ("Tiny", "User", "0.1") + "</VelmorShaverRynBank>");

    // What the import writes, into an empty folder.
    ASSERT_EQ (importPresetBank (bank), 2);
    // The bytes of an import without a limit serve as the reference. Under a limit, a preset that
    // still fits has to come out exactly like this, not merely load.
    const auto imported = folderContents (folder);
    const auto warmSize = folder.getChildFile ("Warm.rynp").getSize();
    const auto tinySize = folder.getChildFile ("Tiny.rynp").getSize();
    // A condition of the test itself: the category of 600 letters must make "Warm" more than twice
    // as large as "Tiny". Limits that cut the first can then still let the second through, which
    // is the case of interest.
    ASSERT_LT (tinySize, warmSize / 2);

    for (const auto& [name, drive] : { std::pair ("Warm.rynp", 0.9f), std::pair ("Tiny.rynp", 0.1f) })
    {
        VelmorDeckShaverAudioProcessor processor;
        EXPECT_TRUE (applyPresetFile (processor.getParameterState(), folder.getChildFile (name))) << name;
        EXPECT_NEAR (plainValue (processor, ParameterIDs::drive), drive, 1.0e-5f) << name;
    }

    for (const auto& [label, limit] : fileSizeLimitsCutting (warmSize))
    {
        SCOPED_TRACE (label);
        folder.deleteRecursively();
        writeText (folder.getChildFile ("Warm.rynp"), presetText (param ("drive", "0.2")));
        // Under a limit the folder is expected to keep the old "Warm", and "Tiny" is added below
        // if it fits. Without one it must equal the reference, where "Warm" is the imported
        // preset.
        auto expected = limit.has_value() ? folderContents (folder) : imported;
        const auto tinyFits = ! limit.has_value() || static_cast<rlim_t> (tinySize) <= *limit;

        if (tinyFits)
            expected["Tiny.rynp"] = imported.at ("Tiny.rynp");

        auto written = 0;
        {
            const ScopedFileSizeLimit scoped (limit);
            written = importPresetBank (bank);
        }

        // The two presets count separately. With a limit that cuts "Warm" but holds "Tiny" the sum
        // is 0 + 1 = 1, with one below "Tiny" it is 0, and without a limit it is 1 + 1 = 2. A
        // failure on the first preset must not end the import.
        EXPECT_EQ (written, (limit.has_value() ? 0 : 1) + (tinyFits ? 1 : 0));
        EXPECT_EQ (folderContents (folder), expected);
    }
}

namespace
{
// Written without the framework's replace, which makes its temporary file by
// the same path rules that the tests below look at.
void writeInPlace (const juce::File& file, const juce::String& text)
{
    // The framework's output stream opens an existing file at its end, so without the delete the
    // old bytes would stay in front of the new ones. A failed ASSERT below leaves this helper
    // alone; the calling test goes on.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (out.writeText (text, false, false, nullptr));
}

// Finds the file by the function that a save uses. getChildFile would read "~Pad.rynp" as a path
// of its own, and the tests below would then look at a different file from the one written.
juce::File presetFileFor (const juce::File& folder, const juce::String& name)
{
    const auto file = getPresetFileInFolder (folder, name);
    EXPECT_EQ (file.getParentDirectory(), folder) << name;
    return file;
}

std::vector<juce::String> namesReadAsHomeFolders()
{
    // The last two names lie on either side of the limit. "~" with budget - 1 letters is exactly
    // as long as the budget and is kept; one letter more is cut. The test below picks them by
    // their places at the end of the list, so new names belong before them. "Pad" is the ordinary
    // case to compare with.
    const auto budget = maxPresetFileNameBytes;
    return { "Pad", "~Pad", "~root", "~~", "~" + juce::String::repeatedString ("n", budget - 1), "~" + juce::String::repeatedString ("n", budget) };
}
} // namespace

// Measured: "~" names were written through a temporary file in the working
// folder. Where that folder could not be written, "~Pad" was never saved;
// where it lay on another disk, a full preset disk left "~Warm.rynp" empty and
// reported it saved. With the working folder removed nothing can be made
// there, so every write below must stay in the preset folder.
TEST (PresetFiles, NamesThatBeginWithATildeAreWrittenWithinTheirFolder)
{
    TemporaryHome home;
    const ScopedWorkingFolder working (ScopedWorkingFolder::Kind::removed);
    const auto folder = getUserPresetFolder();
    const auto names = namesReadAsHomeFolders();
    ASSERT_FALSE (isPresetFileNameShortened (names[names.size() - 2])) << "the name at the budget keeps its file name";
    ASSERT_TRUE (isPresetFileNameShortened (names.back()));

    VelmorDeckShaverAudioProcessor source;
    setPlainParameterValue (source.getParameterState(), ParameterIDs::drive, 0.9f);
    // Three values tell who wrote a file last: 0.2 is the old text, 0.9 a save and 0.7, further
    // down, the bank. A write that did nothing but report success would leave 0.2 behind.
    const auto oldText = presetText (param ("drive", "0.2"));
    const auto expectDrive = [] (const juce::File& file, float drive)
    {
        VelmorDeckShaverAudioProcessor loaded;
        EXPECT_TRUE (applyPresetFile (loaded.getParameterState(), file));
        EXPECT_NEAR (plainValue (loaded, ParameterIDs::drive), drive, 1.0e-5f);
    };

    juce::String elements;

    for (const auto& name : names)
    {
        SCOPED_TRACE (name.substring (0, 12) + " (" + juce::String (name.length()) + " characters)");
        const auto tree = createPresetTree (source.getParameterState().copyState(), name, "User");
        // Taken before the folder is emptied and made again. That is no problem, as a juce::File
        // is a path and holds nothing open.
        const auto file = presetFileFor (folder, name);

        // A new preset, then over an existing one.
        folder.deleteRecursively();
        folder.createDirectory();
        EXPECT_TRUE (writePresetFile (tree, file));
        expectDrive (file, 0.9f);
        writeInPlace (file, oldText);
        EXPECT_TRUE (writePresetFile (tree, file));
        expectDrive (file, 0.9f);
        EXPECT_EQ (folderContents (folder).size(), 1u) << "a temporary file was left";

        // Under a file-size limit, as on a full disk: reported, the old bytes kept.
        for (const auto& [label, limit] : fileSizeLimitsCutting (file.getSize()))
        {
            if (! limit.has_value())
                continue;

            SCOPED_TRACE (label);
            // Puts the old bytes back before each limit, so that the snapshot is that of an
            // existing preset that must survive. The variable below starts as true, so false can
            // come just from the call.
            writeInPlace (file, oldText);
            const auto before = folderContents (folder);
            auto written = true;
            {
                const ScopedFileSizeLimit scoped (limit);
                written = writePresetFile (tree, file);
            }

            EXPECT_FALSE (written);
            EXPECT_EQ (folderContents (folder), before);
        }

        elements << "<VelmorShaverRynPreset name=\"" << name << "\"><PARAMETERS>" << param ("drive", "0.7") << "</PARAMETERS></VelmorShaverRynPreset>";
    }

    // A bank of them all: each written in the folder, over the old files too.
    const auto bank = writeText (home.home.getChildFile ("Tilde.rynb"), bankOf (elements));
    const auto count = static_cast<int> (names.size());

    // The import goes once into an empty folder and once over files of the same names. Both must
    // end with as many files as there are names: fewer would mean a shared file, more a leftover.
    for (const auto overExisting : { false, true })
    {
        SCOPED_TRACE (overExisting ? "import over existing presets" : "import into an empty folder");
        folder.deleteRecursively();
        folder.createDirectory();

        if (overExisting)
            for (const auto& name : names)
                writeInPlace (presetFileFor (folder, name), oldText);

        EXPECT_EQ (importPresetBank (bank), count);
        EXPECT_EQ (folderContents (folder).size(), names.size());

        for (const auto& name : names)
            expectDrive (presetFileFor (folder, name), 0.7f);
    }

    // Under a limit that cuts every one of them, none is written and the old
    // ones keep their bytes.
    juce::int64 smallest = std::numeric_limits<juce::int64>::max();

    // The limits come from the smallest file because one bank is imported as a whole. A limit that
    // cuts the smallest cuts the larger ones too, so the expected count is 0 with no need to work
    // out which presets fit.
    for (const auto& name : names)
        smallest = std::min (smallest, presetFileFor (folder, name).getSize());

    for (const auto& [label, limit] : fileSizeLimitsCutting (smallest))
    {
        if (! limit.has_value())
            continue;

        SCOPED_TRACE (juce::String ("import, ") + label);

        for (const auto& name : names)
            writeInPlace (presetFileFor (folder, name), oldText);

        const auto before = folderContents (folder);
        // Starts at -1, a count that the assertion would not accept, so the 0 below has to come
        // from the import.
        auto written = -1;
        {
            const ScopedFileSizeLimit scoped (limit);
            written = importPresetBank (bank);
        }

        EXPECT_EQ (written, 0);
        EXPECT_EQ (folderContents (folder), before);
    }

    // Nothing beside the preset folder and the bank, anywhere in the home.
    const auto everything = home.home.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no);
    // One file for each name plus the bank. The search covers the whole home and files of any
    // name, so a temporary file left in another folder under it would be counted as well.
    EXPECT_EQ (everything.size(), count + 1);
}

// Measured: the framework's replace removed an empty folder of the target's
// name and wrote the preset in its place, reporting it saved.
TEST (PresetFiles, ARenameThatFailsIsReportedAndTouchesNothing)
{
    TemporaryHome home;
    const auto folder = getUserPresetFolder();
    VelmorDeckShaverAudioProcessor source;
    const auto tree = createPresetTree (source.getParameterState().copyState(), "Dir", "User");
    const auto bank = writeText (home.home.getChildFile ("Dir.rynb"),
                                 bankOf ("<VelmorShaverRynPreset name=\"Dir\"/><VelmorShaverRynPreset name=\"~Dir\"/><VelmorShaverRynPreset name=\"Other\"/>"));

    for (const auto nonEmpty : { false, true })
    {
        SCOPED_TRACE (nonEmpty ? "a folder with a file in it" : "an empty folder");
        folder.deleteRecursively();

        for (const auto* name : { "Dir", "~Dir" })
        {
            const auto target = presetFileFor (folder, name);
            // Makes a folder whose name is that of the preset file, which a rename cannot put a
            // file over. The round with a file inside matters next to the empty one, as an empty
            // folder can be removed without an error and the loss would go unseen.
            ASSERT_TRUE (target.createDirectory());

            if (nonEmpty)
                writeText (target.getChildFile ("inside.txt"), "kept");
        }

        // Maps the path of each entry in the home to its content, with a mark for folders.
        // Comparing two such maps catches a removed folder, a changed file and a leftover in one
        // step.
        const auto everything = [&home]
        {
            std::map<std::string, std::string> contents;

            for (const auto& entry : home.home.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
                contents[entry.getFullPathName().toStdString()] = entry.isDirectory() ? "<folder>" : entry.loadFileAsString().toStdString();

            return contents;
        };

        const auto before = everything();
        EXPECT_FALSE (writePresetFile (tree, presetFileFor (folder, "Dir")));
        EXPECT_FALSE (writePresetFile (tree, presetFileFor (folder, "~Dir")));
        EXPECT_EQ (everything(), before);

        // An import writes the others.
        EXPECT_EQ (importPresetBank (bank), 1);
        auto expected = before;
        // The content is read from the new file itself, so this line says that "Other" is there
        // and that nothing else changed. It does not check what was written into it.
        expected[presetFileFor (folder, "Other").getFullPathName().toStdString()] = presetFileFor (folder, "Other").loadFileAsString().toStdString();
        EXPECT_EQ (everything(), expected);
    }
}

TEST (PresetFiles, ChosenFilesTakeThePresetExtensionInTheirOwnFolder)
{
    TemporaryHome home;
    const auto folder = getUserPresetFolder();

    // The last extension is replaced and an earlier one stays, so "a.b.c" becomes "a.b.rynp". A
    // name without a dot gets the extension added. "Loud.RYNP" is left alone, since it has the
    // extension already in another letter case and a new spelling would name a different file on
    // Linux. For ".txt" nothing stands before the dot, and ".rynp" results.
    const std::pair<const char*, const char*> cases[] {
        { "Warm", "Warm.rynp" },
        { "Warm.txt", "Warm.rynp" },
        { "Loud.RYNP", "Loud.RYNP" },
        { "a.b.c", "a.b.rynp" },
        { ".txt", ".rynp" },
        { "x.", "x.rynp" },
        { "~Lead", "~Lead.rynp" },
        { "~Lead.txt", "~Lead.rynp" },
        { "~root", "~root.rynp" },
        { "~", "~.rynp" },
        { "~~", "~~.rynp" },
    };

    for (const auto& [chosen, expected] : cases)
        EXPECT_EQ (withPresetExtension (literalChild (folder, chosen)).getFullPathName(), folder.getFullPathName() + "/" + expected) << chosen;

    // An empty file, as from a dialog that was cancelled, has to stay empty. Given an extension it
    // would turn into a path that a save might use.
    EXPECT_EQ (withPresetExtension (juce::File()), juce::File());

    // Only a single entry of the folder is a name in it.
    for (const auto* name : { "", ".", "..", "a/b", "/abs", "~/x" })
        EXPECT_EQ (getFileInFolder (folder, name), juce::File()) << name;

    EXPECT_EQ (getFileInFolder (juce::File(), "x"), juce::File());
    // "~root" is a valid entry of the folder although a shell would read it as a user's home. What
    // the rows above turn down are separators, the two dot names and the empty name.
    EXPECT_EQ (getFileInFolder (folder, "~root").getFullPathName(), folder.getFullPathName() + "/~root");
}

TEST (PresetFiles, UnreadableBanksImportNothing)
{
    TemporaryHome home;
    // In the last row the root is a bank tag that is read, as the end of this test shows in small
    // letters, so the result 0 comes from the tag of the child. In the second row the preset
    // inside is never closed, and the whole bank counts as unreadable.
    const std::pair<const char*, juce::String> banks[] {
        { "preset file as bank", presetText (param ("drive", "0.4")) },
        { "ill-formed", "<VelmorShaverRynBank><VelmorShaverRynPreset name=\"A\">" },
        { "empty bank", "<VelmorShaverRynBank/>" },
        { "only other tags", "<VelmorDeckShaverBank><Preset name=\"A\"/></VelmorDeckShaverBank>" },
    };

    for (const auto& [name, text] : banks)
        EXPECT_EQ (importPresetBank (writeText (home.home.getChildFile ("bank.rynb"), text)), 0) << name;

    EXPECT_EQ (importPresetBank (home.home.getChildFile ("missing.rynb")), 0);
    EXPECT_EQ (importPresetBank (juce::File()), 0);
    EXPECT_TRUE (listUserPresetFiles (getUserPresetFolder()).isEmpty());

    // Lower-case bank root and older tag are read.
    EXPECT_EQ (importPresetBank (writeText (home.home.getChildFile ("old.rynb"), "<velmordeckshaverbank><VelmorDeckShaverPreset name=\"Old\"/></velmordeckshaverbank>")), 1);
}

TEST (PresetFiles, InputAtTheReadersBoundsIsTakenAndBeyondThemChangesNothing)
{
    TemporaryHome home;
    const auto drive = param ("drive", "0.4");

    // The frame is the text before and after the filling, followed by numbers that agree with its
    // own content: three elements (root, PARAMETERS, PARAM) and five attributes. In bankFrame they
    // are four elements and three attributes. Whoever changes a frame's text has to count again,
    // or the cases no longer lie exactly on the bounds.
    const XmlFrame presetFrame { (declaration + "<" + presetTag + " name=\"P\" category=\"User\" version=\"0.9.0\"><PARAMETERS>" + drive).toStdString(),
                                 (juce::String ("</PARAMETERS></") + presetTag + ">").toStdString(),
                                 3,
                                 5 };

    for (const auto& c : makeXmlBoundsCases (presetXmlBounds, presetFrame))
    {
        SCOPED_TRACE ("preset file: " + c.name);
        const auto file = writeBytes (home.home.getChildFile ("bounds.rynp"), c.text);
        PreparedProcessor prepared;
        EXPECT_EQ (applyPresetFile (prepared.processor.getParameterState(), file), c.taken);

        if (! c.taken)
        {
            prepared.expectUntouched();
            continue;
        }

        EXPECT_FLOAT_EQ (plainValue (prepared.processor, ParameterIDs::drive), 0.4f);

        // The sound saved as a preset file now loads again.
        const auto saved = home.home.getChildFile ("saved.rynp");
        // The file just read may lie right at a bound. Writing the state back and loading it again
        // shows that being so close to the limit on the way in does not lead to a file that is
        // refused afterwards.
        ASSERT_TRUE (writePresetFile (createPresetTree (prepared.processor.getParameterState().copyState(), "Saved", "User"), saved));
        VelmorDeckShaverAudioProcessor other;
        EXPECT_TRUE (applyPresetFile (other.getParameterState(), saved));
        EXPECT_EQ (allPlainValues (other), allPlainValues (prepared.processor));
    }

    // In a bank the filling lies beside one preset, which is written when the bank is taken.
    const XmlFrame bankFrame { (juce::String ("<") + bankTag + "><" + presetTag + " name=\"P\"><PARAMETERS>" + drive + "</PARAMETERS></" + presetTag + ">").toStdString(),
                               (juce::String ("</") + bankTag + ">").toStdString(),
                               4,
                               3 };

    for (const auto& c : makeXmlBoundsCases (bankXmlBounds, bankFrame))
    {
        SCOPED_TRACE ("bank: " + c.name);
        home.presetFolder().deleteRecursively();
        const auto bank = writeBytes (home.home.getChildFile ("bounds.rynb"), c.text);
        // The preset in the bank is the same in all cases, so the count shows whether the bank as
        // a whole was taken. If the filling breaks a bound, the good preset beside it is not
        // written either.
        EXPECT_EQ (importPresetBank (bank), c.taken ? 1 : 0);
        EXPECT_EQ (fileNames (listUserPresetFiles (getUserPresetFolder())), c.taken ? juce::StringArray ("P.rynp") : juce::StringArray());
    }
}

TEST (PresetFiles, RealPresetsAndBanksAtTheBoundsAreTaken)
{
    TemporaryHome home;
    VelmorDeckShaverAudioProcessor processor;
    const auto programs = processor.getNumPrograms();

    // Every factory program saved as a preset file loads again.
    for (int i = 0; i < programs; ++i)
    {
        SCOPED_TRACE (i);
        const auto file = home.home.getChildFile ("program.rynp");
        processor.loadFactoryPreset (i);
        ASSERT_TRUE (writePresetFile (createPresetTree (processor.getParameterState().copyState(), "P", "User"), file));
        const auto expected = allPlainValues (processor);

        VelmorDeckShaverAudioProcessor loaded;
        EXPECT_TRUE (applyPresetFile (loaded.getParameterState(), file));
        EXPECT_EQ (allPlainValues (loaded), expected);
    }

    // The factory bank as a bank file, and the most presets a bank may hold.
    const auto bankOfPrograms = [&] (int count)
    {
        juce::String elements;

        // The programs repeat when more presets are wanted than there are, but the number in the
        // name goes on. The names must differ, or later presets would replace earlier files and
        // the folder would hold fewer than were written.
        for (int i = 0; i < count; ++i)
            elements << factoryPresetElement (processor, i % programs, "Preset " + juce::String (i));

        return bankOf (elements);
    };

    // Pairs of presets in the bank and presets written. One above the maximum gives 0 and not the
    // maximum: a bank that is too large is refused as a whole instead of being cut to size.
    const std::pair<int, int> banks[] { { programs, programs }, { maxBankPresets, maxBankPresets }, { maxBankPresets + 1, 0 } };

    for (const auto& [presets, written] : banks)
    {
        SCOPED_TRACE (presets);
        home.presetFolder().deleteRecursively();
        EXPECT_EQ (importPresetBank (writeText (home.home.getChildFile ("bank.rynb"), bankOfPrograms (presets))), written);
        EXPECT_EQ (listUserPresetFiles (getUserPresetFolder()).size(), written);
    }

    // A preset element that the preset reader would refuse as a file is not written.
    home.presetFolder().deleteRecursively();
    // The root and PARAMETERS count as elements too, so this preset exceeds the preset bound by
    // two. The bank around it is still read, which "Kept" proves: it is written although it comes
    // after the refused preset.
    const auto crowded = "<" + juce::String (presetTag) + " name=\"Crowded\"><PARAMETERS>" + juce::String::repeatedString (param ("drive", "0.4"), presetXmlBounds.maxElements) + "</PARAMETERS></" + presetTag + ">";
    EXPECT_EQ (importPresetBank (writeText (home.home.getChildFile ("bank.rynb"), bankOf (crowded + factoryPresetElement (processor, 3, "Kept")))), 1);
    EXPECT_EQ (fileNames (listUserPresetFiles (getUserPresetFolder())), juce::StringArray ("Kept.rynp"));
}

// A preset element as someone may write one by hand: raw UTF-8, the values
// of a factory program, and attributes of the caller's own after the name.
std::string handWrittenPreset (VelmorDeckShaverAudioProcessor& processor, int program, const std::string& attributes)
{
    // The processor stays on this program after the call. Callers use that and take allPlainValues
    // right afterwards as the expected result, so the order of the two calls matters.
    processor.loadFactoryPreset (program);
    const auto state = processor.getParameterState().copyState();
    std::string text = std::string ("<") + presetTag + attributes + "><PARAMETERS>";

    // Ids and values go in as the state holds them, without escaping. That suits the plug-in's own
    // parameters, while the texts under test come in through the attributes argument, which has to
    // start with a space.
    for (int i = 0; i < state.getNumChildren(); ++i)
        text += "<PARAM id=\"" + state.getChild (i).getProperty ("id").toString().toStdString() + "\" value=\""
                + state.getChild (i).getProperty ("value").toString().toStdString() + "\"/>";

    return text + "</PARAMETERS></" + presetTag + ">";
}

// The case decides on the quote mark as well as on the text, and neither is altered here. Escaping
// the text would remove the very thing that the cases try out.
std::string quoted (const PresetValueCase& c)
{
    return c.quote + c.text + c.quote;
}

// Measured: a hand-made preset whose category was 513 "Zhe", 600 "e acute" or
// 2,000 "Zhe" loaded, and saving it (over itself) wrote a file that no
// reader took, as every such letter became an entity.
TEST (PresetFiles, WhatTheReaderTookIsSavedAsAPresetItTakesAgain)
{
    TemporaryHome home;
    const auto file = getUserPresetFolder().getChildFile ("Hand.rynp");

    for (const auto& c : makePresetValueCases())
    {
        SCOPED_TRACE (c.name);
        VelmorDeckShaverAudioProcessor processor;
        writeBytes (file, declaration.toStdString() + handWrittenPreset (processor, 21, " name=" + quoted (c) + " category=" + quoted (c) + " version=\"0.9.0\""));
        // Must follow handWrittenPreset, which has just loaded program 21 into this processor.
        const auto expected = allPlainValues (processor);

        // Beyond the bounds, the hand-made file is still refused.
        PreparedProcessor loaded;
        ASSERT_EQ (applyPresetFile (loaded.processor.getParameterState(), file), c.taken);

        if (! c.taken)
        {
            loaded.expectUntouched();
            continue;
        }

        // The name and category are taken as the reader decodes them and not from the raw case
        // text, since references in that text are resolved on reading. These decoded strings are
        // what a save gets.
        const auto original = readGuardedXmlFile (file, presetXmlBounds);
        ASSERT_NE (original, nullptr);
        const auto name = original->getStringAttribute ("name");
        const auto category = original->getStringAttribute ("category");

        // Saved over the file it came from, as the header saves a selected
        // preset. What only the framework's lenient reader took may be refused
        // as XML written out; the preset then stays as it was.
        const auto saved = writePresetFile (createPresetTree (loaded.processor.getParameterState().copyState(), name, category), file);
        // Reads as "a case that is XML must be saved". For a case that only the lenient reader
        // took, either result is allowed, and the checks below hold for both.
        ASSERT_TRUE (saved || ! c.xml);

        // Valid whether or not the save took place: after a refusal the file is still the
        // hand-made one, which loaded a moment ago, and after a save it is the new one. In both
        // cases the same values, name and category must come back.
        VelmorDeckShaverAudioProcessor again;
        EXPECT_TRUE (applyPresetFile (again.getParameterState(), file));
        EXPECT_EQ (allPlainValues (again), expected);

        const auto reread = readGuardedXmlFile (file, presetXmlBounds);
        ASSERT_NE (reread, nullptr);
        EXPECT_TRUE (reread->getStringAttribute ("name") == name);
        EXPECT_TRUE (reread->getStringAttribute ("category") == category);
    }
}

// Measured: a bank preset whose raw text was well within the bounds was
// skipped when its escaped form was not.
TEST (PresetFiles, EveryBankPresetThePresetReaderTakesIsImportedAsAFileItTakes)
{
    TemporaryHome home;
    VelmorDeckShaverAudioProcessor processor;

    for (const auto& c : makePresetValueCases())
    {
        SCOPED_TRACE (c.name);
        home.presetFolder().deleteRecursively();
        // The name stays "Row" in every case, so the file to look for is known. The text under
        // test goes into the category and into a description, an attribute that createPresetTree
        // is not given and that an import has to carry over by itself.
        const auto element = handWrittenPreset (processor, 33, " name=\"Row\" category=" + quoted (c) + " version=\"0.9.0\" description=" + quoted (c));
        const auto expected = allPlainValues (processor);
        const auto bank = writeBytes (home.home.getChildFile ("Row.rynb"), bankOf (element).toStdString());

        const auto written = importPresetBank (bank);

        // What only the framework's lenient reader took may be skipped, never written unreadable.
        if (! c.taken || (! c.xml && written == 0))
        {
            EXPECT_EQ (written, 0);
            EXPECT_FALSE (home.presetFolder().getChildFile ("Row.rynp").exists());
            continue;
        }

        // What gets here had to be imported: the reader takes the text and it is XML, or it is
        // merely lenient input that the import wrote nevertheless. In either case the file must be
        // complete.
        ASSERT_EQ (written, 1);

        // The bank is read again to serve as the model for the attributes. Comparing with the
        // decoded values leaves the writer free in how it escapes them.
        const auto read = readGuardedXmlFile (bank, bankXmlBounds);
        ASSERT_NE (read, nullptr);
        const auto file = home.presetFolder().getChildFile ("Row.rynp");

        VelmorDeckShaverAudioProcessor loaded;
        EXPECT_TRUE (applyPresetFile (loaded.getParameterState(), file));
        EXPECT_EQ (allPlainValues (loaded), expected);

        const auto reread = readGuardedXmlFile (file, presetXmlBounds);
        ASSERT_NE (reread, nullptr);

        for (const auto* attribute : { "name", "category", "version", "description" })
            EXPECT_TRUE (reread->getStringAttribute (attribute) == read->getFirstChildElement()->getStringAttribute (attribute)) << attribute;
    }
}

// Measured: of this bank, written in raw UTF-8, the import wrote five files
// and said nothing of the two with long texts, which load as files of their own.
TEST (PresetFiles, ABankOfPresetsWithLongTextsInRawUtf8ImportsWhole)
{
    TemporaryHome home;
    VelmorDeckShaverAudioProcessor processor;
    // In raw UTF-8 the category takes 700 times two bytes, 1,400 in total, and the description
    // 1,300 times three, 3,900 in total. Written as numeric references each letter would need
    // several times that, so the size depends on the form in which it is written.
    const auto longTexts = " category=\"" + repeated ("\xd0\x96", 700) + "\" version=\"0.9.0\" description=\"" + repeated ("\xe3\x81\x82", 1300) + "\"";
    // Program numbers with a flag for long texts. The long ones are second and fifth, with short
    // ones after them, so an import that stopped at a long text, or skipped it, would miss the
    // count of seven.
    const std::pair<int, bool> presets[] { { 0, false }, { 8, true }, { 17, false }, { 26, false }, { 35, true }, { 44, false }, { 53, false } };

    std::string elements;
    std::vector<std::vector<float>> expected;

    for (const auto& [program, long_] : presets)
    {
        const auto name = " name=\"Preset " + std::to_string (program) + "\"";
        const auto element = handWrittenPreset (processor, program, name + (long_ ? longTexts : " category=\"Bass\" version=\"0.9.0\""));
        // Collected in the loop because the one processor moves on to the next program in the next
        // round. The position in this list is that of the row, which the second loop relies on.
        expected.push_back (allPlainValues (processor));
        elements += element;

        // Each loads as a file of its own.
        const auto single = writeBytes (home.home.getChildFile ("single.rynp"), element);
        VelmorDeckShaverAudioProcessor loaded;
        EXPECT_TRUE (applyPresetFile (loaded.getParameterState(), single)) << program;
    }

    EXPECT_EQ (importPresetBank (writeBytes (home.home.getChildFile ("Long.rynb"), bankOf (elements).toStdString())), 7);

    for (size_t i = 0; i < std::size (presets); ++i)
    {
        SCOPED_TRACE (presets[i].first);
        const auto file = home.presetFolder().getChildFile ("Preset " + juce::String (presets[i].first) + ".rynp");
        VelmorDeckShaverAudioProcessor loaded;
        EXPECT_TRUE (applyPresetFile (loaded.getParameterState(), file));
        EXPECT_EQ (allPlainValues (loaded), expected[i]);

        if (presets[i].second)
        {
            const auto xml = readGuardedXmlFile (file, presetXmlBounds);
            ASSERT_NE (xml, nullptr);
            // Lengths in characters, not bytes: the 700 and 1,300 repeats from above have to come
            // back complete, whatever form the file stores them in.
            EXPECT_EQ (xml->getStringAttribute ("category").length(), 700);
            EXPECT_EQ (xml->getStringAttribute ("description").length(), 1300);
        }
    }
}

// Indentation and wrapped attributes can take a deep or crowded preset past
// the preset reader's size although its own text is within it: such a preset
// is written on one line, and one that fills the bound to the byte as tightly
// as the reader allows is written exactly so. One byte more is still refused.
TEST (PresetFiles, BankPresetsTooLargeWhenLaidOutAreWrittenOnOneLine)
{
    TemporaryHome home;
    const std::string drive = "<PARAMETERS><PARAM id=\"drive\" value=\"0.4\"/></PARAMETERS>";

    // 28 levels deep, with 200 empty elements and seven long values at the bottom.
    std::string deep = std::string ("<") + presetTag + " name=\"Deep\">" + drive;

    for (int i = 0; i < 28; ++i)
        deep += "<L" + std::to_string (i) + ">";

    // The small elements are there for their indentation. At two spaces a level, an element below
    // the root and 28 more levels stands behind 58 spaces and a line end of two characters, 60
    // bytes in all. For 200 of them that is 12,000 bytes which the one-line form does not need.
    deep += repeated ("<e/>", 200) + repeated ("<v x=\"" + std::string (4000, 'x') + "\"/>", 7);

    // Counts down from 27 to 0, as the elements must be closed in the reverse order of their
    // opening.
    for (int i = 28; --i >= 0;)
        deep += "</L" + std::to_string (i) + ">";

    deep += std::string ("</") + presetTag + ">";

    // As tightly as XML allows, filling the bound exactly.
    const auto tight = [&drive] (size_t size)
    {
        auto text = std::string ("<") + presetTag + " name=\"Tight\">" + drive;
        const std::string end = std::string ("</") + presetTag + ">";
        // The fixed part of a filling element, nine bytes long. Each round adds it with up to
        // 4,000 letters, and the last round adds just what is lacking: with 100 bytes to go, 91
        // letters. The sum works as long as the rest is at least nine bytes; a smaller one would
        // wrap around in the unsigned subtraction, so keep this in mind when the text or the sizes
        // change.
        const std::string pad = "<p v=\"\"/>";

        while (text.size() + end.size() < size)
            text += "<p v=\"" + std::string (std::min<size_t> (4000, size - text.size() - end.size() - pad.size()), 'x') + "\"/>";

        return text + end;
    };

    struct Case
    {
        const char* name;
        std::string element;
        bool written;
        // The form expected on disk. It is not looked at in the row that is not written.
        PresetTextForm form;
    };

    const Case cases[] {
        { "deep", deep, true, PresetTextForm::oneLine },
        { "tight, at the bound", tight (presetXmlBounds.maxBytes), true, PresetTextForm::compact },
        { "tight, one byte beyond", tight (presetXmlBounds.maxBytes + 1), false, PresetTextForm::compact },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        home.presetFolder().deleteRecursively();
        const auto bank = writeBytes (home.home.getChildFile ("Large.rynb"), bankOf (c.element).toStdString());
        const auto element = readGuardedXmlFile (bank, bankXmlBounds);
        // The bank has to be readable in all three rows, the one with the refused preset included.
        // So when nothing is written it is because of the preset and not the bank around it.
        ASSERT_NE (element, nullptr);

        // The preset's own text is taken or refused as a file as it is written or skipped...
        EXPECT_EQ (parseGuardedXml (c.element.data(), c.element.size(), presetXmlBounds) != nullptr, c.written);
        // ...while laid out it is too large.
        EXPECT_GT (writePresetXmlText (*element->getFirstChildElement(), PresetTextForm::laidOut).size(), presetXmlBounds.maxBytes);

        EXPECT_EQ (importPresetBank (bank), c.written ? 1 : 0);
        const auto files = listUserPresetFiles (getUserPresetFolder());
        // An ASSERT, because files[0] is read below and must exist.
        ASSERT_EQ (files.size(), c.written ? 1 : 0);

        if (! c.written)
            continue;

        juce::MemoryBlock content;
        ASSERT_TRUE (files[0].loadFileAsData (content));
        // Compares with the text writer's own output in the expected form. This shows which form
        // the import chose; whether that form is as tight as the source is settled at the end of
        // the test.
        EXPECT_EQ (content.toString().toStdString(), writePresetXmlText (*element->getFirstChildElement(), c.form));

        VelmorDeckShaverAudioProcessor loaded;
        EXPECT_TRUE (applyPresetFile (loaded.getParameterState(), files[0]));
        EXPECT_FLOAT_EQ (plainValue (loaded, ParameterIDs::drive), 0.4f);
    }

    // Written as tightly as it came.
    const auto atTheBound = tight (presetXmlBounds.maxBytes);
    // Compared with the source text itself and not with the writer's output. Equality to the byte
    // also means that this form has no declaration and no line end, for which there is no room at
    // the bound.
    juce::MemoryBlock content;
    home.presetFolder().deleteRecursively();
    ASSERT_EQ (importPresetBank (writeBytes (home.home.getChildFile ("Large.rynb"), bankOf (atTheBound).toStdString())), 1);
    ASSERT_TRUE (home.presetFolder().getChildFile ("Tight.rynp").loadFileAsData (content));
    EXPECT_EQ (content.toString().toStdString(), atTheBound);
}

// A value tree would decode this attribute into binary data and write it
// back newly encoded.
TEST (PresetFiles, ImportKeepsEveryValuesTextAsItStands)
{
    TemporaryHome home;
    // Holds three things that a rewrite could change: a value with a "base64:" name, a second
    // "name" attribute and loose text. The file is called after the first name, "Binary", while
    // the written attribute has the last value, "Second".
    const auto element = std::string ("<") + presetTag + " name=\"Binary\" base64:blob=\"3.AAAA\" name=\"Second\"><PARAMETERS><PARAM id=\"drive\" value=\"0.4\"/></PARAMETERS>text</" + presetTag + ">";
    ASSERT_EQ (importPresetBank (writeBytes (home.home.getChildFile ("Binary.rynb"), bankOf (element).toStdString())), 1);

    const auto file = home.presetFolder().getChildFile ("Binary.rynp");
    juce::MemoryBlock content;
    ASSERT_TRUE (file.loadFileAsData (content));

    // As a value tree holds it: an attribute named twice in its first place
    // with its last value, and no text.
    EXPECT_EQ (content.toString().toStdString(), declaration.toStdString() + "<" + presetTag + " name=\"Second\" base64:blob=\"3.AAAA\">\r\n  <PARAMETERS>\r\n    <PARAM id=\"drive\" value=\"0.4\"/>\r\n  </PARAMETERS>\r\n</" + presetTag + ">\r\n");

    VelmorDeckShaverAudioProcessor loaded;
    EXPECT_TRUE (applyPresetFile (loaded.getParameterState(), file));
    EXPECT_FLOAT_EQ (plainValue (loaded, ParameterIDs::drive), 0.4f);
}

// Measured: a bank whose first preset's name held a hundred references to
// 0x80000041 wrote past a string's buffer while its file name was made, and
// a value with one read back changed.
TEST (PresetFiles, CharacterReferencesBeyondUnicodeAreRefusedAndTheRestKeptAsTheyWere)
{
    TemporaryHome home;
    VelmorDeckShaverAudioProcessor processor;
    for (const auto& c : makeCharacterReferenceCases())
    {
        // In a preset file of the user's, as its name.
        {
            SCOPED_TRACE (c.name + " in a preset file");
            // The reference follows a plain "P", so the name is not empty whatever the reference
            // stands for. Program 21 gives the values to compare with.
            const auto file = writeBytes (home.home.getChildFile ("Hand.rynp"), declaration.toStdString() + handWrittenPreset (processor, 21, " name=\"P" + c.text + "\" category=\"User\""));
            const auto expected = allPlainValues (processor);
            PreparedProcessor loaded;
            EXPECT_EQ (applyPresetFile (loaded.processor.getParameterState(), file), c.taken);

            if (c.taken)
            {
                EXPECT_EQ (allPlainValues (loaded.processor), expected);

                // Saved over itself under the name it holds, as the header saves
                // a selected preset, and read back with that name.
                ASSERT_TRUE (writePresetFile (createPresetTree (loaded.processor.getParameterState().copyState(), "P" + c.read, "User"), file));
                const auto saved = readGuardedXmlFile (file, presetXmlBounds);
                ASSERT_NE (saved, nullptr);
                EXPECT_TRUE (saved->getStringAttribute ("name") == "P" + c.read);
            }
            else
            {
                loaded.expectUntouched();
            }
        }

        // In the first of a bank's two presets: its name, its category or a value.
        for (const auto& [place, attributes, extraParameter] : { std::tuple<std::string, std::string, std::string> { "name", " name=\"P{}\" category=\"User\"", "" },
                                                                 { "category", " name=\"P\" category=\"C{}\"", "" },
                                                                 { "value", " name=\"P\" category=\"User\"", "<PARAM id=\"note\" value=\"V{}\"/>" } })
        {
            SCOPED_TRACE (c.name + " in a bank preset's " + place);
            home.presetFolder().deleteRecursively();
            // "{}" in the pattern marks the place for the reference. In the "value" round the
            // attributes have no such place, and the reference goes into an additional PARAM,
            // inserted before the end of PARAMETERS.
            auto first = handWrittenPreset (processor, 21, withReference (attributes, c.text));

            if (! extraParameter.empty())
                first.insert (first.find ("</PARAMETERS>"), withReference (extraParameter, c.text));

            // The second preset has nothing unusual in it. It shows how far a refusal goes.
            const auto bank = bankOf (first + handWrittenPreset (processor, 33, " name=\"Second\""));
            const auto written = importPresetBank (writeBytes (home.home.getChildFile ("Refs.rynb"), bank.toStdString()));

            if (! c.taken)
            {
                // A refused reference in the first preset makes the bank as a whole unreadable, so
                // "Second" is not written either.
                EXPECT_EQ (written, 0);
                EXPECT_TRUE (listUserPresetFiles (getUserPresetFolder()).isEmpty());
                continue;
            }

            // Written as it was read, under the file its name gives.
            ASSERT_EQ (written, 2);
            const auto name = place == "name" ? "P" + c.read : juce::String ("P");
            // The expected path is worked out from the decoded name by the function that makes
            // file names for a save, so the import must have used the decoded name too and not the
            // raw reference.
            const auto file = home.presetFolder().getChildFile (makeSafePresetFileName (name) + presetExtension);
            const auto preset = readGuardedXmlFile (file, presetXmlBounds);
            ASSERT_NE (preset, nullptr);
            EXPECT_TRUE (preset->getStringAttribute ("name") == name);
            EXPECT_TRUE (preset->getStringAttribute ("category") == (place == "category" ? "C" + c.read : juce::String ("User")));

            if (! extraParameter.empty())
            {
                const auto* parameters = preset->getChildByName ("PARAMETERS");
                ASSERT_NE (parameters, nullptr);
                // The parameter "note" has to survive in the file next to those the state brought
                // along. An import copies the element; it does not pass it through a processor.
                const auto* note = parameters->getChildByAttribute ("id", "note");
                ASSERT_NE (note, nullptr);
                EXPECT_TRUE (note->getStringAttribute ("value") == "V" + c.read);
            }
        }
    }
}

// Linux file names are bytes. Measured: a preset file whose name held
// over-long UTF-8 sequences (bytes that decode to fewer characters than they
// are) made the framework write past a string's buffer while it listed the
// folder, and the process aborted.
TEST (UserFolders, FileNamesWithOverLongSequencesAreListedAsTheyStand)
{
    TemporaryHome home;
    const auto folder = getUserPresetFolder();
    VelmorDeckShaverAudioProcessor processor;
    const auto preset = declaration.toStdString() + handWrittenPreset (processor, 21, " name=\"P\"");
    // Read after handWrittenPreset has loaded the program. The loop does not use this processor
    // again, so the values hold for all three names.
    const auto expected = allPlainValues (processor);

    // Where the name with separators in two-byte forms would lead, read as
    // separators: nothing may touch it.
    const auto decoy = writeText (home.documents().getChildFile ("Escape.rynp"), "x");

    // The last literal is split before "Escape" because a hex escape in C++ takes in as many hex
    // digits as follow: joined together, the "E" would become part of the number.
    const std::pair<const char*, std::string> names[] {
        { "four-byte forms of a letter", repeated ("\xf0\x80\x81\x81", 60) },
        { "two-byte forms of a letter", "Lead " + repeated ("\xc1\x81", 100) },
        { "two-byte forms of the separator", "..\xc0\xaf..\xc0\xaf"
                                             "Escape" },
    };

    for (const auto& [what, name] : names)
    {
        SCOPED_TRACE (what);
        const auto path = folder.getFullPathName().toStdString() + "/" + name + presetExtension;
        // Opened by the system call, so that the bytes reach the file system unaltered. A path
        // passed through juce::File would already have gone through the string handling that this
        // test is about.
        const auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE (fd, 0);
        ASSERT_EQ (::write (fd, preset.data(), preset.size()), static_cast<ssize_t> (preset.size()));
        ::close (fd);

        // Listed under its own bytes, read from them, and deleted by them as
        // Delete Bank deletes.
        const auto files = listUserPresetFiles (folder);
        // One file, since the round before deleted its own. Without that delete at the end of the
        // loop the next round would fail here.
        ASSERT_EQ (files.size(), 1);
        // Compared byte for byte with the path that was opened. A name that merely looks the same,
        // with the sequences decoded and written in their short form, would lead to no file.
        EXPECT_EQ (std::string (files[0].getFullPathName().toRawUTF8()), path);

        VelmorDeckShaverAudioProcessor loaded;
        EXPECT_TRUE (applyPresetFile (loaded.getParameterState(), files[0]));
        EXPECT_EQ (allPlainValues (loaded), expected);

        EXPECT_TRUE (files[0].deleteFile());
        // Asks the system by the original bytes. Asking the juce::File could agree with itself
        // while the real file was still there.
        EXPECT_NE (::access (path.c_str(), F_OK), 0);
        EXPECT_TRUE (decoy.existsAsFile());
    }
}

TEST (PresetFiles, EntriesThatAreNotRegularFilesAreNeitherListedNorRead)
{
    TemporaryHome home;
    const auto folder = getUserPresetFolder();
    VelmorDeckShaverAudioProcessor source;
    source.loadFactoryPreset (12);
    const auto real = folder.getChildFile ("Real.rynp");
    ASSERT_TRUE (writePresetFile (createPresetTree (source.getParameterState().copyState(), "Real", "User"), real));

    const auto pipe = folder.getChildFile ("Pipe.rynp");
    // The name has the right extension, so the kind of the entry is the one thing that can keep it
    // out of the list. The same goes for the links below.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // A sparse file far beyond the cap, whose start is a good preset.
    const auto sparse = folder.getChildFile ("Sparse.rynp");
    ASSERT_TRUE (real.copyFileTo (sparse));
    // Extends the copy to 1 << 30 bytes, 1,073,741,824, with a hole that takes hardly any disk
    // space. It is a regular file with a valid start, so its size has to be looked at before its
    // content.
    ASSERT_EQ (::truncate (sparse.getFullPathName().toRawUTF8(), 1 << 30), 0);

    const auto link = [&folder] (const char* name, const juce::String& target)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_EQ (::symlink (target.toRawUTF8(), file.getFullPathName().toRawUTF8()), 0) << name;
        return file;
    };

    const auto linkToReal = link ("Link.rynp", real.getFullPathName());
    const auto linkToZero = link ("Zero.rynp", "/dev/zero");
    const auto linkToPipe = link ("Link to pipe.rynp", pipe.getFullPathName());
    link ("Dangling.rynp", folder.getChildFile ("gone").getFullPathName());

    // A link counts as what it points to: the one to a real preset is listed, while those to a
    // device, a pipe or nothing are not. The sparse file is left out as well although it is a
    // regular file.
    EXPECT_EQ (fileNames (listUserPresetFiles (folder)), juce::StringArray ({ "Link.rynp", "Real.rynp" }));

    // Nothing of these is read, and nothing waits: a pipe without a writer
    // would block an open for reading, a device would never end.
    const juce::File entries[] { pipe, sparse, linkToZero, linkToPipe, juce::File ("/dev/zero"), juce::File ("/dev/null") };

    for (const auto& entry : entries)
    {
        SCOPED_TRACE (entry.getFullPathName());
        PreparedProcessor prepared;
        // Three ways in are tried on each entry: loading a preset, the reader by itself and the
        // import. Calling them directly shows that they do not rely on the listing having filtered
        // these entries before.
        EXPECT_FALSE (applyPresetFile (prepared.processor.getParameterState(), entry));
        prepared.expectUntouched();
        EXPECT_EQ (readGuardedXmlFile (entry, presetXmlBounds), nullptr);
        EXPECT_EQ (importPresetBank (entry), 0);
    }

    // A link is followed to what it names.
    PreparedProcessor throughLink;
    EXPECT_TRUE (applyPresetFile (throughLink.processor.getParameterState(), linkToReal));
    EXPECT_EQ (allPlainValues (throughLink.processor), allPlainValues (source));
    // The same list as before, so the attempts above neither removed an entry nor added a preset.
    EXPECT_EQ (fileNames (listUserPresetFiles (folder)), juce::StringArray ({ "Link.rynp", "Real.rynp" }));
}

namespace
{
// The safe name before any cut: the refused characters replaced, the ends trimmed.
juce::String uncutSafeName (const juce::String& name)
{
    // A second, simple form of the naming rule, so that the tests do not take their expectation
    // from the function they check. It leaves out the "Untitled" cases, which do not arise for
    // long names.
    auto safe = name;

    for (const auto c : juce::String ("\\/:*?\"<>|"))
        safe = safe.replaceCharacter (c, '_');

    return safe.trim();
}

// A cut name is whole characters from the start of the safe name, as many as
// fit beside "~" and sixteen hex digits.
void expectCutOnACharacterBoundary (const juce::String& name, const juce::String& fileName)
{
    const auto full = uncutSafeName (name);
    const auto base = fileName.upToLastOccurrenceOf (".", false, false);
    // 17 is the length of the ending, "~" and sixteen hex digits. What stands before it must be
    // the start of the uncut name.
    const auto cut = base.dropLastCharacters (17);
    const auto suffix = base.getLastCharacters (17);

    EXPECT_TRUE (suffix.startsWithChar ('~') && suffix.substring (1).containsOnly ("0123456789abcdef")) << suffix;
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (base.toRawUTF8(), static_cast<int> (base.getNumBytesAsUTF8())));
    EXPECT_TRUE (full.startsWith (cut));
    EXPECT_LT (cut.length(), full.length());
    // Shows that the cut is no shorter than necessary: one more character with the same ending has
    // to break a limit. With one-byte letters, 220 and the ending make 237 bytes and a 221st must
    // be too much. With two-byte letters the step is two bytes, so up to one byte of room may stay
    // unused.
    const auto oneMore = full.substring (0, cut.length() + 1) + suffix;
    EXPECT_TRUE (fileNameLimitsBroken (oneMore + ".rynp").isNotEmpty()) << "the cut left out a character that fits";
}

void expectFileForLongName (const juce::File& folder, const LongPresetName& row, const juce::File& file)
{
    EXPECT_EQ (file.getParentDirectory(), folder);
    EXPECT_EQ (fileNameLimitsBroken (file.getFileName()), "");

    // A row that keeps its file name is merely trimmed here, so such rows must not contain
    // characters that get replaced. For the others the exact hash is not checked, just its form;
    // SafeFileNames has fixed examples.
    if (row.keepsItsFileName)
        EXPECT_EQ (file.getFileName(), row.name.trim() + ".rynp");
    else
        expectCutOnACharacterBoundary (row.name, file.getFileName());
}
} // namespace

TEST (PresetFiles, LongNamesGetFileNamesThatFitEachOfItsOwn)
{
    TemporaryHome home;
    const auto folder = getUserPresetFolder();
    const auto rows = longPresetNames();
    // Hides the helper function of the same name for the rest of this test.
    juce::StringArray fileNames;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        const auto file = getPresetFileInFolder (folder, row.name);
        expectFileForLongName (folder, row, file);
        EXPECT_EQ (file.getFileName(), makeSafePresetFileName (row.name) + ".rynp");
        // The answer to "was it shortened?" has to agree with the file name actually given, as
        // other code can ask for it without making the file name.
        EXPECT_EQ (isPresetFileNameShortened (row.name), ! row.keepsItsFileName);
        EXPECT_EQ (getPresetFileInFolder (folder, row.name), file) << "the same name, the same file";
        EXPECT_FALSE (fileNames.contains (file.getFileName(), true)) << "a file shared with another name, also where letter case does not count";
        fileNames.add (file.getFileName());
    }
}

TEST (PresetFiles, LongNamesAreImportedEachIntoAFileOfItsOwnWithTheWholeName)
{
    TemporaryHome home;
    const auto rows = longPresetNames();
    // A different drive value for each row, starting at 0.03 for row 0 and not at 0, so row 4 has
    // 0.15. It ties a file to its row even where two long names begin alike.
    const auto driveOf = [] (size_t row)
    { return 0.03f * static_cast<float> (row + 1); };
    juce::String elements;

    for (size_t i = 0; i < rows.size(); ++i)
    {
        // Built as an XmlElement and not by joining strings, because these names may contain
        // characters that have to be escaped in an attribute.
        juce::XmlElement element (presetTag);
        element.setAttribute ("name", rows[i].name);
        auto* drive = element.createNewChildElement ("PARAMETERS")->createNewChildElement ("PARAM");
        drive->setAttribute ("id", ParameterIDs::drive);
        drive->setAttribute ("value", driveOf (i));
        elements << element.toString (juce::XmlElement::TextFormat().withoutHeader());
    }

    const auto bank = writeText (home.home.getChildFile ("Long.rynb"), bankOf (elements));
    EXPECT_EQ (importPresetBank (bank), static_cast<int> (rows.size()));

    const auto folder = home.presetFolder();
    EXPECT_EQ (listUserPresetFiles (folder).size(), static_cast<int> (rows.size()));
    // Equal to the count in the preset folder, so no preset went to another place in the home.
    EXPECT_EQ (home.home.findChildFiles (juce::File::findFiles, true, "*.rynp").size(), static_cast<int> (rows.size()));

    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE (rows[i].label);
        // The path is worked out again from the full name, as a later save of the same preset
        // would do. A save after an import therefore finds the imported file instead of making a
        // second one.
        const auto file = getPresetFileInFolder (folder, rows[i].name);
        expectFileForLongName (folder, rows[i], file);

        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr) << "not written";
        // The whole name is in the file even where the file name had to be cut. The hash cannot be
        // turned back into the lost part, so this attribute is the one place that still has it.
        EXPECT_EQ (xml->getStringAttribute ("name"), rows[i].name);

        VelmorDeckShaverAudioProcessor processor;
        EXPECT_TRUE (applyPresetFile (processor.getParameterState(), file));
        EXPECT_NEAR (plainValue (processor, ParameterIDs::drive), driveOf (i), 1.0e-4f);
    }

    // Importing again replaces the same files.
    EXPECT_EQ (importPresetBank (bank), static_cast<int> (rows.size()));
    EXPECT_EQ (listUserPresetFiles (folder).size(), static_cast<int> (rows.size()));
}
