/*
 * Runs the strip of preset, snapshot-history and bypass controls at the top of the editor. The
 * preset box and userPresetFiles are rebuilt together, and an item's id is its index in the
 * current bank's list plus one; loading, stepping and deleting all rest on that. Sounds are loaded
 * from the box, from the browser call-out or from a file chooser. Saving is a chain of
 * asynchronous steps: a question, a chooser, sometimes a second question, then the write. Each
 * later step gets a SafeHeader and tests it, as the bar may be gone by the time the user answers.
 */
#include "editor/HeaderBar.h"

#include "editor/ComboBoxColours.h"
#include "editor/EditorFonts.h"
#include "editor/Palette.h"
#include "editor/PresetBrowserPanel.h"
#include "editor/PresetFiles.h"
#include "editor/UserFolders.h"
#include "engine/GuardedXml.h"
#include "engine/PluginProcessor.h"

namespace vlm::ui
{
namespace
{
    // Combo box ids start at 1 because the framework takes id 0 to mean that nothing is selected.
    constexpr int factoryBankId = 1;
    constexpr int userBankId = 2;

    juce::String presetWildcard()
    {
        return juce::String ("*") + presetExtension;
    }

    // Returns at once, and nothing waits for the user to close the window.
    void showNotice (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (icon, title, message, {}, nullptr, nullptr);
    }

    // The framework's own alert window with two buttons answers 1 for the first
    // and 0 for the second or the escape key.
    void showConfirmation (juce::Component* associated,
                           juce::MessageBoxIconType icon,
                           const juce::String& title,
                           const juce::String& message,
                           const juce::String& confirmText,
                           std::function<void (int)> callback)
    {
        // The question is asynchronous too: this function returns before there is an answer, so
        // the callback has to own copies of what it needs and cannot count on the associated
        // component still being there.
        const auto options = juce::MessageBoxOptions()
                                 .withIconType (icon)
                                 .withTitle (title)
                                 .withMessage (message)
                                 .withButton (confirmText)
                                 .withButton ("Cancel")
                                 .withAssociatedComponent (associated);

        juce::AlertWindow::showAsync (options, juce::ModalCallbackFunction::create (std::move (callback)));
    }

