// The KR store's mini editor: one instance's parameters, the control callbacks, the
// microphone list, the preview cabinet and the 50 ms tick.

#include "screens/store/KRVendoryComponent.h"

#include "app/ShellState.h"
#include "device/AppState.h"
#include "device/KRStoreParameters.h"
#include "device/MainTraitement.h"
#include "device/NameTables.h"
#include "device/ParameterMirror.h"
#include "files/Utf8Text.h"
#include "screens/store/StoreMiniEditorParts.h"
#include "screens/store/StoreServices.h"
#include "ui/CorvaneEditorComponent.h"
#include "ui/CorvaneLookAndFeel.h"
#include "usb/USBThread.h"

using namespace StoreMiniEditorParts;

namespace
{
    // The second instance's parameters lie this far after the first's: the cabinet slot is entry 8
    // for the first and 47 for the second.
    constexpr int perInstance = 39;
    constexpr int cabinetSlotParameter = 8;
    // Offsets into a cabinet slot record: eight one-byte kinds at 76 to 83, then eight names of 12
    // bytes each, so the name of microphone 2 starts at 84 + 2 * 12 = 108.
    constexpr int slotMicKindsAt = 76, slotMicNamesAt = 84, micNameLength = 12;

    // Gives -1 for a component without the property, which keeps it apart from a real number 0.
    int propertyOf (const juce::Component& c, const juce::Identifier& name)
    {
        const auto* value = c.getProperties().getVarPointer (name);
        return value != nullptr ? (int) *value : -1;
    }

}

//==============================================================================
int KRVendoryComponent::entryOf (int number, int selector) const
{
    return KRStoreParameters::mirrorEntry (number, selector, mInstanceB);
}

// Copies the mirror entry before clearing its flag, so changed still tells the caller what the
// flag was. With clear false the flag stays up for the next reader.
float KRVendoryComponent::getParameter (int number, uint8_t& changed, bool clear, int selector)
{
    const int entry = entryOf (number, selector);
    const auto value = getParameterEntry (entry);
    changed = value.changed;

    if (clear)
    {
        clearParameterChanged (entry);

        if (KRStoreParameters::clearsBothInstances (number))
        {
            clearParameterChanged (number);
            clearParameterChanged (number + perInstance);
        }
    }

    // A value the unit has not reported stays -1.
    return value.value < 0 ? (float) value.value : KRStoreParameters::convertRead (number, (float) value.value);
}

// Takes the value as the controls count it, from 0, and lets mapSend turn it into either a
// two-byte message or a numbered parameter. Without a unit of product type 1 or 6 nothing is sent
// and the mirror is not touched.
void KRVendoryComponent::sendParameter (int number, float value, int selector)
{
    const int model = mController != nullptr ? mController->mProductType.load() : 0;

    if (model != 1 && model != 6)
        return;

    auto* writer = findUsbWriteThread();
    const auto send = KRStoreParameters::mapSend (number, value, selector, mInstanceB);

    if (send.isMessage)
    {
        // The message path writes the mirror itself, before testing the writer, so the new value
        // can be read back even with no USB thread. The mirror gets the full value; the message
        // byte is held to 0 to 255, so 300 would go out as 255.
        setParameterFromDevice (send.number, send.value);
        const uint8_t message[] = { send.command, (uint8_t) juce::jlimit (0, 255, send.value) };

        if (writer != nullptr)
            writer->sendMessage (2, message);

        return;
    }

    if (writer != nullptr)
        writer->setParameter (send.number, send.value);
}

