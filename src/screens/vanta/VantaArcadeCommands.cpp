// What the arcade editor's buttons and selectors do, the save window and the
// conversion to a simulation preset.

#include "screens/vanta/VantaArcadeComponent.h"

#include "app/ShellState.h"
#include "device/Log.h"
#include "device/MainTraitement.h"
#include "device/Notifier.h"
#include "files/LoadedPreset.h"
#include "files/PresetSendSteps.h"
#include "screens/vanta/EditorCart.h"
#include "screens/vanta/PresetFileAccess.h"
#include "screens/vanta/VantaPictures.h"
#include "ui/DialogRunner.h"
#include "ui/EmbeddedArt.h"
#include "screens/vanta/EditorMessages.h"
#include "ui/VeldmarkMessageWindow.h"
#include "usb/USBThread.h"
#include "web/StoreSession.h"

namespace
{
    constexpr int arcadeModeParameter = 34;
    // The index just past the stored slots 0 to 127. When parameter 38 holds it, the edited copy
    // is playing and parameter 39 tells which slot it came from.
    constexpr int workingPresetSlot = 128;
    constexpr int unitNameLength = 32;
    // First byte of the two-byte message that stores the working preset; the second byte is the
    // target slot.
    constexpr int saveCommand = 115;
    constexpr int saveNamePauseMs = 5;

    // Steps within the ids 1 to 8 and wraps at both ends: 8 goes up to 1, and 1 goes down to 8. An
    // id of 0, meaning that nothing is selected, goes up to 1 and down to 8.
    int steppedId (int id, int direction)
    {
        if (direction < 0)
            return id >= 2 ? id - 1 : 8;

        return id + 1 <= 8 ? id + 1 : 1;
    }
}

/** The unit's slot-name rule: upper case, letters, digits, '-' and blanks; anything else a blank. */
static juce::String unitPresetName (const juce::String& typed)
{
    juce::String name;

    // Each character is replaced by exactly one, so the result keeps the length of the cut text,
    // at most 32. The test against 128 is needed because isLetterOrDigit also accepts accented
    // letters: "Café 2" becomes "CAF  2", with a blank for the accented letter.
    for (auto c : typed.toUpperCase().substring (0, unitNameLength))
        name += (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128) || c == '-' || c == ' ' ? c : (juce::juce_wchar) ' ';

    return name;
}

/** A file name from a preset name: no separators, no "." or "..", no control characters. */
static juce::String safePresetFileName (const juce::String& name)
{
    juce::String safe;

    // Separators become blanks here because createLegalFileName would drop them: "A/B" gives "A B"
    // rather than "AB".
    for (auto c : name)
        safe += (c < 32 || c == '/' || c == '\\') ? (juce::juce_wchar) ' ' : c;

    safe = juce::File::createLegalFileName (safe).trim();

    // The trimming can leave nothing, for example from a name made of blanks, and a file still
    // needs a name.
    if (safe.isEmpty() || safe == "." || safe == "..")
        safe = "Preset";

    return safe;
}

