// What the editor's buttons and selectors do. Every parameter edit ends in one
// request to the unit; the unit's echo then moves the control (the timer).

#include "screens/vanta/VantaComponent.h"

#include "app/ShellState.h"
#include "device/Log.h"
#include "device/MainTraitement.h"
#include "screens/store/StoreOpening.h"
#include "screens/vanta/EditorCart.h"
#include "screens/vanta/PresetFileAccess.h"
#include "screens/vanta/VantaPictures.h"
#include "ui/DialogRunner.h"
#include "ui/EmbeddedArt.h"
#include "ui/SavePresetComp.h"
#include "screens/vanta/EditorMessages.h"
#include "ui/VeldmarkMessageWindow.h"
#include "web/StoreSession.h"

namespace
{
    // Both the cabinet and the preset selector compare the chosen id with this value before they
    // read it as a list position, because the folder entry stands for no cabinet or preset.
    constexpr int folderEntryId = 5000;
    constexpr int arcadeModeParameter = 34;

}

// Finds the action by the button's name, or by its pointer for the arrows, and afterwards sends
// buttons that carry a parameter number to applyParameterButton. JUCE flips a toggling button
// before it calls the listener, so toggle is already the new state.
void VantaComponent::buttonClicked (juce::Button* b)
{
    const auto name = b->getName();
    const bool toggle = b->getToggleState();
    auto& filter = getGlobalFilterThread();

    if (name == "Guitar" || name == "Bass" || name == "User")
    {
        // The numbers 0, 1 and 2 follow the order in which createControls makes the instrument
        // toggles and reads their filters back; the two must stay in step.
        filter.setInstrumentFilter (name == "Guitar" ? 0 : name == "Bass" ? 1 : 2, toggle);
        filter.startFiltering (1);
    }
    else if (name == "Corvane" || name == "Computer")
    {
        filter.setSourceFilter (name == "Corvane" ? 0 : 1, toggle);
        filter.startFiltering (1);
    }
    else if (name == "Online")
    {
        // The source filter changes only when this call returns true; otherwise the list stays as
        // it was.
        if (showInternetError())
        {
            filter.setSourceFilter (2, toggle);
            filter.startFiltering (1);
        }

        // Sets whether the next click may flip the tick, by the same rule as in createControls:
        // with no connection the button still reports clicks but keeps its state.
        b->setClickingTogglesState (gInternetReachable.load() != 0);
    }
    else if (name == "Add Remove Fav Button")
    {
        b->setTooltip (toggle ? "Remove from favorites" : "Add to favorites");
        // A reference, not a copy: the new flag2 has to be in the controller's record before the
        // account is stored.
        auto& current = mController->mCabinetInfos[0];
        current.flag2 = filter.toggleFavourite (current) ? 0 : 1;
        // Kept with the signed-in account at once, so a later crash does not lose it.
        mController->saveStoredAccount();
        filter.startFiltering (1);
    }
    else if (name == "info Button" || name == "info back Button")
    {
        // One branch serves both directions: the info button opens the details and hides itself,
        // the back button closes them and brings the info button back. Neither flips by itself, as
        // makeButton turns that off for both.
        const bool open = name == "info Button";
        auto* info = dynamic_cast<juce::Button*> (findChild ("info Button"));
        info->setToggleState (open, juce::dontSendNotification);
        info->setVisible (! open);

        // These names must match the ones given in createControls, since the result of findChild
        // is used directly. A detail added there has to be listed here too, or it will not open
        // and close with the rest.
        for (const char* detail : { "Cab details background image", "Preview Title", "Studio Name", "Cab Description",
                                    "Cab details cab image", "info back Button" })
            findChild (detail)->setVisible (open);

        resized();
    }
    else if (name == "clear Button")
    {
        auto* clear = dynamic_cast<CorvaneDrawableButton*> (b);
        const auto loupe = EmbeddedArt::findImage ("loupe_grey_png");
        clear->setOnOffImages (loupe, loupe);
        setBoundsScaled (clear, 589, 177, 19, 19);
        auto* search = dynamic_cast<juce::TextEditor*> (findChild ("Search Field"));
        // The field is emptied without a notification, so the filter text is cleared by hand below
        // and the list is filtered once.
        search->setText ({}, juce::dontSendNotification);
        search->repaint();
        filter.setSearchText ({});
        filter.startFiltering (1);
    }
    else if (name == "Save Button")
    {
        saveCurrentPreset();
    }
    else if (name == "Convert")
    {
        convertToArcade();
    }
    else if (name == "Load")
    {
        mTransfer->start (mController->mCabinetInfos[0], mLists, *mController);
    }
    else if (name == "Vendory Button" || name == "View cart Button")
    {
        StoreOpening::openStore (*this, StoreOpening::Variant::editor, dynamic_cast<juce::Button*> (findChild ("Vendory Button")));
    }
    else if (name == "Add Remove cart Button")
    {
        EditorCart::toggleClicked (*b, mController->mCabinetInfos[0].storeValue, findChild ("View cart Button"),
                                   findChild ("Vendory check out Button"));
    }
    else if (name == "Vendory check out Button")
    {
        EditorCart::checkOutClicked (*this, mController->mCabinetInfos[0]);
    }
    else if (name == "Mute")
    {
        // The new value is worked out from the unit's value, not from the button, which the click
        // has already flipped: 0 sends 1, anything else sends 0.
        sendParameter (36, peekParameter (36) == 0 ? 1 : 0);
        // The unit's echo sets the button; until then it shows what the unit has.
        b->setToggleState (peekParameter (36) != 0, juce::dontSendNotification);
        // Leaves before the generic parameter step at the end, as mute has been dealt with here.
        return;
    }
    else if (b == mArrows[0] || b == mArrows[1])
    {
        // The arrows come in pairs, even index back and odd index forward: 0 and 1 step the power
        // amp models, 2 and 3 the cabinets, 4 and 5 the microphones.
        stepArrow (*dynamic_cast<juce::ComboBox*> (getParameterControl (1)), b == mArrows[0] ? -1 : 1);
    }
    else if (b == mArrows[2] || b == mArrows[3])
    {
        // May pass -1 or one past the end; selectCabinetByIndex wraps it round.
        selectCabinetByIndex (mCurrentCabinetIndex + (b == mArrows[2] ? -1 : 1));
    }
    else if (b == mArrows[4] || b == mArrows[5])
    {
        stepArrow (*dynamic_cast<juce::ComboBox*> (getParameterControl (13)), b == mArrows[4] ? -1 : 1);
    }

    // The number is put on the control by bindParameterControls. Filter toggles, arrows and other
    // unbound buttons have none and are finished here.
    const auto* property = b->getProperties().getVarPointer (CorvaneEditorComponent::parameterNumberProperty);

    if (property != nullptr && (int) *property != 7 && (int) *property != 36)
        applyParameterButton (*b, (int) *property, toggle);
}

