// The refresh: every 50 ms what the unit reported goes into the controls
// without notification (so nothing is sent back); every 300 ms the slow work.
#include "screens/kr/KRComponent.h"


#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "device/ParameterMirror.h"
#include "device/ParameterTables.h"
#include "ui/CorvaneComboBox.h"
#include "ui/CorvaneDrawableButton.h"
#include "ui/CorvaneHideComponent.h"
#include "ui/CorvaneImagesButton.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/CorvaneSlider.h"
#include "ui/CorvaneVUMeter.h"
#include "usb/ReportCodec.h"
#include "web/StoreSession.h"

namespace
{
    // The compare button's hold is measured in these two steps: from 1000 ms it counts as long,
    // and from 2000 ms it no longer starts anything, even if the blink has been reset to 0 by
    // then.
    constexpr int longPressMs = 1000;
    constexpr int longPressEndMs = 2000;
    constexpr int previewWaitLimitMs = 5000;
    constexpr int scrollFromLength = 12;

    /** What a cabinet strip shows next of its text: a long one moves along one character per
        pass, down to its last two, then starts again whole. */
    juce::String nextScrollStep (const juce::String& present, const juce::String& fullText)
    {
        // A text of 12 characters or fewer stands still and is shown whole on every pass.
        if (fullText.length() <= scrollFromLength)
            return fullText;

        // What shows is the text's end from some place on: found from the end, as a name that
        // repeats itself holds it further forward too.
        const int at = present.isEmpty() || ! fullText.endsWith (present) ? -1 : fullText.length() - present.length();
        // With a full text of 15 characters shown whole, the place found is 0 and the next step
        // starts at 1. A text that is not the end of the new full one gives -1, so a changed name
        // begins whole.
        int start = at < 0 ? 0 : at + 1;

        // For those 15 characters, start 13 still leaves two to show. The next step would be start
        // 14 with a single character left, so it goes back to 0.
        if (fullText.length() - start < 2)
            start = 0;

        return fullText.substring (start);
    }

    // A value that has no picture, negative ones included, is shown as state 0. The button is
    // written only when its state differs, and without notification, so its listeners do not take
    // the refresh for a click.
    void setState (CorvaneImagesButton& button, int value)
    {
        const int state = juce::isPositiveAndBelow (value, button.getNumStates()) ? value : 0;

        if ((int) button.getValue() != state)
            button.setValue (state, juce::dontSendNotification);
    }

    // Same rule as setState for plain toggles: nothing is touched when the state already matches,
    // and listeners are not told.
    void setOn (juce::Button& button, bool on)
    {
        if (button.getToggleState() != on)
            button.setToggleState (on, juce::dontSendNotification);
    }
}

//==============================================================================
void KRComponent::applyPowerAmpRule (float onOff, float simuOn)
{
    // Both the instance's own switch, parameter 1, and the common one, parameter 0, must be on.
    // The first must come out as exactly 1 after truncation, the second counts from 0.5.
    const bool active = (int) onOff == 1 && simuOn >= 0.5f;
    getCover (powerAmpCover)->setVisible (! active);

    for (juce::Component* c : { (juce::Component*) pwAmpMenu.get(), (juce::Component*) powerAmpModels.get(),
                                (juce::Component*) arrows[0].get(), (juce::Component*) arrows[1].get() })
        c->setVisible (active);

    // Comes after the power amp cover has been set, because applyPresenceRule reads that cover's
    // visibility to decide whether its own is needed.
    applyPresenceRule (raw (2, currentInstance));
}

// Under a visible power amp cover the presence cover is taken away and the knob is left as it was.
// Otherwise the model decides: model 3 puts the cover up and hides the knob, model 5 does the
// reverse.
void KRComponent::applyPresenceRule (int model)
{
    if (getCover (powerAmpCover)->isVisible())
    {
        getCover (presenceCover)->setVisible (false);
        return;
    }

    // Only the four push-pull models have presence.
    getCover (presenceCover)->setVisible (model < 4);
    presence->setVisible (model >= 4);
}