//==============================================================================
void KRVendoryComponent::sliderValueChanged (juce::Slider* slider)
{
    const int number = propertyOf (*slider, CorvaneEditorComponent::parameterNumberProperty);

    if (number < 0)
        return;

    // Sends the distance from the slider's minimum: a slider that starts at -12 and stands at -3
    // sends 9.
    const float value = (float) (slider->getValue() - slider->getMinimum());

    // These two address an instance outright, so that holding Shift can set the other one to the
    // same value too.
    if (number == 35 || number == 36)
    {
        sendParameter (number, value, mInstanceB ? selectorB : selectorA);

        if (juce::ModifierKeys::currentModifiers.isShiftDown())
            sendParameter (number, value, mInstanceB ? selectorA : selectorB);

        return;
    }

    // The positioner follows at once, in whole percent: 49.6 becomes 50. followParameter rounds
    // the same way, so both directions put it in the same place.
    if (number == 11)
        mMicPositioner->setDistancePercent ((int) (slider->getValue() + 0.5));
    else if (number == 12)
        mMicPositioner->setPositionPercent ((int) (slider->getValue() + 0.5));

    sendParameter (number, value, selectorScreen);

    if (auto* knob = dynamic_cast<CorvaneSlider*> (slider))
    {
        knob->setValueBoxShown (true);
        knob->mValueBoxCountdown = 15;
    }
}

// Takes a combo box id, one more than the model number. While the large veil is up the small one
// is hidden; otherwise ids 1 to 4 get the small veil, and knob 4 shows from id 5 on.
void KRVendoryComponent::applyModel (int id)
{
    mAmpPicture->setImage (powerAmpPicture (id));

    if (mLargeVeil->isVisible())
    {
        mSmallVeil->setVisible (false);
    }
    else
    {
        mSmallVeil->setVisible (id <= 4);
        knob (4)->setVisible (id >= 5);
    }

    repaintScaled ({ 384, 108, 184, 184 });
}

// Takes a microphone number from 0. The kind picks one of four pictures and is 0 without a
// controller; the limit keeps the picture number within 0 to 3.
void KRVendoryComponent::showMicrophone (int microphone)
{
    const int instance = mInstanceB ? 1 : 0;
    const int kind = mController != nullptr ? mController->mMicrophoneTable.at (instance, microphone).kind : 0;
    mMicPositioner->selectCabinetSlot (microphone, instance);
    mMicPicture->setImage (microphonePicture (juce::jlimit (0, 3, kind)));
}

void KRVendoryComponent::comboBoxChanged (juce::ComboBox* box)
{
    const int id = box->getSelectedId();

    // JUCE gives id 0 when nothing is selected; going on would send -1.
    if (id == 0)
        return;

    if (box == mModels.get())
    {
        sendParameter (2, (float) (id - 1), selectorScreen);
        applyModel (id);
    }
    else if (box == mMicBox.get())
    {
        uint8_t changed = 0;

        // Choosing the microphone already in the mirror stops here, which spares the unit a
        // repeated value and the preview a reload. The flag is read without clearing, so
        // followParameter still sees it.
        if ((int) getParameter (10, changed, false, selectorScreen) == id - 1)
            return;

        sendParameter (10, (float) (id - 1), selectorScreen);
        showMicrophone (id - 1);
        StoreServices::loadPreviewCabinet();
    }
}

