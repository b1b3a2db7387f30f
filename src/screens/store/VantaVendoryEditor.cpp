// The Vanta store's mini editor and filters: parameter reading and sending, the control
// callbacks, the preview area and the 50 ms tick.

#include "screens/store/VantaVendoryComponent.h"

#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "device/ParameterMirror.h"
#include "screens/store/StoreMiniEditorParts.h"
#include "screens/store/StoreServices.h"
#include "ui/CorvaneEditorComponent.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/EditorParameterLink.h"
#include "ui/EmbeddedArt.h"
#include "usb/USBThread.h"

#include <unordered_set>

using namespace StoreMiniEditorParts;

namespace
{
    // Inclusive upper end of the polled range; 36 is the mute state.
    constexpr int lastFollowedParameter = 36;
    // Raw level readings are divided by this before they reach the meters, so 255 gives 1.0 and 51
    // gives 0.2.
    constexpr float levelFullScale = 255.0f;

    // Parameters that the screen handles in percent and the unit on its own scale. Reading and
    // sending both consult this list, so a number added here is converted in both directions.
    bool isPercentParameter (int number)
    {
        return number == 3 || number == 4 || number == 14 || number == 15 || number == 27;
    }

    // Returns -1 for a missing property, because 0 is a valid parameter number and a valid arrow
    // number.
    int propertyOf (const juce::Component& c, const juce::Identifier& name)
    {
        const auto* value = c.getProperties().getVarPointer (name);
        return value != nullptr ? (int) *value : -1;
    }

    // With no write thread there is no transfer to wait for, so the answer is false and polling
    // goes on.
    bool writerBusy()
    {
        const auto* writer = findUsbWriteThread();
        return writer != nullptr && writer->isTransferBusy();
    }

    // Maps a microphone row, 0 to 7, to the kind that selects its picture. A row outside that
    // range or a missing controller gives kind 0, and a kind from the table is held to 0 to 3, so
    // 5 becomes 3.
    int microphoneKind (const MainTraitement* controller, int row)
    {
        if (controller == nullptr || ! juce::isPositiveAndBelow (row, 8))
            return 0;

        return juce::jlimit (0, 3, const_cast<MainTraitement*> (controller)->mMicrophoneTable.at (MicrophoneTable::previewBlock, row).kind);
    }
}

//==============================================================================
float VantaVendoryComponent::getParameter (int number, uint8_t& changed, bool clear)
{
    // The leading :: is needed because this member hides the global function of the same name.
    auto entry = ::getParameter (number, 0);
    changed = entry.changed;

    if (clear && entry.changed != 0)
    {
        // The flag is cleared before the value is read again. A change that arrives between the
        // first read and the clearing is then still in the returned value, whereas keeping the
        // first value would lose it. The caller's changed keeps the flag as it was before
        // clearing.
        clearParameterChanged (number);
        entry.value = ::getParameter (number, 0).value;
    }

    // -1 marks a parameter without a value and must pass through unconverted, since the tick
    // compares the result with -1 to skip such parameters.
    if (entry.value != -1 && isPercentParameter (number))
        return (float) EditorParameterLink::deviceToPercent (entry.value);

    return (float) entry.value;
}

// Takes the value on the control's scale and converts percent parameters to the unit's. Without a
// write thread nothing is sent and the caller is not told.
void VantaVendoryComponent::sendParameter (int number, float value)
{
    int sent = (int) value;

    if (isPercentParameter (number))
        sent = EditorParameterLink::percentToDevice (sent);

    if (auto* writer = findUsbWriteThread())
        writer->setParameter (number, sent);
}