// Shows the cabinet and microphone controls that belong to a mode. The mode is the caller's, often
// mCabinetModeShown, while whether the section is active is read afresh from parameters 7 and 0,
// so the two can differ for a moment. The strip labels are touched only when withLabels is set.
void KRComponent::applyMikingDisplay (int mode, bool withLabels)
{
    const int p7 = raw (7, currentInstance);
    // Modes 0 and 3 count as inactive, and so does every mode while parameter 0 is below 0.5.
    const bool active = p7 != 0 && p7 != 3 && shown (0, currentInstance, false) >= 0.5f;
    const juce::Component* cabControls[] = { cabBox.get(), arrows[2].get(), arrows[3].get(),
                                             guitarSelect.get(), bassSelect.get(), userSelect.get() };

    auto showCabControls = [&] (bool show)
    {
        for (auto* c : cabControls)
            const_cast<juce::Component*> (c)->setVisible (show);
    };

    auto showMicControls = [&] (bool show)
    {
        for (juce::Component* c : { (juce::Component*) micMenu.get(), (juce::Component*) micBox.get(),
                                    (juce::Component*) arrows[4].get(), (juce::Component*) arrows[5].get() })
            c->setVisible (show);
    };

    // An audition chosen here keeps its list, its arrows and the cab types on screen, so that
    // the next cabinet or file can be picked and heard.
    if ((mode == 4 || mode == 5) && previewSwitch->getToggleState() && ! isStoreMode())
    {
        // Mode 4 auditions a cabinet and keeps the microphone controls and the positioner. Mode 5
        // auditions a user file, so the file's name and the microphone cover take their place.
        const bool cabinet = mode == 4;
        getCover (mikingCover)->setVisible (false);
        showCabControls (active);
        cabMenu->setVisible (active);
        showMicControls (active && cabinet);
        micPositioner->setVisible (active && cabinet);
        userNameLabel->setVisible (active && ! cabinet);
        getCover (microphoneCover)->setVisible (active && ! cabinet);
    }
    else
    {
        switch (mode)
        {
            // Mode 0 needs no branch of its own: when parameter 7 is 0 as well, active is false,
            // so the same lines put the cover up and hide the controls.
            case 1:
            case 0:
                getCover (mikingCover)->setVisible (! active);
                showCabControls (active);
                cabMenu->setVisible (active);
                showMicControls (active);
                micPositioner->setVisible (active);
                userNameLabel->setVisible (false);
                getCover (microphoneCover)->setVisible (false);
                break;
            case 2:
                getCover (mikingCover)->setVisible (! active);
                showCabControls (active);
                cabMenu->setVisible (active);
                showMicControls (false);
                micPositioner->setVisible (false);
                userNameLabel->setVisible (active);
                // The name is copied from the cabinet list, so the list has to be filled and
                // selected before this method is called for mode 2.
                userNameLabel->setText (cabBox->getText(), juce::dontSendNotification);
                getCover (microphoneCover)->setVisible (true);
                break;
            case 4:
            {
                // Reached in mode 4 when the audition was not chosen here or in store mode. The
                // cabinet list stays hidden, and the cab types and microphone controls appear only
                // if the controller holds a preview name. The positioner and the microphone cover
                // keep their state.
                const bool held = active && mController->getPreviewCabinetName().isNotEmpty();
                getCover (mikingCover)->setVisible (false);
                showCabControls (false);
                cabMenu->setVisible (held);
                showMicControls (held);
                userNameLabel->setVisible (false);
                break;
            }
            // Mode 3, mode 5 outside an audition and unknown values end here: of the controls only
            // the cab types can remain, and they need an active section.
            default:
                getCover (mikingCover)->setVisible (false);
                showCabControls (false);
                cabMenu->setVisible (active);
                showMicControls (false);
                userNameLabel->setVisible (false);
                break;
        }
    }

    if (withLabels)
    {
        // Only the strip of the current instance is changed. The microphone label belongs to the
        // cabinet modes 1 and 4, the cabinet label to any active mode.
        const bool micLabels = active && (mode == 1 || mode == 4);
        (mCurrentInstance != 0 ? micLabelB : micLabelA)->setVisible (micLabels);
        (mCurrentInstance != 0 ? cabLabelB : cabLabelA)->setVisible (active);
    }
}

