// The user's direct edits: knobs, the four combo boxes, the wheel over the
// pictures, clicks on the instance areas and the keys; and how the cabinet
// combo is filled.
#include "screens/kr/KRComponent.h"


#include "app/ShellState.h"
#include "app/ShellWindows.h"
#include "device/CabinetRecord.h"
#include "device/MainTraitement.h"
#include "device/NameTables.h"
#include "files/NameRules.h"
#include "device/ParameterTables.h"
#include "device/SlotRecords.h"
#include "ui/CorvaneComboBox.h"
#include "ui/CorvaneDrawableButton.h"
#include "ui/CorvaneHideComponent.h"
#include "ui/CorvaneSlider.h"

namespace
{
    // Item ids of user impulses start here, clear of the ids slot + 1 used for cabinets. Slot 5
    // gets id 206; comboBoxChanged takes off 1 and then 200 to get back to 5.
    constexpr int userSlotIdBase = 201;

    // Builds the "size : name" text. fillCabCombo puts the same form together for cabinets on the
    // computer.
    juce::String cabinetItemText (const CabinetSlotRecord& record)
    {
        return getCabinetSizeName (record.bytes[(size_t) CabinetSlotRecord::sizeCodeOffset]) + " : " + record.getName();
    }

    // Byte 0 is the status byte and must be exactly 1; any other value keeps the slot out of the
    // list.
    bool isUsedRecord (const CabinetSlotRecord& record)
    {
        return record.bytes[0] == 1;
    }
}

//==============================================================================
void KRComponent::sliderValueChanged (juce::Slider* slider)
{
    const bool shift = juce::ModifierKeys::currentModifiers.isShiftDown();
    // Parameters are sent counted from the slider's minimum, so the lowest position gives 0
    // whatever range the slider has.
    const double value = slider->getValue() - slider->getMinimum();

    // The two output volumes belong to fixed instances, not to the one being edited. Shift sends
    // the same value to the other instance as well.
    if (slider == outputVolumeL.get() || slider == outputVolumeR.get())
    {
        const int first = slider == outputVolumeL.get() ? instanceA : instanceB;
        sendParameter (36, (float) value, first);

        if (shift)
            sendParameter (36, (float) value, first == instanceA ? instanceB : instanceA);

        return;
    }

    // Pan goes out as 0 to 100 whatever the slider's range. With a range of -50 to 50, a slider at
    // 25 gives 75 / 100 * 100 = 75.
    if (slider == panL.get() || slider == panR.get())
    {
        const double range = slider->getMaximum() - slider->getMinimum();
        const int first = slider == panL.get() ? instanceA : instanceB;
        sendParameter (37, (float) (value / range * 100.0), first);

        // The other side gets the mirrored position, not the same one. In the example above, -25 -
        // (-50) = 25, so 75 on one side is paired with 25 on the other.
        if (shift)
            sendParameter (37, (float) ((-slider->getValue() - slider->getMinimum()) / range * 100.0),
                           first == instanceA ? instanceB : instanceA);

        return;
    }

    // The remaining knobs carry their parameter number as a component property. A slider without
    // it sends nothing.
    const auto* property = slider->getProperties().getVarPointer (CorvaneEditorComponent::parameterNumberProperty);

    if (property == nullptr)
        return;

    const int number = (int) *property;

    // These two can also go to both instances, so the edited instance is worked out explicitly
    // here; shift needs to know which one is the other.
    if (number == 35 || number == 36)
    {
        const int own = mCurrentInstance != 0 ? instanceB : instanceA;
        sendParameter (number, (float) value, own);

        if (shift)
            sendParameter (number, (float) value, own == instanceA ? instanceB : instanceA);

        return;
    }

    // The positioner takes whole percents of the slider's own value, not the value counted from
    // the minimum. Adding 0.5 rounds to nearest: 42.6 becomes 43.
    if (number == 11)
        micPositioner->setDistancePercent ((int) (slider->getValue() + 0.5));
    else if (number == 12)
        micPositioner->setPositionPercent ((int) (slider->getValue() + 0.5));

    sendParameter (number, (float) value, currentInstance);

    if (auto* knob = dynamic_cast<CorvaneSlider*> (slider))
        knob->setValueBoxShown (true);
}