//==============================================================================
void VantaVendoryComponent::sliderValueChanged (juce::Slider* slider)
{
    // A slider without a parameter number gives -1 and is ignored.
    const int number = propertyOf (*slider, CorvaneEditorComponent::parameterNumberProperty);

    if (number < 0)
        return;

    // The microphone drawing follows the two sliders that place it. Adding 0.5 before the cast
    // rounds to the nearest percent, so 49.6 becomes 50.
    if (number == 14)
        mMicPositioner->setDistancePercent ((int) (slider->getValue() + 0.5));
    else if (number == 15)
        mMicPositioner->setPositionPercent ((int) (slider->getValue() + 0.5));

    // The unit counts from zero, so the slider's minimum is taken off: a slider running from -20
    // to 20 sends 25 when it stands at 5.
    sendParameter (number, (float) (slider->getValue() - slider->getMinimum()));

    // Only a CorvaneSlider has a value box; each move shows it and sets its countdown back to 15.
    if (auto* knob = dynamic_cast<CorvaneSlider*> (slider))
    {
        knob->setValueBoxShown (true);
        knob->mValueBoxCountdown = 15;
    }
}

// Turns the dragged position, held as fractions, into slider percentages: 0.25 becomes 25. Nothing
// is sent to the unit here. The sliders notify their listeners, and sliderValueChanged does the
// sending. The asynchronous notification runs after this callback has returned and merges a burst
// of moves into fewer messages.
void VantaVendoryComponent::micPositionChanged (MicPositioner* positioner)
{
    if (auto* distance = dynamic_cast<juce::Slider*> (getParameterControl (14)))
        distance->setValue (positioner->mDistance * 100.0, juce::sendNotificationAsync);

    if (auto* centre = dynamic_cast<juce::Slider*> (getParameterControl (15)))
        centre->setValue (positioner->mPosition * 100.0, juce::sendNotificationAsync);
}

// Sorts clicks by button identity first, then by the properties attached to the button, and passes
// what is left to handleStoreButton. Each branch returns, so a click is handled once.
void VantaVendoryComponent::buttonClicked (juce::Button* button)
{
    auto& filters = getGlobalFilterThread();

    if (button == mGuitar.get() || button == mBass.get() || button == mComputer.get() || button == mOnlineToggle.get())
    {
        const bool on = button->getToggleState();

        if (button == mGuitar.get())         filters.setInstrumentFilter (0, on);
        else if (button == mBass.get())      filters.setInstrumentFilter (1, on);
        else if (button == mOnlineToggle.get()) filters.setSourceFilter (2, on);
        else
        {
            // Both sources change before the single startFiltering below, so one click costs one
            // pass.
            filters.setSourceFilter (0, on);
            filters.setSourceFilter (1, on);
        }

        filters.startFiltering (1);
        return;
    }

    if (button == mClearButton.get())
    {
        setClearButtonState (false);
        // The false keeps the editor from reporting the change, so textEditorTextChanged does not
        // run. That is why the button picture, the search text and the new pass are all handled
        // here.
        mSearchField->setText ({}, false);
        mSearchField->repaint();
        filters.setSearchText ({});
        filters.startFiltering (1);
        return;
    }

    // Buttons tied to a unit parameter send 1 or 0 first; the cases below then bring the screen
    // into line at once instead of waiting for the next poll.
    if (const int number = propertyOf (*button, CorvaneEditorComponent::parameterNumberProperty); number >= 0)
    {
        const bool on = button->getToggleState();
        sendParameter (number, on ? 1.0f : 0.0f);

        if (number == 0)
            applyPowerAmpState (on);
        else if (number == 6)
            repaint();
        else if (number == 16)
        {
            // The new side has been sent by now, and the preview cabinet is loaded again for it,
            // as it is after a microphone choice. The back view index runs opposite to the toggle:
            // on gives 0, off gives 1.
            StoreServices::loadPreviewCabinet();
            mMicPositioner->setBackView (on ? 0 : 1);
        }

        return;
    }

    if (propertyOf (*button, "Mute") == 1)
    {
        // Sends the opposite of the last known mute state. Only a reading of exactly 0 sends 1;
        // anything else, including -1 for no value, sends 0. The button's own state is left alone
        // and follows in refreshParameter when the tick reads parameter 36.
        uint8_t changed = 0;
        sendParameter (36, getParameter (36, changed, false) == 0.0f ? 1.0f : 0.0f);
        return;
    }

    // Arrows 0 and 1 step the menu of parameter 1, arrows 2 and 3 that of parameter 13. Even
    // numbers go back and odd ones forward: arrow 3 moves the microphone menu one row on.
    if (const int arrow = propertyOf (*button, "Arrow"); arrow >= 0)
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (getParameterControl (arrow < 2 ? 1 : 13)))
            stepSelector (*box, arrow % 2 == 0 ? -1 : 1);

        return;
    }

    if (button == mVendoryButton.get())
    {
        showOverlay();

        StoreServices::leaveStore (false);
        return;
    }

    handleStoreButton (button);
}

