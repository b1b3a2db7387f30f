// What a click on each of the editor's buttons sends and shows.
#include "screens/kr/KRComponent.h"


#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "app/ShellWindows.h"
#include "device/MainTraitement.h"
#include "device/ProgramVersion.h"
#include "ui/CorvaneComboBox.h"
#include "ui/CorvaneDrawableButton.h"
#include "ui/CorvaneHideComponent.h"
#include "ui/CorvaneImagesButton.h"
#include "usb/ReportCodec.h"

// The button is matched by pointer first, then by property, and the first match sends, updates the
// display and returns. The order matters: postFx and spkrMic also carry a parameter number and
// would reach only the current instance if they fell through to the generic branch at the end.
void KRComponent::buttonClicked (juce::Button* button)
{
    auto& props = button->getProperties();
    const auto value = [button]
    {
        auto* editor = dynamic_cast<CorvaneEditorComponent*> (button);
        return editor != nullptr ? (int) editor->getValue() : (button->getToggleState() ? 1 : 0);
    };
    const int toggle = button->getToggleState() ? 1 : 0;

    if (button == soloA.get() || button == soloB.get())
    {
        // One value stands for both solo buttons: 1 for A, 2 for B, and 0 when the clicked one
        // goes off, so the last click decides. The controller's copy takes the value that was
        // sent.
        const int v = button == soloA.get() ? toggle : 2 * toggle;
        sendMessage ({ ReportCodec::Command::switchSetting, v });
        mController->mCommand119Value = v;
        return;
    }

    if (button == muteA.get() || button == muteB.get())
    {
        sendParameter (38, (float) toggle, button == muteA.get() ? instanceA : instanceB);
        return;
    }

    if (button == postFx.get() || button == spkrMic.get())
    {
        const int number = button == postFx.get() ? 17 : 0;
        sendParameter (number, (float) value(), instanceA);
        sendParameter (number, (float) value(), instanceB);

        if (number == 17)
        {
            applySectionCovers (true);
            return;
        }

        applyPowerAmpRule ((float) raw (1, currentInstance), (float) value());
        applyMikingDisplay (mCabinetModeShown, false);
        // Modes 0 and 3 (off and linked) count as inactive. In mode 1 the positioner appears only
        // if the switch is now on; in mode 2 it stays hidden and the label takes the combo's text.
        const bool active = value() != 0 && mCabinetModeShown != 0 && mCabinetModeShown != 3;

        if (mCabinetModeShown == 1)
        {
            micPositioner->setVisible (active);
        }
        else if (mCabinetModeShown == 2)
        {
            micPositioner->setVisible (false);
            userNameLabel->setText (cabBox->getText(), juce::dontSendNotification);
        }
        else
        {
            cabBox->setVisible (false);
            userNameLabel->setVisible (false);
        }

        return;
    }

    // Section on/off buttons: the chain's own button and the two strip buttons.
    struct Section
    {
        int number;
        CorvaneImagesButton* main;
        CorvaneImagesButton* a;
        CorvaneImagesButton* b;
    };

    const Section sections[] = {
        { 1,  powerAmpOnOff.get(), ampA.get(),    ampB.get() },
        { 7,  mikingOnOff.get(),   mikingA.get(), mikingB.get() },
        { 18, lowCutOnOff.get(),   lcA.get(),     lcB.get() },
        { 20, eqOnOff.get(),       eqA.get(),     eqB.get() },
        { 26, exciterOnOff.get(),  excA.get(),    excB.get() },
        { 29, compOnOff.get(),     compA.get(),   compB.get() },
    };

    for (const auto& s : sections)
    {
        const bool isMain = button == s.main, isA = button == s.a, isB = button == s.b;

        if (! (isMain || isA || isB))
            continue;

        // A strip button acts on its own instance even when the chain shows the other one. This is
        // an index, 0 or 1; the selector used for sending is one higher.
        const int instance = isMain ? mCurrentInstance : (isA ? 0 : 1);
        // A click can only give the states in the button's cycle, so miking mode 2 can't come back
        // by clicking: the button yields 1, and a remembered mode of 2 replaces it. For the EQ, -1
        // means nothing is remembered and 1 stands.
        int v = value();

        // Switching a multi-mode section on restores the mode it had last.
        if (v == 1 && s.number == 7)
            v = mRememberedMikingMode[(size_t) instance];
        else if (v == 1 && s.number == 20 && mRememberedEqMode[(size_t) instance] != -1)
            v = mRememberedEqMode[(size_t) instance];

        auto* strip = instance == 0 ? s.a : s.b;

        // The instance's other button is brought in line without notification, which keeps this
        // handler from running again. The clicked button is set too, since v may now differ from
        // the state it cycled to.
        if (isMain)
            strip->setValue (v, juce::dontSendNotification);
        else if (instance == mCurrentInstance)
            s.main->setValue (v, juce::dontSendNotification);

        (isMain ? s.main : strip)->setValue (v, juce::dontSendNotification);

        sendParameter (s.number, (float) v, instance == 0 ? instanceA : instanceB);

        // The chain pictures only the current instance, so a strip click for the other one ends
        // with the sending. The power amp and miking rules get v itself.
        if (instance == mCurrentInstance)
        {
            if (s.number == 1)
                applyPowerAmpRule ((float) v, shown (0, currentInstance, false));
            else if (s.number == 7)
                applyMikingDisplay (v, true);
            else
                applySectionCovers (true);
        }

        return;
    }

    if (button == eqCurve.get())
    {
        // Shares parameter 20 with the EQ switch. The cycle holds just 1 and 2, so a click here
        // also turns on an EQ that was off (0) or linked (3).
        sendParameter (20, (float) value(), currentInstance);
        applySectionCovers (true);
        eqCurve->repaint();
        repaint();
        return;
    }

    for (int i = 0; i < 6; ++i)
        if (button == arrows[(size_t) i].get())
        {
            stepArrow (i);
            return;
        }

    if ((int) props["mQuickPreviewSendButton"] == 1)
    {
        mController->mFileToStore = mPreviewFile[(size_t) mCurrentInstance];
        ShellState::requestManager (0);
        return;
    }

    if (button == saveButton.get())
    {
        auto& services = ShellWindows::krEditorServices();

        if (services.createSavePresetPanel)
        {
            savePanel = services.createSavePresetPanel();
            addAndMakeVisible (*savePanel);
            setBoundsScaled (savePanel.get(), 82, 82, 180, 222);
        }

        return;
    }

    if (button == presetTarget.get())
    {
        mLastPresetText.clear();
        mController->mPresetDeviceMode = toggle;
        refreshPresetCombo (juce::dontSendNotification);

        if (toggle == 0)
            loadComputerPreset (mController->mCurrentPresetFile);

        return;
    }

    if (button == vendory.get())
    {
        onStoreButton();
        return;
    }

    if (props.contains ("CabType"))
    {
        onCabTypeClicked ((int) props["CabType"]);
        return;
    }

    if ((int) props["Compare"] == 1)
    {
        // A start time of 0 means no blink is running; during one, a click changes nothing.
        if (mCompareBlinkStart != 0)
            return;

        sendParameter (96, raw (96, instanceA) == 0 ? 1.0f : 0.0f, currentInstance);
        repaint();
        return;
    }

    // What is left is pentode (6), frontBack (13) and previewSwitch (7); a button without a number
    // ends here.
    const auto* numParam = props.getVarPointer (CorvaneEditorComponent::parameterNumberProperty);

    if (numParam == nullptr)
        return;

    const int number = (int) *numParam;

    // Parameter 7 holds a mode from 0 to 5, so the preview switch's 0 or 1 can't be sent as it is;
    // onPreviewSwitch works out the mode.
    if (number == 7)
        onPreviewSwitch();
    else
        sendParameter (number, (float) toggle, currentInstance);

    if (number == 13)
        onFrontBack();

    applySectionCovers (false);
}