// Handles the row buttons first, by pointer, and the others by pointer or by component name, so
// renaming a component can cut off its action. The arrows work in pairs, the even index stepping
// back and the odd one forward: 0 and 1 for rooms, 2 and 3 for cabinets, 4 and 5 for microphones.
// The shared up and down buttons do the same for the list that the fly case currently shows.
void VantaArcadeComponent::buttonClicked (juce::Button* b)
{
    const auto name = b->getName();
    auto& filter = getGlobalFilterThread();

    for (int r = 1; r <= 3; ++r)
    {
        if (b == mCabRows[(size_t) r].info)
        {
            // Rows 1, 2 and 3 are the entry above, the current one and the entry below, each kept
            // as a browser position.
            const int position = r == 1 ? mRowIndexAbove : r == 2 ? mCurrentListIndex : mRowIndexBelow;

            if (const auto* entry = browserEntry (position))
                showDetailsOf (*entry);

            setFlyCaseMode (details);
            return;
        }

        if (b == mCabRows[(size_t) r].favourite)
        {
            toggleRowFavourite (r, *b);
            return;
        }
    }

    if (name == "Info back button")
        setFlyCaseMode (cabinets);
    else if (b == mCloseButton)
        setFlyCaseMode (closed);
    else if (name == "Guitar" || name == "Bass")
    {
        // Setting a filter does not start a pass in itself, so each change here is followed by
        // startFiltering.
        filter.setInstrumentFilter (name == "Guitar" ? 0 : 1, b->getToggleState());
        filter.startFiltering (1);
    }
    else if (name == "Corvane" || name == "Computer")
    {
        filter.setSourceFilter (name == "Corvane" ? 0 : 1, b->getToggleState());
        filter.startFiltering (1);
    }
    else if (name == "Online")
    {
        const bool reachable = gInternetReachable.load() != 0;

        if (showInternetError())
        {
            // A click flips the button by itself only while the internet is reachable, so the
            // setting is renewed on each click, whichever way the check went. The source filter
            // and a new pass come only with a true result.
            b->setClickingTogglesState (reachable);
            filter.setSourceFilter (2, b->getToggleState());
            filter.startFiltering (1);
        }
        else
        {
            b->setClickingTogglesState (reachable);
        }
    }
    else if (name == "clear Button")
    {
        // The false argument keeps the field from reporting the change, so textEditorTextChanged
        // does not run. The search text, the new pass and the button's picture are therefore
        // handled here.
        mSearchField->setText ({}, false);
        mSearchField->repaint();
        filter.setSearchText ({});
        filter.startFiltering (1);
        updateClearButton();
    }
    else if (name == "Save Button")
        saveCurrentPreset();
    else if (name == "Convert")
        convertToSimulation();
    else if (name == "Load")
    {
        const auto& cab = mController->mCabinetInfos[0];

        // A transfer starts only for a current cabinet that comes from the computer and has its
        // flag at 1; otherwise the click does nothing.
        if (cab.flag == 1 && cab.source == CabinetInfo::sourceComputer)
            mTransfer->start (cab, mLists, *mController);
    }
    else if (name == "Add Remove cart Button")
        EditorCart::toggleClicked (*b, mController->mCabinetInfos[0].storeValue, findChild ("View cart Button"),
                                   findChild ("Vendory check out Button"));
    else if (name == "Vendory check out Button")
        EditorCart::checkOutClicked (*this, mController->mCabinetInfos[0]);
    else if (b == mMuteButton)
    {
        dynamic_cast<juce::ImageComponent*> (findChild ("Output vu meter Image"))
            ->setImage (EmbeddedArt::findImage (b->getToggleState() ? "ecran_off_png" : "ecran_on_png"));
        sendParameter (36, peekParameter (36) == 0 ? 1 : 0);
    }
    else if (b == mRoomButton)
    {
        // The rows are filled before the mode brings them into view.
        refreshFlyCaseRows (rooms);
        setFlyCaseMode (rooms);
    }
    else if (b == mArrows[0] || (b == mUpButton && mFlyCaseMode == rooms))
        stepRoom (-1);
    else if (b == mArrows[1] || (b == mDownButton && mFlyCaseMode == rooms))
        stepRoom (1);
    else if (b == mArrows[4] || (b == mUpButton && mFlyCaseMode == microphones))
        stepMicrophone (-1);
    else if (b == mArrows[5] || (b == mDownButton && mFlyCaseMode == microphones))
        stepMicrophone (1);
    else if (b == mArrows[2] || (b == mUpButton && mFlyCaseMode == cabinets))
        selectCabinet (mCurrentListIndex - 1);
    else if (b == mArrows[3] || (b == mDownButton && mFlyCaseMode == cabinets))
        selectCabinet (mCurrentListIndex + 1);
    else if (name == "Vendory Button" || name == "View cart Button")
    {
        // The opener is a replaceable function that may be empty, so it is tested before the call.
        if (auto& open = ArcadeStoreServices::get().openStore)
            open (*this);
        else
            debugLog ("VantaArcadeComponent: the store opening is not available yet");

        updateStoreButtonImages();
    }
}