// Puts a cover over each effect section that is off. In store mode the covers are left alone
// unless the caller asks for them too, as refreshParameters does.
void KRComponent::applySectionCovers (bool storeModeAlso)
{
    if (isStoreMode() && ! storeModeAlso)
        return;

    // Parameter 17 switches all four sections together: while it is below 0.5 every cover is up,
    // whatever the section's own switch says.
    const bool fx = shown (17, currentInstance, false) >= 0.5f;
    const int eqMode = raw (20, currentInstance);
    getCover (lowCutCover)->setVisible (! (raw (18, currentInstance) == 1 && fx));
    // The equaliser has modes instead of a plain switch: 1 and 2 uncover it, while 0, negative
    // values and 3 cover it.
    getCover (eqCover)->setVisible (eqMode <= 0 || eqMode == 3 || ! fx);
    getCover (exciterCover)->setVisible (! (raw (26, currentInstance) == 1 && fx));
    getCover (compressorCover)->setVisible (! (raw (29, currentInstance) == 1 && fx));
}

// Brings the cabinet section in line with parameter 7. It compares with mCabinetModeShown and not
// just with the change flag, so a mode whose flag was already taken is still caught up on a later
// pass.
void KRComponent::applyCabinetModeRow (int value, bool changed)
{
    if (isPreviewCab())
    {
        // During a preview the mode is only noted, as the display belongs to enterPreviewDisplay.
        // A 0 is not noted, so the last real mode is kept.
        if (value != 0)
            mCabinetModeShown = value;

        return;
    }

    // A value of 0 does not pass here either: switching the section off leaves mCabinetModeShown
    // at the last mode, and the block on the changed flag below does the hiding.
    if (value > 0 && value != mCabinetModeShown && ! previewSwitch->getToggleState())
    {
        mCabinetModeShown = value;

        if (value == 1)
        {
            mCabTypeShown = bassFlagOfSlot (raw (8, currentInstance));
            showMicrophoneControls (true);
            userNameLabel->setVisible (false);
            getCover (microphoneCover)->setVisible (false);
        }
        else if (value == 2)
        {
            mCabTypeShown = 2;
            showMicrophoneControls (false);
            userNameLabel->setVisible (true);
            getCover (microphoneCover)->setVisible (true);
        }

        setCabTypeButtons (mCabTypeShown);

        // User slots are passed on as slot + 200 to keep them apart from cabinet slots. User slot
        // 5 goes in as 205, and refreshParameters later expects the selected id 206 for it, as ids
        // start at 1.
        if (value == 1 || value == 2)
            fillCabCombo (mCabTypeShown, juce::dontSendNotification,
                          value == 1 ? raw (8, currentInstance) : raw (9, currentInstance) + 200);

        updateMicPositioner();
        updateCabPicture();
        // Has to follow fillCabCombo, since in mode 2 it copies the name from the list's text.
        applyMikingDisplay (value, true);
    }

    if (changed && (int) mikingOnOff->getValue() != value)
    {
        applyMikingDisplay (value, true);
        setState (*mikingOnOff, value);
    }
}

// Switches the current instance's display over to a temporary cabinet or file. The timer calls it
// while the unit is in a preview and the preview switch is still off. Turning that switch on here
// is what keeps the next pass from entering again.
void KRComponent::enterPreviewDisplay()
{
    const size_t instance = (size_t) mCurrentInstance;
    mPreviewFlag[instance] = 1;
    previewSwitch->setToggleState (true, juce::dontSendNotification);
    quickPreviewLabel->setVisible (true);
    previewSend->setEnabled (true);

    // Saving and choosing presets is blocked for as long as the unit plays something that is not
    // stored in a slot.
    for (juce::Component* c : { (juce::Component*) saveButton.get(), (juce::Component*) presetTarget.get(),
                                (juce::Component*) presetCombo.get() })
        c->setEnabled (false);

    saveButton->setTooltip ("You can't save a preset with a temporary file");
    // The type shown so far is put aside first, as the next line overwrites it with the preview's
    // type.
    mSavedCabType = mCabTypeShown;
    mCabTypeShown = mPreviewCabType[instance];

    if (mCabTypeShown == 2)
    {
        // Type 2 is a user file and is shown as mode 5; the other types are cabinets and are shown
        // as mode 4.
        mCabinetModeShown = 5;
        userNameLabel->setVisible (true);
        getCover (microphoneCover)->setVisible (true);
        showMicrophoneControls (false);
        mListedCabType = 2;
        fillCabCombo (2, juce::dontSendNotification, 0);
        // The list must have been filled by now, because its selected text becomes the name shown.
        userNameLabel->setText (cabBox->getText(), juce::dontSendNotification);
    }
    else
    {
        mCabinetModeShown = 4;
        userNameLabel->setVisible (false);
        getCover (microphoneCover)->setVisible (false);
        showMicrophoneControls (true);
    }
}

