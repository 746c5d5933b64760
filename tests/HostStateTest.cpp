/*
 * Saves the processor's parameter state as a binary chunk, restores it whole, damaged or
 * hand-written, and checks what the processor then holds. Small helpers wrap PARAM entries in a
 * root element and pack them, or cut a saved chunk and rewrite its length. An accepted chunk
 * resets the program to 0, gives defaults to parameters it does not name and clamps values that
 * are out of range. A refused chunk leaves values, program, snapshots and undo as they were.
 * Several tests first select program 5, so that the program number tells the two outcomes apart.
 */
#include "CharacterReferenceCases.h"
#include "ProcessorTestSupport.h"
#include "XmlBoundsCases.h"

#include "editor/PresetFiles.h"
#include "engine/ParameterLayout.h"
#include "engine/StateChunk.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace vlm;
using namespace vlm::test;

namespace
{
const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Bytes 4 to 7 hold the text length, lowest byte first: length 0x0102 is written as 02 01 00 00.
// The block is taken by value, so the caller's chunk keeps its own length. It must have at least 8
// bytes, as nothing here checks the size.
juce::MemoryBlock withStoredLength (juce::MemoryBlock block, juce::uint32 length)
{
    auto* bytes = static_cast<juce::uint8*> (block.getData());

    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<juce::uint8> (length >> (8 * i));

    return block;
}

juce::MemoryBlock firstBytes (const juce::MemoryBlock& block, size_t count)
{
    // The count must not exceed the block's size, because the constructor copies that many bytes
    // unchecked.
    return { block.getData(), count };
}

juce::MemoryBlock paramsChunk (const juce::String& children, const juce::String& rootTag = "PARAMETERS")
{
    return makeChunk (header + " <" + rootTag + ">" + children + "</" + rootTag + ">");
}

// Nothing is escaped: the id and the value go into the markup as given, so a case can pass in text
// that is not a number, or markup of its own.
juce::String param (const juce::String& id, const juce::String& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated. With a header,
// the magic and a matching length replace the first 8 bytes: 4096 bytes store the length 4087,
// which is the size less 8 header bytes and one closing byte. That gets the random text past the
// header checks and into the XML reader.
juce::MemoryBlock randomBytes (int size, juce::int64 seed, bool withHeader)
{
    juce::Random random (seed);
    juce::MemoryBlock block (static_cast<size_t> (size));
    random.fillBitsRandomly (block.getData(), block.getSize());

    if (withHeader)
    {
        block.copyFrom ("VC2!", 0, 4);
        block = withStoredLength (block, static_cast<juce::uint32> (size - 9));
    }

    return block;
}

// Every parameter finite and inside its range, both as the audio thread reads
// it and as the next saved chunk holds it.
void expectEveryValueUsable (VelmorDeckShaverAudioProcessor& processor)
{
    auto& state = processor.getParameterState();

    for (const auto* id : ParameterIDs::all)
    {
        const auto& range = state.getParameter (id)->getNormalisableRange();
        const auto value = plainValue (processor, id);
        EXPECT_TRUE (std::isfinite (value)) << id;
        EXPECT_GE (value, range.start) << id;
        EXPECT_LE (value, range.end) << id;
    }

    const auto saved = saveState (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    // A fatal assertion in a helper leaves just the helper. The calling loop goes on with its next
    // case.
    ASSERT_NE (xml, nullptr);

    for (auto* child : xml->getChildIterator())
    {
        if (auto* parameter = state.getParameter (child->getStringAttribute ("id")))
        {
            const auto value = static_cast<float> (child->getDoubleAttribute ("value"));
            EXPECT_TRUE (std::isfinite (value));
            EXPECT_GE (value, parameter->getNormalisableRange().start);
            EXPECT_LE (value, parameter->getNormalisableRange().end);
        }
    }
}
} // namespace

TEST (HostState, ChunkLayout)
{
    VelmorDeckShaverAudioProcessor processor;
    const auto chunk = saveState (processor);
    const auto* bytes = static_cast<const char*> (chunk.getData());

    ASSERT_GT (chunk.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    // The 9 bytes around the text are 4 of magic, 4 of length and the closing zero. The stored
    // length counts the text alone, so a 1009-byte chunk stores 1000.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), chunk.getSize() - 9);
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 (bytes + 8, static_cast<int> (chunk.getSize() - 9));
    EXPECT_TRUE (text.startsWith (header + " <PARAMETERS>")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 0);
    // The count is asserted before the search by id. Together they show that each parameter has an
    // entry and that nothing else was written.
    ASSERT_EQ (xml->getNumChildElements(), 14);

    for (const auto* id : ParameterIDs::all)
    {
        SCOPED_TRACE (id);
        const auto* child = xml->getChildByAttribute ("id", id);
        ASSERT_NE (child, nullptr);
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getNumAttributes(), 2);
        EXPECT_EQ (child->getNumChildElements(), 0);
        EXPECT_FLOAT_EQ (static_cast<float> (child->getDoubleAttribute ("value")), plainValue (processor, id));
    }
}

TEST (HostState, SavingTwiceGivesTheSameChunkAndOverwritesTheBlock)
{
    VelmorDeckShaverAudioProcessor processor;
    setPlainParameterValue (processor.getParameterState(), ParameterIDs::tone, 0.37f);

    // The 43 bytes are the 42 characters and their terminating zero. If saving appended to the
    // block instead of replacing its content, the comparison would fail and the first byte would
    // still be 'l'.
    juce::MemoryBlock block ("left over from before, longer than nothing", 43);
    processor.getStateInformation (block);
    EXPECT_EQ (block, saveState (processor));
    EXPECT_EQ (static_cast<const char*> (block.getData())[0], 'V');
}

TEST (HostState, RoundTripIntoANewInstance)
{
    VelmorDeckShaverAudioProcessor source;
    source.loadFactoryPreset (23);
    setPlainParameterValue (source.getParameterState(), ParameterIDs::drive, 0.77f);
    setPlainParameterValue (source.getParameterState(), ParameterIDs::autoGain, 1.0f);
    setPlainParameterValue (source.getParameterState(), ParameterIDs::lowGuard, 4.0f);
    const auto expected = allPlainValues (source);

    VelmorDeckShaverAudioProcessor restored;
    // The target starts on another program and on slot B. Without that, the checks for program 0
    // and snapshot 0 below would also pass if restoring reset neither.
    restored.setCurrentProgram (40);
    restored.selectSnapshotB();
    restoreState (restored, saveState (source));

    EXPECT_EQ (allPlainValues (restored), expected);
    EXPECT_EQ (restored.getCurrentProgram(), 0);
    EXPECT_EQ (restored.getActiveSnapshot(), 0);
    EXPECT_EQ (saveState (restored), saveState (source));

    // Both slots hold the restored sound.
    restored.selectSnapshotB();
    EXPECT_EQ (allPlainValues (restored), expected);
}

TEST (HostState, RootNameIsMatchedIgnoringCase)
{
    VelmorDeckShaverAudioProcessor processor;
    processor.setCurrentProgram (5);
    // The program moved away from 0 just before, so reading 0 afterwards shows that the chunk with
    // the lower-case root was taken, not skipped.
    restoreState (processor, paramsChunk (param ("drive", "0.8"), "parameters"));

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::drive), 0.8f);