void VantaArcadeComponent::stepRoom (int direction)
{
    // The fly case buttons lead here as well as the arrows, so a disabled or hidden box has to
    // block the step at this point.
    if (! mRoomBox->isEnabled() || ! mRoomBox->isVisible())
        return;

    // The parameter is not sent here: the asynchronous notification brings the new id to
    // comboBoxChanged, which sends it. The rows scroll at once and against the step, so direction
    // -1 scrolls by 1.
    mRoomBox->setSelectedId (steppedId (mRoomBox->getSelectedId(), direction), juce::sendNotificationAsync);
    scrollRoomRows (direction < 0 ? 1 : -1);
}

void VantaArcadeComponent::stepMicrophone (int direction)
{
    if (! mMicBox->isEnabled() || ! mMicBox->isVisible())
        return;

    // Unlike the rooms, the rows are not scrolled here. comboBoxChanged does it, so a microphone
    // picked in the box itself scrolls them too.
    mMicBox->setSelectedId (steppedId (mMicBox->getSelectedId(), direction), juce::sendNotificationAsync);
}

void VantaArcadeComponent::toggleRowFavourite (int row, juce::Button& button)
{
    // The tooltip names what the next click will do, hence the removal text while the button is
    // on.
    button.setTooltip (button.getToggleState() ? "Remove from favorites" : "Add to favorites");
    auto& current = mController->mCabinetInfos[0];
    // The middle row stands for the controller's own current cabinet, the outer rows for entries
    // of the browser lists. An outer row with no entry gives null and the click ends there.
    const CabinetInfo* entry = row == 2 ? &current : browserEntry (row == 1 ? mRowIndexAbove : mRowIndexBelow);

    if (entry == nullptr)
        return;

    auto& filter = getGlobalFilterThread();
    // The result is true when the entry was taken out of the favourites. For the middle row, flag2
    // of the current cabinet is then set to match, 0 for removed and 1 for added.
    const bool removed = filter.toggleFavourite (*entry);

    if (row == 2)
        current.flag2 = removed ? 0 : 1;

    filter.startFiltering (1);
}

//==============================================================================
void VantaArcadeComponent::comboBoxChanged (juce::ComboBox* box)
{
    const int id = box->getSelectedId();

    if (box == mRoomBox)
    {
        // An id of 0 means that no item is selected. Going on would send -1 and index the names
        // and pictures below their start.
        if (id < 1)
            return;

        // Item ids start at 1, while the parameter, the room names and the room pictures start at
        // 0: item 3 sends 2 and takes name 2 and picture 2.
        sendParameter (26, id - 1);
        dynamic_cast<juce::Label*> (findChild ("Reverb type label"))
            ->setText (VantaPictures::roomNames[id - 1], juce::dontSendNotification);
        mBackgroundImage = mRoomImages[(size_t) id - 1];
        crossFadeBackground();
        repaint();
    }
    else if (box == mMicBox)
    {
        const int m = id - 1;
        // The old microphone has to be read before the new one is sent, since the two together
        // give the scrolling direction.
        const int t = peekParameter (13);

        // Choosing the microphone already in use stops here, so nothing is sent twice.
        if (m < 0 || m == t)
            return;

        if (mFlyCaseMode == microphones)
        {
            // Only a move to a neighbour scrolls, with 7 and 0 counted as neighbours: 7 to 0
            // scrolls forward like 2 to 3, and 0 to 7 scrolls back. A jump such as 2 to 5 changes
            // the rows without scrolling.
            if (m == t + 1 || (t == 7 && m == 0))
                scrollMicRows (-1);
            else if (m == t - 1 || (t == 0 && m == 7))
                scrollMicRows (1);
        }

        // This also refreshes the microphone rows, through sendParameter, so it comes after the
        // scrolling has been started.
        sendParameter (13, m);
        const auto& cab = mController->mCabinetInfos[0];
        // An online cabinet takes its microphones from the preview block of the table, any other
        // cabinet from block 0. The kind read there is held within 0 to 3 before it chooses a
        // stand.
        const int block = cab.source == CabinetInfo::sourceOnline ? MicrophoneTable::previewBlock : 0;
        showMicStand (juce::jlimit (0, 3, mController->mMicrophoneTable.at (block, m).kind));

        // For a cabinet from the computer, changing the microphone also sends its .rmp file from
        // the factory folder, along with parameters 13 and 16.
        if (cab.source == CabinetInfo::sourceComputer)
            CabinetTransferDevice::get().sendCabinetFile (mController->mFactoryImpulseFolder.getChildFile (cab.name + ".rmp"),
                                                          peekParameter (13), peekParameter (16));
    }
    else if (box == mCabBox)
    {
        selectCabinet (id - 1);
    }
    else if (box == mPresetBox)
    {
        handlePresetChoice (id);
    }
}