void VantaVendoryComponent::comboBoxChanged (juce::ComboBox* box)
{
    // Menu ids start at 1 and the unit's values at 0, so id 5 stands for value 4. Id 0 is JUCE's
    // answer for no selection and would otherwise be sent as -1.
    const int id = box->getSelectedId();

    if (id == 0)
        return;

    uint8_t changed = 0;

    if (box == getParameterControl (1))
    {
        sendParameter (1, (float) (id - 1));
        mAmpPicture->setImage (powerAmpPicture (id));
        const int model = id - 1;

        if (getParameter (0, changed, false) > 0.5f)
        {
            // With the power amp on, values 0 to 3 are veiled and lose the control of parameter 3;
            // from 4 on the veil goes and the control returns. Id 4 is therefore still veiled, and
            // id 5 is the first that is not.
            mSmallVeil->setVisible (model < 4);
            getParameterControl (3)->setVisible (model >= 4);
        }
        else
        {
            mSmallVeil->setVisible (false);
        }

        repaintScaled ({ 384, 108, 184, 184 });
    }
    else if (box == getParameterControl (13))
    {
        // Choosing the row the unit already holds stops here, which saves another load of the
        // preview cabinet.
        if ((float) (id - 1) == getParameter (13, changed, false))
            return;

        sendParameter (13, (float) (id - 1));
        // The picture depends on the row's kind in the microphone table, not on the row itself, so
        // several rows can share one picture.
        const int kind = microphoneKind (mController, id - 1);
        mMicPositioner->setMicImageIndex (kind);
        mMicPicture->setImage (microphonePicture (kind));
        StoreServices::loadPreviewCabinet();
    }
}

void VantaVendoryComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    CorvaneComboBox* box = nullptr;

    // The wheel works over the pictures, not just over the menus: the component under the pointer
    // decides which menu is stepped.
    if (e.eventComponent == mAmpPicture.get())
        box = dynamic_cast<CorvaneComboBox*> (getParameterControl (1));
    else if (e.eventComponent == mMicPicture.get())
        box = dynamic_cast<CorvaneComboBox*> (getParameterControl (13));

    // The microphone menu is hidden while no preview is loaded, so this test also keeps the wheel
    // from stepping it then.
    if (box != nullptr && box->isVisible() && box->isEnabled())
        box->stepSelection (wheel.deltaY);
}

//==============================================================================
void VantaVendoryComponent::setClearButtonState (bool textPresent)
{
    const auto picture = EmbeddedArt::findImage (textPresent ? "remove_line4_2_png" : "loupe_grey_png");
    mClearButton->setImages (picture, picture, picture);

    // The two sizes share one centre, so the picture does not jump when it changes: 591 + 7.5 and
    // 589 + 9.5 both give 598.5, and vertically both give 186.5.
    if (textPresent)
        setBoundsScaled (mClearButton.get(), 591, 179, 15, 15);
    else
        setBoundsScaled (mClearButton.get(), 589, 177, 19, 19);

    // The text and its hint stop short of the magnifier or the clear cross at the field's end.
    keepTextBesidePicture (mSearchField.get(), mClearButton.get());
}

void VantaVendoryComponent::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor != mSearchField.get())
        return;

    auto& filters = getGlobalFilterThread();
    filters.setSearchText (editor.getText());
    // Each edit starts a pass with the text as it now stands; the rows follow when
    // filterThreadFinished reports back.
    filters.startFiltering (1);
    setClearButtonState (editor.getText().isNotEmpty());
}

