/*
 * Works a plugin's header bar as a user would, with clicks sent through its window and direct
 * calls to the static steps behind its dialogs, and then checks the controls, the processor's
 * parameters and the files on disk. The fixture supplies the header, its processor and a temporary
 * home that holds the user preset folder; factory loads that the header asks for are collected in
 * factoryLoads. Selections and dialogs take effect on later messages, so a test acts, pumps
 * messages or waits, and only then looks at the result. Tests that operate a file chooser first
 * require the framework's own one, since they press its buttons and read its fields. Names
 * starting with "~" run through many of the saving tests, with StrayFiles watching where a misread
 * name would end up.
 */
#include "FileSizeLimit.h"
#include "HeaderBarTestSupport.h"
#include "PresetNameCases.h"
#include "WorkingFolder.h"

#include "engine/GuardedXml.h"

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#endif

using namespace vlm;
using namespace vlm::ui;
using namespace vlm::test;

namespace
{
// Ends each save confirmation. The tests compare whole messages, so a change of this wording in
// the header has to be matched here.
const juce::String saveQuestion = "Save the current settings as a User Bank preset?";
} // namespace

TEST_F (HeaderBarTest, LayoutAtEditorWidth)
{
    // Areas are x, y, width and height inside the header. Controls 40 high start at y 14 and
    // Bypass, 44 high, at y 12, which centres both in 68 pixels. Neighbours stand 4 to 6 pixels
    // apart, except for the 40 between Menu, which ends at 865 + 46 = 911, and Bypass at 951.
    const std::pair<const char*, juce::Rectangle<int>> expected[] {
        { "Factory Bank", { 223, 14, 88, 40 } },
        { "presets", { 317, 14, 214, 40 } },
        { "<", { 536, 14, 18, 40 } },
        { ">", { 558, 14, 18, 40 } },
        { "Browser", { 581, 14, 50, 40 } },
        { "Save", { 637, 14, 46, 40 } },
        { "Load", { 689, 14, 46, 40 } },
        { "Undo", { 741, 14, 38, 40 } },
        { "Redo", { 785, 14, 38, 40 } },
        { "Init", { 829, 14, 30, 40 } },
        { "Menu", { 865, 14, 46, 40 } },
        { "Bypass", { 951, 12, 70, 44 } },
        { "oversampling", { 1027, 14, 54, 40 } },
    };

    // Turns a row's label into a component. "presets" and "oversampling" are labels of this table
    // only; names not handled here are looked up as the text of a button.
    const auto bounds = [this] (const juce::String& name) -> juce::Rectangle<int>
    {
        if (name == "Factory Bank")
            return bankBox().getBounds();
        if (name == "presets")
            return presetBox().getBounds();
        if (name == "Bypass")
            return findChild<juce::ToggleButton> (*header)->getBounds();
        // The oversampling box is found by its place among the header's children, index 12. A
        // child added before it shifts that index, and the cast then gives null or another box, so
        // the uses of 12 in these tests must move with it.
        if (name == "oversampling")
            return dynamic_cast<juce::ComboBox*> (header->getChildComponent (12))->getBounds();
        return button (name).getBounds();
    };

    for (const auto& [name, area] : expected)
        EXPECT_EQ (bounds (name), area) << name;

    const auto image = renderComponent (*header, "header-bar");
    EXPECT_TRUE (coloursClose (image.getPixelAt (5, 67), juce::Colour (0xff3a5268)));
    // The expected colour is rebuilt by hand: at y 30 of 68 the vertical gradient is 30 / 68,
    // about 0.44, of the way from the first colour to the second, and a translucent layer of alpha
    // 0x24, about 14 percent, lies on top. The tolerance of 3 leaves room for rounding in the
    // renderer.
    EXPECT_TRUE (coloursClose (image.getPixelAt (210, 30), juce::Colour (0xff17304a).interpolatedWith (juce::Colour (0xff081827), 30.0f / 68.0f).overlaidWith (juce::Colour (0x2433b7ff)), 3));
}

TEST_F (HeaderBarTest, NarrowHeadersGiveControlsNoRoom)
{
    // One header is too narrow and the other too short. A control counts as hidden when either
    // side of its area is zero, since the layout may run out of width or of height.
    for (const auto& size : { juce::Point<int> (32, 68), juce::Point<int> (1100, 16) })
    {
        SCOPED_TRACE (size.toString());
        // Setting a new size lays the children out at once, so their bounds can be read without
        // pumping messages.
        header->setSize (size.x, size.y);

        for (auto* child : header->getChildren())
            EXPECT_TRUE (child->getWidth() == 0 || child->getHeight() == 0) << child->getBounds().toString();

        // Only the background and its two lines: no title plate.
        const auto image = renderComponent (*header, "header-bar-narrow");
        EXPECT_FALSE (areaHasColour (image, image.getBounds(), juce::Colour (0xfff1f7ff)));
    }

    // Less than 136 pixels after the Menu button: no gap, Bypass first.
    header->setSize (1030, 68);
    // Menu ends at 911, so Bypass starts 6 pixels later at 917 and keeps its full width of 70. It
    // ends at 987, the oversampling box follows at 993, and only that box gives way: 18 pixels
    // instead of its usual 54.
    EXPECT_EQ (findChild<juce::ToggleButton> (*header)->getBounds(), juce::Rectangle<int> (917, 12, 70, 44));
    EXPECT_EQ (header->getChildComponent (12)->getBounds(), juce::Rectangle<int> (993, 14, 18, 40));
}

TEST_F (HeaderBarTest, UndoRedoInitAndTheAttachedControls)
{
    // The box's item ID is the plain value plus one, because a ComboBox uses ID 0 for "nothing
    // selected". Value 2 therefore has to show as ID 3.
    setPlainParameterValue (processor.getParameterState(), ParameterIDs::oversampling, 2.0f);
    TestWindow::pumpMessages (60);
    EXPECT_EQ (dynamic_cast<juce::ComboBox*> (header->getChildComponent (12))->getSelectedId(), 3);

    clickThroughPeer (button ("Init"));
    // Index -1 stands for a state that belongs to no factory program. The oversampling value set
    // to 2 above must also be back at 1, which shows that Init resets the parameters and not only
    // the index.
    EXPECT_EQ (processor.getCurrentPresetIndex(), -1);
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::oversampling), 1.0f);

    clickThroughPeer (*findChild<juce::ToggleButton> (*header));
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::bypass), 1.0f);

    // Callbacks without a target do nothing.
    HeaderBar bare (processor.getParameterState(), &processor.getFactoryPresets(), {}, {}, {}, {}, {}, {});
    // This header is in no window, so there is no peer to click through and the buttons are
    // triggered directly.
    for (const auto* text : { "Undo", "Redo", "Init" })
        findButton (bare, text)->triggerClick();
    // triggerClick only posts a message, so the clicks really happen here. Without this pump the
    // header would be destroyed at the end of the test with its buttons untried.
    TestWindow::pumpMessages();
}