    // The state keeps its own type, so the next chunk is written as usual.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (saveState (processor).getData()) + 8);
    EXPECT_TRUE (text.contains ("<PARAMETERS>")) << text;
}

TEST (HostState, ARepeatedAttributeGivesTheSameValueAfterSavingAgain)
{
    // The first of two equal attributes decides, even when it is broken: "0.g" is not a number, so
    // character gets its default 0.5 and not the 0.9 that follows. With two identifiers the first
    // also wins, so 0.3 goes to character.
    const struct
    {
        const char* name;
        juce::String entry;
        float expected;
    } cases[] = {
        { "two numbers: the first counts", "<PARAM id=\"character\" value=\"0.2\" value=\"0.9\"/>", 0.2f },
        { "a broken one first: the default", "<PARAM id=\"character\" value=\"0.g\" value=\"0.9\"/>", 0.5f },
        { "the identifier twice", "<PARAM id=\"character\" id=\"drive\" value=\"0.3\"/>", 0.3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VelmorDeckShaverAudioProcessor processor;
        restoreState (processor, paramsChunk (c.entry));
        EXPECT_NEAR (plainValue (processor, ParameterIDs::character), c.expected, 1.0e-6f);

        // A project saved now and opened again sounds the same.
        VelmorDeckShaverAudioProcessor reopened;
        restoreState (reopened, saveState (processor));
        EXPECT_EQ (allPlainValues (reopened), allPlainValues (processor));
        EXPECT_EQ (saveState (reopened), saveState (processor));
    }
}

TEST (HostState, PartialTreeGivesDefaultsForTheRest)
{
    VelmorDeckShaverAudioProcessor processor;
    restoreState (processor, paramsChunk (param ("drive", "0.8") + param ("mode", "3")));

    // Parameters the chunk does not name are compared with the layout's defaults: a partial state
    // resets them.
    for (const auto* id : ParameterIDs::all)
    {
        const auto id_ = juce::String (id);
        const auto expected = id_ == "drive" ? 0.8f : id_ == "mode" ? 3.0f
                                                                    : layoutDefault (processor, id);
        EXPECT_FLOAT_EQ (plainValue (processor, id), expected) << id;
    }
}

TEST (HostState, UnreadableChunksChangeNothing)
{
    VelmorDeckShaverAudioProcessor reference;
    const auto good = saveState (reference);
    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[3] = '?';

    // Each entry breaks one stage of reading: the header, the stored length, the parsing or the
    // root's name. With the top bit set, the length is negative when read as a signed int. The
    // longer root name shows that the name must match as a whole, not just at its start.
    const std::pair<const char*, juce::MemoryBlock> chunks[] {
        { "empty", {} },
        { "magic and length only", firstBytes (good, 8) },
        { "wrong magic", wrongMagic },
        { "stored length 0", withStoredLength (good, 0) },
        { "stored length with the top bit set", withStoredLength (good, 0x80000000u | static_cast<juce::uint32> (good.getSize() - 9)) },
        { "text that is not XML", makeChunk ("just some words") },
        { "another root element", makeChunk (header + " <PARAMETERSX><PARAM id=\"drive\" value=\"0.1\"/></PARAMETERSX>") },
        { "a preset file's root", makeChunk (header + " <VelmorShaverRynPreset name=\"x\"><PARAMETERS/></VelmorShaverRynPreset>") },
        { "truncated inside the text", firstBytes (good, good.getSize() / 2) },
    };

    for (const auto& [name, chunk] : chunks)
    {
        SCOPED_TRACE (name);
        VelmorDeckShaverAudioProcessor processor;
        processor.setCurrentProgram (5);
        // Slot A is recorded before the switch to B and the edit there, so that the last check of
        // the loop can tell whether a refused chunk touched the slot that was not active.
        const auto slotA = allPlainValues (processor);
        processor.selectSnapshotB();
        processor.beginUndoTransaction();
        setPlainParameterValue (processor.getParameterState(), ParameterIDs::drive, 0.9f);
        // copyState() first writes pending parameter values into the value tree. The drive edit
        // thus reaches the undo history now and not at some later timer tick, and canUndo() has
        // something to report below.
        processor.getParameterState().copyState();
        const auto before = allPlainValues (processor);

        restoreState (processor, chunk);
        // A null pointer with a positive size must be refused as well, before any of the 100
        // claimed bytes is read.
        processor.setStateInformation (nullptr, 100);

        EXPECT_EQ (allPlainValues (processor), before);
        EXPECT_EQ (processor.getCurrentProgram(), 5);
        EXPECT_EQ (processor.getActiveSnapshot(), 1);
        EXPECT_TRUE (processor.canUndo());

        processor.selectSnapshotA();
        EXPECT_EQ (allPlainValues (processor), slotA);
    }
}

TEST (HostState, HostileChunksNeverLeaveAParameterUnusable)
{
    // When checkedID is null, no single value is compared. The case then relies on the range check
    // that runs after each restore, and on the program number if accepted is set.
    struct Case
    {
        const char* name;
        juce::MemoryBlock chunk;
        std::optional<bool> accepted; // unset where either outcome is sound
        const char* checkedID = nullptr;
        float expected = 0.0f;
    };

    // Program 60 gives input the value -2.2, which is not its default of 0. The cases built from
    // this chunk can therefore see that its values really arrived.
    VelmorDeckShaverAudioProcessor reference;
    reference.loadFactoryPreset (60);
    const auto good = saveState (reference);
    // The drive entry sits at the bottom of the nest, so the depth is the levels plus root and
    // PARAM. With maxStateNesting - 2 levels that is exactly the limit, and the chunk is taken.
    // Drive still reads 0.25, its default, because an entry that is not a direct child of the root
    // does not count.
    const auto deep = [] (int levels, const juce::String& open, const juce::String& close)
    {
        return paramsChunk (juce::String::repeatedString (open, levels) + param ("drive", "0.4") + juce::String::repeatedString (close, levels));
    };

    const char brokenUtf8[] = "<PARAMETERS><PARAM id=\"drive\" value=\"0.4\"/><X a=\"\xc3\x28 \xf0\x28\x8c\"/>\xf4</PARAMETERS>\xf0";

    // Deep nesting in raw bytes (a juce::String would rewrite the broken ones),
    // hidden from a byte-wise scan by sequences that are not well-formed UTF-8.
    const auto rawDeep = [] (const std::string& piece)
    {
        // Built as a std::string and passed on with its size, because one of the pieces contains a
        // zero byte that would end a C string.
        std::string text = "<PARAMETERS>";

        for (int i = 0; i < 50000; ++i)
            text += piece;

        text += "</PARAMETERS>";
        return makeChunk (text.data(), text.size());
    };

    const char wellFormedUtf8[] = "<PARAMETERS><PARAM id=\"drive\" value=\"0.4\"/><X a=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"/>\xed\x9f\xbf\xf4\x8f\xbf\xbf</PARAMETERS>";

    // Counts built from a bound land exactly on it: maxElements - 2 bias entries, one more entry
    // and the root make maxElements. Text that is no finite double falls back to the default, so
    // output "1e400" gives 0. A finite number is clamped instead: "1e39" is too big for a float
    // but gives the top of the range, 12. Then the value snaps to a step, as drive 0.1234 becomes
    // 0.123 and mode 2.6 becomes 3. A stored length beyond the chunk is cut to what is there, so
    // input still reads -2.2.
    const std::vector<Case> cases {
        { "random bytes", randomBytes (4096, 1, false), false },
        { "random text after a valid header", randomBytes (4096, 2, true), {} },
        { "cut one byte short of its zero", firstBytes (good, good.getSize() - 1), true, "input", -2.2f },
        { "cut inside the closing tag", firstBytes (good, good.getSize() - 3), {} },
        { "cut to nine bytes", firstBytes (good, 9), false },
        { "stored length far beyond the chunk", withStoredLength (good, 0x7fffffffu), true, "input", -2.2f },
        { "deeply nested, never closed", paramsChunk (juce::String::repeatedString ("<a>", 200000)), false },
        { "deeply nested and closed", deep (100000, "<a>", "</a>"), false },
        { "nested beyond the limit", deep (maxStateNesting, "<a>", "</a>"), false },
        { "nested within the limit", deep (maxStateNesting - 2, "<a>", "</a>"), true, "drive", 0.25f },
        { "closing tags hidden in attribute values", deep (50000, "<a x=\"</a></a>\" y='</a>'>", "</a>"), false },
        { "closing tags hidden in comments", deep (50000, "<a><!--</a>-->", "</a>"), false },
        { "tags after a tag's parse error", deep (50000, "<a \"x\">", ""), false },
        { "markup inside an unknown entity", paramsChunk ("&" + juce::String::repeatedString ("<a>", 100000) + ";"), false },
        { "processing instruction among the parameters", paramsChunk (param ("drive", "0.4") + "<?p?>x"), false },
        { "processing instruction in a child, text after it", paramsChunk ("<a><?p?>y</a>" + param ("drive", "0.4")), false },
        { "document type with nested entities",
          makeChunk (header + "<!DOCTYPE PARAMETERS [<!ENTITY a \"&b;&b;\"><!ENTITY b \"&a;&a;\">]><PARAMETERS>&a;</PARAMETERS>"),
          false },
        { "many parameters", paramsChunk (juce::String::repeatedString (param ("bias", "0.5"), stateXmlBounds.maxElements - 2) + param ("bias", "-0.5")), true, "bias", -0.5f },
        { "long value text", paramsChunk (param ("tone", juce::String::repeatedString ("7", stateXmlBounds.maxValueLength))), true },
        { "many attributes", paramsChunk ("<PARAM id=\"mix\" value=\"0.3\" " + juce::String::repeatedString ("a=\"1\" ", stateXmlBounds.maxAttributesPerElement - 2) + "/>"), true, "mix", 0.3f },
        { "unknown identifiers", paramsChunk (param ("volume", "nan") + param ("Drive", "2") + param ("drive", "0.6")), true, "drive", 0.6f },
        { "duplicate entries: the last one counts", paramsChunk (param ("drive", "0.1") + param ("drive", "0.7")), true, "drive", 0.7f },
        { "duplicate entries, the last one broken", paramsChunk (param ("drive", "0.1") + param ("drive", "nan")), true, "drive", 0.25f },
        { "not a number", paramsChunk (param ("ceiling", "loud")), true, "ceiling", -0.3f },
        { "empty value", paramsChunk (param ("ceiling", "")), true, "ceiling", -0.3f },
        { "number with trailing text", paramsChunk (param ("ceiling", "-3dB")), true, "ceiling", -0.3f },
        { "hexadecimal", paramsChunk (param ("mix", "0x1")), true, "mix", 1.0f },
        { "nan", paramsChunk (param ("drive", "nan")), true, "drive", 0.25f },
        { "NaN in a choice", paramsChunk (param ("lowGuard", "NaN")), true, "lowGuard", 2.0f },
        { "infinity", paramsChunk (param ("input", "inf")), true, "input", 0.0f },
        { "negative infinity", paramsChunk (param ("output", "-inf")), true, "output", 0.0f },
        { "overflows a double", paramsChunk (param ("output", "1e400")), true, "output", 0.0f },
        { "exponent longer than the reader's int", paramsChunk (param ("output", "1e0000777777777777")), true, "output", 0.0f },
        { "exponent behind many zeros", paramsChunk (param ("mix", "1e-000000000000001")), true, "mix", 0.1f },
        { "overflows a float", paramsChunk (param ("output", "1e39")), true, "output", 12.0f },
        { "above the range", paramsChunk (param ("input", "30")), true, "input", 24.0f },
        { "below the range", paramsChunk (param ("ceiling", "-100")), true, "ceiling", -12.0f },
        { "between steps", paramsChunk (param ("drive", "0.1234")), true, "drive", 0.123f },
        { "choice between indices", paramsChunk (param ("mode", "2.6")), true, "mode", 3.0f },
        { "choice out of range", paramsChunk (param ("oversampling", "-7")), true, "oversampling", 0.0f },
        { "switch half way", paramsChunk (param ("bypass", "0.5")), true, "bypass", 1.0f },
        { "white space around a number", paramsChunk (param ("mix", " 0.5 ")), true, "mix", 0.5f },
        { "binary value", paramsChunk ("<PARAM id=\"mix\" base64:value=\"" + juce::MemoryBlock ("0.5", 3).toBase64Encoding() + "\"/>"), true, "mix", 1.0f },
        { "value on another element type", paramsChunk ("<FOO id=\"drive\" value=\"nan\"/>"), true, "drive", 0.25f },
        { "text inside the root", paramsChunk ("hello" + param ("drive", "0.4") + "world"), true, "drive", 0.4f },
        { "broken UTF-8", makeChunk (brokenUtf8, std::strlen (brokenUtf8)), false },
        { "closing tags after cut UTF-8 sequences", rawDeep ("<a>\xc3</a>"), false },
        { "quotes after cut UTF-8 sequences", rawDeep ("<a b=\"\xc3\"/>\">"), false },
        { "tags spelled in over-long UTF-8", rawDeep ("\xc0\xbc"
                                                      "a\xc0\xbe"),
          false },
        { "nesting after a zero inside a UTF-8 sequence", rawDeep (std::string ("\xc3\0", 2) + "<a>"), false },
        { "well-formed UTF-8", makeChunk (wellFormedUtf8, std::strlen (wellFormedUtf8)), true, "drive", 0.4f },
        { "empty root", makeChunk (header + " <PARAMETERS/>"), true, "output", 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VelmorDeckShaverAudioProcessor processor;
        processor.setCurrentProgram (5);

        restoreState (processor, c.chunk);

        // An accepted chunk resets the program to 0 and a refused one leaves the 5 set above.
        // Cases with no fixed outcome skip this check.
        if (c.accepted.has_value())
        {
            EXPECT_EQ (processor.getCurrentProgram(), *c.accepted ? 0 : 5);
        }

        if (c.checkedID != nullptr)
        {
            EXPECT_NEAR (plainValue (processor, c.checkedID), c.expected, 1.0e-5f);
        }

        // Runs for refused chunks too, so a chunk that is given up half way cannot leave an odd
        // value behind unnoticed.
        expectEveryValueUsable (processor);
    }
}

namespace
{
// Calls the processor's own restoreState(), which reports whether the state was taken. The host's
// entry point, setStateInformation(), returns nothing.
bool restoreText (VelmorDeckShaverAudioProcessor& processor, const std::string& text)
{
    const auto chunk = makeChunk (text.data(), text.size());
    return processor.restoreState (chunk.getData(), static_cast<int> (chunk.getSize()));
}
} // namespace

TEST (HostState, InputAtTheReadersBoundsIsTakenAndBeyondThemChangesNothing)
{
    // Drive 0.4 is part of the opening text. A taken case can be recognised by it whatever else
    // the case adds, and 0.4 differs from the default 0.25.
    const XmlFrame frame { (header + " <PARAMETERS>" + param ("drive", "0.4")).toStdString(), "</PARAMETERS>", 2, 2 };

    for (const auto& c : makeXmlBoundsCases (stateXmlBounds, frame))
    {
        SCOPED_TRACE (c.name);
        PreparedProcessor prepared;
        auto& processor = prepared.processor;
        EXPECT_EQ (restoreText (processor, c.text), c.taken);

        if (c.taken)
        {
            EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::drive), 0.4f);
            EXPECT_EQ (processor.getCurrentProgram(), 0);

            // What the host saves now opens again: the state never outgrows the reader.
            const auto saved = saveState (processor);
            VelmorDeckShaverAudioProcessor reopened;
            EXPECT_TRUE (reopened.restoreState (saved.getData(), static_cast<int> (saved.getSize())));
            EXPECT_EQ (allPlainValues (reopened), allPlainValues (processor));
            continue;
        }

        // Reached by refused cases alone, as the branch for taken ones ends in continue.
        prepared.expectUntouched();
    }
}