    // The program the processor plays, or -1 when the sound came from elsewhere.
    int findCurrentFactoryProgram (juce::AudioProcessorValueTreeState& parameters)
    {
        // A parameter state that belongs to another processor class fails the cast and counts as
        // having no current program.
        if (auto* processor = dynamic_cast<VelmorDeckShaverAudioProcessor*> (&parameters.processor))
            return processor->getCurrentPresetIndex();

        return -1;
    }
} // namespace

// Any of the callbacks may be empty and the preset list may be null; both are tested where they
// are used. The list is not copied, so it has to outlive the bar.
HeaderBar::HeaderBar (juce::AudioProcessorValueTreeState& parametersToUse,
                      const std::vector<FactoryPreset>* factoryPresetsToUse,
                      std::function<void (int)> onFactoryPresetSelectedToUse,
                      std::function<void()> onSelectSnapshotAToUse,
                      std::function<void()> onSelectSnapshotBToUse,
                      std::function<void()> onUndoToUse,
                      std::function<void()> onRedoToUse,
                      std::function<void()> onInitToUse)
    : onFactoryPresetSelected (std::move (onFactoryPresetSelectedToUse))
    , onSelectSnapshotA (std::move (onSelectSnapshotAToUse))
    , onSelectSnapshotB (std::move (onSelectSnapshotBToUse))
    , onUndo (std::move (onUndoToUse))
    , onRedo (std::move (onRedoToUse))
    , onInit (std::move (onInitToUse))
    , parameters (parametersToUse)
    , factoryPresets (factoryPresetsToUse)
{
    bankBox.addItem ("Factory Bank", factoryBankId);
    bankBox.addItem ("User Bank", userBankId);
    bankBox.setSelectedId (factoryBankId, juce::dontSendNotification);
    bankBox.onChange = [this]
    { refreshPresetBox(); };
    addAndMakeVisible (bankBox);

    presetBox.setTextWhenNothingSelected ("Select Preset");
    presetBox.onChange = [this]
    { loadSelectedPreset(); };
    addAndMakeVisible (presetBox);

    // These loops and the one for the buttons name every control that borrows headerLookAndFeel,
    // apart from the bypass button. The destructor repeats the same lists, so a control added here
    // has to be added there as well.
    for (auto* box : { &bankBox, &presetBox, &oversamplingBox })
    {
        setComboBoxColours (*box);
        box->setLookAndFeel (&headerLookAndFeel);
    }

    for (auto* button : { &previousButton, &nextButton, &browserButton, &saveButton, &loadButton, &undoButton, &redoButton, &initButton, &menuButton })
    {
        button->setColour (juce::TextButton::buttonColourId, Palette::controlFill);
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff1f6f9f));
        button->setColour (juce::TextButton::textColourOffId, Palette::textBright);
        button->setColour (juce::TextButton::textColourOnId, Palette::textBright);
        button->setLookAndFeel (&headerLookAndFeel);
        addAndMakeVisible (button);
    }

    previousButton.onClick = [this]
    { stepPreset (-1); };
    nextButton.onClick = [this]
    { stepPreset (1); };
    browserButton.onClick = [this]
    { openPresetBrowser(); };
    saveButton.onClick = [this]
    { confirmSavePreset(); };
    loadButton.onClick = [this]
    { chooseAndLoadPreset(); };
    undoButton.onClick = [this]
    {
        if (onUndo)
            onUndo();
    };
    redoButton.onClick = [this]
    {
        if (onRedo)
            onRedo();
    };
    initButton.onClick = [this]
    {
        if (onInit)
            onInit();
    };
    menuButton.onClick = [this]
    { showPresetMenu(); };

    bypassButton.setColour (juce::ToggleButton::textColourId, Palette::textBright);
    bypassButton.setColour (juce::ToggleButton::tickColourId, Palette::signalOrange);
    bypassButton.setColour (juce::ToggleButton::tickDisabledColourId, Palette::outline);
    bypassButton.setLookAndFeel (&headerLookAndFeel);
    addAndMakeVisible (bypassButton);

    // The items come before the attachment below, which sets the box to the parameter's value as
    // soon as it is made and finds the item by its position among those present.
    oversamplingBox.addItem ("Off", 1);
    oversamplingBox.addItem ("2x", 2);
    oversamplingBox.addItem ("4x", 3);
    addAndMakeVisible (oversamplingBox);

    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (parameters, "bypass", bypassButton);
    oversamplingAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (parameters, "oversampling", oversamplingBox);

    // This also selects the first factory item, so it has to run before the call below, which puts
    // the program that really plays in its place.
    refreshPresetBox();

    // A new window shows what plays, not always the first program.
    showCurrentFactoryProgram();
}

HeaderBar::~HeaderBar()
{
    // The browser is a window of its own and may still be open. It closes by a posted message and
    // can outlast the bar for a moment, which is why its callback tests the header it holds. The
    // pointer is null if the browser has already closed.
    if (auto* box = browserCallOut.getComponent())
        box->dismiss();

    // Destroying the chooser also drops its pending callback.
    fileChooser.reset();

    // The look and feel is a member of the bar, and no control may still point to it when it is
    // destroyed.
    for (auto* box : { &bankBox, &presetBox, &oversamplingBox })
        box->setLookAndFeel (nullptr);

    for (auto* button : { &previousButton, &nextButton, &browserButton, &saveButton, &loadButton, &undoButton, &redoButton, &initButton, &menuButton })
        button->setLookAndFeel (nullptr);

    bypassButton.setLookAndFeel (nullptr);
}