//==============================================================================
void KRComponent::timerCallback (int timerID)
{
    // Both timers arrive here. For a product type other than 1 and 6, during a reconnect or while
    // quitting, the call returns before any timer is stopped, so the ticks go on and the refresh
    // resumes by itself.
    const int model = mController->mProductType.load();

    if (mController->mReconnectRequested.load() == 1 || (model != 1 && model != 6) || isQuitting())
        return;

    updateLoginIndicator();

    if (timerID == slowTimer)
    {
        refreshSlowly();
        return;
    }

    if (timerID != refreshTimer)
        return;

    // Stopped for the length of the pass and started again in the last line, so the 50 ms count
    // from the end of the work and a second refresh cannot begin inside this one. A return added
    // in between would end the refresh for good.
    stopTimer (refreshTimer);

    // The exchange is on the left so that the flag is lowered in any case. Outside a preview the
    // folder's change is dropped.
    if (mController->mFolderChanged.exchange (0) != 0 && isPreviewCab())
        fillCabCombo (mCabTypeShown, juce::sendNotificationAsync, 0);

    if (auto* main = findMainComponent (this); main != nullptr && main->uiScale != mScale)
    {
        // The look and feel gets the new scale before resized() runs, so that the layout and the
        // drawing use the same one.
        mScale = main->uiScale;
        getCorvaneLookAndFeel().uiScale = mScale;
        resized();
    }

    const bool unitPresets = presetTarget->getToggleState();

    if (presetCombo->getText().isEmpty() && unitPresets)
        refreshPresetCombo (juce::dontSendNotification);

    // Both flags are lowered, whichever was raised.
    const bool namesChanged = mController->mNamesChanged.exchange (0) != 0;
    const bool parametersChanged = mController->mParametersChanged.exchange (0) != 0;

    if (namesChanged || parametersChanged)
    {
        if (unitPresets)
            refreshPresetCombo (juce::dontSendNotification);

        // Tested on the switch as well as on the unit's state, so the display is entered once per
        // preview and not on each change of names or parameters.
        if (isPreviewCab() && ! previewSwitch->getToggleState())
            enterPreviewDisplay();
    }

    // A preset just saved shows under its name, and a file just written is listed.
    if (mController->mPresetSaved.exchange (0) == 1)
        refreshPresetCombo (juce::dontSendNotification);

    // 1 lights the solo button of A, 2 that of B, and any other value neither, so the two are
    // never lit together.
    const int solo = mController->mCommand119Value.load();
    setOn (*soloA, solo == 1);
    setOn (*soloB, solo == 2);

    followPendingInstance();
    const int unitInstance = mController->mCurrentInstance.load() != 0 ? 1 : 0;

    // The instance is settled before refreshParameters, because the rows below are read for the
    // current instance and would otherwise fill the controls with the other one's values.
    if (unitInstance != mCurrentInstance)
        selectInstance (unitInstance);

    refreshParameters();

    uint8_t compareChanged = 0;
    const bool compareOn = shown (96, currentInstance, true, &compareChanged) >= 0.5f;

    // While the button blinks its state belongs to refreshSlowly, so a change from the unit is not
    // shown at once. The blink's end reads parameter 96 again and shows it then.
    if (compareChanged != 0 && compare->getToggleState() != compareOn && mCompareBlinkStart == 0)
    {
        compare->setToggleState (compareOn, juce::dontSendNotification);
        repaint();
    }

    refreshMeters();
    serviceCompareLongPress (compare->isDown(), now());

    const int p7 = raw (7, currentInstance);
    const bool mikingActive = p7 != 0 && p7 != 3 && shown (0, currentInstance, false) >= 0.5f;
    // Set on every pass after refreshParameters, because applyMikingDisplay hides this cover in
    // some modes whether the section is active or not. What is decided here is what stays on
    // screen.
    getCover (mikingCover)->setVisible (! mikingActive);
    getCover (overloadCover)->setVisible (mikingActive && raw (89, instanceA) == 1);
    linkLabel->setVisible (p7 == 3);
    micPositioner->setEnabled (p7 != 3);

    // A start of 0 means that no preview is awaited. Otherwise the unit has 5000 ms before the
    // wait is given up.
    if (mPreviewWaitStart != 0 && now() - mPreviewWaitStart > previewWaitLimitMs)
        endPreviewWait ("The unit did not take the preview");

    // Lowered only after refreshParameters has used it, so a full refresh asked for earlier in
    // this pass, for instance through a change of instance, still takes place.
    mRefreshAll = false;
    startTimer (refreshTimer, refreshPeriodMs);
}