//==============================================================================
void KRComponent::comboBoxChanged (juce::ComboBox* combo)
{
    const int id = combo->getSelectedId();

    // Id 0 means that no item is selected, as after a clear. Real ids start at 1, which is why the
    // branches below take off 1 to get an index.
    if (id == 0)
        return;

    if (combo == powerAmpModels.get())
    {
        const int model = id - 1;
        sendParameter (2, (float) model, currentInstance);
        setPowerAmpPicture (model);
        applyPresenceRule (model);
        repaint (scaled (384), scaled (108), scaled (184), scaled (184));
        return;
    }

    if (combo == micBox.get())
    {
        const int microphone = id - 1;

        // Choosing the microphone already set must not send it again or restart a preview.
        if (microphone == raw (10, currentInstance))
            return;

        sendParameter (10, (float) microphone, currentInstance);
        micPositioner->selectCabinetSlot (microphone, mCurrentInstance);
        setMicPicture (mController->mMicrophoneTable.at (mCurrentInstance, microphone).kind);
        updateMicPositioner();
        auto& services = ShellWindows::krEditorServices();

        // A preview that is playing was made with the old microphone, so it has to be loaded
        // again. User impulses, type 2, are left out: previewUserImpulse takes no microphone.
        if (mStoreModeCopy != 0)
        {
            if (services.loadPreviewCabinet)
                services.loadPreviewCabinet();
        }
        else if (isPreviewCab() && mCabTypeShown != 2)
        {
            // The file was stored per instance when the cabinet was chosen, so the same one is
            // sent again with the new microphone and the current value of parameter 13.
            auto& file = mPreviewFile[(size_t) mCurrentInstance];
            mPreviewCabType[(size_t) mCurrentInstance] = mCabTypeShown;

            if (file.existsAsFile() && services.sendComputerCabinet)
                services.sendComputerCabinet (file, mCurrentInstance, microphone, raw (13, currentInstance));
        }

        return;
    }

    if (combo == presetCombo.get())
    {
        presetCombo->setTooltip (presetCombo->getText());

        // In device mode the item id gives a preset index, sent as parameter 93 to instance A.
        // Otherwise the item stands for a file on the computer.
        if (mController->mPresetDeviceMode.load() != 0)
        {
            sendParameter (93, (float) (id - 1), instanceA);
        }
        else
        {
            loadComputerPreset (presetCombo->getSelectedPath());
        }

        mLastPresetText = presetCombo->getText();
        return;
    }

    if (combo != cabBox.get())
        return;

    // With the preview switch on, the choice is sent as a file and the slot parameters stay as
    // they are. With it off, the code further down changes parameter 8 or 9 instead.
    if (previewSwitch->getToggleState())
    {
        // A preview plays the file of the chosen entry, never a path made from its text.
        showOverlay();
        mPreviewWaitStart = now();
        // The index is limited to 0 to 2 because the array has an entry per cabinet type.
        // fillCabCombo looks this text up to select the same cabinet again.
        mController->mRememberedCabinetNames[(size_t) juce::jlimit (0, 2, mCabTypeShown)] = cabBox->getText();
        auto& services = ShellWindows::krEditorServices();
        const size_t instance = (size_t) mCurrentInstance;
        bool sent = false;
        // This text is shown when the file or the service is missing; a reason given by the
        // service replaces it.
        juce::String refusal ("The preview could not be sent to the unit");

        if (mCabTypeShown == 2)
        {
            const auto file = cabBox->getSelectedPath();
            mPreviewFile[instance] = file;
            mPreviewCabType[instance] = 2;
            mListedCabType = file.hasFileExtension (".kur") ? 2 : 4;
            userNameLabel->setText (file.getFileNameWithoutExtension(), juce::dontSendNotification);

            if (file.existsAsFile() && services.previewUserImpulse)
            {
                // A file that cannot be played is refused with its reason.
                const auto result = services.previewUserImpulse (file, NameRules::filterName (file.getFileNameWithoutExtension()));
                sent = result.wasOk();

                if (result.failed())
                    refusal = result.getErrorMessage();
            }
        }
        else if (services.getComputerCabinets)
        {
            const auto table = services.getComputerCabinets();
            // The id is the position in the whole cabinet table plus 1, not the row in the list.
            // The table is fetched afresh here, so the index is checked before use.
            const int entry = id - 1;

            if (juce::isPositiveAndBelow (entry, (int) table.size()))
            {
                const auto file = table[(size_t) entry].file;
                mPreviewFile[instance] = file;
                mPreviewCabType[instance] = mCabTypeShown;

                if (file.existsAsFile() && services.sendComputerCabinet)
                    sent = services.sendComputerCabinet (file, mCurrentInstance, raw (10, currentInstance),
                                                         raw (13, currentInstance));
            }
        }

        // Only a failed send ends the wait here. After a successful one, the overlay and the start
        // time set above stay in force.
        if (! sent)
            endPreviewWait (refusal);

        updateMicPositioner();
        updateCabPicture();
        cabBox->setTooltip (cabBox->getText());
        return;
    }

    cabBox->setTooltip (cabBox->getText());

    if (mCabTypeShown == 2)
    {
        // Undoes the id offset of user impulses: id 206 gives 205, and so slot 5. Parameter 9 is
        // sent only when the slot really changes.
        const int u = id - 1;

        if (u >= 200 && u - 200 != raw (9, currentInstance))
            sendParameter (9, (float) (u - 200), currentInstance);

        userNameLabel->setText (cabBox->getText(), juce::dontSendNotification);
        mRememberedCabinetNames[2] = cabBox->getText();
    }
    else if (mCabTypeShown == 0 || mCabTypeShown == 1)
    {
        const int slot = id - 1;

        // The list may be filled again with the loaded slot selected and a notification; this test
        // stops that from sending the slot back.
        if (slot != raw (8, currentInstance))
        {
            sendParameter (8, (float) slot, currentInstance);
            mRememberedCabinetNames[(size_t) mCabTypeShown] = cabinetNameOfSlot (slot);
        }
    }

    updateMicPositioner();
    updateCabPicture();

    // Microphone names are read for cabinet slots only; a user impulse skips this.
    if (mCabTypeShown == 0 || mCabTypeShown == 1)
        readMicNames (id - 1);
}