void VantaVendoryComponent::resetFilters()
{
    // Set without notification, so that the toggles do not start passes of their own. The filter
    // thread gets the same state below, followed by one pass for everything.
    for (auto* toggle : { mGuitar.get(), mBass.get(), mComputer.get(), mOnlineToggle.get() })
        toggle->setToggleState (true, juce::dontSendNotification);

    auto& filters = getGlobalFilterThread();
    filters.setInstrumentFilter (0, true);
    filters.setInstrumentFilter (1, true);

    for (int source = 0; source < 3; ++source)
        filters.setSourceFilter (source, true);

    mSearchField->setText ({}, false);
    mSearchField->repaint();
    setClearButtonState (false);
    filters.setSearchText ({});
    filters.startFiltering (1);
}

void VantaVendoryComponent::filterThreadFinished (FilterThread*)
{
    // On the filter thread. The rows show as soon as the message thread is free, not at the
    // next tick; the tick still looks at the flag, for a pass that ended while they could not show.
    mFilterFinished = true;
    // The screen can be deleted before the posted call runs. The pointer is then null and the call
    // does nothing.
    juce::Component::SafePointer<VantaVendoryComponent> screen (this);

    juce::MessageManager::callAsync ([screen]
    {
        if (screen != nullptr)
            screen->showFilteredCategory();
    });
}

void VantaVendoryComponent::showFilteredCategory()
{
    // As the tick: nothing while the unit is away or the program quits.
    if (mController == nullptr || mController->mReconnectRequested.load() == 1 || isQuitting()
        || (mController->mProductType.load() != 3 && mController->mProductType.load() != 4))
        return;

    // The order of the tests below matters. While a pass is running, the state test fails first
    // and the flag stays raised. The listener test comes after the exchange, so a screen that is
    // no longer listening still lowers its flag.
    auto& filters = getGlobalFilterThread();

    // One exchange: a pass that ends meanwhile raises the flag again.
    if (filters.getState() != 1 && mFilterFinished.exchange (false) && filters.hasListener (this))
    {
        showCategory (mCategoryList->getSelectedRow());
        mCabList->updateContent();
    }
}

void VantaVendoryComponent::categoryRowChosen (int row)
{
    // A newly chosen category starts unfiltered. The reset also starts a pass, and showCategory
    // returns early while one is running, so the rows then come through showFilteredCategory.
    resetFilters();
    selectCategory (row);
    showCabinetPage (-1, false);
}

VendoryItemArray VantaVendoryComponent::buildShownList (const VendoryCategory& category)
{
    // The store's cabinets that passed the browser's filters, in the category's order.
    std::unordered_set<int> passed;

    // Collecting the values in a set lets each cabinet of the category be tested without walking
    // the filtered list again; duplicates collapse into one.
    for (const auto& entry : getGlobalFilterThread().getFilteredList())
        passed.insert (entry.storeValue);

    VendoryItemArray shown;

    VendoryStore::buildShownList (category, StoreServices::storeItems(), shown, [&passed] (int id)
    {
        return passed.count (id) != 0;
    });

    return shown;
}

void VantaVendoryComponent::showCategory (int row)
{
    // A list box without a selection reports row -1. State 1 means that a pass is still running
    // and its result is not ready; showFilteredCategory calls again when it ends.
    if (row < 0 || getGlobalFilterThread().getState() == 1)
        return;

    StoreScreen::showCategory (row);
    // The count is taken after the base class has shown the category, so it matches the rows on
    // screen.
    mSearchLabel->setText (juce::String (mLists.shown.size()) + " available items", juce::dontSendNotification);
}

//==============================================================================
void VantaVendoryComponent::updateLoginState()
{
    if (StoreServices::loggedIn())
    {
        mOnline->setImage (mOnlineImage);
        updateDiscountText();
    }
    else
    {
        mOnline->setImage (mOfflineImage);
    }
}

void VantaVendoryComponent::previewLoaded()
{
    updatePreviewArea();
}

void VantaVendoryComponent::updatePreviewArea()
{
    // Slot 1 of the cabinet infos holds the preview; an empty name there means that none is
    // loaded.
    const bool hasPreview = mController != nullptr && mController->mCabinetInfos[1].name.isNotEmpty();

    // The list type is spelled out because the pointers have different types, from which the
    // compiler could not deduce a common one.
    for (auto* c : std::initializer_list<juce::Component*> { getParameterControl (13), mMicPicture.get(),
                                                             mArrows[2].get(), mArrows[3].get() })
        c->setVisible (hasPreview);

    mCabPreviewLabel->setVisible (hasPreview);

    if (hasPreview)
    {
        showPreviewCabinet();
        fillMicrophoneMenu();
    }
    else
    {
        // Without this the picture of the previous preview would stay.
        mCabPicture->setImage ({});
    }
}