void HeaderBar::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff17304a), 0.0f, 0.0f, juce::Colour (0xff081827), 0.0f, h, false));
    g.fillAll();

    // The blue stripe covers the two lowest pixel rows; the outline drawn next goes over the lower
    // of them, so this order matters.
    g.setColour (juce::Colour (0xbf33b7ff));
    g.fillRect (0.0f, h - 2.0f, w, 2.0f);

    g.setColour (Palette::outline);
    g.drawHorizontalLine (getHeight() - 1, 0.0f, w);

    // The area is empty until resized has run, and also when the bar is too small to leave room
    // for a title.
    if (titleArea.getWidth() <= 0 || titleArea.getHeight() <= 0)
        return;

    const auto tx = (float) titleArea.getX();
    const auto ty = (float) titleArea.getY();
    const auto tw = (float) titleArea.getWidth();
    const auto th = (float) titleArea.getHeight();
    // The limit at 0 keeps a very low bar from giving a negative height. A title area 40 px high
    // gives a plate 32 px high.
    const juce::Rectangle<float> t (tx, ty + 4.0f, tw, juce::jmax (th - 8.0f, 0.0f));

    g.setColour (juce::Colour (0x2433b7ff));
    g.fillRoundedRectangle (t.reduced (0.0f, 6.0f), 7.0f);

    // The underline is 138 px long where there is room, as with the full 204 px title area, and
    // shrinks with a narrower one: 100 px leaves 92. The gradient ends at the same point with an
    // alpha of 0, so the line fades out instead of stopping.
    const auto u = juce::jlimit (0.0f, 138.0f, tw - 8.0f);
    const auto y = t.getBottom() - 2.0f;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xd958e0d4), tx, y, juce::Colour (0x0033b7ff), tx + u, y, false));
    g.fillRoundedRectangle (tx, y, u, 2.0f, 1.0f);

    // The font stays set for both parts of the title. Their places are fixed rather than measured,
    // so a wider face does not push the second part along; text too wide for its rectangle is cut
    // with an ellipsis.
    g.setFont (makeHeaderTitleFont (18.0f));
    const auto textHeight = juce::jmax (th - 12.0f, 0.0f);
    g.setColour (juce::Colour (0xfff1f7ff));
    g.drawText ("Velmor Shaver", juce::Rectangle<float> (tx + 4.0f, ty + 6.0f, 130.0f, textHeight), juce::Justification::centredLeft, true);
    g.setColour (Palette::accentTeal);
    g.drawText ("Ryn", juce::Rectangle<float> (tx + 130.0f, ty + 6.0f, 40.0f, textHeight), juce::Justification::centredLeft, true);
}

void HeaderBar::resized()
{
    auto r = getLocalBounds().reduced (16, 8);
    titleArea = r.removeFromLeft (204);

    // Each call cuts the next slice off the left of what remains and then insets the control
    // within it. The order of the calls is therefore the order on screen, and the widths include
    // the gaps between neighbours.
    const auto place = [&r] (juce::Component& control, int width, int dx, int dy)
    { control.setBounds (r.removeFromLeft (width).reduced (dx, dy)); };

    place (bankBox, 94, 3, 6);
    place (presetBox, 220, 3, 6);
    place (previousButton, 22, 2, 6);
    place (nextButton, 22, 2, 6);
    place (browserButton, 56, 3, 6);
    place (saveButton, 52, 3, 6);
    place (loadButton, 52, 3, 6);
    place (undoButton, 44, 3, 6);
    place (redoButton, 44, 3, 6);
    place (initButton, 36, 3, 6);
    place (menuButton, 52, 3, 6);
    // Drops the spare width so that the last two controls, 76 + 60 = 136 px, sit at the right
    // edge. At a bar width of 1100 there are 170 px left here and 34 are dropped. Below 1066
    // nothing is dropped and the last controls get what remains, the oversampling box losing its
    // width first.
    r.removeFromLeft (juce::jmax (0, r.getWidth() - 136));
    place (bypassButton, 76, 3, 4);
    place (oversamplingBox, 60, 3, 6);
}

//==============================================================================
void HeaderBar::refreshPresetBox()
{
    // The box and the file list are emptied together: an id left over from one bank would point to
    // the wrong entry in the other. Clearing without a notification keeps this from loading
    // anything.
    presetBox.clear (juce::dontSendNotification);
    userPresetFiles.clear();

    if (bankBox.getSelectedId() == userBankId)
    {
        userPresetFiles = listUserPresetFiles (getUserPresetFolder());

        // File k gets id k + 1, the relation that loading, saving and deleting undo by subtracting
        // 1. No item is selected afterwards.
        for (int k = 0; k < userPresetFiles.size(); ++k)
            presetBox.addItem (userPresetFiles.getReference (k).getFileNameWithoutExtension(), k + 1);

        presetBox.setTextWhenNothingSelected ("User Presets");
        return;
    }

    if (factoryPresets != nullptr)
    {
        for (size_t i = 0; i < factoryPresets->size(); ++i)
        {
            const auto& row = (*factoryPresets)[i];
            const juce::String category (row.category);
            // Rows of the "Init" category show their name alone, others are prefixed: category
            // "Bass" and name "Thud" would read "Bass - Thud". The label is thus not the preset's
            // name, and saving goes back to the row for that.
            presetBox.addItem (category == "Init" ? juce::String (row.name) : category + " - " + row.name, static_cast<int> (i) + 1);
        }
    }

    presetBox.setTextWhenNothingSelected ("Factory Presets");
    // Only the display moves to the first item. Without a notification, switching banks does not
    // change the sound.
    presetBox.setSelectedId (1, juce::dontSendNotification);
}