//==============================================================================
void KRComponent::stepArrow (int arrow)
{
    auto* combo = arrow < 2 ? powerAmpModels.get() : arrow < 4 ? cabBox.get() : micBox.get();

    if (! combo->isEnabled() || ! combo->isShowing())
        return;

    const bool back = arrow % 2 == 0;

    if (arrow < 2 || arrow >= 4)
    {
        const int id = combo->getSelectedId();
        // Amp and microphone ids run from 1 to 8 and wrap: back from 1 gives 8, forward from 8
        // gives 1. With nothing selected (id 0), back gives 8 and forward gives 1.
        const int next = back ? (id <= 1 ? 8 : id - 1) : (id >= 8 ? 1 : id + 1);
        combo->setSelectedId (next, juce::sendNotificationAsync);
        return;
    }

    const int count = combo->getNumItems();

    if (count == 0)
        return;

    const int start = juce::jmax (0, combo->getSelectedItemIndex());
    int index = start;

    do
    {
        // Adding count - 1 before the modulo is one step back: with 5 items, index 0 goes to 4.
        // Disabled entries are passed over, and the loop ends after one full round if no other
        // entry is enabled.
        index = (index + (back ? count - 1 : 1)) % count;
    }
    while (index != start && ! combo->isItemEnabled (combo->getItemId (index)));

    combo->setSelectedItemIndex (index, juce::sendNotificationAsync);
}