void KRVendoryComponent::buttonClicked (juce::Button* button)
{
    if (button == mPowerAmpOnOff.get())
    {
        sendParameter (1, (float) mPowerAmpOnOff->getValue(), selectorScreen);
        uint8_t changed = 0;
        applyPowerAmpState ((int) getParameter (1, changed, false, selectorScreen));
        return;
    }

    if (button == mMikingOnOff.get())
    {
        const int state = (int) mMikingOnOff->getValue();
        sendParameter (7, (float) state, selectorScreen);
        mMikingVeil->setVisible (state == 0);

        for (auto* c : std::initializer_list<juce::Component*> { mCabPreviewLabel.get(), mCabPicture.get(), mMicPicture.get(),
                                                                 mMicBox.get(), mArrows[2].get(), mArrows[3].get(),
                                                                 mMicPositioner.get() })
            c->setVisible (state == 1);

        refreshView();
        return;
    }

    if (const int arrow = propertyOf (*button, "Arrow"); arrow >= 0)
    {
        // Arrows 0 and 1 step the models, 2 and 3 the microphones, and even numbers go back: arrow
        // 3 moves the microphone box one forward.
        stepSelector (arrow < 2 ? *mModels : *mMicBox, arrow % 2 == 0 ? -1 : 1);
        return;
    }

    if (button == mVendoryButton.get())
    {
        showOverlay();
        StoreServices::leaveStore (true);
        return;
    }

    if (button == mPentode.get() || button == mFrontBack.get())
    {
        const int number = button == mPentode.get() ? 6 : 13;
        sendParameter (number, button->getToggleState() ? 1.0f : 0.0f, selectorScreen);

        if (number == 13)
        {
            // Comes after sendParameter, so the new side is handed over before the preview is
            // asked for again. A button that is down turns the back view off.
            StoreServices::loadPreviewCabinet();
            mMicPositioner->setBackView (button->getToggleState() ? 0 : 1);
        }

        return;
    }

    handleStoreButton (button);
}

// Sends nothing itself: the knobs get the position as a percentage, 0.25 becoming 25, and their
// notification leads to sliderValueChanged, which sends it. The notification is asynchronous, so
// it arrives after this callback has returned.
void KRVendoryComponent::micPositionChanged (MicPositioner* positioner)
{
    if (auto* distance = knob (11))
        distance->setValue (positioner->mDistance * 100.0, juce::sendNotificationAsync);

    if (auto* centre = knob (12))
        centre->setValue (positioner->mPosition * 100.0, juce::sendNotificationAsync);
}

void KRVendoryComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    CorvaneComboBox* box = e.eventComponent == mAmpPicture.get() ? mModels.get()
                         : e.eventComponent == mMicPicture.get() ? mMicBox.get() : nullptr;

    if (box != nullptr && box->isVisible() && box->isEnabled())
        box->stepSelection (wheel.deltaY);
}

// Returning true uses the key up. An arrow pressed with a modifier such as Shift is passed on,
// while a held mouse button makes no difference.
bool KRVendoryComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // The arrows do not move the lists' selections on this screen.
    return (key.getKeyCode() == juce::KeyPress::upKey || key.getKeyCode() == juce::KeyPress::downKey)
           && key.getModifiers().withoutMouseButtons() == juce::ModifierKeys();
}

//==============================================================================
void KRVendoryComponent::readMicNames (int refresh)
{
    if (mController == nullptr)
        return;

    // Fills the table for both instances, not just the one shown, so it serves either value of
    // mInstanceB.
    for (int instance = 0; instance < 2; ++instance)
    {
        const int slot = getParameterEntry (cabinetSlotParameter + instance * perInstance).value;

        // A slot the unit has not reported names no microphones.
        if (! juce::isPositiveAndBelow (slot, MainTraitement::numKRCabinetSlots))
            continue;

        const auto bytes = mController->getKRCabinetSlot (slot).bytes;

        for (int i = 0; i < 8; ++i)
        {
            auto& entry = mController->mMicrophoneTable.at (instance, i);
            entry.name = entry.shownName = Utf8Text::fromField (bytes.data() + slotMicNamesAt + i * micNameLength,
                                                                (size_t) micNameLength).trimEnd();
            entry.kind = juce::jmin (3, (int) bytes[(size_t) (slotMicKindsAt + i)]);
        }
    }

    if (refresh != -1)
        updateMicMenu (false);
}