void VantaArcadeComponent::handlePresetChoice (int id)
{
    if (id == PresetMenuFiller::folderEntryId)
    {
        // Picking the folder entry would leave its own text in the box. The tooltip still holds
        // the text shown before, as fillPresetMenu sets both alike, so it is put back from there.
        mPresetBox->setText (mPresetBox->getTooltip(), juce::dontSendNotification);
        mController->chooseFolder (1);
        return;
    }

    // A file of the folder comes with no slot id (the box selects none for it): in folder
    // mode it is the box's current path.
    if (id <= 0 || id > PresetMenuFiller::modifiedCopyId)
    {
        // An id of 0 counts as a file only in folder mode; otherwise it just means that nothing is
        // selected. An id above 129 goes on to the file in either mode.
        if (id <= 0 && ! mPresetBox->folderListActive)
            return;

        // The choice before stays until the file is read: a refused file leaves it shown.
        loadPresetFile (mPresetBox->currentPath);
        return;
    }

    // Set before the refill at the end, because fillPresetMenu chooses between slot and file by
    // this flag.
    mController->mPresetFromUnit = 1;
    sendParameter (38, id - 1);
    // Item 5 sends 4 and looks up the mode of slot 4. The modified copy sends 128, which is not a
    // stored slot, so the slot it came from is taken from parameter 39. The range check below
    // covers a value outside the flags.
    const int slot = id == PresetMenuFiller::modifiedCopyId ? peekParameter (39) : id - 1;

    if (juce::isPositiveAndBelow (slot, MainTraitement::numPresetNames))
        mController->mEditingMode = mController->mPresetArcadeFlags[(size_t) slot].load() == 1 ? 1 : 0;

    fillPresetMenu();
}

void VantaArcadeComponent::showModalMessage (const juce::String& name, const juce::String& title,
                                             const juce::String& message)
{
    // The window is kept in this member while it is up. Callback id 0 leads its end to
    // modalDialogFinished, which releases it.
    mModalDialog = EditorMessages::showModal (*this, name, title, message, new EditorModalComponentManager (this, 0));
}

void VantaArcadeComponent::loadPresetFile (const juce::File& file)
{
    // The reading, the sending and the messages all happen in this call; the lambda only gives it
    // this editor's way of showing a message. What is left to do here is the list position, the
    // cabinet and the selector.
    const auto chosen = PresetFileAccess::takePresetFile (file, mLists,
        [this] (const juce::String& name, const juce::String& title, const juce::String& text)
        { showModalMessage (name, title, text); },
        "bottom of the room");

    // Nothing was loaded: the selector shows again what the unit still plays.
    if (! chosen.preset.has_value())
    {
        fillPresetMenu();
        return;
    }

    // A cabinet absent from the displayed list comes back as -1, and the current position then
    // stays as it was.
    if (chosen.listIndex >= 0)
        mCurrentListIndex = chosen.listIndex;

    // A cabinet stored in the unit needs no loading; one from another source has to be loaded
    // after the preset.
    if (chosen.cabinet.has_value() && chosen.cabinet->source != CabinetInfo::sourceUnit)
    {
        // A short pause lets the unit take the working preset before the cabinet follows.
        juce::Thread::sleep (10);
        loadCabinet (mController->mCabinetInfos[0]);
        fillCabinetMenu();
    }

    // The arcade mode follows the unit, not the file.
    fillPresetMenu();
}