// Changes the cabinet type shown: 0 guitar, 1 bass, 2 user. It sets the matching mode, looks for
// the entry to select, sends parameter 7 unless a preview is on, then refills the combo with an
// asynchronous notification, so that a change reaches comboBoxChanged after this method has
// returned.
void KRComponent::onCabTypeClicked (int cabType)
{
    juce::Button* buttons[] = { guitarSelect.get(), bassSelect.get(), userSelect.get() };

    if (cabType == mCabTypeShown)
    {
        buttons[cabType]->setToggleState (true, juce::dontSendNotification);
        return;
    }

    mCabTypeShown = cabType;
    setCabTypeButtons (cabType);
    const size_t instance = (size_t) mCurrentInstance;
    int selection = -1;

    if (mPreviewFlag[instance] != 0)
    {
        cabBox->clear (juce::dontSendNotification);
        // Modes 4 and 5 are the preview's counterparts of 1 and 2. They are set here for the
        // display only; the send further down is skipped during a preview.
        mCabinetModeShown = cabType == 2 ? 5 : 4;
        showMicrophoneControls (cabType != 2);
        userNameLabel->setVisible (cabType == 2);
        getCover (microphoneCover)->setVisible (cabType == 2);
        mPreviewCabType[instance] = cabType;
        selection = 0;
    }
    else if (cabType == 2)
    {
        mCabinetModeShown = 2;
        showMicrophoneControls (false);
        userNameLabel->setVisible (true);
        getCover (microphoneCover)->setVisible (true);

        for (int slot = 0; slot < MainTraitement::numKRCabinetSlots; ++slot)
        {
            const auto record = mController->getUserImpulseSlot (0, slot);

            if (! record.isUsed())
                continue;

            // The first used slot is the fallback and the remembered name wins. With slots 3 and 7
            // used and the name in 7, selection goes from 203 to 207, as user entries are numbered
            // from 200.
            if (selection < 0 || record.getName() == mRememberedCabinetNames[2])
                selection = 200 + slot;

            if (record.getName() == mRememberedCabinetNames[2])
                break;
        }

        userNameLabel->setText (mRememberedCabinetNames[2], juce::dontSendNotification);
    }
    else
    {
        mCabinetModeShown = 1;
        showMicrophoneControls (true);
        userNameLabel->setVisible (false);
        getCover (microphoneCover)->setVisible (false);

        for (int slot = 0; slot < MainTraitement::numKRCabinetSlots; ++slot)
        {
            const auto bytes = mController->getKRCabinetSlot (slot).bytes;

            // A slot counts only if byte 0 is 1 and byte 63 equals the type asked for. Here the
            // slot number is the selection itself, without the 200.
            if (bytes[0] != 1 || bytes[63] != cabType)
                continue;

            if (selection < 0 || cabinetNameOfSlot (slot) == mRememberedCabinetNames[(size_t) cabType])
                selection = slot;

            if (cabinetNameOfSlot (slot) == mRememberedCabinetNames[(size_t) cabType])
                break;
        }
    }

    if (mPreviewFlag[instance] == 0)
        sendParameter (7, (float) mCabinetModeShown, currentInstance);

    const int p7 = mCabinetModeShown;
    const bool active = p7 != 0 && p7 != 3 && shown (0, currentInstance, false) >= 0.5f;
    getCover (microphoneCover)->setVisible (active && (p7 == 2 || p7 == 5));
    getCover (overloadCover)->setVisible (active && raw (89, instanceA) == 1);
    fillCabCombo (cabType, juce::sendNotificationAsync, selection);
    buttons[cabType]->setToggleState (true, juce::dontSendNotification);
    updateMicPositioner();
    updateCabPicture();
    micPositioner->setVisible (cabType != 2 && ! getCover (mikingCover)->isVisible());
    micPositioner->repaint();
}