// Works in one of three ways. In store mode the items carry the preview cabinet's names; otherwise
// a short list, or force, rebuilds it from the shown instance, and a full list is renamed in
// place. The selection is set without notifying, since comboBoxChanged could send it to the unit
// and load the preview again.
void KRVendoryComponent::updateMicMenu (bool force)
{
    if (mController == nullptr || mMicBox == nullptr)
        return;

    uint8_t changed = 0;
    const int microphone = (int) getParameter (10, changed, false, selectorScreen);
    const int instance = mInstanceB ? 1 : 0;

    if (mController->mStoreModeOn.load() != 0)
    {
        for (int i = 0; i < 8; ++i)
        {
            const auto name = mController->mMicrophoneTable.at (MicrophoneTable::previewBlock, i).name;

            // Each slot gets an item, so an unnamed one is labelled by its number: i = 2 without a
            // name reads 3. An item already there keeps its text when the new name is empty.
            if (mMicBox->getItemText (i).isEmpty() && mMicBox->indexOfItemId (i + 1) < 0)
                mMicBox->addItem (name.isNotEmpty() ? name : juce::String (i + 1), i + 1);
            else if (mMicBox->getItemText (i) != name && name.isNotEmpty())
                mMicBox->changeItemText (i + 1, name);
        }

        mMicBox->setSelectedId (microphone + 1, juce::dontSendNotification);
    }
    else if (mMicBox->getNumItems() < 8 || force)
    {
        mMicBox->clear (juce::dontSendNotification);

        for (int i = 0; i < 8; ++i)
        {
            const auto name = mController->mMicrophoneTable.at (instance, i).name;

            // The first empty name ends the list, so three names make three items. Such a list
            // stays below eight and is rebuilt on each call outside store mode.
            if (name.isEmpty())
                break;

            mMicBox->addItem (name, i + 1);
        }

        // An unreported microphone is -1: the box then gets id 0, which selects nothing, and the
        // first microphone is shown.
        mMicBox->setSelectedId (microphone + 1, juce::dontSendNotification);
        showMicrophone (juce::jmax (0, microphone));
    }
    else
    {
        for (int i = 0; i < 8; ++i)
        {
            const auto name = mController->mMicrophoneTable.at (instance, i).name;

            if (name.isNotEmpty() && mMicBox->getItemText (i) != name)
                mMicBox->changeItemText (i + 1, name);
        }

        showMicrophone (juce::jmax (0, microphone));
    }

    repaint();
}

void KRVendoryComponent::previewLoaded()
{
    loadPreviewCabinet();

    for (auto* c : std::initializer_list<juce::Component*> { mMicBox.get(), mMicPicture.get(), mArrows[2].get(), mArrows[3].get() })
        c->setVisible (true);
}

// The order matters: the names are renewed first, then the positioner gets the record, and
// updatePreviewCabinetInfo comes last because it takes its thumbnail from the positioner.
void KRVendoryComponent::loadPreviewCabinet()
{
    updateMicMenu (false);
    mMicPositioner->setVisible (true);

    if (mController != nullptr)
        mMicPositioner->showCabinetRecord (mController->getPreviewCabinetRecord());

    updatePreviewCabinetInfo();
}

void KRVendoryComponent::updatePreviewCabinetInfo()
{
    if (mController == nullptr || mController->getPreviewCabinetName().isEmpty())
    {
        mCabPicture->setImage ({});
        mCabPreviewLabel->setVisible (false);
        return;
    }

    const auto record = mController->getPreviewCabinetRecord();
    // A size outside the name table reads as dashes instead of indexing past its end.
    const auto size = juce::isPositiveAndBelow (record.size, (int) cabinetSizeNames.size())
                          ? juce::String (cabinetSizeNames[(size_t) record.size]) : juce::String (" -- ");
    mCabPreviewLabel->setText (record.name + " : " + " " + size, juce::dontSendNotification);
    mCabPreviewLabel->setVisible (true);

    const auto thumbnail = mMicPositioner->getThumbnailImage();
    mCabPicture->setImage (thumbnail);
    mCabPicture->setVisible (true);
    int w = thumbnail.getWidth(), h = thumbnail.getHeight();

    if (w == 144 && h == 136)
        std::swap (w, h);

    setBoundsScaled (mCabPicture.get(), 410, 324, w, h);
}