//==============================================================================
TEST_F (HeaderBarTest, StepButtonsWrapAndLoadThroughTheProcessor)
{
    // Item IDs in the factory list are the program index plus one, so program 0 is ID 1. Its row
    // reads just "Init", while the row after it is built as category, " - " and name.
    EXPECT_EQ (presetBox().getSelectedId(), 1);
    EXPECT_EQ (presetBox().getText(), "Init");
    EXPECT_EQ (presetTexts()[1], juce::String (processor.getFactoryPresets()[1].category) + " - " + processor.getFactoryPresets()[1].name);

    // Starts from slot B so that the check for slot 0 below means something: a factory load has to
    // bring the compare slots back to A.
    processor.selectSnapshotB();
    clickThroughPeer (button ("<"));
    // Stepping back from program 0 wraps to the last of the 70 programs, index 69. The forward
    // step afterwards wraps the other way, from 69 to 0.
    EXPECT_EQ (factoryLoads, std::vector<int> { 69 });
    EXPECT_EQ (processor.getCurrentPresetIndex(), 69);
    EXPECT_EQ (processor.getActiveSnapshot(), 0);

    clickThroughPeer (button (">"));
    EXPECT_EQ (factoryLoads, (std::vector<int> { 69, 0 }));

    // The item already selected loads nothing again.
    presetBox().setSelectedId (1, juce::sendNotification);
    // The step to program 0 left the box on ID 1, and a ComboBox reports a selection only when it
    // changes. The pump gives a wrongly sent notification the chance to arrive before the loads
    // are counted.
    TestWindow::pumpMessages();
    EXPECT_EQ (factoryLoads.size(), 2u);
}

TEST_F (HeaderBarTest, SwitchingBanksLoadsNothing)
{
    writePreset ("Warm.rynp", 0.7f);
    // Every parameter is recorded, so that a load caused by either switch of bank shows up even if
    // it changes only one of them.
    const auto before = allPlainValues (processor);

    bankBox().setSelectedId (2, juce::sendNotification);
    // sendNotification reaches the box's listeners on a later message. Until messages are pumped,
    // the preset box still shows the list of the previous bank.
    TestWindow::pumpMessages();
    EXPECT_EQ (presetTexts(), juce::StringArray ({ "Warm" }));
    // No file is picked on the user's behalf: selecting a row would load it. The box is left on ID
    // 0 and shows its placeholder text instead.
    EXPECT_EQ (presetBox().getSelectedId(), 0);
    EXPECT_EQ (presetBox().getText(), "");
    EXPECT_EQ (presetBox().getTextWhenNothingSelected(), "User Presets");

    bankBox().setSelectedId (1, juce::sendNotification);
    TestWindow::pumpMessages();
    EXPECT_EQ (presetBox().getNumItems(), 70);
    // Coming back to the Factory Bank selects the program that still plays, and does so without
    // loading it again.
    EXPECT_EQ (presetBox().getText(), "Init");

    EXPECT_TRUE (factoryLoads.empty());
    EXPECT_EQ (allPlainValues (processor), before);
}

TEST_F (HeaderBarTest, UserStepsAndLoadsKeepTheProgramAndCompareSlots)
{
    writePreset ("Warm.rynp", 0.7f);
    // Program 5 and slot B are set up as marks: a user load must leave both as they are, unlike a
    // factory load, which changes the program and returns to slot A.
    processor.loadFactoryPreset (5);
    processor.selectSnapshotB();

    bankBox().setSelectedId (2, juce::sendNotification);
    TestWindow::pumpMessages();

    // Nothing selected: both step buttons go to the first file.
    clickThroughPeer (button ("<"));
    EXPECT_EQ (presetBox().getSelectedId(), 1);
    EXPECT_NEAR (plainValue (processor, ParameterIDs::drive), 0.7f, 1.0e-5f);
    EXPECT_EQ (processor.getCurrentPresetIndex(), 5);
    EXPECT_EQ (processor.getActiveSnapshot(), 1);
    // A user load leaves no undo step behind, so Undo cannot bring back the settings from before
    // it.
    EXPECT_FALSE (processor.getUndoManager().canUndo());

    // One item, already selected: nothing changes, nothing loads.
    setPlainParameterValue (processor.getParameterState(), ParameterIDs::drive, 0.1f);
    // The drive was moved to 0.1 by hand, away from the file's 0.7. With a single row, a step
    // forward wraps onto the row already selected; a reload would show as 0.7 here.
    clickThroughPeer (button (">"));
    EXPECT_NEAR (plainValue (processor, ParameterIDs::drive), 0.1f, 1.0e-5f);
    EXPECT_TRUE (factoryLoads.empty());

    // An empty user folder: the step buttons do nothing.
    ui::getUserPresetFolder().getChildFile ("Warm.rynp").deleteFile();
    // The file was deleted without the header's knowledge, so the list has to be read again before
    // the step buttons are tried on an empty bank.
    header->refreshPresetBox();
    clickThroughPeer (button ("<"));
    EXPECT_EQ (presetBox().getSelectedId(), 0);
}