// Moves a selector by one item and wraps at both ends. It relies on item ids running from 1 to the
// item count without gaps. With 8 items, 8 + 1 gives 9 and becomes 1, while 1 - 1 gives 0 and
// becomes 8.
void VantaComponent::stepArrow (juce::ComboBox& box, int direction)
{
    // A hidden selector must not change: setMicControlsVisible hides the microphone box, and its
    // arrows then have nothing to step.
    if (! box.isEnabled() || ! box.isVisible())
        return;

    const int count = box.getNumItems();

    if (count == 0)
        return;

    int id = box.getSelectedId() + direction;

    if (id < 1)
        id = count;
    else if (id > count)
        id = 1;

    // The notification brings the change to comboBoxChanged, which sends the parameter. Without it
    // the box would show a new item and the unit would hear nothing.
    box.setSelectedId (id, juce::sendNotificationAsync);
}

// Sends the new state, then adjusts the covers and pictures that depend on it. applySectionStates
// derives the same things from scratch at creation, so a rule changed here must be changed there
// as well.
void VantaComponent::applyParameterButton (juce::Button& button, int number, bool toggle)
{
    sendParameter (number, toggle ? 1 : 0);

    switch (number)
    {
        case 0:
            mPowerAmpCover->setVisible (! toggle);
            // Parameter 1 is the model counted from 0, which is the form applyPresenceRule
            // expects.
            applyPresenceRule (toggle, peekParameter (1));
            break;

        case 6:
            mMikingCover->setVisible (! toggle);
            // Microphone placement is uncovered only when miking is on and the cabinet's flag is
            // 1; either one missing keeps the cover up.
            mMicPlacementCover->setVisible (! (toggle && mController->mCabinetInfos[0].flag == 1));
            break;

        case 16:
            sendCabinetFileAgain();
            // On means the front view, so the back view takes the inverted state.
            mMicPositioner->setBackView (! toggle);
            break;

        case 17:
            mEqCover->setVisible (! toggle);
            break;

        case 18:
            repaintEditor();
            break;

        case 25:
            mMicPositioner->setRoomShown (toggle);
            mReverbCover->setVisible (! toggle);
            // The room selector is hidden as well as covered while the reverb is off.
            getParameterControl (26)->setVisible (toggle);
            break;

        default:
            break;
    }

    juce::ignoreUnused (button);
}