// Turns the quick preview on or off for the current instance. Going on, it remembers the mode and
// cabinet type in use; going off, it sends that mode back and shows that type. The preset controls
// are disabled meanwhile.
void KRComponent::onPreviewSwitch()
{
    const size_t instance = (size_t) mCurrentInstance;
    const bool wasOn = mPreviewFlag[instance] != 0;
    const bool on = previewSwitch->getToggleState();
    mPreviewFlag[instance] = on ? 1 : 0;

    if (on)
    {
        const int mode = raw (7, currentInstance);

        // Modes 4 and 5 are not remembered, as the way back would then lead into the preview
        // again. Example: mode 2 is stored, and switching off sends 2.
        if (! wasOn && mode < 4)
        {
            mRememberedCabinetMode[instance] = mode;
            mRememberedCabType[instance] = mCabTypeShown;
        }

        // The user list of the preview shows the folder as it is now.
        mController->scanUserImpulseFolder();

        if (mPreviewFile[instance].existsAsFile() && mPreviewCabType[instance] != mCabTypeShown)
            mCabTypeShown = mPreviewCabType[instance];
    }
    else
    {
        // Back to what the instance played before the preview.
        sendParameter (7, (float) mRememberedCabinetMode[instance], currentInstance);
        mCabTypeShown = mRememberedCabType[instance];
    }

    quickPreviewLabel->setVisible (on);
    previewSend->setEnabled (isPreviewCab());

    for (juce::Component* c : { (juce::Component*) saveButton.get(), (juce::Component*) presetTarget.get(),
                                (juce::Component*) presetCombo.get() })
        c->setEnabled (! on);

    saveButton->setTooltip (on ? "You can't save a preset with a temporary file" : "");
    const bool user = mCabTypeShown == 2;

    if (on)
    {
        fillCabCombo (mCabTypeShown, juce::dontSendNotification, 0);
        mCabinetModeShown = user ? 5 : 4;
        mRequestedCabType = user ? 2 : 0;
        userNameLabel->setVisible (user);
        getCover (microphoneCover)->setVisible (user);
        showMicrophoneControls (! user);
        mController->mFileToStore = juce::File();
        mListedCabType = mRequestedCabType;
        // triggerClick posts the click, so onCabTypeClicked runs after this method. From guitar or
        // user it finds its type already shown; from bass the guitar click moves the shown type
        // from 1 to 0, by which time the old type has been saved here.
        mSavedCabType = mCabTypeShown;
        (user ? userSelect : guitarSelect)->triggerClick();
        repaint();
    }
    else
    {
        mCabinetModeShown = user ? 2 : 1;
        micPositioner->setVisible (! user);
        userNameLabel->setVisible (user);
        getCover (microphoneCover)->setVisible (user);
        showMicrophoneControls (! user);
        setCabTypeButtons (mCabTypeShown);
        fillCabCombo (mCabTypeShown, juce::dontSendNotification,
                      user ? 200 + raw (9, currentInstance) : raw (8, currentInstance));
        updateMicPositioner();
        updateCabPicture();
    }

    sendStateRequests ({ ReportCodec::Command::requestState1, ReportCodec::Command::requestState2,
                         ReportCodec::Command::requestNames, ReportCodec::Command::requestState3,
                         ReportCodec::Command::requestState4, ReportCodec::Command::requestState5 });
    applySectionCovers (false);
}

void KRComponent::onFrontBack()
{
    auto& services = ShellWindows::krEditorServices();

    if (mStoreModeCopy != 0)
    {
        if (services.loadPreviewCabinet)
            services.loadPreviewCabinet();
    }
    else if (isPreviewCab() && cabBox->getSelectedId() > 0)
    {
        // Reached only with a preview cabinet selected. The file is handed over together with the
        // microphone (10) and the side (13) now in use.
        const auto& file = mPreviewFile[(size_t) mCurrentInstance];
        mPreviewCabType[(size_t) mCurrentInstance] = mCabTypeShown;

        if (file.existsAsFile() && services.sendComputerCabinet)
            services.sendComputerCabinet (file, mCurrentInstance, raw (10, currentInstance), raw (13, currentInstance));
    }

    micPositioner->setBackView (! frontBack->getToggleState());
}

void KRComponent::onStoreButton()
{
    mController->mStoreOpening = 1;
    auto& services = ShellWindows::krEditorServices();

    if (! isStoreMode())
    {
        // Sign-in, catalogue and version check belong to the store's own windows.
        if (! services.prepareStore || ! services.prepareStore (*this))
        {
            mController->mStoreOpening = 0;
            return;
        }

        mController->setDeviceStoreMode (1);
        mStoreModeCopy = 1;
    }

    if (mStoreModeCopy == 0)
        return;

    if (services.setVendoryMode)
        services.setVendoryMode (true);

    // Parameter 7 below goes to the current instance, so instance A is asked for first.
    if (mCurrentInstance != 0)
        selectInstance (0);

    mSavedCabType = mCabTypeShown;
    // Type 4 matches none of the three type buttons, so the next click on any of them counts as a
    // change. The type used until now is kept in mSavedCabType.
    mCabTypeShown = 4;
    mCabinetModeShown = 4;
    sendParameter (7, 4.0f, currentInstance);

    if (services.loadPreviewCabinet)
        services.loadPreviewCabinet();

    updateSaveState();
    updateBackground();
    resized();
    repaint();
    vendory->repaint();
}