// Brings the box in line with the processor without loading anything. Program 3 selects id 4; -1,
// or a program past the end of the list, selects id 0, which clears the choice and lets the
// placeholder text show. With the User Bank open the ids mean files, so the box is left alone.
void HeaderBar::showCurrentFactoryProgram()
{
    if (bankBox.getSelectedId() != factoryBankId)
        return;

    const auto current = findCurrentFactoryProgram (parameters);
    const auto listed = current >= 0 && current < presetBox.getNumItems();
    presetBox.setSelectedId (listed ? current + 1 : 0, juce::dontSendNotification);
}

void HeaderBar::loadSelectedPreset()
{
    // With nothing selected the id is 0 and the index -1, as happens when the choice is cleared.
    const auto index = presetBox.getSelectedId() - 1;

    if (index < 0)
        return;

    if (bankBox.getSelectedId() == factoryBankId)
    {
        if (onFactoryPresetSelected)
            onFactoryPresetSelected (index);

        return;
    }

    if (index < userPresetFiles.size())
        applyPresetFile (parameters, userPresetFiles.getReference (index));
}

// Moves by delta and wraps at both ends, loading through the box's own change handler.
void HeaderBar::stepPreset (int delta)
{
    const auto n = presetBox.getNumItems();

    if (n <= 0)
        return;

    const auto current = presetBox.getSelectedItemIndex();
    // Adding n first keeps the remainder from going negative: of 5 items, stepping back from 0
    // gives (5 + 0 - 1) % 5 = 4, and stepping on from 4 gives 10 % 5 = 0. With nothing selected,
    // either direction starts at the first item.
    const auto next = current < 0 ? 0 : (n + current + delta) % n;
    // The notification is what loads the preset. In a list of one item the id stays the same, so
    // no change is reported and nothing is loaded again.
    presetBox.setSelectedId (presetBox.getItemId (next), juce::sendNotification);
}

void HeaderBar::openPresetBrowser()
{
    const auto numFactoryRows = factoryPresets != nullptr ? getNumFactoryPresets (*factoryPresets) : 0;

    std::vector<BrowserPresetItem> items;
    // Only an estimate for the user part, as the folder is listed again below; the vector grows if
    // there are more files now.
    items.reserve (static_cast<size_t> (numFactoryRows + userPresetFiles.size()));

    // Each row carries its index i, which comes back in the chosen item and selects id i + 1 in
    // the preset box.
    for (int i = 0; i < numFactoryRows; ++i)
        items.push_back (makeFactoryBrowserItem (getFactoryPreset (*factoryPresets, i), i));

    // A fresh listing: the browser shows the folder as it is now, while the
    // preset box keeps the list it was built from.
    const auto files = listUserPresetFiles (getUserPresetFolder());

    for (int k = 0; k < files.size(); ++k)
        items.push_back (makeUserBrowserItem (files.getReference (k), k));

    // The second argument is the bank to open with, in the numbering that the items' own bank
    // field uses: 2 for user rows.
    auto panel = std::make_unique<PresetBrowserPanel> (std::move (items),
                                                       bankBox.getSelectedId() == userBankId ? 2 : 1,
                                                       [header = SafeHeader (this)] (BrowserPresetItem item)
                                                       {
                                                           if (header != nullptr)
                                                               header->presetChosenInBrowser (std::move (item));
                                                       });

    // The call-out box owns the panel and deletes itself once dismissed, so the bar keeps only a
    // pointer that turns null by then. With no parent component, the area to point at has to be in
    // screen coordinates.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (panel), browserButton.getScreenBounds(), nullptr);
    browserCallOut = &box;
    // A click elsewhere in the window closes the browser and still reaches its target.
    box.setDismissalMouseClicksAreAlwaysConsumed (false);
}