TEST (HostState, CharacterReferencesBeyondUnicodeAreRefused)
{
    // The reference in an attribute of the root, in a parameter's identifier
    // and in a value, each beside a drive the state sets.
    const std::vector<std::pair<std::string, std::string>> places {
        { "root attribute", "<PARAMETERS note=\"x{}\">" },
        { "parameter id", "<PARAMETERS><PARAM id=\"{}\" value=\"0.5\"/>" },
        { "value", "<PARAMETERS><PARAM id=\"note\" value=\"{}\"/>" },
    };

    for (const auto& c : makeCharacterReferenceCases())
    {
        for (const auto& [place, opening] : places)
        {
            // Each reference is tried in all three places, since a reader could check values and
            // still miss identifiers or the root's attributes.
            SCOPED_TRACE (c.name + " in a " + place);
            // The openings leave the root element open. The drive entry and the closing tag are
            // added here, after the reference has been put in place of the braces.
            const auto text = header.toStdString() + " " + withReference (opening, c.text) + param ("drive", "0.4").toStdString() + "</PARAMETERS>";

            PreparedProcessor prepared;
            EXPECT_EQ (restoreText (prepared.processor, text), c.taken);

            if (c.taken)
                EXPECT_FLOAT_EQ (plainValue (prepared.processor, ParameterIDs::drive), 0.4f);
            else
                prepared.expectUntouched();
        }
    }
}