//==============================================================================
void KRComponent::loadComputerPreset (const juce::File& file)
{
    auto& services = ShellWindows::krEditorServices();

    if (! file.existsAsFile() || ! services.loadPresetFileToSlot)
        return;

    // The load makes the file current once it reads as a preset; it tells the user itself
    // when it does not.
    const auto before = mController->mCurrentPresetFile;
    // Cleared first so that the comparison below shows whether this load succeeded. Without it, a
    // failed reload of the file that is already current would look like a success.
    mController->mCurrentPresetFile = juce::File();
    services.loadPresetFileToSlot (file, 100);

    if (mController->mCurrentPresetFile == file)
        return;

    // After a failure the earlier file becomes current again, unless it is the very file that just
    // failed; then none is current. The combo is refreshed without a notification so that this
    // does not start another load.
    mController->mCurrentPresetFile = before == file ? juce::File() : before;
    refreshPresetCombo (juce::dontSendNotification);
}

void KRComponent::fillCabCombo (int cabType, juce::NotificationType notification, int selection)
{
    // The switch is tested for null, so the list can be filled before the switch has been created.
    const bool previewOn = previewSwitch != nullptr && previewSwitch->getToggleState();
    cabBox->setFolderMode (previewOn && mCabTypeShown == 2);
    cabBox->setFlag (previewOn && mCabTypeShown == 2);

    int t = cabType;
    // Parameter 7 at 4 or above also counts as previewing, even when the switch is off.
    bool previewing = previewOn || raw (7, currentInstance) >= 4;

    // Type 4 is no list of its own: it asks for the type last stored while previewing. If that was
    // 1, a call with 4 lists type 1 and shows it as the current type.
    if (t == 4)
    {
        t = mRequestedCabType;
        mCabTypeShown = t;
        previewing = true;
    }
    else if (previewing)
    {
        mRequestedCabType = t;
    }

    cabBox->clear (notification);
    auto& services = ShellWindows::krEditorServices();

    if (! previewing)
    {
        if (t == 0 || t == 1)
        {
            // The id is slot + 1 even when slots are skipped, so it still leads back to the slot.
            // Byte 63 holds the instrument and must match the requested type.
            for (int slot = 0; slot < MainTraitement::numKRCabinetSlots; ++slot)
            {
                const auto record = mController->getKRCabinetSlot (slot);

                if (isUsedRecord (record) && record.bytes[63] == t)
                    cabBox->addItem (cabinetItemText (record), slot + 1);
            }

            // -1 records that the list came out empty.
            mListedCabType = cabBox->getNumItems() == 0 ? -1 : t;
        }
        else if (t == 2)
        {
            for (int slot = 0; slot < MainTraitement::numKRCabinetSlots; ++slot)
            {
                const auto record = mController->getUserImpulseSlot (0, slot);

                if (record.isUsed() && record.getName().isNotEmpty())
                    cabBox->addItem (record.getName(), slot + userSlotIdBase);
            }

            mListedCabType = cabBox->getNumItems() == 0 ? -1 : 2;

            // For user impulses a selection of 0 means "take it from parameter 9". Slot 5 gives
            // 205, and the code at the end selects id 206.
            if (selection == 0)
                selection = raw (9, currentInstance) + 200;
        }
    }
    else if (t == 0 || t == 1)
    {
        // Without the service the table is empty, so nothing is listed or chosen.
        const auto table = services.getComputerCabinets ? services.getComputerCabinets() : std::vector<CabinetRecord>();
        auto& remembered = mController->mRememberedCabinetNames[(size_t) t];
        int chosen = -1;

        for (size_t entry = 0; entry < table.size(); ++entry)
        {
            if (table[entry].name.isEmpty() || table[entry].instrument != t)
                continue;

            const auto text = getCabinetSizeName (table[entry].size) + " : " + table[entry].name;
            cabBox->addItem (text, (int) entry + 1);

            // The first entry whose text matches the remembered one wins, or simply the first
            // listed entry if nothing is remembered yet. If a remembered text is no longer found,
            // nothing is selected.
            if (chosen < 0 && (remembered.isEmpty() || text == remembered))
                chosen = (int) entry + 1;
        }

        mListedCabType = t;

        if (chosen > 0)
        {
            // The notification is asynchronous whatever the caller passed, so comboBoxChanged runs
            // only after this fill has finished.
            cabBox->setSelectedId (chosen, juce::sendNotificationAsync);
            remembered = cabBox->getItemText (cabBox->indexOfItemId (chosen));
        }

        readMicNames (chosen - 1);
        repaint();
        return;
    }
    else if (t == 2)
    {
        mListedCabType = 2;
        cabBox->setRootFolder (mController->getUserImpulseFolder());
        const auto& file = mPreviewFile[(size_t) mCurrentInstance];

        // mPreviewFile is shared with the cabinet previews, so it may hold a file of another kind.
        // An .rmp file is not taken up here; the first item of the folder is selected instead.
        if (file.existsAsFile() && ! file.hasFileExtension (".rmp"))
        {
            cabBox->setCurrentPath (file);
            cabBox->refreshFromFolder (juce::sendNotificationAsync);
        }
        else
        {
            // The refresh is silent because selecting the first item below sends the notification.
            cabBox->refreshFromFolder (juce::dontSendNotification);

            if (cabBox->getNumItems() > 0)
                cabBox->setSelectedItemIndex (0, juce::sendNotificationAsync);
        }

        repaint();
        return;
    }

    cabBox->setTooltip ({});

    // selection counts from 0 and ids from 1, so slot 7 is looked up as id 8. A slot that is not
    // in the list leaves the combo without a selection.
    if (selection == -1 || cabBox->indexOfItemId (selection + 1) < 0)
    {
        // An explicit -1 also marks the list as showing no type, even if it has items.
        if (selection == -1)
            mListedCabType = -1;

        cabBox->setSelectedId (0, notification);
    }
    else
    {
        cabBox->setSelectedId (selection + 1, notification);
    }

    if (t == 2 && ! isPreviewCab())
    {
        cabBox->setTooltip (cabBox->getText());
        userNameLabel->setText (cabBox->getText(), juce::dontSendNotification);
    }

    repaint();
}