// Brings both boxes in line with the chosen row and then loads it. The boxes are set silently
// throughout, so that the preset is loaded once, by this method, and not a second time by their
// change handlers.
void HeaderBar::presetChosenInBrowser (BrowserPresetItem item)
{
    const auto isUserRow = item.bank == 2;
    // A path that is not absolute becomes an empty file rather than one found relative to the
    // working folder, and an empty file fails the existence test below.
    const juce::File userFile = isUserRow && juce::File::isAbsolutePath (item.path) ? juce::File (item.path) : juce::File();

    // Removed since the browser listed it: neither the lists nor the sound change.
    if (isUserRow && ! userFile.existsAsFile())
        return;

    const auto bank = isUserRow ? userBankId : factoryBankId;

    if (bankBox.getSelectedId() != bank)
    {
        // The silent change does not trigger the bank box's handler, so the list has to be rebuilt
        // by hand before an item in it can be selected.
        bankBox.setSelectedId (bank, juce::dontSendNotification);
        refreshPresetBox();
    }

    if (! isUserRow)
    {
        presetBox.setSelectedId (item.index + 1, juce::dontSendNotification);

        if (onFactoryPresetSelected)
            onFactoryPresetSelected (item.index);

        return;
    }

    // User rows are found by path, never by their index in the browser's own
    // listing, with the file system's rule for letter case: the same file on
    // Windows, two files where the system tells them apart.
    auto entry = findUserPresetFile (userPresetFiles, userFile);

    // The browser lists the folder as it is now, the preset box as it was: a
    // preset added since is listed anew, so that the box shows what is loaded
    // and Delete Preset deletes that preset, not the one shown before.
    if (entry < 0)
    {
        refreshPresetBox();
        entry = findUserPresetFile (userPresetFiles, userFile);
    }

    // A file that even the new listing does not hold is still loaded; the box then simply does not
    // point to it.
    if (entry >= 0)
        presetBox.setSelectedId (entry + 1, juce::dontSendNotification);

    applyPresetFile (parameters, userFile);
}

//==============================================================================
void HeaderBar::confirmSavePreset()
{
    const auto bankText = bankBox.getSelectedId() == userBankId ? "User Bank" : "Factory Bank";
    juce::String category ("User");
    // The box's text is the fallback name. It is empty when nothing is selected, which leads to
    // "Untitled".
    auto name = presetBox.getText().trim();

    if (name.isEmpty())
        name = "Untitled";

    const auto index = presetBox.getSelectedId() - 1;

    if (bankBox.getSelectedId() == factoryBankId && factoryPresets != nullptr && index >= 0 && index < static_cast<int> (factoryPresets->size()))
    {
        const auto& row = (*factoryPresets)[static_cast<size_t> (index)];
        category = row.category;
        name = row.name;
    }
    else if (bankBox.getSelectedId() == userBankId && index >= 0 && index < userPresetFiles.size())
    {
        // The name comes from inside the file, since the file name can be a shortened form of it.
        // If the file cannot be read, the box's text and the category "User" stand.
        if (const auto xml = readGuardedXmlFile (userPresetFiles.getReference (index), presetXmlBounds))
        {
            category = xml->getStringAttribute ("category", "User");
            name = xml->getStringAttribute ("name", name);
        }
    }

    const auto message = juce::String ("Bank: ") + bankText + "\nCategory: " + category + "\nPreset: " + name
                         + "\n\nSave the current settings as a User Bank preset?";

    // Name and category are captured by value, so the answer applies to what the message showed
    // even if the selection changes in the meantime.
    showConfirmation (this,
                      juce::MessageBoxIconType::QuestionIcon,
                      "Save Preset",
                      message,
                      "Save",
                      [header = SafeHeader (this), name, category] (int result)
                      { launchSaveChooser (header, result, name, category); });
}