void KRComponent::endPreviewWait (const juce::String& message)
{
    // The wait overlay never outlives an audition that cannot come: it goes with a word.
    mPreviewWaitStart = 0;
    hideOverlay();
    userNameLabel->setText (message, juce::dontSendNotification);
    userNameLabel->setVisible (true);
}

// Called on every refresh with the button's present state, and turns a hold into the compare
// action. A press at 10000 ms does nothing visible until the pass at or after 11000 ms, which
// starts the blink and sends two messages. The passes after it find mCompareBlinkStart set and
// send nothing more.
void KRComponent::serviceCompareLongPress (bool held, juce::int64 nowMs)
{
    if (! held)
    {
        mComparePressStart = 0;
        return;
    }

    if (mComparePressStart == 0)
        mComparePressStart = nowMs;

    // If the unit is already comparing, a hold just keeps the button lit and no message goes out.
    if (raw (96, instanceA) >= 1)
    {
        setOn (*compare, true);
        return;
    }

    const auto elapsed = nowMs - mComparePressStart;

    // Until the press is long enough the button is held off, against the toggle a click would
    // make, and a blink still running is cancelled.
    if (elapsed < longPressMs)
    {
        setOn (*compare, false);
        mCompareBlinkStart = 0;
    }
    else if (elapsed < longPressEndMs && mCompareBlinkStart == 0)
    {
        setOn (*compare, false);
        mCompareBlinkStart = nowMs;
        sendMessage ({ 117, 0 });
        sendParameter (96, 0.0f, currentInstance);
    }
}