TEST_F (HeaderBarTest, UserFilesAreMatchedWithThePlatformsCaseRule)
{
    writePreset ("a.rynp", 0.2f);
    writePreset ("A.rynp", 0.7f);
    bankBox().setSelectedId (2, juce::sendNotification);
    TestWindow::pumpMessages();
    // The two names differ only in case, so the test needs a file system that keeps them apart.
    // Elsewhere the second write would replace the first and this count would stop the test.
    ASSERT_EQ (presetBox().getNumItems(), 2);

    // The order of the two rows is not assumed. Each row's own text decides the expected drive:
    // 0.2 for "a" and 0.7 for "A".
    for (int i = 0; i < 2; ++i)
    {
        const auto text = presetBox().getItemText (i);
        presetBox().setSelectedItemIndex (i, juce::sendNotification);
        TestWindow::pumpMessages();
        EXPECT_NEAR (plainValue (processor, ParameterIDs::drive), text == "a" ? 0.2f : 0.7f, 1.0e-5f) << text;
    }

    // Delete Preset removes exactly the file chosen.
    presetBox().setSelectedItemIndex (presetTexts().indexOf ("A"), juce::dontSendNotification);
    // Delete Preset works on the row selected in the box. That row was chosen without a
    // notification, so nothing was loaded on the way.
    header->confirmDeletePreset();
    auto* alert = findAlert ("Delete Preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "Delete this User Bank preset? This cannot be undone.");
    clickThroughPeer (*findButton (*alert, "Delete"));
    EXPECT_TRUE (ui::getUserPresetFolder().getChildFile ("a.rynp").existsAsFile());
    EXPECT_FALSE (ui::getUserPresetFolder().getChildFile ("A.rynp").existsAsFile());
    EXPECT_EQ (presetTexts(), juce::StringArray ({ "a" }));
}

TEST_F (HeaderBarTest, ANewHeaderShowsTheProgramThatPlays)
{
    EXPECT_EQ (presetBox().getText(), "Init");

    processor.loadFactoryPreset (12);
    // The header takes its selection from the processor when it is built, so a new one is needed
    // to see program 12 as ID 13. Building it must not load the program, which the empty
    // factoryLoads confirms at the end.
    makeHeader();
    EXPECT_EQ (presetBox().getSelectedId(), 13);

    processor.applyInitState();
    makeHeader();
    EXPECT_EQ (presetBox().getSelectedId(), 0);
    EXPECT_EQ (presetBox().getTextWhenNothingSelected(), "Factory Presets");

    EXPECT_TRUE (factoryLoads.empty());
}

//==============================================================================
TEST_F (HeaderBarTest, SaveConfirmationTexts)
{
    // The file is called "Renamed" but holds the name "Bass Line", so the last case can show that
    // the confirmation takes the name stored in the file and not the file name.
    writePreset ("Renamed.rynp", 0.4f, "Bass Line");

    struct Case
    {
        const char* name;
        std::function<void()> setUp;
        juce::String message;
    };

    // The cases run in this order and build on each other: the second leaves the box on the User
    // Bank with nothing selected, and the third then selects the first file of that list.
    const Case cases[] {
        { "factory row Init", [] {}, "Bank: Factory Bank\nCategory: Init\nPreset: Init\n\n" + saveQuestion },
        { "nothing selected",
          [this]
          {
              // No notification is sent, so the list does not follow the bank box by itself and
              // refreshPresetBox has to be called next.
              bankBox().setSelectedId (2, juce::dontSendNotification);
              header->refreshPresetBox();
          },
          "Bank: User Bank\nCategory: User\nPreset: Untitled\n\n" + saveQuestion },
        { "user file with its own name", [this]
          { presetBox().setSelectedId (1, juce::dontSendNotification); },
          "Bank: User Bank\nCategory: Bass\nPreset: Bass Line\n\n" + saveQuestion },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.setUp();
        clickThroughPeer (button ("Save"));
        auto* alert = findAlert ("Save Preset");
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (messageOf (*alert), c.message);
        ASSERT_NE (findButton (*alert, "Save"), nullptr);
        // Cancel closes the alert before the next case, which would otherwise find this one when
        // it looks for its own.
        clickThroughPeer (*findButton (*alert, "Cancel"));
        EXPECT_EQ (findAlert(), nullptr);
    }

    // The confirmations were all cancelled, so the file written at the start is still the only
    // one.
    EXPECT_EQ (ui::listUserPresetFiles (ui::getUserPresetFolder()).size(), 1);
    // "/" and ":" each become "_" while the space after the colon stays: "Kick/Snare: 2" gives
    // "Kick_Snare_ 2.rynp".
    EXPECT_EQ (ui::getPresetFileInFolder (ui::getUserPresetFolder(), "Kick/Snare: 2").getFileName(), "Kick_Snare_ 2.rynp");
}

TEST_F (HeaderBarTest, SavingWritesTheChosenFileAndShowsTheUserBank)
{
    setPlainParameterValue (processor.getParameterState(), ParameterIDs::drive, 0.6f);
    const auto folder = ui::getUserPresetFolder();

    // Each pair is the chosen name and the file expected for it. A missing extension is added, a
    // foreign one is replaced, and the preset extension is accepted in any case and kept as typed.
    const std::pair<const char*, const char*> choices[] { { "Warm Bus", "Warm Bus.rynp" }, { "Warm.txt", "Warm.rynp" }, { "Loud.RYNP", "Loud.RYNP" } };

    for (const auto& [chosen, written] : choices)
    {
        SCOPED_TRACE (chosen);
        // Goes back to the Factory Bank before each save, so that finding the User Bank afterwards
        // is the work of this save and not of the one before.
        bankBox().setSelectedId (1, juce::sendNotification);
        TestWindow::pumpMessages();

        HeaderBar::saveChosenPresetFile (header.get(), "Untitled", "Drum Bus", folder.getChildFile (chosen));

        const auto xml = juce::parseXML (folder.getChildFile (written));
        ASSERT_NE (xml, nullptr);
        // The stored name follows the file that was written, not the "Untitled" passed in:
        // choosing "Warm.txt" stores "Warm".
        EXPECT_EQ (xml->getStringAttribute ("name"), juce::File (folder.getChildFile (written)).getFileNameWithoutExtension());
        EXPECT_EQ (xml->getStringAttribute ("category"), "Drum Bus");
        EXPECT_EQ (bankBox().getSelectedId(), 2);
        // The saved file is listed but not selected, since the current settings are already those
        // in the file.
        EXPECT_EQ (presetBox().getSelectedId(), 0);
        EXPECT_TRUE (presetTexts().contains (juce::File (folder.getChildFile (written)).getFileNameWithoutExtension()));
    }

    EXPECT_FALSE (folder.getChildFile ("Warm.txt").exists());
    EXPECT_TRUE (factoryLoads.empty());

    // A cancelled chooser writes nothing and leaves the lists.
    bankBox().setSelectedId (1, juce::sendNotification);
    TestWindow::pumpMessages();
    HeaderBar::saveChosenPresetFile (header.get(), "Untitled", "User", juce::File());
    EXPECT_EQ (bankBox().getSelectedId(), 1);
}

namespace
{
// The framework's own save chooser once it shows: types the name, when one is
// given, and presses Save. Returns the file name it proposed.
juce::String pressSaveInChooser (const juce::String& typed = {})
{
    auto* dialog = waitForFileChooser();

    // An ASSERT cannot be used here, because it returns without a value and this function returns
    // a string.
    if (dialog == nullptr)
        return {};

    // Takes the first text field that is visible and can be edited, which is where the chooser
    // keeps the file name.
    auto* nameBox = findChild<juce::TextEditor> (*dialog, [] (juce::TextEditor& e)
                                                 { return ! e.isReadOnly() && e.isShowing(); });
    const auto proposal = nameBox->getText();

    // The change has to be announced to the field's listeners, so that the chooser works with the
    // typed name. An empty argument leaves the proposal as it is.
    if (typed.isNotEmpty())
        nameBox->setText (typed, true);

    clickThroughPeer (*findButton (*dialog, "Save"));
    // Waits for the chooser to close. If the file already exists, the chooser asks about
    // overwriting and stays open, so this helper fits only names it sees as new; the test that
    // saves over an existing file presses the buttons itself.
    EXPECT_TRUE (pumpUntil ([]
                            { return findWindow<juce::FileChooserDialogBox>() == nullptr; }));
    return proposal;
}

// The framework's own open chooser once it shows: clicks the row of the file
// of that name in its list, as the user picks it, and presses the action
// button, which must then be enabled.
void pickInChooser (const juce::String& fileName, const juce::String& action)
{
    auto* dialog = waitForFileChooser();
    // A failed ASSERT leaves only this helper. The calling test goes on, and its own checks run
    // against a file that was never picked.
    ASSERT_NE (dialog, nullptr);
    auto* list = findChild<juce::FileListComponent> (*dialog);
    ASSERT_NE (list, nullptr);

    // The list fills from a thread of the framework's own and lays its rows
    // out afterwards: the row is ready once a click at its centre lands on it.
    juce::Component* row = nullptr;
    // Run again on each turn of the wait, because a row may be missing, scrolled out of view or
    // not laid out yet. It looks the row up afresh each time, since the list can reuse its row
    // components while it fills.
    const auto findRow = [dialog, list, &fileName, &row]
    {
        for (int i = 0; i < list->getModel()->getNumRows(); ++i)
        {
            if (list->getModel()->getNameForRow (i) == fileName)
            {
                list->scrollToEnsureRowIsOnscreen (i);
                row = list->getComponentForRowNumber (i);

                if (row == nullptr)
                    return false;

                // Asks the dialog which component lies under the centre of the row. A child of the
                // row counts too, because a click there still lands inside the row; anything else
                // means that the click would go elsewhere.
                auto* hit = dialog->getComponentAt (dialog->getLocalPoint (row, row->getLocalBounds().getCentre()));
                return hit == row || row->isParentOf (hit);
            }
        }

        return false;
    };
    ASSERT_TRUE (pumpUntil (findRow)) << fileName << " is not listed where a click reaches it";
    clickThroughPeer (*row);

    auto* button = findButton (*dialog, action);
    ASSERT_NE (button, nullptr);
    EXPECT_TRUE (button->isEnabled()) << "the chooser did not take " << fileName;
    clickThroughPeer (*button);
    EXPECT_TRUE (pumpUntil ([]
                            { return findWindow<juce::FileChooserDialogBox>() == nullptr; }))
        << "the file chooser stayed open";
}

// Where a file whose name was misread as "~user/..." would land: the working
// folder (while it lives, a folder of the test's own) and the root of the file
// system. Whatever the test put at the root is removed again, so that a failed
// run leaves nothing there.
class StrayFiles
{
public:
    explicit StrayFiles (const juce::StringArray& fileNames)
    {
        for (const auto& fileName : fileNames)
        {
            const juce::File atRoot ("/" + fileName);

            // A file that was there before is reported and left out of the watched list. The
            // destructor deletes what is on that list, so this keeps the test from removing
            // something it did not write.
            if (atRoot.exists())
                ADD_FAILURE() << atRoot.getFullPathName() << " was there before the test, which cannot tell whether it writes it";
            else
                watched.add (atRoot);
        }
    }

    ~StrayFiles()
    {
        // Runs whether the test passed or failed. Deleting an entry that was never made does no
        // harm.
        for (const auto& file : watched)
            file.deleteFile();
    }

    void expectNone() const
    {
        juce::StringArray found;

        // Anything at all in the working folder counts as stray, so this suits only tests that put
        // nothing there themselves. The findings are collected first, so that one failure names
        // every path.
        for (const auto& file : workingFolder.contents())
            found.add (file.getFullPathName());

        for (const auto& file : watched)
            if (file.exists())
                found.add (file.getFullPathName());

        EXPECT_TRUE (found.isEmpty()) << found.joinIntoString (", ");
    }

private:
    // The working folder is replaced as long as this object lives, so a test has to create it
    // before it opens the first chooser.
    ScopedWorkingFolder workingFolder { ScopedWorkingFolder::Kind::kept };
    juce::Array<juce::File> watched;
};

// Names that the framework's path rules read as "~user/...", of a user that
// exists ("~root") and of none, beside a plain one.
const juce::StringArray tildeNames { "Pad", "~Pad", "~root", "~~", "~Lead" };

// The root entries that the table's files would become if a chooser misread
// them.
juce::StringArray tildeNamesAtRoot (const juce::String& extension)
{
    juce::StringArray fileNames;

    // Both forms are watched, because a name could be misread before or after the extension is
    // added. The five names give ten entries, such as "~Pad" and "~Pad.rynp".
    for (const auto& name : tildeNames)
        fileNames.addArray ({ name, name + extension });

    return fileNames;
}
} // namespace

// Every name is proposed as a file of its own directly in the user preset
// folder, and Save in the chooser writes that file and no other.
TEST_F (HeaderBarTest, SaveProposesAFileOfItsOwnForEveryName)
{
    ASSERT_FALSE (juce::FileChooser::isPlatformDialogAvailable()) << "this test reads the proposal from the framework's own file chooser; a system dialog program is installed";
    const auto folder = ui::getUserPresetFolder();
    juce::StringArray fileNames;

    // The first half of each pair is the preset's name and the second the file name expected for
    // it.
    for (const auto& entry : hostilePresetNames)
        fileNames.add (entry.second);

    const StrayFiles strays (fileNames);

    for (const auto& [name, fileName] : hostilePresetNames)
    {
        SCOPED_TRACE (name);
        HeaderBar::launchSaveChooser (header.get(), 1, name, "User");

        auto* dialog = waitForFileChooser();
        ASSERT_NE (dialog, nullptr);
        auto* browser = findChild<juce::FileBrowserComponent> (*dialog);
        ASSERT_NE (browser, nullptr);
        EXPECT_EQ (browser->getRoot(), folder);

        // The proposal accepted as it is.
        EXPECT_EQ (pressSaveInChooser(), juce::String (fileName));
        // getChildFile reads a name starting with "~" as an absolute path and would leave the
        // folder. The tests therefore build such paths with literalChild, or they would look in
        // the same wrong place as the fault they are after.
        const auto file = literalChild (folder, fileName);
        // An alert also ends the wait, so a refused save fails at the next check instead of
        // running into the time limit.
        EXPECT_TRUE (pumpUntil ([&file]
                                { return file.existsAsFile() || findAlert() != nullptr; }));
        EXPECT_EQ (findAlert(), nullptr);
    }

    // One count covers two mistakes. Too few files in the folder means that two names ended up in
    // the same file; a different number below the whole home means that something was written
    // outside the folder.
    const auto count = static_cast<int> (std::size (hostilePresetNames));
    EXPECT_EQ (ui::listUserPresetFiles (folder).size(), count);
    EXPECT_EQ (home.home.findChildFiles (juce::File::findFiles, true, "*.rynp").size(), count);

    for (const auto& [name, fileName] : hostilePresetNames)
    {
        const auto xml = juce::parseXML (literalChild (folder, fileName));
        // The stored name is the file name without its extension, so a name with replaced
        // characters is stored in its replaced form. A missing file shows up as "(no file)" in
        // place of a null dereference.
        EXPECT_EQ (xml != nullptr ? xml->getStringAttribute ("name") + ".rynp" : "(no file)", fileName) << name;
    }

    strays.expectNone();
}

// Save in the framework's own chooser writes into the folder it shows, whether
// the name starts with "~" or not: the proposal accepted as it is, the name
// typed with and without the extension.
TEST_F (HeaderBarTest, SaveWritesEveryNameIntoTheFolderTheChooserShows)
{
    ASSERT_FALSE (juce::FileChooser::isPlatformDialogAvailable()) << "this test works the framework's own file chooser; a system dialog program is installed";
    const StrayFiles strays (tildeNamesAtRoot (".rynp"));
    const auto folder = ui::getUserPresetFolder();

    struct Way
    {
        const char* label;
        bool typed;
        const char* extension;
    };

    // Three ways times five names make 15 saves. The typed ways open with "Untitled" as the
    // proposal, so the right file can only come from the typing. Each file is deleted after its
    // checks, since an existing one would make the chooser ask about overwriting.
    const Way ways[] { { "proposed", false, "" }, { "typed", true, "" }, { "typed with the extension", true, ".rynp" } };

    for (const auto& way : ways)
    {
        for (const auto& name : tildeNames)
        {
            SCOPED_TRACE (juce::String (way.label) + ": " + name);
            const auto file = literalChild (folder, name + ".rynp");
            HeaderBar::launchSaveChooser (header.get(), 1, way.typed ? juce::String ("Untitled") : name, "User");
            pressSaveInChooser (way.typed ? name + way.extension : juce::String());

            EXPECT_TRUE (pumpUntil ([&file]
                                    { return file.existsAsFile() || findAlert() != nullptr; }));

            failOnOpenAlert();

            const auto xml = juce::parseXML (file);
            EXPECT_EQ (xml != nullptr ? xml->getStringAttribute ("name") : "(no file)", name);
            EXPECT_TRUE (presetTexts().contains (name));

            // The next way writes it afresh.
            file.deleteFile();
        }
    }

    strays.expectNone();
}

// A preset picked with a click in the Load chooser's list, and a bank picked
// in the Import chooser's, is the file in the folder the chooser shows, whether
// its name starts with "~" or not.
TEST_F (HeaderBarTest, LoadAndImportTakeTheFilePickedInTheChoosersList)
{
    ASSERT_FALSE (juce::FileChooser::isPlatformDialogAvailable()) << "this test works the framework's own file chooser; a system dialog program is installed";
    const StrayFiles strays (tildeNamesAtRoot (".rynb"));
    const auto folder = ui::getUserPresetFolder();
    const auto banks = ui::getBankImportFolder();
    // Gives each name a drive of its own, 0.1 for the first up to 0.5 for the fifth, so the value
    // read back tells which file was loaded.
    const auto driveOf = [] (int row)
    { return 0.1f * static_cast<float> (row + 1); };

    for (int i = 0; i < tildeNames.size(); ++i)
    {
        writePreset (tildeNames[i] + ".rynp", driveOf (i));
        // Each bank holds one preset named after the bank, so the file that the import writes
        // shows which bank was taken. The "From " in front also keeps these names from starting
        // with "~".
        ASSERT_TRUE (literalChild (banks, tildeNames[i] + ".rynb").replaceWithText ("<VelmorShaverRynBank><VelmorShaverRynPreset name=\"From " + tildeNames[i] + "\"/></VelmorShaverRynBank>"));
    }

    for (int i = 0; i < tildeNames.size(); ++i)
    {
        const auto& name = tildeNames[i];
        SCOPED_TRACE (name);

        // Puts the drive at 0, a value none of the files holds, so that a load that does nothing
        // cannot pass on the value of the previous round.
        setPlainParameterValue (processor.getParameterState(), ParameterIDs::drive, 0.0f);
        clickThroughPeer (button ("Load"));
        pickInChooser (name + ".rynp", "Open");
        EXPECT_NEAR (plainValue (processor, ParameterIDs::drive), driveOf (i), 1.0e-5f);

        // Calls the handler with the menu's result directly, so no popup menu has to be opened and
        // clicked.
        header->handlePresetMenuResult (HeaderBar::importBankItem);
        pickInChooser (name + ".rynb", "Open");
        EXPECT_TRUE (literalChild (folder, "From " + name + ".rynp").existsAsFile());
        EXPECT_TRUE (presetTexts().contains ("From " + name));

        // Closes whatever dialog the import left open, so that the next round's click on Load
        // reaches the header.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        TestWindow::pumpMessages();
    }

    // Five presets written at the start and five imported ones make ten files in the folder.
    EXPECT_EQ (ui::listUserPresetFiles (folder).size(), 2 * tildeNames.size());
    strays.expectNone();
}

// New Folder in the save chooser makes the folder in the folder the chooser
// shows, whether its name starts with "~" or not.
TEST_F (HeaderBarTest, NewFolderInTheSaveChooserIsMadeInTheFolderItShows)
{
    ASSERT_FALSE (juce::FileChooser::isPlatformDialogAvailable()) << "this test works the framework's own file chooser; a system dialog program is installed";
    const StrayFiles strays (tildeNames);
    const auto folder = ui::getUserPresetFolder();

    for (const auto& name : tildeNames)
    {
        SCOPED_TRACE (name);
        HeaderBar::launchSaveChooser (header.get(), 1, "Untitled", "User");

        auto* dialog = waitForFileChooser();
        ASSERT_NE (dialog, nullptr);
        clickThroughPeer (*findButton (*dialog, "New Folder"));

        juce::AlertWindow* question = nullptr;
        // The question opens on a later message. The condition stores the alert while it tests for
        // it, so the pointer is set once the wait succeeds.
        ASSERT_TRUE (pumpUntil ([&question]
                                { return (question = findAlert ("New Folder")) != nullptr; }));
        question->getTextEditor ("Folder Name")->setText (name, true);
        clickThroughPeer (*findButton (*question, "Create Folder"));

        const auto made = literalChild (folder, name);
        // The result is a folder, so the wait looks for a directory of that exact name; an alert
        // ends it early.
        EXPECT_TRUE (pumpUntil ([&made]
                                { return made.isDirectory() || findAlert() != nullptr; }));

        failOnOpenAlert();
    }

    strays.expectNone();
}

// A name too long for a file name is saved under a shortened file name that
// fits, with the whole name inside: accepted as the chooser proposes it (the
// name from the confirmation) and typed into the chooser.
TEST_F (HeaderBarTest, LongNamesAreSavedEachIntoAFileOfItsOwnWithTheWholeName)
{
    ASSERT_FALSE (juce::FileChooser::isPlatformDialogAvailable()) << "this test works the framework's own file chooser; a system dialog program is installed";
    const auto folder = ui::getUserPresetFolder();
    const auto rows = longPresetNames();
    // The drive rises by 0.03 per row: 0.03 for the first, 0.06 for the second. If two names were
    // shortened to the same file, the later save would replace the earlier one.
    const auto driveOf = [] (size_t row)
    { return 0.03f * static_cast<float> (row + 1); };

    for (const auto typed : { false, true })
    {
        // Each pass starts with an empty folder, because the counts after it must cover one pass
        // only and a file left from the first would bring up a question in the second.
        folder.deleteRecursively();

        for (size_t i = 0; i < rows.size(); ++i)
        {
            const auto& row = rows[i];
            SCOPED_TRACE (juce::String (typed ? "typed: " : "proposed: ") + row.label);
            setPlainParameterValue (processor.getParameterState(), ParameterIDs::drive, driveOf (i));

            HeaderBar::launchSaveChooser (header.get(), 1, typed ? juce::String ("Untitled") : row.name, "User");
            const auto proposal = pressSaveInChooser (typed ? row.name : juce::String());

            // A name that fits is the file's name as it always was: the
            // proposal trimmed, the typed name as typed.
            const auto expected = typed && row.keepsItsFileName ? literalChild (folder, row.name + ".rynp") : ui::getPresetFileInFolder (folder, row.name);
            // Only a proposed name that fits is trimmed. A typed one keeps its outer spaces, and a
            // name that had to be shortened is stored whole in either pass.
            const auto expectedName = ! typed && row.keepsItsFileName ? row.name.trim() : row.name;

            if (! typed)
            {
                EXPECT_EQ (proposal, expected.getFileName());
            }

            ASSERT_TRUE (pumpUntil ([&expected]
                                    { return expected.existsAsFile() || findAlert() != nullptr; }));

            // Skips the checks on the file but goes on with the next row, so one refused name does
            // not hide the results for the others.
            if (failOnOpenAlert())
                continue;

            EXPECT_EQ (expected.getParentDirectory(), folder);
            EXPECT_EQ (fileNameLimitsBroken (expected.getFileName()), "");

            if (row.keepsItsFileName)
            {
                EXPECT_EQ (expected.getFileName(), expectedName + ".rynp");
            }

            const auto xml = juce::parseXML (expected);
            ASSERT_NE (xml, nullptr);
            EXPECT_EQ (xml->getStringAttribute ("name"), expectedName);

            // Loads into a new processor, since the fixture's own already has this drive and would
            // pass even if the file could not be read.
            VelmorDeckShaverAudioProcessor loaded;
            EXPECT_TRUE (applyPresetFile (loaded.getParameterState(), expected));
            EXPECT_NEAR (plainValue (loaded, ParameterIDs::drive), driveOf (i), 1.0e-4f);

            // The User Bank lists the file by its (shortened) file name.
            EXPECT_TRUE (presetTexts().contains (expected.getFileNameWithoutExtension()));
        }

        // As many files as rows means that no two long names share a shortened file name.
        EXPECT_EQ (ui::listUserPresetFiles (folder).size(), static_cast<int> (rows.size()));
        EXPECT_EQ (home.home.findChildFiles (juce::File::findFiles, true, "*.rynp").size(), static_cast<int> (rows.size()));
        EXPECT_EQ (bankBox().getSelectedId(), 2);
    }

    // The same long name typed again is asked about, since the chooser never
    // saw its shortened file, and then replaces that file.
    const auto name = juce::String::repeatedString ("n", 240);
    // Relies on the folder still holding the files of the typed pass, in which this name was saved
    // once already.
    const auto file = ui::getPresetFileInFolder (folder, name);
    setPlainParameterValue (processor.getParameterState(), ParameterIDs::drive, 0.99f);
    HeaderBar::launchSaveChooser (header.get(), 1, "Untitled", "User");
    pressSaveInChooser (name);

    auto* alert = findAlert ("Save Preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "A file called \"" + file.getFileName() + "\" already exists.\n\nDo you want to replace it?");
    clickThroughPeer (*findButton (*alert, "Replace"));

    VelmorDeckShaverAudioProcessor loaded;
    EXPECT_TRUE (applyPresetFile (loaded.getParameterState(), file));
    EXPECT_NEAR (plainValue (loaded, ParameterIDs::drive), 0.99f, 1.0e-4f);
    // The number of files has not changed, so Replace wrote over the existing file and did not add
    // one beside it.
    EXPECT_EQ (ui::listUserPresetFiles (folder).size(), static_cast<int> (rows.size()));
}

TEST_F (HeaderBarTest, AFailedSaveIsReportedAndKeepsTheBank)
{
    // A plain file stands where the folder should be, so nothing can be created below it. This
    // fails whatever permissions the test runs with, which a read-only folder would not guarantee.
    const auto notAFolder = home.home.getChildFile ("plain");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));

    HeaderBar::saveChosenPresetFile (header.get(), "Untitled", "User", notAFolder.getChildFile ("Warm.rynp"));

    auto* alert = findAlert ("Save Preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_TRUE (messageOf (*alert).startsWith ("The preset could not be saved")) << messageOf (*alert);
    EXPECT_EQ (bankBox().getSelectedId(), 1);
    EXPECT_EQ (presetBox().getText(), "Init");
}