void KRComponent::updateMicPositioner()
{
    const bool previewing = previewSwitch->getToggleState() || isPreviewCab();

    if (! previewing)
    {
        // These cases return before the repaint at the end, so the positioner keeps the cabinet it
        // already shows.
        if (isStoreMode() || mCabinetModeShown == 2)
            return;

        const int slot = raw (8, currentInstance);

        if (slot < 0)
            return;

        // Parameter 8 is checked against the number of slots before it is used to fetch a record.
        if (! juce::isPositiveAndBelow (slot, MainTraitement::numKRCabinetSlots))
            return;

        // The slot record is the cabinet header after one status byte.
        const auto bytes = mController->getKRCabinetSlot (slot).bytes;
        CabinetRecord record;
        record.name = cabinetNameOfSlot (slot);
        record.size = bytes[61];
        record.open = bytes[62];
        record.instrument = bassFlagOfSlot (slot);
        micPositioner->loadCabinet (record);
    }
    else if ((mCabTypeShown == 0 || mCabTypeShown == 1) && cabBox->getSelectedId() > 0)
    {
        auto& services = ShellWindows::krEditorServices();
        const auto table = services.getComputerCabinets ? services.getComputerCabinets() : std::vector<CabinetRecord>();
        const int entry = cabBox->getSelectedId() - 1;

        if (juce::isPositiveAndBelow (entry, (int) table.size()))
            micPositioner->loadCabinet (table[(size_t) entry]);
    }

    micPositioner->repaint();
}