//==============================================================================
void KRComponent::refreshParameters()
{
    // Reads one parameter and tells whether it has to be shown. With mRefreshAll every row counts
    // as changed, which is how a full redraw is forced. The clear argument says whether this read
    // uses up the change flag.
    auto read = [this] (int number, int selector, bool clear, bool& changed)
    {
        uint8_t flag = 0;
        const float v = getParameter (number, &flag, clear, selector);
        changed = flag != 0 || mRefreshAll;
        return v;
    };

    // The value box's countdown goes down by one per pass and the box is hidden at 0; a negative
    // count leaves it alone. The unit's value counts from the slider's minimum: with minimum -12,
    // a reported 15 sets the slider to 3. Differences below one interval are ignored, so rounding
    // does not move the knob.
    auto refreshSlider = [] (CorvaneSlider& s, float value, bool changed)
    {
        if (s.mValueBoxCountdown > 0)
            --s.mValueBoxCountdown;
        else if (s.mValueBoxCountdown == 0)
            s.setValueBoxShown (false);

        if (changed && std::abs (s.getValue() - s.getMinimum() - value) >= s.getInterval())
        {
            s.setValue (s.getMinimum() + value, juce::dontSendNotification);
            s.setValueBoxShown (true);
        }
    };

    bool c = false, cA = false, cB = false;

    // 0: one value for both instances.
    const float simuOn = read (0, instanceA, true, c);

    if (c)
    {
        applyMikingDisplay (mCabinetModeShown, false);
        applyPowerAmpRule ((float) raw (1, currentInstance), simuOn);
        setOn (*spkrMic, simuOn > 0);
    }

    // Rows read for the current instance and for both strip buttons.
    auto stripRow = [&] (int number, CorvaneImagesButton& main, CorvaneImagesButton& a, CorvaneImagesButton& b)
    {
        // The current instance is one of the two strips, so it is read first and without clearing.
        // Clearing here would make the strip's own read below find no change and leave its button
        // behind.
        const int current = (int) read (number, currentInstance, false, c);
        const int valueA = (int) read (number, instanceA, true, cA);
        const int valueB = (int) read (number, instanceB, true, cB);

        if (c) setState (main, current);
        if (cA) setState (a, valueA);
        if (cB) setState (b, valueB);
        return current;
    };

    const int ampOnOff = stripRow (1, *powerAmpOnOff, *ampA, *ampB);

    // After stripRow, c holds the change flag of the current instance's row, as the lambda writes
    // it by reference. The same goes for the later calls.
    if (c)
        applyPowerAmpRule ((float) ampOnOff, shown (0, currentInstance, false));

    const int model = (int) read (2, currentInstance, true, c);

    if (c && model >= 0)
    {
        // Models above 7 show as the last one: model 9 becomes 7 and selects id 8. Ids are one
        // higher than models because 0 means no selection in a combo box.
        const int m = juce::jmin (7, model);

        if (powerAmpModels->getSelectedId() != m + 1)
            powerAmpModels->setSelectedId (m + 1, juce::dontSendNotification);

        setPowerAmpPicture (m);
        applyPresenceRule (m);
    }

    for (const auto& row : sliderRows)
    {
        // Parameter 36 has three knobs and is read further down for all of them. Reading it here
        // would clear the flag that those reads need.
        if (row.number == 36)
            continue;

        const float value = read (row.number, currentInstance, true, c);
        refreshSlider (*row.slider, value, c);

        // The positioner takes the slider's value after the refresh, rounded to a whole percent,
        // so 41.6 is drawn as 42.
        if (c && row.number == 11)
            micPositioner->setDistancePercent ((int) (row.slider->getValue() + 0.5));
        else if (c && row.number == 12)
            micPositioner->setPositionPercent ((int) (row.slider->getValue() + 0.5));
    }

    const float character = read (6, currentInstance, true, c);

    if (c)
        setOn (*pentode, character > 0);

    // 7: cabinet mode
    const int mode = (int) read (7, currentInstance, false, c);
    const bool modeChanged = c;
    const int modeA = (int) read (7, instanceA, true, cA);
    const int modeB = (int) read (7, instanceB, true, cB);
    // Must run before rows 8 and 9, since both ask mCabinetModeShown whether their slot is the one
    // on screen.
    applyCabinetModeRow (mode, modeChanged);

    if (cA) setState (*mikingA, modeA);
    if (cB) setState (*mikingB, modeB);

    // 8: cabinet slot
    if (isPreviewCab())
    {
        // In a preview row 8 is not read at all, so this pass leaves its change flag up. A slot
        // changed meanwhile can still be taken over once the preview has ended.
        if (! previewSwitch->getToggleState())
        {
            setOn (*previewSwitch, true);
            quickPreviewLabel->setVisible (true);
        }
    }
    else
    {
        const int slot = (int) read (8, currentInstance, true, c);

        // The list is filled again only for a real change: cabinet mode, a cabinet type shown, a
        // slot from 0 to 49 and another id selected than slot + 1.
        if (mCabinetModeShown == 1 && c && (mCabTypeShown == 0 || mCabTypeShown == 1)
            && cabBox->getSelectedId() != slot + 1 && juce::isPositiveAndBelow (slot, 50))
        {
            const int flag = bassFlagOfSlot (slot);

            // The slot's type is neither of the two known ones, so the display waits at -1 until
            // refreshSlowly picks a type from the mode.
            if (flag != 0 && flag != 1)
            {
                mCabTypeShown = -1;
                setCabTypeButtons (-1);
                fillCabCombo (-1, juce::dontSendNotification, slot);
            }
            else
            {
                mCabTypeShown = flag;
                setCabTypeButtons (flag);
                mRememberedCabinetNames[(size_t) flag] = cabinetNameOfSlot (slot);
                readMicNames (slot);
                fillCabCombo (flag, juce::dontSendNotification, slot);
                applyMikingDisplay (1, true);
                updateMicPositioner();
                updateCabPicture();
            }
        }
    }

    // 9: user slot
    const int userSlot = (int) read (9, currentInstance, true, c);

    // Same idea for user files: slots 0 to 127 have the ids 201 to 328. Unlike row 8, this row is
    // read and cleared during a preview too.
    if (c && mCabinetModeShown == 2 && ! isPreviewCab() && mCabTypeShown == 2
        && cabBox->getSelectedId() != userSlot + 201 && juce::isPositiveAndBelow (userSlot, 128))
    {
        setCabTypeButtons (2);
        const auto name = mController->getUserImpulseSlot (0, userSlot).getName();
        mRememberedCabinetNames[2] = name;
        userNameLabel->setText (name, juce::dontSendNotification);
        fillCabCombo (2, juce::dontSendNotification, 200 + userSlot);
        updateMicPositioner();
        updateCabPicture();
    }

    // 10: microphone
    const int microphone = (int) read (10, currentInstance, true, c);

    // A user file has no microphone, so mode 2 leaves the list alone. An empty list is skipped, as
    // there would be nothing to select.
    if (c && microphone >= 0 && micBox->getNumItems() > 0 && mCabinetModeShown != 2)
    {
        const int m = juce::jmin (7, microphone);

        if (micBox->getSelectedId() != m + 1)
            micBox->setSelectedId (m + 1, juce::dontSendNotification);

        setMicPicture (mController->mMicrophoneTable.at (mCurrentInstance, m).kind);
        micPositioner->selectCabinetSlot (m, mCurrentInstance);
        micPositioner->repaint();
    }

    const float side = read (13, currentInstance, true, c);

    if (c)
    {
        setOn (*frontBack, side > 0.5f);
        // The button and the drawing run opposite ways: above 0.5 the button is on and the
        // positioner leaves its back view.
        micPositioner->setBackView (! (side > 0.5f));
    }

    // Read from instance A only, as it is one switch for both. It gates all the section covers, so
    // they are all worked out again.
    const float fx = read (17, instanceA, true, c);

    if (c)
    {
        setOn (*postFx, fx > 0);
        applySectionCovers (true);
    }

    stripRow (18, *lowCutOnOff, *lcA, *lcB);

    if (c)
        applySectionCovers (true);

    const int eqMode = stripRow (20, *eqOnOff, *eqA, *eqB);

    if (c)
    {
        // The curve button follows modes 1 and 2 only, so switching the equaliser off leaves the
        // last curve on it.
        if (eqMode == 1 || eqMode == 2)
            setState (*eqCurve, eqMode);

        applySectionCovers (true);
        repaint();
    }

    stripRow (26, *exciterOnOff, *excA, *excB);

    if (c)
        applySectionCovers (true);

    stripRow (29, *compOnOff, *compA, *compB);

    if (c)
        applySectionCovers (true);

    // The main knob is read without clearing, for the same reason as in stripRow: the strip knob
    // of the same instance still needs the flag.
    const float out = read (36, currentInstance, false, c);
    const float outA = read (36, instanceA, true, cA);
    const float outB = read (36, instanceB, true, cB);
    refreshSlider (*outputVolume, out, c);
    refreshSlider (*outputVolumeL, outA, cA);
    refreshSlider (*outputVolumeR, outB, cB);

    const float panValueA = read (37, instanceA, true, cA);
    const float panValueB = read (37, instanceB, true, cB);
    refreshSlider (*panL, panValueA, cA);
    refreshSlider (*panR, panValueB, cB);

    const float muteValueA = read (38, instanceA, true, cA);
    const float muteValueB = read (38, instanceB, true, cB);

    if (cA) setOn (*muteA, muteValueA > 0);
    if (cB) setOn (*muteB, muteValueB > 0);
}

