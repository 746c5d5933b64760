/*
 * Drives a real header bar, built over a real processor, through its preset browser and checks
 * what each choice does to the header's two boxes, the loaded parameters and the files on disk.
 * Tests write preset files into a temporary home, open the call-out box with a click on the
 * Browser button and pick rows by simulated mouse clicks. Factory loads are recorded by the
 * callback given to the header, while user loads show up in the drive parameter. Box dismissal and
 * most reactions arrive through the message queue, so messages are pumped between an action and
 * its checks. The later tests destroy the header while the browser or its pop-up is still open.
 */
#include "BrowserTestSupport.h"
#include "TemporaryHome.h"

#include "editor/HeaderBar.h"
#include "editor/PresetFiles.h"
#include "engine/ParameterIDs.h"
#include "engine/PluginProcessor.h"

#include <memory>
#include <vector>

using namespace vlm;
using namespace vlm::ui;
using namespace vlm::test;

namespace
{
// Writes a preset by hand that holds the drive parameter alone, so a later drive reading tells
// which file was loaded. The name inside is always "P", whatever the file is called; tests that
// look for a row named "Beta" therefore rely on the file name, not on this attribute.
void writePreset (const juce::File& file, float drive)
{
    file.getParentDirectory().createDirectory();
    const auto text = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") + presetTag
                      + " name=\"P\" category=\"User\" version=\"0.9.0\"><PARAMETERS><PARAM id=\"drive\" value=\""
                      + juce::String (drive) + "\"/></PARAMETERS></" + presetTag + ">";
    ASSERT_TRUE (file.replaceWithText (text));
}

// Fixture that owns the processor, the header and its window. The browser is not owned here: tests
// reach it through the desktop and must expect it to vanish when messages are pumped after a
// dismissal.
class HeaderBrowserTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // checked here before building a header on a half-prepared environment.
        if (HasFatalFailure())
            return;

        makeHeader();
    }

    void TearDown() override
    {
        // Menus go first, because a test may end with one still open over the header. The pump
        // afterwards lets queued dismissals finish while the processor and the temporary home
        // still exist.
        juce::PopupMenu::dismissAllActiveMenus();
        closeHeader();
        pumpMessages (100);
    }

    void makeHeader()
    {
        // The five null callbacks are those for snapshots A and B, undo, redo and the init state.
        // Only factory loading is wired up, and it both records the index and really loads the
        // preset, so tests can compare the two.
        header = std::make_unique<HeaderBar> (
            processor.getParameterState(), &processor.getFactoryPresets(), [this] (int index)
            {
                factoryLoads.push_back (index);
                processor.loadFactoryPreset (index); },
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr);
        window = std::make_unique<TestWindow> (*header, 1100, 64);
        // The two boxes are found by position, so a change in the order of the header's children
        // breaks this. The pointers are borrowed from the header and dangle once closeHeader has
        // run.
        bankBox = nthChild<juce::ComboBox> (*header, 0);
        presetBox = nthChild<juce::ComboBox> (*header, 1);
        browserButton = findButton (*header, "Browser");
        ASSERT_NE (bankBox, nullptr);
        ASSERT_NE (presetBox, nullptr);
        ASSERT_NE (browserButton, nullptr);
    }

    // What the editor's end does to the header.
    void closeHeader()
    {
        // The window was built around a reference to the header, so it has to go before the header
        // does.
        window.reset();
        header.reset();
    }

    // Presses the Browser button and returns the browser it opened.
    PresetBrowserPanel* openBrowser()
    {
        clickAt (*browserButton, { 10, 10 });
        pumpMessages();

        // The result may be null: a function that returns a value cannot use ASSERT, so the
        // failure is only recorded here and callers assert on the pointer before using it.
        auto* box = findWindow<juce::CallOutBox>();
        EXPECT_NE (box, nullptr) << "no call-out box opened";
        return box != nullptr ? nthChild<PresetBrowserPanel> (*box) : nullptr;
    }

    void closeBrowser()
    {
        if (auto* box = findWindow<juce::CallOutBox>())
            box->dismiss();

        // The box disappears asynchronously, so it is looked for again only after messages have
        // run.
        pumpMessages (100);
        ASSERT_EQ (findWindow<juce::CallOutBox>(), nullptr);
    }

    // This is the parameter's plain value, not a normalised one, so it compares directly with the
    // number written to a preset file.
    float drive() { return processor.getParameterState().getRawParameterValue (ParameterIDs::drive)->load(); }

    // Clicks the name of the displayed row with this name.
    void chooseRow (PresetBrowserPanel& panel, const juce::String& name)
    {
        PresetBrowserPanelInspector p { panel };
        const auto& rows = p.presetList().rows;

        for (size_t i = 0; i < rows.size(); ++i)
        {
            if (rows[i].name == name)
            {
                // Rows are 42 pixels high and start 4 pixels down the list. Row 17 is scrolled to
                // y 714 and clicked at 4 + 714 + 20 = 738, near its middle. Without the scroll a
                // far row would lie outside the visible part. The x of 200 hits the name; further
                // right, at 490, a click opens the rating pop-up instead.
                p.presetViewport().setViewPosition (0, (int) i * 42);
                clickAt (p.presetList(), { 200, 4 + (int) i * 42 + 20 });
                return;
            }
        }

        ADD_FAILURE() << "no row named " << name;
    }

    // Members are destroyed in reverse order, so the window and header go before the processor
    // they refer to, and the temporary home outlasts them all.
    TemporaryHome home;
    VelmorDeckShaverAudioProcessor processor;
    std::vector<int> factoryLoads;
    std::unique_ptr<HeaderBar> header;
    std::unique_ptr<TestWindow> window;
    juce::ComboBox* bankBox = nullptr;
    juce::ComboBox* presetBox = nullptr;
    juce::TextButton* browserButton = nullptr;
};