TEST (HostState, EveryFactoryProgramsStateIsTaken)
{
    VelmorDeckShaverAudioProcessor source;

    for (int i = 0; i < source.getNumPrograms(); ++i)
    {
        SCOPED_TRACE (i);
        source.loadFactoryPreset (i);
        const auto chunk = saveState (source);

        VelmorDeckShaverAudioProcessor restored;
        EXPECT_TRUE (restored.restoreState (chunk.getData(), static_cast<int> (chunk.getSize())));
        EXPECT_EQ (allPlainValues (restored), allPlainValues (source));
    }
}

namespace
{
// A value as a text of 17 significant digits, as exact as a double can be
// written, or as the shortest text that names the value's float, as people
// write values by hand.
juce::String exactText (double value)
{
    // 40 characters are ample: sign, 17 digits, point and an exponent such as e+308 come to 24,
    // and the zero follows.
    char text[40];
    std::snprintf (text, sizeof (text), "%.17g", value);
    return text;
}

juce::String shortText (float value)
{
    char text[40];
    // Nine significant digits are enough to name any float, and %g drops trailing zeros. So 0.5
    // gives "0.5", while the float nearest 0.1 gives "0.100000001" here and "0.10000000149011612"
    // at 17 digits.
    std::snprintf (text, sizeof (text), "%.9g", static_cast<double> (value));
    return text;
}

struct ValueCase
{
    // Just the pointer is kept, so the identifier's characters must outlive the case.
    const char* id;
    juce::String text;
};

// For each parameter its extremes, its default and the float steps around
// them, and every value the factory programs give it; each at 17 significant
// digits and in its short form.
std::vector<ValueCase> makeValueCases (VelmorDeckShaverAudioProcessor& processor)
{
    std::vector<ValueCase> cases;
    auto& state = processor.getParameterState();

    // Holds the pairs already added. Values such as 0.5 read the same in both forms, and factory
    // programs share many values, so without it the slow restore loop would repeat itself.
    std::set<std::pair<juce::String, juce::String>> seen;

    auto add = [&cases, &seen] (const char* id, float value)
    {
        for (const auto& text : { exactText (static_cast<double> (value)), shortText (value) })
            if (seen.insert ({ id, text }).second)
                cases.push_back ({ id, text });
    };

    for (const auto* id : ParameterIDs::all)
    {
        const auto& range = state.getParameter (id)->getNormalisableRange();

        // Going one float step past either end gives values just outside the range, which must be
        // clamped. For drive's end of 1 the steps are 0.99999994 and 1.0000001.
        for (const auto value : { range.start, range.end, layoutDefault (processor, id) })
        {
            add (id, value);
            add (id, std::nextafter (value, range.start - 1.0f));
            add (id, std::nextafter (value, range.end + 1.0f));
        }
    }

    for (const auto& preset : processor.getFactoryPresets())
        for (const auto& value : preset.values)
            add (value.parameterID, value.value);

    return cases;
}

// What the parameter holds, in the text the framework writes for it.
juce::String heldText (VelmorDeckShaverAudioProcessor& processor, const char* id)
{
    // Converts the float to a double and then to text, so that the caller can compare strings
    // exactly. A comparison with a tolerance would miss a changed last digit.
    return juce::var (static_cast<double> (plainValue (processor, id))).toString();
}

// Every entry of a saved chunk holds exactly what its parameter holds.
void expectStateHoldsTheParameters (VelmorDeckShaverAudioProcessor& processor, const juce::MemoryBlock& saved)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumChildElements(), static_cast<int> (std::size (ParameterIDs::all)));

    for (auto* child : xml->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        EXPECT_EQ (child->getStringAttribute ("value"), heldText (processor, id.toRawUTF8())) << id;
    }
}
} // namespace