//==============================================================================
void KRVendoryComponent::followParameter (int number)
{
    uint8_t changed = 0;
    // Numbers 1, 7 and 36 keep their flag after being read. For 1 and 7 the cases below therefore
    // compare the value with the button first, so a flag that stays up does not repeat the work at
    // each tick.
    const bool clear = number != 1 && number != 7 && number != 36;
    const float value = getParameter (number, changed, clear, selectorScreen);

    if (auto* slider = dynamic_cast<CorvaneSlider*> (findByParameter (number)))
    {
        if (followSlider (*slider, changed != 0, value))
        {
            if (number == 11)
                mMicPositioner->setDistancePercent ((int) (slider->getValue() + 0.5));
            else if (number == 12)
                mMicPositioner->setPositionPercent ((int) (slider->getValue() + 0.5));
        }

        return;
    }

    if (changed == 0)
        return;

    switch (number)
    {
        case 1:
            if ((int) value != (int) mPowerAmpOnOff->getValue())
            {
                mPowerAmpOnOff->setValue (value, juce::dontSendNotification);
                applyPowerAmpState ((int) value);
            }
            break;

        case 2:
        {
            // The unit's value is capped at 7, the eighth item, and -1 is skipped. No notification
            // goes out, so applyModel is called here for the picture and veil.
            const int model = juce::jmin ((int) value, 7);

            if (model >= 0 && model != mModels->getSelectedId() - 1)
            {
                mModels->setSelectedId (model + 1, juce::dontSendNotification);
                applyModel (model + 1);
            }
            break;
        }

        case 6:
            setToggle (mPentode.get(), value > 0.5f);
            break;

        case 7:
            if ((int) value != (int) mMikingOnOff->getValue())
            {
                mMikingVeil->setVisible (false);
                const bool on = value != 0.0f;
                const bool withPreview = mController != nullptr && mController->getPreviewCabinetName().isNotEmpty();

                if (mRememberedSimulationMode == 4)
                {
                    for (auto* c : std::initializer_list<juce::Component*> { mCabPicture.get(), mMicPicture.get(), mMicBox.get(),
                                                                             mArrows[2].get(), mArrows[3].get() })
                        c->setVisible (on && withPreview);
                }
                else
                {
                    mCabPicture->setVisible (on);

                    for (auto* c : std::initializer_list<juce::Component*> { mMicPicture.get(), mMicBox.get(),
                                                                             mArrows[2].get(), mArrows[3].get() })
                        c->setVisible (false);
                }

                mMikingOnOff->setValue (value, juce::dontSendNotification);
            }
            break;

        case 10:
        {
            const int microphone = juce::jmin ((int) value, 7);

            if (microphone != -1 && mMicBox->getSelectedId() != 0 && microphone != mMicBox->getSelectedId() - 1)
            {
                mMicBox->setSelectedId (microphone + 1, juce::dontSendNotification);
                showMicrophone (microphone);
                mMicPositioner->repaint();
            }
            break;
        }

        case 13:
        {
            const bool on = value > 0.5f;

            if (setToggle (mFrontBack.get(), on))
                mMicPositioner->setBackView (on ? 0 : 1);
            break;
        }

        default:
            break;
    }
}