TEST_F (HeaderBrowserTest, OpensOnTheBankTheHeaderListsWithBothBanksRows)
{
    writePreset (home.presetFolder().getChildFile ("Kick Mine.rynp"), 0.3f);
    writePreset (home.presetFolder().getChildFile ("Other.rynp"), 0.4f);

    // Bank 1 comes round again after bank 2, which shows that the browser follows the header's
    // current bank on each opening rather than keeping the one from the last time.
    for (const auto bank : { 1, 2, 1 })
    {
        SCOPED_TRACE ("header bank " + std::to_string (bank));
        bankBox->setSelectedId (bank, juce::sendNotificationSync);
        // Counted after the bank switch, so that a load caused by the switch itself is not blamed
        // on opening the browser.
        const auto factoryLoadsBefore = factoryLoads.size();

        auto* panel = openBrowser();
        ASSERT_NE (panel, nullptr);
        PresetBrowserPanelInspector p { *panel };

        EXPECT_EQ (p.bank(), bank);
        EXPECT_EQ (p.bankBox().getSelectedId(), bank);
        EXPECT_EQ (panel->getBounds().getWidth(), 860);
        EXPECT_EQ (panel->getBounds().getHeight(), 630);

        const auto& items = p.items();
        // The 70 factory presets come first, then the two user files, whichever bank is shown. The
        // index restarts for the user bank: item 71 has index 1.
        ASSERT_EQ (items.size(), 72u);
        for (int i = 0; i < 70; ++i)
        {
            EXPECT_EQ (items[(size_t) i].bank, 1);
            EXPECT_EQ (items[(size_t) i].index, i);
            EXPECT_EQ (items[(size_t) i].name, juce::String (processor.getFactoryPresets()[(size_t) i].name));
        }

        juce::StringArray userNames;
        for (size_t k = 70; k < items.size(); ++k)
        {
            EXPECT_EQ (items[k].bank, 2);
            EXPECT_EQ (items[k].index, (int) k - 70);
            EXPECT_TRUE (juce::File (items[k].path).existsAsFile()) << items[k].path;
            userNames.add (items[k].name + "/" + items[k].category);
        }
        // Sorted because the order in which the folder's files are listed is not what is being
        // tested.
        userNames.sort (false);
        // Both files say category "User", yet "Kick Mine" is expected under "Kick", so the
        // expected category does not simply repeat the file's attribute.
        EXPECT_EQ (userNames, juce::StringArray ("Kick Mine/Kick", "Other/User"));

        // The box points at the Browser button and opening loads nothing.
        auto* box = findWindow<juce::CallOutBox>();
        EXPECT_TRUE (box->getBounds().intersects (browserButton->getScreenBounds().expanded (40)));
        EXPECT_EQ (factoryLoads.size(), factoryLoadsBefore);
        closeBrowser();
    }
}