// Measured: under a file-size limit, as on a full disk, Save over a user
// preset showed no notice and left the preset cut short, which no reader takes.
// With the working folder removed, nothing can be made there: "~" names, which
// the framework's path rules read as home folders, were not saved at all.
TEST_F (HeaderBarTest, ASaveThatCannotBeWrittenWholeIsReportedAndLeavesTheFolderAsItWas)
{
    const ScopedWorkingFolder working (ScopedWorkingFolder::Kind::removed);
    const auto folder = ui::getUserPresetFolder();
    setPlainParameterValue (processor.getParameterState(), ParameterIDs::drive, 0.9f);

    // "Warm" and "~Warm" replace a preset that is there, while "New" and "~New" make a fresh one,
    // so both kinds of save are tried with and without "~".
    for (const juce::String name : { "Warm", "New", "~Warm", "~New" })
    {
        // The file that Save writes for this name, to take its size.
        const auto measure = home.home.getChildFile ("Measure.rynp");
        // Written outside the preset folder from the same parameters, name and category, so its
        // size is that of the coming save and the limits can be chosen to cut that save short.
        ASSERT_TRUE (writePresetFile (createPresetTree (processor.getParameterState().copyState(), name, "User"), measure));

        // A limit without a value means that no limit is set; that save has to succeed, which
        // shows that the setup itself does not cause the failures.
        for (const auto& [label, limit] : fileSizeLimitsCutting (measure.getSize()))
        {
            SCOPED_TRACE (name + ", " + label);
            folder.deleteRecursively();
            writePreset ("Warm.rynp", 0.2f);
            writePreset ("~Warm.rynp", 0.2f);
            // Taken after both presets are in place, so it records the folder exactly as the save
            // finds it.
            const auto before = folderContents (folder);
            const auto target = literalChild (folder, name + ".rynp");

            {
                // The limit holds only inside this block. It has to be lifted before the test goes
                // on, because the next round writes its presets and its measuring file again.
                const ScopedFileSizeLimit scoped (limit);
                HeaderBar::saveChosenPresetFile (header.get(), name, "User", target);
            }

            auto* alert = findAlert ("Save Preset");
            const auto notice = alert != nullptr ? messageOf (*alert) : juce::String();
            EXPECT_EQ (notice, limit.has_value() ? "The preset could not be saved as\n" + target.getFullPathName() : juce::String());
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            TestWindow::pumpMessages();

            if (limit.has_value())
            {
                // Comparing the whole folder shows both that an existing preset kept its old
                // contents and that no partly written or temporary file stayed behind.
                EXPECT_EQ (folderContents (folder), before);
                continue;
            }

            VelmorDeckShaverAudioProcessor loaded;
            EXPECT_TRUE (applyPresetFile (loaded.getParameterState(), target));
            EXPECT_NEAR (plainValue (loaded, ParameterIDs::drive), 0.9f, 1.0e-5f);
            EXPECT_TRUE (presetTexts().contains (name));
        }
    }
}