//==============================================================================
void VantaArcadeComponent::saveCurrentPreset()
{
    const auto model = mController->getDeviceModelName();

    if (mController->mCabinetInfos[0].source == CabinetInfo::sourceComputer)
    {
        auto window = EditorMessages::make ("Save Preset", " You can't save this preset",
                                   "The Veldmark Virtual Cabinet you are currently using is only a preview, it is not "
                                   "permanently loaded in your Corvane " + model + ". Therefore, you can't save a preset "
                                   "containing this cabinet. If you want to do so, please first load the cabinet into your "
                                   "Corvane " + model + ", either by clicking on the Transfer button, or through the Memory Manager.",
                                   juce::Justification::horizontallyJustified);
        window->setOneButton ("OK");
        window->showCentred (this);
        DialogRunner::runModal (*window);
        return;
    }

    juce::StringArray items;
    juce::StringArray names;
    {
        // The names are copied so that the lock is held only for the copy and not while the window
        // waits for the user.
        const juce::ScopedLock lock (mController->mPresetNameLock);
        names = mController->mPresetNames;
    }

    for (int i = 0; i < PresetMenuFiller::numSlots; ++i)
        items.add (formatTwoDigits (i + 1) + " " + names[i].trimEnd());

    // For an edited copy the slot it came from is offered: with parameter 38 at 128 and parameter
    // 39 at 4, p is 4 and the list opens on item 5.
    const int p = peekParameter (38) == workingPresetSlot ? peekParameter (39) : peekParameter (38);
    const auto defaultName = names[p].trimEnd();
    // The suggested name is the file's when a file is the current preset, otherwise the slot's.
    const auto typed = mController->mPresetFromUnit.load() == 0
                           ? mController->mCurrentPresetFile.getFileNameWithoutExtension()
                           : defaultName;

    auto window = EditorMessages::make ("Save Preset", "Save Preset", "Select preset slot to replace :", juce::Justification::centred);
    window->addComboBox ("device preset list", items);
    window->mComboBox->setSelectedId (juce::jlimit (1, PresetMenuFiller::numSlots, p + 1), juce::dontSendNotification);
    window->mComboBox->setBounds (205, 130, 200, 20);
    window->addLabel ("rename label", "Rename:");
    window->mExtraLabel->setBounds (205, 170, 200, 20);
    window->addTextEditor ("new preset name", typed);
    window->mTextEditor->setBounds (205, 200, 200, 20);
    window->setThreeButtons ("Cancel", "Save to computer", "OK");
    window->mLeftButton->setBounds (130, 270, 100, 24);
    window->mMiddleButton->setBounds (255, 270, 100, 24);
    window->mRightButton->setBounds (380, 270, 100, 24);
    window->mMessageLabel.setBounds (50, 60, VeldmarkDialogWindow::contentWidth - 100, 100);
    window->showCentred (this);
    window->grabInitialFocus();
    const int result = DialogRunner::runModal (*window);
    // The text and the slot are read before the window is released, as its fields go with it.
    const auto text = window->mTextEditor->getText();
    const int slot = window->mComboBox->getSelectedId() - 1;
    window.reset();

    // 1 is the OK button and 2 is "Save to computer"; any other result saves nothing. The slot
    // would be -1 if the list had no selection.
    if (result == 1 && slot >= 0)
        saveIntoUnit (text, slot);
    else if (result == 2)
        saveToFile (text);
}

void VantaArcadeComponent::saveIntoUnit (const juce::String& typedName, int slot)
{
    // The cleaned name is used for the unit and for the controller's list alike, so the selector
    // shows what was sent.
    const auto name = unitPresetName (typedName);
    constexpr const char* sender = "Arcade save";

    // The name goes with the working preset, which the command then stores into the slot:
    // the command waits until the writer has taken the name. The selector shows the name
    // only once the unit has been sent both.
    if (auto* writer = PresetSendSteps::connectedWriter (sender))
    {
        writer->queuePresetName (workingPresetSlot, name, unitNameLength);

        // Waits for the queued name, with -1 where the second wait gives the command byte. If this
        // wait fails, the store command is not sent.
        if (PresetSendSteps::waitTaken (*writer, -1, saveNamePauseMs, sender))
        {
            const uint8_t bytes[] = { (uint8_t) saveCommand, (uint8_t) slot };
            writer->sendMessage (2, bytes);

            if (PresetSendSteps::waitTaken (*writer, bytes[0], 0, sender))
            {
                // Reached only when both the name and the command were taken. After a failure at
                // any step the slot keeps its old name in the list and mPresetSaved is not set.
                mController->mPresetSaved = 1;
                mController->setPresetName (slot, name);
            }
        }
    }
}