TEST_F (HeaderBrowserTest, FactoryRowWhileTheUserBankIsListedSwitchesTheBankQuietlyAndLoadsOnce)
{
    writePreset (home.presetFolder().getChildFile ("Mine.rynp"), 0.3f);
    bankBox->setSelectedId (2, juce::sendNotificationSync);
    pumpMessages();
    ASSERT_EQ (presetBox->getNumItems(), 1);

    auto* panel = openBrowser();
    ASSERT_NE (panel, nullptr);
    PresetBrowserPanelInspector p { *panel };
    ASSERT_EQ (p.bank(), 2);

    p.bankBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (factoryLoads.empty()) << "switching the browser's bank loads nothing";

    // Preset box ids are the index plus one, since a combo box reserves 0 for no selection: index
    // 17 must show as id 18, and "Init" at index 0 as id 1.
    const auto target = 17;
    chooseRow (*panel, processor.getFactoryPresets()[target].name);
    pumpMessages (100); // a change notification from either box would arrive now

    EXPECT_EQ (factoryLoads, std::vector<int> { target });
    EXPECT_EQ (bankBox->getSelectedId(), 1);
    EXPECT_EQ (presetBox->getNumItems(), 70);
    EXPECT_EQ (presetBox->getSelectedId(), target + 1) << "a notified bank change would have listed the bank again, showing row 0";
    EXPECT_EQ (processor.getCurrentPresetIndex(), target);
    EXPECT_NE (findWindow<juce::CallOutBox>(), nullptr) << "choosing does not close the browser";

    // And a second choice in the same opening.
    chooseRow (*panel, "Init");
    pumpMessages();
    EXPECT_EQ (factoryLoads, (std::vector<int> { target, 0 }));
    EXPECT_EQ (presetBox->getSelectedId(), 1);
}

// The header is left on the factory bank and only the browser is switched, so the choice itself
// has to move the header to bank 2.
TEST_F (HeaderBrowserTest, UserRowsAreFoundByPathAndLoaded)
{
    const auto folder = home.presetFolder();
    writePreset (folder.getChildFile ("Alpha.rynp"), 0.2f);
    writePreset (folder.getChildFile ("Beta.rynp"), 0.6f);

    auto* panel = openBrowser();
    ASSERT_NE (panel, nullptr);
    PresetBrowserPanelInspector { *panel }.bankBox().setSelectedId (2, juce::sendNotificationSync);

    chooseRow (*panel, "Beta");
    pumpMessages();

    EXPECT_EQ (bankBox->getSelectedId(), 2);
    EXPECT_EQ (presetBox->getText(), juce::String ("Beta"));
    EXPECT_NEAR (drive(), 0.6f, 1.0e-6f);
    EXPECT_TRUE (factoryLoads.empty());

    chooseRow (*panel, "Alpha");
    pumpMessages();
    EXPECT_EQ (presetBox->getText(), juce::String ("Alpha"));
    EXPECT_NEAR (drive(), 0.2f, 1.0e-6f);
}

TEST_F (HeaderBrowserTest, UserRowsMatchListedPathsWithThePlatformsCaseRule)
{
    const auto folder = home.presetFolder();
    writePreset (folder.getChildFile ("Kick.rynp"), 0.2f);
    bankBox->setSelectedId (2, juce::sendNotificationSync);
    pumpMessages();
    ASSERT_EQ (presetBox->getNumItems(), 1);
    // Id 0 means nothing is selected yet, so any text the box shows later comes from the row
    // choice.
    ASSERT_EQ (presetBox->getSelectedId(), 0);

    // Added after the header listed the bank: the header's list only knows
    // "Kick", whose path differs from this file's only in letter case. Where
    // file names ignore case that is the same file; here it is another one,
    // which the header lists anew and shows.
    writePreset (folder.getChildFile ("kick.rynp"), 0.7f);

    auto* panel = openBrowser();
    ASSERT_NE (panel, nullptr);
    chooseRow (*panel, "kick");
    pumpMessages();

    const auto sensitive = juce::File::areFileNamesCaseSensitive();
    EXPECT_EQ (presetBox->getNumItems(), sensitive ? 2 : 1);
    EXPECT_EQ (presetBox->getText(), juce::String (sensitive ? "kick" : "Kick"));
    EXPECT_NEAR (drive(), 0.7f, 1.0e-6f) << "the chosen file itself is loaded";
    ASSERT_EQ (presetBox->getNumItems(), 2);

    // Once both are listed, each row selects its own entry.
    ASSERT_NE (panel, nullptr);
    // Begins with the entry already shown, then moves away and back. The two drive values, 0.7 for
    // "kick" and 0.2 for "Kick", tell which file was really read.
    for (const auto* name : { "kick", "Kick", "kick" })
    {
        chooseRow (*panel, name);
        pumpMessages();
        EXPECT_EQ (presetBox->getText(), juce::String (name));
        EXPECT_NEAR (drive(), juce::String (name) == "kick" ? 0.7f : 0.2f, 1.0e-6f) << name;
    }
}