TEST_F (HeaderBarTest, SaveAsksBeforeTheNewExtensionReplacesAFile)
{
    const auto existing = writePreset ("Warm.rynp", 0.2f);
    const auto original = existing.loadFileAsString();
    setPlainParameterValue (processor.getParameterState(), ParameterIDs::drive, 0.9f);

    // Cancel comes first: when the second round finds the original text again before it answers,
    // that proves Cancel left the file alone.
    for (const auto* answer : { "Cancel", "Replace" })
    {
        SCOPED_TRACE (answer);
        // "Warm.txt" turns into "Warm.rynp" only after the chooser has closed. The chooser could
        // not ask about that file, so the header has to.
        HeaderBar::saveChosenPresetFile (header.get(), "Untitled", "User", ui::getUserPresetFolder().getChildFile ("Warm.txt"));

        auto* alert = findAlert ("Save Preset");
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (messageOf (*alert), "A file called \"Warm.rynp\" already exists.\n\nDo you want to replace it?");
        EXPECT_EQ (existing.loadFileAsString(), original);
        clickThroughPeer (*findButton (*alert, answer));
    }

    VelmorDeckShaverAudioProcessor check;
    EXPECT_TRUE (applyPresetFile (check.getParameterState(), existing));
    EXPECT_NEAR (plainValue (check, ParameterIDs::drive), 0.9f, 1.0e-5f);
    EXPECT_EQ (bankBox().getSelectedId(), 2);
}