// Second step of saving. It is static, like the steps after it, because it can run when there is
// no bar left to call it on.
void HeaderBar::launchSaveChooser (SafeHeader header, int result, const juce::String& name, const juce::String& category)
{
    if (result == 0 || header == nullptr)
        return;

    const auto startingFile = getPresetFileInFolder (getUserPresetFolder(), name);

    if (startingFile == juce::File())
    {
        showNotice (juce::MessageBoxIconType::WarningIcon, "Save Preset", "The Documents folder could not be found, so there is no User Bank to save into.");
        return;
    }

    // The chooser has to live for as long as its dialog is open, hence the member. Loading and
    // importing use the same one, so opening any of these dialogs replaces the one before.
    header->fileChooser = std::make_unique<juce::FileChooser> ("Save Velmor Shaver Ryn preset", startingFile, presetWildcard());
    header->fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                          | juce::FileBrowserComponent::warnAboutOverwriting,
                                      [header, name, category] (const juce::FileChooser& chooser)
                                      { saveChosenPresetFile (header, name, category, chooser.getResult()); });
}

void HeaderBar::saveChosenPresetFile (SafeHeader header, const juce::String& name, const juce::String& category, const juce::File& chosen)
{
    // Cancelling the dialog yields an empty file.
    if (header == nullptr || chosen == juce::File())
        return;

    const auto withExtension = withPresetExtension (chosen);

    // The proposal for a name too long for a file name is that name cut short:
    // accepted as it is, it still stands for the whole name.
    const auto acceptedCutProposal = isPresetFileNameShortened (name) && withExtension == getPresetFileInFolder (getUserPresetFolder(), name);
    // Apart from that case, the file name decides: a preset proposed as "Warm" but saved as
    // "Warmer" is called "Warmer" inside as well.
    const auto presetName = acceptedCutProposal ? name : withExtension.getFileNameWithoutExtension();

    // A name the file system cannot hold is written under its shortened file
    // name in the same folder; the preset inside keeps the whole name.
    const auto file = fitPresetFileName (withExtension);

    // The chooser asked about the name the user typed; a file that only the new
    // extension or the shortening runs into has not been asked about yet.
    if (file != chosen && file.exists())
    {
        // The write moves into the callback and the function returns below. Should the user
        // decline, nothing is written and the dialog does not come back.
        showConfirmation (header.getComponent(),
                          juce::MessageBoxIconType::WarningIcon,
                          "Save Preset",
                          "A file called \"" + file.getFileName() + "\" already exists.\n\nDo you want to replace it?",
                          "Replace",
                          [header, presetName, category, file] (int result)
                          {
                              if (result != 0)
                                  writeChosenPresetFile (header, presetName, category, file);
                          });
        return;
    }

    writeChosenPresetFile (header, presetName, category, file);
}

void HeaderBar::writeChosenPresetFile (SafeHeader header, const juce::String& name, const juce::String& category, const juce::File& file)
{
    if (header == nullptr)
        return;

    // The settings are copied now, not when the Save button was clicked, so changes made while the
    // dialogs were open go into the preset.
    const auto tree = createPresetTree (header->parameters.copyState(), name, category);

    if (! writePresetFile (tree, file))
    {
        showNotice (juce::MessageBoxIconType::WarningIcon, "Save Preset", "The preset could not be saved as\n" + file.getFullPathName());
        return;
    }

    // Only after a successful write does the bar turn to the User Bank. The list is then read from
    // the folder again, with nothing selected in it.
    header->bankBox.setSelectedId (userBankId, juce::dontSendNotification);
    header->refreshPresetBox();
}

void HeaderBar::chooseAndLoadPreset()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Load Velmor Shaver Ryn preset", getUserPresetFolder(), presetWildcard());
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [header = SafeHeader (this)] (const juce::FileChooser& chooser)
                              { loadChosenPresetFile (header, chooser.getResult()); });
}

void HeaderBar::loadChosenPresetFile (SafeHeader header, const juce::File& chosen)
{
    // Cancelling gives an empty file here too, and leaves the sound as it is.
    if (header == nullptr || chosen == juce::File())
        return;

    applyPresetFile (header->parameters, chosen);
}

void HeaderBar::importChosenBankFile (SafeHeader header, const juce::File& chosen)
{
    if (header == nullptr)
        return;

    // The import has to come before the refresh, which reads the folder to build the list.
    importPresetBank (chosen);

    header->bankBox.setSelectedId (userBankId, juce::dontSendNotification);
    header->refreshPresetBox();
}