void VantaComponent::sendCabinetFileAgain()
{
    // A computer cabinet plays from the unit's temporary memory: it is built again for the new side or microphone.
    const auto& cab = mController->mCabinetInfos[0];

    // Cabinets from another source, or with another flag, are left alone. The file is looked up in
    // the factory impulse folder by cabinet name plus ".rmp", so the name in the record has to
    // match the file.
    if (cab.source == CabinetInfo::sourceComputer && cab.flag == 1)
        CabinetTransferDevice::get().sendCabinetFile (mController->mFactoryImpulseFolder.getChildFile (cab.name + ".rmp"),
                                                      peekParameter (13), peekParameter (16));
}

// Item ids start at 1 because JUCE uses 0 for "nothing selected", while unit parameters count from
// 0. That is why the branches send id - 1 and turn away ids below 1.
void VantaComponent::comboBoxChanged (juce::ComboBox* box)
{
    const auto name = box->getName();
    const int id = box->getSelectedId();

    if (name == "Power Amp Models")
    {
        if (id < 1)
            return;

        sendParameter (1, id - 1);
        setPowerAmpPicture (id);
        auto* power = dynamic_cast<juce::Button*> (getParameterControl (0));
        // Takes the model just chosen instead of reading it back, since the unit may not have
        // echoed it yet. Item 5 is model 4, the first one that shows the presence knob.
        applyPresenceRule (power->getToggleState(), id - 1);
    }
    else if (name == "Mic Box")
    {
        const int m = id - 1;

        // Choosing the microphone already in use sends nothing, which also spares a second
        // transfer of the cabinet file.
        if (m < 0 || m == peekParameter (13))
            return;

        sendParameter (13, m);
        // An online cabinet looks its microphone up in the preview block of the table, any other
        // in block 0, so the same m can give a different picture.
        const bool preview = mController->mCabinetInfos[0].source == CabinetInfo::sourceOnline;
        setMicPicture (mController->mMicrophoneTable.at (preview ? MicrophoneTable::previewBlock : 0, m).kind);
        sendCabinetFileAgain();
    }
    else if (name == "Cab Box")
    {
        if (id == folderEntryId)
        {
            // Picking the folder entry has put its own text in the box; the name of the current
            // cabinet is written back without triggering this handler again.
            mCabBox->setText (mController->mCabinetInfos[0].name, juce::dontSendNotification);
            mController->chooseFolder (0);
        }
        else if (id > 0)
        {
            selectCabinetByIndex (id - 1);
        }
    }
    else if (name == "Reverb type ComboBox")
    {
        if (id < 1)
            return;

        sendParameter (26, id - 1);
        // The check on id above also protects this lookup, which would otherwise read index -1.
        mMicPositioner->setRoomImage (EmbeddedArt::findImage (VantaPictures::roomPictures[id - 1]));
    }
    else if (name == "Preset Combo Box")
    {
        handlePresetChoice (id);
    }
}