// Measured: a chooser that returned "<preset folder>/~Lead" had the preset
// saved as "~Lead.rynp" in the host's working folder, after asking to replace
// an unrelated file of that name there, and the User Bank stayed empty.
TEST_F (HeaderBarTest, AChosenNameWithoutThePresetExtensionIsSavedInTheChosenFolder)
{
    const ScopedWorkingFolder working (ScopedWorkingFolder::Kind::kept);
    const auto folder = ui::getUserPresetFolder();
    setPlainParameterValue (processor.getParameterState(), ParameterIDs::drive, 0.6f);

    const std::pair<const char*, const char*> choices[] { { "~Lead", "~Lead" }, { "~Bass.txt", "~Bass" }, { "~root", "~root" }, { "~~", "~~" }, { "Pad", "Pad" } };

    for (const auto& [chosen, name] : choices)
    {
        SCOPED_TRACE (chosen);
        const auto fileName = juce::String (name) + ".rynp";
        // A file of the same name waits in the working folder as bait. A save that goes astray
        // would either ask to replace it or change its text, and both are checked below.
        const auto unrelated = literalChild (working.folder, fileName);
        ASSERT_TRUE (unrelated.replaceWithText ("not a preset"));

        HeaderBar::saveChosenPresetFile (header.get(), "Untitled", "User", literalChild (folder, chosen));

        failOnOpenAlert();

        const auto xml = juce::parseXML (literalChild (folder, fileName));
        ASSERT_NE (xml, nullptr) << "not saved in the chosen folder";
        EXPECT_EQ (xml->getStringAttribute ("name"), name);
        VelmorDeckShaverAudioProcessor loaded;
        EXPECT_TRUE (applyPresetFile (loaded.getParameterState(), literalChild (folder, fileName)));
        EXPECT_NEAR (plainValue (loaded, ParameterIDs::drive), 0.6f, 1.0e-5f);
        EXPECT_EQ (unrelated.loadFileAsString(), "not a preset");
        EXPECT_EQ (bankBox().getSelectedId(), 2);
        EXPECT_TRUE (presetTexts().contains (name));
    }

    // The bait files are the only ones there, one for each choice, so no save added anything to
    // the working folder.
    EXPECT_EQ (working.contents().size(), static_cast<int> (std::size (choices))) << "only the unrelated files";
}