// A state or preset holds values as text, which the framework parses to a
// double; the parameter holds a float. The restored state must hold the
// parameter's own value, or saving again changes the text (by hand-written
// texts everywhere, and by every text on Windows, whose framework build parses
// the last digit loosely) and hosts that compare states see a changed project.
TEST (HostState, RestoredAndLoadedValuesSaveAsTheParametersHoldThem)
{
    // The three processors serve all cases. Nothing carries over from one case to the next,
    // because each chunk or preset names one parameter and the others return to their defaults.
    VelmorDeckShaverAudioProcessor restored, reopened, loaded;
    const juce::TemporaryFile presetFile (".rynp");

    for (const auto& c : makeValueCases (restored))
    {
        SCOPED_TRACE (juce::String (c.id) + " = " + c.text);
        const auto children = param (c.id, c.text);

        restoreState (restored, paramsChunk (children));
        const auto saved = saveState (restored);
        expectStateHoldsTheParameters (restored, saved);

        // Restoring what was saved, into another instance or the same one, gives the same bytes.
        restoreState (reopened, saved);
        EXPECT_EQ (saveState (reopened), saved);
        restoreState (restored, saved);
        // Moves the parameters away first, so that the last restore has real changes to make and
        // is not just a repeat of the state already held.
        restored.setCurrentProgram (9);
        restoreState (restored, saved);
        EXPECT_EQ (saveState (restored), saved);

        ASSERT_TRUE (presetFile.getFile().replaceWithText (header + "<VelmorShaverRynPreset><PARAMETERS>" + children + "</PARAMETERS></VelmorShaverRynPreset>"));
        ASSERT_TRUE (vlm::ui::applyPresetFile (loaded.getParameterState(), presetFile.getFile()));
        EXPECT_EQ (saveState (loaded), saved);
    }
}