void VantaArcadeComponent::saveToFile (const juce::String& typedName)
{
    juce::File proposed;

    // For a preset from a file, the dialog opens on that file, or on the preset folder if the file
    // no longer exists. For a preset from the unit it proposes the typed name, so "Lead/1" becomes
    // "Lead 1.cvn".
    if (mController->mPresetFromUnit.load() == 0)
        proposed = mController->mCurrentPresetFile.existsAsFile() ? mController->mCurrentPresetFile
                                                                  : mController->mCurrentPresetFolder;
    else
        proposed = mController->mCurrentPresetFolder.getChildFile (safePresetFileName (typedName) + ".cvn");

    const auto chosen = getNotifier().chooseFileToSave ("save the preset as", proposed, "*.cvn");

    // No file means that the dialog was cancelled, and nothing has been changed by then.
    if (! chosen.has_value())
        return;

    mController->mPresetSaved = 1;
    mController->mPresetFromUnit = 0;
    mController->mCurrentPresetFile = *chosen;
    mController->mCurrentPresetFolder = chosen->getParentDirectory();

    if (! saveCurrentPresetToFile (*chosen, false))
        showModalMessage ("Error", "Error", "The preset could not be saved to " + chosen->getFullPathName() + ".");
}

void VantaArcadeComponent::convertToSimulation()
{
    // The question is put only while this setting is 1; otherwise the conversion goes ahead
    // directly.
    if (mController->mShowConvertPreset == 1)
    {
        auto window = EditorMessages::make ("Preset conversion", "Preset conversion",
                                   "The conversion from the Arcade mode to the Simulation mode offers more parameters, to "
                                   "allow for more in-depth adjustment of your sound. Your preset will sound the same after "
                                   "the conversion. You will be able to revert back to the Arcade mode, but any modification "
                                   "you made in the Simulation mode may then be lost.\nDo you want to continue?",
                                   juce::Justification::horizontallyJustified);
        window->mMessageLabel.setBounds (100, 70, 410, 150);
        window->setTwoButtons ("Cancel", "Continue");
        window->addDontShowAgainToggle();
        window->mDontShowAgainToggle->setBounds (100, 220, 140, 24);
        window->showCentred (this);
        // The keyboard goes to Continue, which Return answers.
        window->grabInitialFocus();
        const int result = DialogRunner::runModal (*window);

        // The toggle is stored before the answer is looked at, so it counts even when the user
        // cancels.
        if (window->isDontShowAgainOn())
        {
            mController->mShowConvertPreset = 0;
            mController->saveConfig();
        }

        if (result == 0)
            return;
    }

    sendParameter (arcadeModeParameter, 0);
    mController->mEditingMode = 0;
    // This flag also gives the letter of the modified copy in the preset selector, which is S from
    // the next refill on.
    mController->mPresetIsArcade = 0;
    showOverlay();
}

void VantaArcadeComponent::transferSucceeded (int bank, int slot, const juce::String&)
{
    getGlobalFilterThread().startFiltering (0);
    auto& cab = mController->mCabinetInfos[0];
    // The source changes before parameter 8 is sent, because sendParameter refreshes the cabinet
    // rows for that number and they should find the cabinet in the unit.
    cab.source = CabinetInfo::sourceUnit;

    // Only bank 0 records the slot and sends it through parameter 8. Parameter 7 then takes the
    // bank number in either case.
    if (bank == 0)
    {
        cab.unitIndex = slot;
        sendParameter (8, slot);
    }

    sendParameter (7, bank);
    mSimulationMode = bank;
    updateCabinetLabels();
}