// Measured: a hand-made user preset with a category of 600 "e acute" loaded,
// and saving it over itself wrote every letter as an entity, which made the
// file too large for the reader: Load, the preset box and the browser then
// skipped it, and the preset was lost.
TEST_F (HeaderBarTest, SavingAHandMadePresetOverItselfKeepsItLoadable)
{
    ASSERT_FALSE (juce::FileChooser::isPlatformDialogAvailable()) << "this test answers the framework's own file chooser; a system dialog program is installed";
    // Each of these letters takes two bytes in UTF-8, 1200 in total, but six as an entity such as
    // "&#233;", which makes 3600.
    const auto category = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 600);
    const auto file = ui::getUserPresetFolder().getChildFile ("Hand.rynp");
    const auto parameters = juce::String ("<PARAMETERS><PARAM id=\"drive\" value=\"0.7\"/></PARAMETERS>");
    ASSERT_TRUE (file.replaceWithText ("<VelmorShaverRynPreset name=\"Hand\" category=\"" + category + "\" version=\"0.9.0\">" + parameters + "</VelmorShaverRynPreset>"));

    bankBox().setSelectedId (2, juce::sendNotification);
    TestWindow::pumpMessages();
    presetBox().setSelectedId (1, juce::sendNotification);
    TestWindow::pumpMessages();
    EXPECT_NEAR (plainValue (processor, ParameterIDs::drive), 0.7f, 1.0e-5f);
    // Differs from the 0.7 in the file, so the check at the end can tell the new contents from the
    // old.
    setPlainParameterValue (processor.getParameterState(), ParameterIDs::drive, 0.3f);

    clickThroughPeer (button ("Save"));
    auto* confirmation = findAlert ("Save Preset");
    ASSERT_NE (confirmation, nullptr);
    EXPECT_EQ (messageOf (*confirmation), "Bank: User Bank\nCategory: " + category + "\nPreset: Hand\n\n" + saveQuestion);
    clickThroughPeer (*findButton (*confirmation, "Save"));

    auto* dialog = waitForFileChooser();
    ASSERT_NE (dialog, nullptr);
    clickThroughPeer (*findButton (*dialog, "Save"));
    // The file exists, so the chooser asks first and closes only after Overwrite.
    auto* overwrite = findAlert ("File already exists");
    ASSERT_NE (overwrite, nullptr);
    clickThroughPeer (*findButton (*overwrite, "Overwrite"));
    ASSERT_TRUE (pumpUntil ([]
                            { return findWindow<juce::FileChooserDialogBox>() == nullptr; }));
    EXPECT_EQ (findAlert(), nullptr);

    // Listed, shown in the box and loaded with the new values and its category.
    EXPECT_EQ (presetTexts(), juce::StringArray ("Hand"));
    VelmorDeckShaverAudioProcessor check;
    EXPECT_TRUE (applyPresetFile (check.getParameterState(), file));
    EXPECT_NEAR (plainValue (check, ParameterIDs::drive), 0.3f, 1.0e-5f);
    // Reads the file back with the size limits set for presets, so a file that grew past them
    // gives null here.
    const auto saved = readGuardedXmlFile (file, presetXmlBounds);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("category"), category);
}

TEST_F (HeaderBarTest, StepsFindingTheHeaderGoneDoNothing)
{
    const auto folder = ui::getUserPresetFolder();
    const auto preset = writePreset ("Warm.rynp", 0.8f);
    const auto bank = ui::getBankImportFolder().getChildFile ("B.rynb");
    ASSERT_TRUE (bank.replaceWithText ("<VelmorShaverRynBank><VelmorShaverRynPreset name=\"Z\"/></VelmorShaverRynBank>"));
    const auto before = allPlainValues (processor);

    // Has to be taken while the header still exists. Once the header is destroyed below, it refers
    // to nothing, as it would for a dialog answered after the editor was closed.
    HeaderBar::SafeHeader gone (header.get());
    window.reset();
    header.reset();

    HeaderBar::launchSaveChooser (gone, 1, "Warm", "User");
    HeaderBar::saveChosenPresetFile (gone, "New", "User", folder.getChildFile ("New.rynp"));
    HeaderBar::loadChosenPresetFile (gone, preset);
    HeaderBar::importChosenBankFile (gone, bank);
    HeaderBar::deleteAllUserPresets (gone, 1);
    // Gives anything that the calls may have queued the chance to run before the checks that
    // nothing happened.
    TestWindow::pumpMessages();

    EXPECT_EQ (findAlert(), nullptr);
    EXPECT_FALSE (folder.getChildFile ("New.rynp").exists());
    EXPECT_FALSE (folder.getChildFile ("Z.rynp").exists());
    EXPECT_TRUE (preset.existsAsFile());
    EXPECT_EQ (allPlainValues (processor), before);

    // The Delete Preset answer still deletes the file it was asked about.
    HeaderBar::deleteUserPresetFile (gone, preset, 1);
    EXPECT_FALSE (preset.exists());
}

TEST_F (HeaderBarTest, LoadingAFileAppliesItWithoutTouchingTheLists)
{
    // Neither the folder, the extension nor the root element is that of a user preset, and the
    // file still loads: it is judged by its contents alone.
    const auto file = home.home.getChildFile ("elsewhere.txt");
    ASSERT_TRUE (file.replaceWithText ("<VelmorDeckShaverPreset><PARAMETERS><PARAM id=\"drive\" value=\"0.55\"/></PARAMETERS></VelmorDeckShaverPreset>"));
    processor.loadFactoryPreset (3);
    makeHeader();

    HeaderBar::loadChosenPresetFile (header.get(), file);
    EXPECT_NEAR (plainValue (processor, ParameterIDs::drive), 0.55f, 1.0e-5f);
    EXPECT_FALSE (processor.getUndoManager().canUndo());
    EXPECT_EQ (processor.getCurrentPresetIndex(), 3);
    // Program 3 is still shown as ID 4, although the sound now comes from the file.
    EXPECT_EQ (presetBox().getSelectedId(), 4);
    EXPECT_EQ (bankBox().getSelectedId(), 1);
}

//==============================================================================
TEST_F (HeaderBarTest, ImportWritesTheBanksPresetsAndShowsTheUserBank)
{
    const auto banks = ui::getBankImportFolder();
    const auto good = banks.getChildFile ("Good.rynb");
    // The bank holds a repeated name, a foreign element and a preset without parameters. The
    // foreign element is skipped, the two entries called "A" end as one file, and "B" is written
    // all the same, which leaves two presets.
    ASSERT_TRUE (good.replaceWithText ("<VelmorShaverRynBank>"
                                       "<VelmorShaverRynPreset name=\"A\"><PARAMETERS><PARAM id=\"drive\" value=\"0.1\"/></PARAMETERS></VelmorShaverRynPreset>"
                                       "<Other name=\"O\"/>"
                                       "<VelmorShaverRynPreset name=\"A\"><PARAMETERS><PARAM id=\"drive\" value=\"0.2\"/></PARAMETERS></VelmorShaverRynPreset>"
                                       "<VelmorShaverRynPreset name=\"B\"/>"
                                       "</VelmorShaverRynBank>"));

    HeaderBar::importChosenBankFile (header.get(), good);
    EXPECT_EQ (bankBox().getSelectedId(), 2);
    auto texts = presetTexts();
    // Sorted before the comparison, so the test does not depend on the order in which the files
    // are listed.
    texts.sort (false);
    EXPECT_EQ (texts, juce::StringArray ({ "A", "B" }));
    EXPECT_TRUE (factoryLoads.empty());

    const auto wrongRoot = banks.getChildFile ("Wrong.rynb");
    ASSERT_TRUE (wrongRoot.replaceWithText ("<VelmorShaverRynPreset name=\"C\"/>"));

    // A file with the wrong root, one that does not exist and no file at all. Each adds nothing,
    // so the count stays at 2, yet the header still changes to the User Bank.
    for (const auto& bank : { wrongRoot, banks.getChildFile ("missing.rynb"), juce::File() })
    {
        SCOPED_TRACE (bank.getFullPathName());
        bankBox().setSelectedId (1, juce::sendNotification);
        TestWindow::pumpMessages();
        HeaderBar::importChosenBankFile (header.get(), bank);
        EXPECT_EQ (bankBox().getSelectedId(), 2);
        EXPECT_EQ (presetBox().getNumItems(), 2);
    }
}