// Each timer refreshes the online picture; the rest belongs to timer 0. Ticks do nothing during a
// reconnect, at shutdown, or with a unit of another product type.
void KRVendoryComponent::timerCallback (int timerId)
{
    if (mController == nullptr || mController->mReconnectRequested.load() != 0 || isQuitting())
        return;

    const int model = mController->mProductType.load();

    if (model != 1 && model != 6)
        return;

    mOnline->setImage (StoreServices::loggedIn() ? mOnlineImage : mOfflineImage);

    if (timerId != 0)
        return;

    if (mController->mGuiSize != mScale)
    {
        mScale = mController->mGuiSize;
        getCorvaneLookAndFeel().uiScale = mScale;
        resized();
    }

    for (int number : { 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 35, 36 })
        followParameter (number);

    for (size_t i = 0; i < mMeters.size(); ++i)
    {
        // Levels come from table entries 0, 2, 4 and 6, low byte only; entries 8 to 11 switch the
        // first light of the same meters.
        mMeters[i]->setLevel (getIntTableValue ((int) (2 * i)) & 0xff);
        mMeters[i]->setFirstLedVisible (getIntTableValue (8 + (int) i) != 0);
    }

    // The catalogue arrived: copy it here, on the message thread, then open the first category.
    if (mCatalogueFinished.exchange (false) && StoreServices::serverReachable() && StoreServices::loggedIn()
        && getInternetInfosThread().mState.load() == 2)
        updateDiscountText();

    // exchange reads and clears the flag in one step, so a change that comes in while
    // selectFirstCategory runs is kept for the next tick.
    if (mCategoriesChanged.exchange (false))
        selectFirstCategory();

    uint8_t changed = 0;
    const float miking = getParameter (7, changed, false, selectorScreen);
    mMikingVeil->setVisible (miking == 0.0f);
    // The two veils exclude each other: this one needs parameter 7 to be other than 0, the miking
    // veil needs it at 0.
    mFourthVeil->setVisible (miking != 0.0f && getParameterEntry (89).value == 1);

    storeTick();
}

//==============================================================================
void KRVendoryComponent::updatePresetMenu (juce::NotificationType notification)
{
    if (mController == nullptr)
        return;

    if (mController->mPresetDeviceMode.load() != 0)
    {
        // Entry 93 holds 0 to 99 for a stored preset and 100 for an edited one, whose origin is in
        // entry 94. With 93 at 100 and 94 at 12 the text is 12* and the name of preset 12.
        constexpr int editedSlot = 100, numSlots = 100;
        const int p = (int) getParameterEntry (93).value;
        const int source = (int) getParameterEntry (94).value;
        const bool edited = getParameterEntry (95).value != 0;
        juce::String text;

        if (p == editedSlot)
            text = juce::String (source) + "* " + mController->getPresetName (source);
        else if (p >= 0 && p < editedSlot)
            text = juce::String (p) + " " + mController->getPresetName (p);

        mPresetBox->setFolderMode (false);
        mPresetBox->setText (text, juce::dontSendNotification);
        mPresetBox->setTooltip (text);
        mPresetBox->clear (juce::dontSendNotification);

        for (int i = 0; i < numSlots; ++i)
        {
            // Ids are one more than the slot. An edited preset gets id 101 and stands right after
            // its origin, so behind it an id no longer matches the item's index plus one.
            mPresetBox->addItem (juce::String (i) + " " + mController->getPresetName (i), i + 1);

            if (edited && source == i)
                mPresetBox->addItem (juce::String (i) + "* " + mController->getPresetName (i), editedSlot + 1);
        }

        // Id 101 exists only when entry 95 is set and entry 94 names a slot, so the lookup comes
        // first. This is the one call here that uses the caller's notification type.
        if (p >= 0 && p <= editedSlot && mPresetBox->indexOfItemId (p + 1) >= 0)
            mPresetBox->setSelectedId (p + 1, notification);

        return;
    }

    const auto& file = mController->mCurrentPresetFile;
    const auto text = file.existsAsFile() ? file.getFileNameWithoutExtension() : juce::String();
    // Outside device mode the box lists the preset folder. The text is written after the refresh,
    // so the current file's name is what shows, or nothing when the file is missing.
    mPresetBox->setRootFolder (mController->mPresetFolder);
    mPresetBox->setFolderMode (true);
    mPresetBox->setCurrentPath (file);
    mPresetBox->refreshFromFolder (juce::dontSendNotification);
    mPresetBox->setText (text, juce::dontSendNotification);
    mPresetBox->setTooltip (text);
}