void VantaVendoryComponent::showPreviewCabinet()
{
    if (mController == nullptr || mController->mCabinetInfos[1].name.isEmpty())
        return;

    auto record = mController->getPreviewCabinetRecord();
    // The record goes in before the thumbnail is asked for, so that the picture belongs to this
    // cabinet.
    mMicPositioner->setCabinetInfo (record);
    const auto thumbnail = mMicPositioner->getThumbnailImage();
    mCabPicture->setImage (thumbnail);
    mCabPreviewLabel->setText (record.name, juce::dontSendNotification);
}

void VantaVendoryComponent::fillMicrophoneMenu()
{
    auto* box = dynamic_cast<juce::ComboBox*> (getParameterControl (13));

    if (box == nullptr || mController == nullptr)
        return;

    for (int i = 0; i < 8; ++i)
    {
        const auto name = mController->mMicrophoneTable.at (MicrophoneTable::previewBlock, i).name;

        // Only names that differ are touched. A row that has no item yet gets one with id i + 1;
        // later a new name goes into the existing item, so ids and selection survive a change of
        // cabinet.
        if (box->getItemText (i) != name)
        {
            if (box->getItemText (i).isEmpty() && box->indexOfItemId (i + 1) < 0)
                box->addItem (name.isNotEmpty() ? name : juce::String (i + 1), i + 1);
            else
                box->changeItemText (i + 1, name);
        }
    }

    // Read without clearing the changed flag, so the tick can still act on a pending change.
    uint8_t changed = 0;
    const int microphone = (int) getParameter (13, changed, false);
    // Silent, because a notification would lead to comboBoxChanged, which treats it as a user's
    // choice. A reading of -1 gives id 0, which leaves the menu without a selection.
    box->setSelectedId (microphone + 1, juce::dontSendNotification);
    const int kind = microphoneKind (mController, microphone);
    mMicPicture->setImage (microphonePicture (kind));
    repaint();
}

//==============================================================================
void VantaVendoryComponent::refreshParameter (int number)
{
    uint8_t changed = 0;
    // Reading with clear consumes the changed flag, so the local changed is the only trace of it
    // left for the cases below.
    const float value = getParameter (number, changed, true);
    auto* control = getParameterControl (number);

    switch (number)
    {
        case 0:
            if (changed != 0)
            {
                const bool on = value > 0.5f;

                // The follow-up work runs only if setToggle reports a difference, so a value that
                // merely echoes the user's own click causes none.
                if (setToggle (dynamic_cast<juce::Button*> (control), on))
                    applyPowerAmpState (on);
            }
            break;

        case 1:
            if (changed != 0)
            {
                // Ids are capped at 8: a value of 9 would give 10 and becomes 8. A value of -1
                // gives 0, which the next test rejects.
                const int id = juce::jmin ((int) (value + 1.0f), 8);
                auto* box = dynamic_cast<juce::ComboBox*> (control);

                if (id != 0 && box != nullptr && id != box->getSelectedId())
                {
                    box->setSelectedId (id, juce::dontSendNotification);
                    mAmpPicture->setImage (powerAmpPicture (id));
                    // The same limit as in comboBoxChanged, written for ids: id 4 is value 3. The
                    // small veil stays away while the large one is showing.
                    mSmallVeil->setVisible (id <= 4 && ! mLargeVeil->isVisible());
                    repaintScaled ({ 384, 108, 184, 184 });
                }
            }
            break;

        case 2: case 3: case 4: case 24: case 35: case 14: case 15:
            if (auto* slider = dynamic_cast<CorvaneSlider*> (control))
            {
                // Called on each poll, changed or not; followSlider receives the flag and decides.
                // The microphone drawing is moved only when it reports that the slider followed.
                if (followSlider (*slider, changed != 0, value))
                {
                    if (number == 14)
                        mMicPositioner->setDistancePercent ((int) (slider->getValue() + 0.5));
                    else if (number == 15)
                        mMicPositioner->setPositionPercent ((int) (slider->getValue() + 0.5));
                }
            }
            break;

        case 5:
            if (changed != 0)
                setToggle (dynamic_cast<juce::Button*> (control), value > 0.5f);
            break;

        case 6:
            if (changed != 0 && setToggle (dynamic_cast<juce::Button*> (control), value > 0.5f))
                repaint();
            break;

        case 13:
            // A microphone changed on the unit moves the menu and the pictures but, unlike a
            // choice made on screen, requests no preview load. The same holds for parameter 16
            // below.
            if (changed != 0)
            {
                const int id = juce::jmin ((int) (value + 1.0f), 8);
                auto* box = dynamic_cast<juce::ComboBox*> (control);

                if (id != 0 && box != nullptr && id != box->getSelectedId())
                {
                    box->setSelectedId (id, juce::dontSendNotification);
                    const int kind = microphoneKind (mController, id - 1);
                    mMicPositioner->setMicImageIndex (kind);
                    mMicPicture->setImage (microphonePicture (kind));
                    repaintScaled ({ 420, 520, 106, 112 });
                }
            }
            break;

        case 16:
            if (changed != 0)
            {
                const bool on = value > 0.5f;

                if (setToggle (dynamic_cast<juce::Button*> (control), on))
                {
                    mMicPositioner->setBackView (on ? 0 : 1);
                    repaint();
                }
            }
            break;

        case 36:
            // The changed flag is not consulted here: the state is compared on each poll, which
            // also brings the button round after a click that only sent the new value.
            if (setToggle (mMuteButton.get(), value >= 1.0f))
                repaint();
            break;

        default:
            break;
    }
}