// Measured: with "Alpha" shown, a "Beta" saved into the folder since (by
// another instance) and chosen in the browser was loaded while the preset box
// still showed "Alpha", and Delete Preset then deleted Alpha.
TEST_F (HeaderBrowserTest, AUserRowTheHeaderDoesNotListYetIsListedAndIsWhatDeletePresetDeletes)
{
    const auto folder = home.presetFolder();
    const auto alpha = folder.getChildFile ("Alpha.rynp");
    const auto beta = folder.getChildFile ("Beta.rynp");
    writePreset (alpha, 0.2f);
    bankBox->setSelectedId (2, juce::sendNotificationSync);
    // Id 1 is Alpha, the only file present when the bank was listed. Beta is written after this,
    // so the header's list does not hold it when the browser opens.
    presetBox->setSelectedId (1, juce::sendNotificationSync);
    pumpMessages();
    ASSERT_EQ (presetBox->getText(), juce::String ("Alpha"));

    writePreset (beta, 0.6f);
    auto* panel = openBrowser();
    ASSERT_NE (panel, nullptr);
    chooseRow (*panel, "Beta");
    pumpMessages();

    EXPECT_EQ (presetBox->getText(), juce::String ("Beta"));
    EXPECT_EQ (presetBox->getNumItems(), 2);
    EXPECT_NEAR (drive(), 0.6f, 1.0e-6f);
    closeBrowser();

    // Menu, "Delete Preset...", then "Delete" in the confirmation.
    clickAt (*findButton (*header, "Menu"), { 10, 10 });
    pumpMessages();
    chooseInPopupMenu (4);
    auto* alert = findWindow<juce::AlertWindow>();
    ASSERT_NE (alert, nullptr);
    ASSERT_EQ (alert->getName(), juce::String ("Delete Preset"));
    clickAt (*findButton (*alert, "Delete"), { 10, 10 });
    pumpMessages();

    EXPECT_TRUE (alpha.existsAsFile());
    EXPECT_FALSE (beta.exists());
    EXPECT_EQ (presetBox->getNumItems(), 1);
}

TEST_F (HeaderBrowserTest, AUserFileGoneSinceTheBrowserOpenedChangesNothing)
{
    const auto gone = home.presetFolder().getChildFile ("Gone.rynp");
    writePreset (gone, 0.9f);

    // Run with the header on either bank: on bank 1 a failed choice must not move the header to
    // the user bank, and on bank 2 the entry already listed must stay although its file is gone.
    for (const auto bank : { 1, 2 })
    {
        SCOPED_TRACE ("header bank " + std::to_string (bank));
        bankBox->setSelectedId (bank, juce::sendNotificationSync);
        pumpMessages();
        const auto presetIdBefore = presetBox->getSelectedId();
        const auto itemsBefore = presetBox->getNumItems();
        const auto driveBefore = drive();

        auto* panel = openBrowser();
        ASSERT_NE (panel, nullptr);
        PresetBrowserPanelInspector { *panel }.bankBox().setSelectedId (2, juce::sendNotificationSync);
        // Deleted only after the browser has opened, so its row is still there to be clicked.
        ASSERT_TRUE (gone.deleteFile());

        chooseRow (*panel, "Gone");
        pumpMessages();

        EXPECT_EQ (bankBox->getSelectedId(), bank);
        EXPECT_EQ (presetBox->getSelectedId(), presetIdBefore);
        EXPECT_EQ (presetBox->getNumItems(), itemsBefore);
        // Compared exactly, without a tolerance, because nothing may have written the parameter at
        // all.
        EXPECT_EQ (drive(), driveBefore);
        EXPECT_TRUE (factoryLoads.empty());

        closeBrowser();
        // Puts the file back so that the next pass finds a row to choose.
        writePreset (gone, 0.9f);
    }
}

