#include "HeaderBarTestSupport.h"

using namespace vlm;
using namespace vlm::ui;
using namespace vlm::test;

namespace
{
// The framework's pop-up menu window: a desktop window that is none of ours
// and holds one child per menu entry.
juce::Component* findMenuWindow (juce::Component& except, int entries)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != &except && window->getNumChildComponents() == entries)
            return window;

    return nullptr;
}

// Types a file name into the framework's own file chooser and presses its
// action button.
void chooseInDialog (const juce::String& fileName, const juce::String& action, const juce::String& expectedProposal = {})
{
    auto* dialog = waitForFileChooser();
    ASSERT_NE (dialog, nullptr);

    auto* browser = findChild<juce::FileBrowserComponent> (*dialog);
    ASSERT_NE (browser, nullptr);
    auto* nameBox = findChild<juce::TextEditor> (*browser, [] (juce::TextEditor& e)
                                                 { return ! e.isReadOnly() && e.isShowing(); });
    ASSERT_NE (nameBox, nullptr);

    if (expectedProposal.isNotEmpty())
    {
        EXPECT_EQ (nameBox->getText(), expectedProposal);
    }

    nameBox->setText (fileName, true);
    TestWindow::pumpMessages (100);

    auto* button = findButton (*dialog, action);
    ASSERT_NE (button, nullptr);
    ASSERT_TRUE (button->isEnabled());
    clickThroughPeer (*button);
    ASSERT_TRUE (pumpUntil ([]
                            { return findWindow<juce::FileChooserDialogBox>() == nullptr; }))
        << "the file chooser stayed open";
}
// The plug-in's own editor, made by the processor as a host makes it, in a real
// window under the window manager, with the user folders in a temporary home.
class EditorRunTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        editor.reset (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        window = std::make_unique<TestWindow> (*editor, editor->getWidth(), editor->getHeight());
        header = findChild<HeaderBar> (*editor);
        ASSERT_NE (header, nullptr);
    }

    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        TestWindow::pumpMessages();
        closeEditor();
    }

    void closeEditor()
    {
        window.reset();
        editor.reset();
        header = nullptr;
        TestWindow::pumpMessages (100);
    }

    juce::TextButton& button (const juce::String& text) { return *findButton (*header, text); }

    TemporaryHome home;
    VelmorDeckShaverAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<TestWindow> window;
    HeaderBar* header = nullptr;
};
} // namespace

// One pass through the header's file flows as a user clicks them, with the
// framework's own message boxes and file choosers, every click delivered
// through a window.
TEST_F (EditorRunTest, ClickThroughSaveLoadAndImport)
{
    ASSERT_FALSE (juce::FileChooser::isPlatformDialogAvailable()) << "this run drives the framework's own file chooser; a system dialog program is installed";

    const auto folder = getUserPresetFolder();
    setPlainParameterValue (processor.getParameterState(), ParameterIDs::drive, 0.6f);
    processor.getParameterState().copyState();

    // Save: confirmation, chooser proposing the selected row's name, a typed name.
    clickThroughPeer (button ("Save"));
    auto* confirmation = findAlert ("Save Preset");
    ASSERT_NE (confirmation, nullptr);
    clickThroughPeer (*findButton (*confirmation, "Save"));
    chooseInDialog ("Warm Bus", "Save", "Init.rynp");

    const auto saved = folder.getChildFile ("Warm Bus.rynp");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (juce::parseXML (saved)->getStringAttribute ("category"), "Init");
    EXPECT_EQ (bankBoxOf (*header).getSelectedId(), 2);
    EXPECT_EQ (itemTexts (presetBoxOf (*header)), juce::StringArray ({ "Warm Bus" }));

    // Load: the saved file brings its drive back, and the program stays.
    setPlainParameterValue (processor.getParameterState(), ParameterIDs::drive, 0.1f);
    clickThroughPeer (button ("Load"));
    chooseInDialog ("Warm Bus.rynp", "Open");
    EXPECT_NEAR (plainValue (processor, ParameterIDs::drive), 0.6f, 1.0e-5f);
    EXPECT_EQ (processor.getCurrentPresetIndex(), 0);

    // Import: the menu's entry, then a bank from the bank folder.
    const auto bank = getBankImportFolder().getChildFile ("Sent.rynb");
    ASSERT_TRUE (bank.replaceWithText ("<VelmorShaverRynBank>"
                                       "<VelmorShaverRynPreset name=\"Sent A\"><PARAMETERS><PARAM id=\"drive\" value=\"0.3\"/></PARAMETERS></VelmorShaverRynPreset>"
                                       "<VelmorShaverRynPreset name=\"Sent B\"/>"
                                       "</VelmorShaverRynBank>"));
    bankBoxOf (*header).setSelectedId (1, juce::sendNotification);
    TestWindow::pumpMessages();

    clickThroughPeer (button ("Menu"));
    juce::Component* menu = nullptr;
    ASSERT_TRUE (pumpUntil ([&]
                            { return (menu = findMenuWindow (*window, 6)) != nullptr; }))
        << "the menu did not open";
    TestWindow::pumpMessages (300);
    ASSERT_EQ (findMenuWindow (*window, 6), menu) << "the menu closed by itself";
    // The entry is taken as assistive technology takes it: the pop-up menu
    // follows the pointer on a timer of its own and did not take clicks made up
    // by the test.
    auto* importEntry = menu->getChildComponent (2);
    ASSERT_NE (importEntry->getAccessibilityHandler(), nullptr);
    EXPECT_EQ (importEntry->getAccessibilityHandler()->getTitle(), "Import Bank...");
    importEntry->getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press);
    chooseInDialog ("Sent.rynb", "Open");

    EXPECT_TRUE (folder.getChildFile ("Sent A.rynp").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Sent B.rynp").existsAsFile());
    EXPECT_EQ (bankBoxOf (*header).getSelectedId(), 2);
    EXPECT_EQ (presetBoxOf (*header).getNumItems(), 3);

    // Picking an imported preset in the list loads it.
    presetBoxOf (*header).setSelectedItemIndex (itemTexts (presetBoxOf (*header)).indexOf ("Sent A"), juce::sendNotification);
    TestWindow::pumpMessages();
    EXPECT_NEAR (plainValue (processor, ParameterIDs::drive), 0.3f, 1.0e-5f);

    renderComponent (*editor, "editor-after-import");
}

TEST_F (EditorRunTest, ClosingTheEditorReleasesAnOpenChooser)
{
    clickThroughPeer (button ("Load"));
    ASSERT_TRUE (pumpUntil ([]
                            { return findWindow<juce::FileChooserDialogBox>() != nullptr; }));

    closeEditor();

    EXPECT_EQ (findWindow<juce::FileChooserDialogBox>(), nullptr);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}