// The table has the four levels at the even places 0 to 6, the first-lamp states at 8 to 11 and
// the compressor's level at 12 for A and 13 for B. A place that was not reported keeps the meter's
// last level, but puts the first lamp out.
void KRComponent::refreshMeters()
{
    auto level = [] (CorvaneVUMeter& meter, int index)
    {
        const int value = getIntTableValue (index);

        if (value >= 0)   // -1: not reported
            meter.setLevel (value);
    };

    level (*inputMeters[0], 0);
    level (*inputMeters[1], 2);
    level (*outputMeters[0], 4);
    level (*outputMeters[1], 6);
    inputMeters[0]->setFirstLedVisible (getIntTableValue (8) > 0);
    inputMeters[1]->setFirstLedVisible (getIntTableValue (9) > 0);
    outputMeters[0]->setFirstLedVisible (getIntTableValue (10) > 0);
    outputMeters[1]->setFirstLedVisible (getIntTableValue (11) > 0);
    level (*compMeter, mCurrentInstance != 0 ? 13 : 12);
}

//==============================================================================
void KRComponent::refreshSlowly()
{
    // Notes for each instance the last mode that was really in use. Off and the other values, such
    // as 3 or the preview modes, do not overwrite it.
    for (int instance = 0; instance < 2; ++instance)
    {
        const int selector = instance != 0 ? instanceB : instanceA;
        const int mode = raw (7, selector), eq = raw (20, selector);

        if (mode == 1 || mode == 2)
            mRememberedMikingMode[(size_t) instance] = mode;

        if (eq == 1 || eq == 2)
            mRememberedEqMode[(size_t) instance] = eq;
    }

    if (mCompareBlinkStart != 0)
    {
        // Each slow pass flips the button, so the pass period of this timer is also the blink's
        // rhythm.
        if (now() - mCompareBlinkStart < compareBlinkMs)
        {
            compare->setToggleState (! compare->getToggleState(), juce::dontSendNotification);
        }
        else
        {
            // The blink is over: the button shows what the unit says again.
            mCompareBlinkStart = 0;
            compare->setToggleState (raw (96, instanceA) >= 1, juce::dontSendNotification);
        }
    }

    juce::String cabinetText = cabLabelA->getText(), microphoneText;
    getCabAndMicLabels (cabinetText, microphoneText, 0);
    // The label's present text is the only memory of how far the scrolling has come, so nothing
    // else may write a different text into it without starting the name over.
    cabinetText = nextScrollStep (cabLabelA->getText(), cabinetText);

    if (cabLabelA->getText() != cabinetText)
        cabLabelA->setText (cabinetText, juce::dontSendNotification);

    if (micLabelA->getText() != microphoneText)
        micLabelA->setText (microphoneText, juce::dontSendNotification);

    // With B in mode 3 its strip repeats A's labels, copied after A's have moved on, so both
    // scroll in step.
    if (raw (7, instanceB) == 3)
    {
        cabLabelB->setText (cabLabelA->getText(), juce::dontSendNotification);
        micLabelB->setText (micLabelA->getText(), juce::dontSendNotification);
    }
    else
    {
        cabinetText = cabLabelB->getText();
        microphoneText.clear();
        getCabAndMicLabels (cabinetText, microphoneText, 1);
        cabLabelB->setText (nextScrollStep (cabLabelB->getText(), cabinetText), juce::dontSendNotification);
        micLabelB->setText (microphoneText, juce::dontSendNotification);
    }

    if (mCabTypeShown == -1)
    {
        const int mode = raw (7, currentInstance);
        // Settles the type left open by refreshParameters: modes 1 and 4 give 0, modes 2 and 5
        // give 2, and in any other mode it stays open for the next slow pass.
        mCabTypeShown = mode == 1 || mode == 4 ? 0 : mode == 2 || mode == 5 ? 2 : -1;
    }

    setCabTypeButtons (mCabTypeShown);
    previewSend->setEnabled (isPreviewCab() && mPreviewFlag[(size_t) mCurrentInstance] != 0);
}