TEST_F (HeaderBrowserTest, ClicksInTheWindowWhileTheBrowserIsOpen)
{
    // A click elsewhere closes the box at once and still reaches its control.
    ASSERT_NE (openBrowser(), nullptr);
    auto* next = findButton (*header, ">");
    ASSERT_NE (next, nullptr);
    clickAt (*next, { 5, 5 });
    pumpMessages (100);
    EXPECT_EQ (findWindow<juce::CallOutBox>(), nullptr);
    EXPECT_EQ (factoryLoads, std::vector<int> { 1 }) << "the step button took the click too";

    // The Browser button while the box is open: only closes it, once the box
    // has been open for 200 ms, and opens no second one.
    ASSERT_NE (openBrowser(), nullptr);
    pumpMessages (250);
    clickAt (*browserButton, { 10, 10 });
    pumpMessages (100);
    EXPECT_EQ (findWindow<juce::CallOutBox>(), nullptr);

    // Closed, the button opens a new browser.
    EXPECT_NE (openBrowser(), nullptr);
    int boxes = 0;
    // Looking up a single box would not reveal a second one, so all desktop windows are counted.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        boxes += dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)) != nullptr ? 1 : 0;
    EXPECT_EQ (boxes, 1);
    EXPECT_EQ (factoryLoads.size(), 1u);
}

TEST_F (HeaderBrowserTest, TheBrowserClosesWithTheHeader)
{
    auto* panel = openBrowser();
    ASSERT_NE (panel, nullptr);
    // A safe pointer turns null when its component is deleted, which makes it possible to check
    // that the panel itself is gone and not merely hidden.
    juce::Component::SafePointer<PresetBrowserPanel> panelAlive (panel);

    closeHeader();
    pumpMessages (100);
    EXPECT_EQ (findWindow<juce::CallOutBox>(), nullptr);
    EXPECT_EQ (panelAlive, nullptr);
}

TEST_F (HeaderBrowserTest, AChoiceAfterTheHeaderIsGoneLoadsNothing)
{
    auto* panel = openBrowser();
    ASSERT_NE (panel, nullptr);
    juce::Component::SafePointer<PresetBrowserPanel> panelAlive (panel);

    // The box goes asynchronously; a click can still reach the browser first.
    closeHeader();
    // No messages are pumped between closing the header and this check, so the panel must still
    // exist; the raw pointer below is valid only because of that.
    ASSERT_NE (panelAlive, nullptr);
    PresetBrowserPanelInspector p { *panel };
    p.presetList().selectRelative (1);
    // The click is posted, not run at once, so it is delivered during the pump below, in
    // competition with the box's own dismissal.
    p.nextButton().triggerClick();
    pumpMessages (100);

    EXPECT_TRUE (factoryLoads.empty());
    EXPECT_EQ (findWindow<juce::CallOutBox>(), nullptr);
}

TEST_F (HeaderBrowserTest, TheHeaderClosingWhileTheRatingPopUpIsOpen)
{
    auto* panel = openBrowser();
    ASSERT_NE (panel, nullptr);
    PresetBrowserPanelInspector p { *panel };

    // The y of 24 is the middle of the first row, 4 + 20, and the x of 490 lies in its rating
    // column.
    clickAt (p.presetList(), { 490, 24 });
    pumpMessages();
    ASSERT_NE (openPopupMenu(), nullptr) << "the rating pop-up did not open";

    closeHeader();
    pumpMessages (100);

    // The answer, if the pop-up is still there to give one, finds no list.
    if (openPopupMenu() != nullptr)
        chooseInPopupMenu (3);

    pumpMessages (100);
    EXPECT_EQ (findWindow<juce::CallOutBox>(), nullptr);
    EXPECT_EQ (openPopupMenu(), nullptr);
    EXPECT_TRUE (factoryLoads.empty());
}

TEST_F (HeaderBrowserTest, RenderedOpenBrowser)
{
    auto* panel = openBrowser();
    ASSERT_NE (panel, nullptr);
    auto* box = findWindow<juce::CallOutBox>();
    ASSERT_NE (box, nullptr);

    const auto image = box->createComponentSnapshot (box->getLocalBounds());
    writeImage (image, "preset-browser-call-out");

    // The panel sits inside the box's frame; its top-left area shows the
    // panel's own gradient, with the default look and feel's box around it.
    const auto inBox = box->getLocalArea (panel, panel->getLocalBounds());
    EXPECT_GE (inBox.getX(), 0);
    EXPECT_GE (inBox.getY(), 0);
    // The sample is 40 pixels below the panel's top, and its centre is at 40.5 of 630, so the
    // expected colour is about 6.4 per cent of the way from the first colour to the second. The
    // tolerance of 2 absorbs rounding.
    const auto gradientTop = juce::Colour (0xff152a40).interpolatedWith (juce::Colour (0xff06111f), 40.5f / 630.0f);
    // The snapshot starts at the box's own origin, so the panel's offset within the box is added
    // to reach a pixel of the panel.
    EXPECT_TRUE (coloursClose (image.getPixelAt (inBox.getX() + 258, inBox.getY() + 40), gradientTop, 2));
}
} // namespace