// Sorts a choice into three cases: the folder entry, a preset file on the computer, or a preset
// held by the unit. The folder test has to come first, because the range test below would
// otherwise judge its id.
void VantaComponent::handlePresetChoice (int id)
{
    auto& box = *dynamic_cast<SubMenuComboBox*> (getParameterControl (38));

    if (id == folderEntryId)
    {
        // The selector's tooltip holds the text to show again, as the folder entry is not a
        // preset.
        box.setText (box.getTooltip(), juce::dontSendNotification);
        mController->chooseFolder (1);
        fillPresetMenu (0);
        return;
    }

    // Ids from 1 to modifiedCopyId belong to the unit. Anything else is taken as a file, whose
    // path the menu has left in currentPath, since the id alone does not name it.
    if (id <= 0 || id > PresetMenuFiller::modifiedCopyId)
    {
        loadPresetFile (box.currentPath);
        return;
    }

    mController->mPresetFromUnit = 1;
    sendParameter (38, id - 1);
    // An ordinary id 3 sends 2 and reads the arcade flag of slot 2. The modified copy has no slot
    // of its own, so its flag comes from the slot in parameter 39.
    const int slot = id == PresetMenuFiller::modifiedCopyId ? peekParameter (39) : id - 1;

    // Guards the flag array; a slot outside it leaves the editing mode unchanged.
    if (juce::isPositiveAndBelow (slot, MainTraitement::numPresetNames))
        mController->mEditingMode = mController->mPresetArcadeFlags[(size_t) slot].load() == 1 ? 1 : 0;

    fillPresetMenu (0);
}

// Plays the cabinet at a position counted from 0 through the displayed cabinets and the favourites
// together. Positions outside wrap: with 5 entries, 5 or more becomes 0 and anything negative
// becomes 4.
void VantaComponent::selectCabinetByIndex (int index)
{
    const int n = mLists.displayed.size() + mLists.favourites.size();

    if (n == 0)
        return;

    if (index >= n)
        index = 0;
    else if (index < 0)
        index = n - 1;

    // List ids count from 1, hence the + 1.
    const auto* entry = mLists.findById (index + 1);
    // A real copy, needed because record 0 is overwritten two lines below and must be restorable
    // if the load fails.
    const auto playedBefore = mController->mCabinetInfos[0];
    mCurrentCabinetIndex = index;
    mController->mCabinetInfos[0] = *entry;

    // Nothing sent: the pane and the selector go on showing what the unit plays. The index
    // stays, so that the arrows step on past a file the unit cannot play.
    if (! loadCabinet (*entry))
    {
        mController->mCabinetInfos[0] = playedBefore;
        updateCabinetInfo();
        fillCabinetMenu();
    }
}

// Asks for confirmation unless the user has switched the question off, then puts the unit and the
// controller into arcade mode and shows the overlay.
void VantaComponent::convertToArcade()
{
    if (mController->mShowConvertPreset == 1)
    {
        auto window = EditorMessages::make ("Preset conversion", "Preset conversion",
                                   "The conversion from the Simulation mode to the Arcade mode is likely to change the sound "
                                   "of your preset.\nSome parameters will be overriden, and if you are using a User file, it "
                                   "will be replaced by a Veldmark Virtual Cabinet. You will be able to revert back to the "
                                   "Simulation mode, but the overriden parameters will be lost.\nDo you want to continue?",
                                   juce::Justification::horizontallyJustified);
        window->setTwoButtons ("Cancel", "Continue");
        window->addDontShowAgainToggle();
        window->showCentred (this);
        // The keyboard goes to Continue, which Return answers.
        window->grabInitialFocus();
        // Waits here until the window is answered, so nothing below runs before the user has
        // decided.
        const int result = DialogRunner::runModal (*window);

        // The tick is stored before the answer is looked at, so it counts with either button, and
        // the next conversion then goes ahead without asking.
        if (window->isDontShowAgainOn())
        {
            mController->mShowConvertPreset = 0;
            mController->saveConfig();
        }

        // Result 0 ends the conversion before anything has been sent.
        if (result == 0)
            return;
    }

    // The mode flags are set at once, without waiting for the unit's echo, so they already say
    // arcade when the overlay is shown.
    sendParameter (arcadeModeParameter, 1);
    mController->mEditingMode = 1;
    mController->mPresetIsArcade = 1;
    showOverlay();
}