// The framework decodes an attribute named "base64:..." into a block of the
// size its text names, allocated before anything is decoded: a chunk of a few
// bytes could make the host's call throw ("-1.") or stall on gigabytes.
TEST (HostState, BinaryAttributesAreTakenOnlyWhenTheyHoldWhatTheyClaim)
{
    struct Case
    {
        const char* value;
        bool taken;
    };

    // The number before the point claims a size in bytes, and the characters after it must hold
    // that many. Four characters of 6 bits hold 3 bytes, so "3.AAAA" fits and "4.AAAA" does not.
    // The last two values become "-1." once their character references are resolved, so the check
    // has to judge the resolved text and not the raw markup.
    const Case cases[] {
        { "3.AAAA", true },
        { "0.", true },
        { "AAAA", true }, // no size: it stays text
        { "-1.", false },
        { "2000000000.", false },
        { "4.AAAA", false },
        { "1e9.AAAA", false },
        { " 3.AAAA", false },
        { "-1&#46;", false },
        { "&#45;1.", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);

        // The attribute is tried on a parameter's entry and on an unrelated element, because the
        // framework decodes it wherever it stands in the tree.
        for (const auto& children : { "<PARAM id=\"drive\" value=\"0.4\" base64:x=\"" + juce::String (c.value) + "\"/>",
                                      "<PARAM id=\"drive\" value=\"0.4\"/><Other base64:value=\"" + juce::String (c.value) + "\"/>" })
        {
            VelmorDeckShaverAudioProcessor processor;
            processor.setCurrentProgram (5);
            const auto before = allPlainValues (processor);

            const auto chunk = paramsChunk (children);
            EXPECT_EQ (processor.restoreState (chunk.getData(), static_cast<int> (chunk.getSize())), c.taken);

            if (c.taken)
            {
                EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::drive), 0.4f);
                continue;
            }

            EXPECT_EQ (allPlainValues (processor), before);
            EXPECT_EQ (processor.getCurrentProgram(), 5);
        }
    }
}