//==============================================================================
TEST_F (HeaderBarTest, DeletePresetNeedsAUserPresetSelected)
{
    writePreset ("Warm.rynp", 0.3f);

    // Neither bank offers a user preset to delete: the Factory Bank has a factory row selected,
    // and the User Bank has a file but no selection.
    for (const auto bank : { 1, 2 })
    {
        SCOPED_TRACE (bank);
        bankBox().setSelectedId (bank, juce::sendNotification);
        TestWindow::pumpMessages();
        header->handlePresetMenuResult (HeaderBar::deletePresetItem);

        auto* alert = findAlert ("Delete Preset");
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (messageOf (*alert), "Select a User Bank preset before deleting.");
        clickThroughPeer (*findChild<juce::TextButton> (*alert));
    }

    EXPECT_TRUE (ui::getUserPresetFolder().getChildFile ("Warm.rynp").existsAsFile());
}

TEST_F (HeaderBarTest, DeleteBankDeletesOnlyPresetFilesInTheFolder)
{
    const auto folder = ui::getUserPresetFolder();
    writePreset ("One.rynp", 0.1f);
    writePreset ("Two.rynp", 0.2f);
    // Three files that must survive: one with another extension, a preset in a subfolder and a
    // bank in the folder next door. The subfolder shows that the deletion does not go deeper than
    // the folder itself.
    const auto keep = { folder.getChildFile ("notes.txt"), folder.getChildFile ("Sub/Deep.rynp"), folder.getSiblingFile ("Banks").getChildFile ("B.rynb") };

    for (const auto& file : keep)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText ("x"));
    }

    bankBox().setSelectedId (2, juce::sendNotification);
    TestWindow::pumpMessages();

    for (const auto* answer : { "Cancel", "Delete" })
    {
        SCOPED_TRACE (answer);
        header->handlePresetMenuResult (HeaderBar::deleteBankItem);
        auto* alert = findAlert ("Delete Bank");
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (messageOf (*alert), "Delete all User Bank presets? This cannot be undone.");
        clickThroughPeer (*findButton (*alert, answer));

        // Cancel keeps both presets and Delete leaves none. The box must agree with the folder
        // each time, so the header has to read its list again after deleting.
        EXPECT_EQ (ui::listUserPresetFiles (folder).size(), juce::String (answer) == "Cancel" ? 2 : 0);
        EXPECT_EQ (presetBox().getNumItems(), juce::String (answer) == "Cancel" ? 2 : 0);
    }

    for (const auto& file : keep)
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();

    EXPECT_EQ (presetBox().getTextWhenNothingSelected(), "User Presets");
}

TEST_F (HeaderBarTest, AboutAndRenameNotices)
{
    EXPECT_EQ (HeaderBar::getAboutText(),
               "Velmor Shaver Ryn Demo version 0.9.0\nSaturation / clipping plugin for club music production.\n\n\n\n"
               "JUCE is a trademark of Raw Material Software Limited.\nJUCE licence terms: https://www.juce.com/juce-7-licence");

    // A popup menu returns 0 when it is closed without a choice, so this result must not open
    // anything.
    header->handlePresetMenuResult (0);
    EXPECT_EQ (findAlert(), nullptr);

    header->handlePresetMenuResult (HeaderBar::aboutItem);
    auto* about = findAlert ("About Velmor Shaver Ryn");
    ASSERT_NE (about, nullptr);
    EXPECT_EQ (messageOf (*about), HeaderBar::getAboutText());
    clickThroughPeer (*findChild<juce::TextButton> (*about));

    header->handlePresetMenuResult (HeaderBar::renameBankItem);
    auto* rename = findAlert ("Rename Bank");
    ASSERT_NE (rename, nullptr);
    EXPECT_EQ (messageOf (*rename), "Bank rename metadata is reserved for .rynb files and will be expanded after the bank browser is added.");
}

TEST_F (HeaderBarTest, SavingWithoutADocumentsFolderTellsTheUser)
{
    // With an empty home the Documents folder cannot be found. The save has to say so in place of
    // opening a chooser with nowhere to start.
    TemporaryHome::setHome ("");

    HeaderBar::launchSaveChooser (header.get(), 1, "Warm", "User");
    auto* alert = findAlert ("Save Preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "The Documents folder could not be found, so there is no User Bank to save into.");
    EXPECT_EQ (findWindow<juce::FileChooserDialogBox>(), nullptr);

    // Listing and deleting have nothing to work on.
    bankBox().setSelectedId (2, juce::sendNotification);
    TestWindow::pumpMessages();
    EXPECT_EQ (presetBox().getNumItems(), 0);
    // There is no folder to list here, so this call has to come back without deleting anything.
    HeaderBar::deleteAllUserPresets (header.get(), 1);

    // Puts the fixture's home back, so that what runs after the test finds it again.
    TemporaryHome::setHome (home.home.getFullPathName());
}

#if ! JUCE_WINDOWS
// A listed preset that has become a pipe since: Save, the preset box, the
// browser and Load all read it through the guarded reader, which neither waits
// for a writer nor reads a device without end.
TEST_F (HeaderBarTest, AnEntryThatIsNoLongerARegularFileIsNeitherReadNorWaitedFor)
{
    const auto file = writePreset ("Pipe.rynp", 0.4f, "Named Inside");
    bankBox().setSelectedId (2, juce::dontSendNotification);
    header->refreshPresetBox();
    // Selected without a notification, so the file is not loaded while it is still a regular
    // preset.
    presetBox().setSelectedId (1, juce::dontSendNotification);

    ASSERT_TRUE (file.deleteFile());
    // Takes the place of the deleted preset under the same path, so the list still points at it.
    // Nobody writes to this pipe, and a plain open for reading would block until somebody did.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    setPlainParameterValue (processor.getParameterState(), ParameterIDs::drive, 0.9f);

    clickThroughPeer (button ("Save"));
    auto* alert = findAlert ("Save Preset");
    ASSERT_NE (alert, nullptr);
    // The stored name "Named Inside" is out of reach now, so the confirmation falls back on the
    // file name and the category "User".
    EXPECT_EQ (messageOf (*alert), "Bank: User Bank\nCategory: User\nPreset: Pipe\n\n" + saveQuestion);
    clickThroughPeer (*findButton (*alert, "Cancel"));

    header->loadSelectedPreset();
    BrowserPresetItem item;
    item.bank = 2;
    item.path = file.getFullPathName();
    header->presetChosenInBrowser (item);
    HeaderBar::loadChosenPresetFile (header.get(), file);
    // This device returns zeros without end, so a reader that waits for the end of the file would
    // not come back.
    HeaderBar::loadChosenPresetFile (header.get(), juce::File ("/dev/zero"));

    // The drive was set to 0.9 after the preset was written with 0.4, so the unchanged value shows
    // that none of the four attempts applied anything.
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIDs::drive), 0.9f);
}
#endif