//==============================================================================
void HeaderBar::showPresetMenu()
{
    juce::PopupMenu menu;
    menu.addItem (aboutItem, "About");
    menu.addSeparator();
    menu.addItem (importBankItem, "Import Bank...");
    menu.addItem (renameBankItem, "Rename Bank...");
    menu.addItem (deleteBankItem, "Delete Bank...");
    menu.addItem (deletePresetItem, "Delete Preset...");

    // The ids given to the items above come back as the result. A menu closed without a choice
    // gives 0, which falls through to the default case of the handler.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&menuButton),
                        [header = SafeHeader (this)] (int result)
                        {
                            if (header != nullptr)
                                header->handlePresetMenuResult (result);
                        });
}

void HeaderBar::handlePresetMenuResult (int result)
{
    switch (result)
    {
        case aboutItem:
            showAboutBox();
            break;
        case importBankItem:
            chooseBankToImport();
            break;
        case renameBankItem:
            showRenameBankNotice();
            break;
        case deleteBankItem:
            confirmDeleteBank();
            break;
        case deletePresetItem:
            confirmDeletePreset();
            break;
        default:
            break;
    }
}

juce::String HeaderBar::getAboutText()
{
    return juce::StringArray { "Velmor Shaver Ryn Demo version 0.9.0",
                               "Saturation / clipping plugin for club music production.",
                               "",
                               "",
                               "",
                               "JUCE is a trademark of Raw Material Software Limited.",
                               "JUCE licence terms: https://www.juce.com/juce-7-licence" }
        .joinIntoString ("\n");
}

void HeaderBar::showAboutBox()
{
    showNotice (juce::MessageBoxIconType::InfoIcon, "About Velmor Shaver Ryn", getAboutText());
}

void HeaderBar::chooseBankToImport()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Import Velmor Shaver Ryn bank", getBankImportFolder(), juce::String ("*") + bankExtension);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [header = SafeHeader (this)] (const juce::FileChooser& chooser)
                              { importChosenBankFile (header, chooser.getResult()); });
}

void HeaderBar::showRenameBankNotice()
{
    showNotice (juce::MessageBoxIconType::InfoIcon, "Rename Bank", "Bank rename metadata is reserved for .rynb files and will be expanded after the bank browser is added.");
}

void HeaderBar::confirmDeleteBank()
{
    showConfirmation (this,
                      juce::MessageBoxIconType::WarningIcon,
                      "Delete Bank",
                      "Delete all User Bank presets? This cannot be undone.",
                      "Delete",
                      [header = SafeHeader (this)] (int result)
                      { deleteAllUserPresets (header, result); });
}

void HeaderBar::deleteAllUserPresets (SafeHeader header, int result)
{
    if (result == 0 || header == nullptr)
        return;

    // The folder is listed afresh instead of using userPresetFiles, so presets added since the box
    // was filled are deleted as well, and it works with the Factory Bank showing, when that list
    // is empty.
    for (const auto& file : listUserPresetFiles (getUserPresetFolder()))
        file.deleteFile();

    // Reading the folder again shows what is really left in it, including any file that could not
    // be deleted.
    header->refreshPresetBox();
}

void HeaderBar::confirmDeletePreset()
{
    const auto index = presetBox.getSelectedId() - 1;

    if (bankBox.getSelectedId() == userBankId && index >= 0 && index < userPresetFiles.size())
    {
        // The callback keeps its own copy of the file, not the index. The list may be rebuilt
        // while the question is open, and the same index could then mean another preset.
        showConfirmation (this,
                          juce::MessageBoxIconType::WarningIcon,
                          "Delete Preset",
                          "Delete this User Bank preset? This cannot be undone.",
                          "Delete",
                          [header = SafeHeader (this), file = userPresetFiles.getReference (index)] (int result)
                          { deleteUserPresetFile (header, file, result); });
        return;
    }

    showNotice (juce::MessageBoxIconType::InfoIcon, "Delete Preset", "Select a User Bank preset before deleting.");
}

void HeaderBar::deleteUserPresetFile (SafeHeader header, const juce::File& file, int result)
{
    // Only the answer decides about the deletion. The file is known without the bar, so a
    // confirmed deletion goes ahead even if the editor has closed; the bar is needed just for the
    // refresh.
    if (result == 0)
        return;

    file.deleteFile();

    if (header != nullptr)
        header->refreshPresetBox();
}
} // namespace vlm::ui