void VantaVendoryComponent::timerCallback()
{
    if (mController == nullptr || mController->mReconnectRequested.load() == 1 || isQuitting())
        return;

    // Read once, so that both comparisons below see the same value even if another thread changes
    // it in between.
    const int type = mController->mProductType.load();

    if (type != 3 && type != 4)
        return;

    mOnline->setImage (StoreServices::loggedIn() ? mOnlineImage : mOfflineImage);

    if (mController->mGuiSize != mScale)
    {
        // The look and feel must have the new scale before resized() lays the screen out again.
        mScale = mController->mGuiSize;
        getCorvaneLookAndFeel().uiScale = mScale;
        resized();
    }

    showFilteredCategory();
    auto& filters = getGlobalFilterThread();

    // The exchange makes this a one-time reaction to each finished catalogue.
    if (mCatalogueFinished.exchange (false))
        updateLoginState();

    mFilterWaitIcon->setVisible (filters.getState() == 1);

    // While a file goes to the unit only the parameter polling waits; the wait label still shows.
    for (int n = 0; ! writerBusy() && n < numParameterControls && n <= lastFollowedParameter; ++n)
    {
        // The loop asks writerBusy() again before each parameter, so a transfer that starts midway
        // ends the round; the next tick begins at 0 again.
        uint8_t changed = 0;

        // This first read leaves the changed flag alone, so a parameter without a value yet keeps
        // its flag until one arrives.
        if (getParameter (n, changed, false) == -1.0f)
            continue;

        // The numbers listed are polled even without a control. refreshParameter has no case for 7
        // and 9 to 12, so for them it only clears the changed flag; 36 is shown by the mute
        // button.
        if (getParameterControl (n) != nullptr || n == 7 || n == 9 || n == 10 || n == 11 || n == 12 || n == 36)
            refreshParameter (n);
    }

    // Negative table entries count as silence.
    const int power = juce::jmax (0, getIntTableValue (0));
    const int output = juce::jmax (0, getIntTableValue (1));

    for (size_t i = 0; i < mMeters.size(); ++i)
    {
        const bool powerAmp = i < 2;
        mMeters[i]->setLevelDb ((float) (powerAmp ? power : output) / levelFullScale);
        // Entries 2 and 3 switch the first LED of the power amp pair and of the output pair.
        mMeters[i]->setFirstLedVisible (getIntTableValue (powerAmp ? 2 : 3) != 0);
    }

    storeTick();
}