//==============================================================================
void KRComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    CorvaneComboBox* target = nullptr;

    if (e.eventComponent == pwAmpMenu.get())     target = powerAmpModels.get();
    else if (e.eventComponent == cabMenu.get())  target = cabBox.get();
    else if (e.eventComponent == micMenu.get())  target = micBox.get();

    // A hidden or disabled combo must not change through the picture that stands for it.
    if (target != nullptr && target->isVisible() && target->isEnabled())
        target->stepSelection (wheel.deltaY);
}

void KRComponent::mouseDown (const juce::MouseEvent& e)
{
    // Events of the pictures and labels come here too: their position in the editor counts.
    const auto p = e.getEventRelativeTo (this).getPosition();

    // The edges are given in unscaled layout units and are themselves excluded. A click between
    // the two areas, from 856 to 1044, selects nothing.
    auto inside = [this, p] (int left, int right)
    {
        return p.x > scaled (left) && p.x < scaled (right) && p.y > scaled (728) && p.y < scaled (808);
    };

    if (inside (128, 856))
        selectInstance (0);
    else if (inside (1044, 1772))
        selectInstance (1);
}

bool KRComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const bool shift = key.getModifiers().isShiftDown();
    const auto c = key.getTextCharacter();
    const auto description = key.getTextDescription();
    // Read once, so a whole copy or paste works on the same instance even if the current one
    // changes meanwhile.
    const int own = mController->mCurrentInstance.load() != 0 ? instanceB : instanceA;

    // The key is recognised by its character or by its description; either is enough.
    if ((shift && (c == 'c' || c == 'C')) || description == "shift + C")
    {
        for (int n = 0; n < parametersPerInstance; ++n)
            mClipboard[(size_t) n] = getParameter (n, nullptr, false, own);

        // Halving brings pan back to the 0 to 100 scale that sendParameter gets from the pan
        // knobs: a value read as 120 is kept as 60.
        mClipboard[37] /= 2.0f;   // pan is shown doubled
        mClipboardFilled = 1;
        return true;
    }

    if ((shift && (c == 'v' || c == 'V')) || description == "shift + V")
    {
        // Pastes into the instance that is current now, so copying on A, moving right and pasting
        // carries the settings to B. With nothing copied yet, the key is still consumed.
        if (mClipboardFilled != 0)
            for (int n = 0; n < parametersPerInstance; ++n)
                sendParameter (n, mClipboard[(size_t) n], own);

        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::rightKey)
    {
        // Returning false when B is already selected leaves the key unhandled, so others can still
        // use it. The left key does the same on A.
        if (own != instanceA)
            return false;

        selectInstance (1);
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::leftKey)
    {
        if (own != instanceB)
            return false;

        selectInstance (0);
        return true;
    }

    // Up and down do nothing here but are reported as handled, so they are not passed on. Other
    // keys are.
    return key.getKeyCode() == juce::KeyPress::downKey || key.getKeyCode() == juce::KeyPress::upKey;
}