// Opens the save panel, unless the current cabinet comes from the computer. transferSucceeded
// changes the source to the unit, after which the same preset can be saved.
void VantaComponent::saveCurrentPreset()
{
    if (mController->mCabinetInfos[0].source == CabinetInfo::sourceComputer)
    {
        const auto model = mController->getDeviceModelName();
        auto window = EditorMessages::make ("Save Preset", "You can't save this preset",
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

    // Assigning a new panel destroys the one from an earlier save, and a JUCE component leaves its
    // parent when it is destroyed, so panels do not pile up.
    mSavePanel = std::make_unique<SavePresetComp>();
    addAndMakeVisible (*mSavePanel);
    setBoundsScaled (mSavePanel.get(), 82, 82, 180, 222);
}

// The argument is ignored. With no controller the menu is left as it is, which lets createControls
// call this at its end in either case.
void VantaComponent::fillPresetMenu (int)
{
    if (mController != nullptr)
        mPresetMenu.fillPresetMenu (*dynamic_cast<SubMenuComboBox*> (getParameterControl (38)), *mController);
}

// Turns the cabinet in record 0 into one held by the unit and tells the unit to play it. Bank 0
// takes its slot through parameter 8, bank b through 8 + b: bank 2, slot 5 sends 5 to parameter
// 10, then 2 to parameter 7, and stores cab.bank as 1.
void VantaComponent::transferSucceeded (int bank, int slot, const juce::String& name)
{
    getGlobalFilterThread().startFiltering (0);
    auto& cab = mController->mCabinetInfos[0];
    cab.source = CabinetInfo::sourceUnit;
    cab.unitIndex = slot;

    if (bank == 0)
    {
        sendParameter (8, slot);
    }
    else
    {
        cab.bank = bank - 1;
        cab.name = name;
        // The cabinet now plays from the unit's slot, so the record gives up its link to a file on
        // the computer.
        cab.file = juce::File();
        sendParameter (8 + bank, slot);
    }

    // The bank goes out after the slot, so the unit already has the slot when it is told to use
    // that bank.
    sendParameter (7, bank);
    mLastSimuMode = bank;
    updateCabinetInfo();
}

void VantaComponent::showModalMessage (const juce::String& name, const juce::String& title, const juce::String& message)
{
    mModalDialog = EditorMessages::showModal (*this, name, title, message, new EditorModalComponentManager (this, 0));
}

// Hands the file to takePresetFile, which reports problems through the callback, and then brings
// the cabinet, the editing mode and the menu into line with the result.
void VantaComponent::loadPresetFile (const juce::File& file)
{
    const auto chosen = PresetFileAccess::takePresetFile (file, mLists,
        [this] (const juce::String& name, const juce::String& title, const juce::String& text)
        { showModalMessage (name, title, text); },
        "top of the room");

    // Nothing was loaded: the selector shows again what the unit still plays, not the file
    // that was refused.
    if (! chosen.preset.has_value())
    {
        fillPresetMenu (0);
        return;
    }

    // A negative index leaves the current position alone, so the arrows go on from where they
    // were.
    if (chosen.listIndex >= 0)
        mCurrentCabinetIndex = chosen.listIndex;

    // A cabinet held by the unit needs no transfer; one from elsewhere has to be loaded for the
    // preset to sound.
    if (chosen.cabinet.has_value() && chosen.cabinet->source != CabinetInfo::sourceUnit)
    {
        loadCabinet (mController->mCabinetInfos[0]);
        fillCabinetMenu();
    }

    // Set before the menu is filled again, so that the refill works with the new mode.
    mController->mEditingMode = chosen.preset->arcade ? 1 : 0;
    fillPresetMenu (0);
}
