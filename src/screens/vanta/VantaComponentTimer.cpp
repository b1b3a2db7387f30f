// The 50 ms tick: follows the UI scale, the preset list, a finished browser pass
// and every parameter the unit reported, and drives the meters.

#include "screens/vanta/VantaComponent.h"

#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "ui/CorvaneSliderLabel.h"
#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "device/ParameterMirror.h"
#include "screens/vanta/VantaPictures.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/EmbeddedArt.h"
#include "usb/USBThread.h"
#include "web/StoreSession.h"

namespace
{
    // refreshParameter() leaves higher numbers alone, even where the loop in timerCallback()
    // reaches them.
    constexpr int lastPolledParameter = 38;
    // The one value of parameter 38 that does not set mPresetFromUnit.
    constexpr int noPresetSlot = 128;
    // Divides the raw meter readings, so 255 reaches the meter as 1 and 51 as 0.2.
    constexpr float levelFullScale = 255.0f;

    juce::Button* asButton (juce::Component* c) { return dynamic_cast<juce::Button*> (c); }

    /** Selects item min(value + 1, 8) of an eight-item selector without notification when it
        is not selected yet; returns that id, or 0 when nothing changed. */
    int followSelector (juce::Component* c, int value)
    {
        constexpr int numItems = 8;
        auto* box = dynamic_cast<juce::ComboBox*> (c);
        // Item ids start at 1 because 0 means "nothing selected" in a JUCE combo box. Value 0
        // gives id 1, value 12 is held at 8, and -1 gives 0, which the test below turns away.
        const int id = juce::jmin (value + 1, numItems);

        if (box == nullptr || id <= 0 || id == box->getSelectedId())
            return 0;

        box->setSelectedId (id, juce::dontSendNotification);
        return id;
    }

    /** Gives the toggle the state without notification, only when it differs; true when it did. */
    bool setToggle (juce::Component* c, bool on)
    {
        auto* button = asButton (c);

        if (button == nullptr || button->getToggleState() == on)
            return false;

        button->setToggleState (on, juce::dontSendNotification);
        return true;
    }
}

// Takes artwork pixels. The area is recorded as well as repainted, so a plain repaint() would be
// absent from mRepaintedAreas.
void VantaComponent::repaintArea (int x, int y, int w, int h)
{
    const juce::Rectangle<int> area (scaled (x), scaled (y), scaled (w), scaled (h));
    mRepaintedAreas.add (area);
    repaint (area);
}

// The local bounds are already in screen scale and must not go through scaled().
void VantaComponent::repaintEditor()
{
    mRepaintedAreas.add (getLocalBounds());
    repaint();
}

void VantaComponent::timerCallback()
{
    const auto* writer = findUsbWriteThread();

    // A transfer ends with its message when the link goes, whatever else the tick skips.
    if (mController != nullptr && mTransfer->isActive() && ! CabinetTransferChain::linkIsUp())
        mTransfer->advance (*mController);

    // Leaving here also leaves the pending notices and parameter changes untouched, so they are
    // picked up by the first tick that gets through. No write thread counts as not busy.
    if (mController == nullptr || mController->mReconnectRequested.load() == 1 || ! isEditorModel()
        || (writer != nullptr && writer->transferBusy.load()) || isQuitting())
        return;

    updateLoginState();

    if (auto* main = findMainComponent (this); main != nullptr && main->uiScale != mScale)
    {
        // Written before resized(), which reads the scale back from the controller and would
        // otherwise restore the old one.
        mController->mGuiSize = main->uiScale;
        mScale = main->uiScale;
        getCorvaneLookAndFeel().uiScale = mScale;
        resized();
        repaintEditor();
    }

    // Preset selector
    auto& presetBox = *dynamic_cast<SubMenuComboBox*> (getParameterControl (38));

    // Each exchange reads and clears in one step, so a notice raised meanwhile by another thread
    // is not lost. Both are taken before the test; inside it, the second would be skipped whenever
    // the first was set. While mPresetFromUnit is 0 they are cleared without a refill.
    const bool namesChanged = mController->mNamesChanged.exchange (0) != 0;
    const bool modeChanged = mController->mModeSwitchPending.exchange (0) != 0;

    if ((namesChanged || modeChanged) && mController->mPresetFromUnit.load() != 0)
        fillPresetMenu (0);

    if (presetBox.rootFolder != mController->mPresetFolder)
        fillPresetMenu (0);

    if (mController->mPresetSaved.exchange (0) == 1)
        fillPresetMenu (0);

    if (mLoginChanged.exchange (false))
        updateLoginState();

    if (auto* wait = findChild ("Wait Icon"))
    {
        const bool running = getGlobalFilterThread().isThreadRunning();

        if (wait->isVisible() != running)
            wait->setVisible (running);
    }

    for (int n = 0; n < numParameterControls; ++n)
        refreshParameter (n);

    // Meters
    const int input = juce::jmax (0, getIntTableValue (0));
    const int output = juce::jmax (0, getIntTableValue (1));

    for (auto& meter : mInputMeters)
    {
        meter->setLevelDb ((float) input / levelFullScale);
        meter->setFirstLedVisible (getIntTableValue (2) > 0);
    }

    for (auto& meter : mOutputMeters)
    {
        meter->setLevelDb ((float) output / levelFullScale);
        meter->setFirstLedVisible (getIntTableValue (3) > 0);
    }

    // The label stays as long as either a preview download or a transfer runs. The busy flag is
    // read again because it may have been set since the test at the top.
    if (auto* wait = findChild ("Wait label"); wait != nullptr && wait->isVisible())
        if ((mPreviewDownload == nullptr || ! mPreviewDownload->isThreadRunning())
            && (writer == nullptr || ! writer->transferBusy.load()))
            wait->setVisible (false);

    mTransfer->advance (*mController);
}

// Must run on every tick, even with nothing changed, because the value box's countdown is kept
// here.
void VantaComponent::refreshSlider (int number, bool changed, int value)
{
    auto* slider = dynamic_cast<CorvaneSlider*> (getParameterControl (number));

    if (slider == nullptr)
        return;

    // Counts ticks, so 20 would last about a second. Reaching 0 hides the box in that same tick; a
    // negative count hides a box that is still visible.
    if (slider->mValueBoxCountdown > 0)
        --slider->mValueBoxCountdown;

    if (slider->mValueBoxCountdown == 0
        || (slider->mValueBoxCountdown < 0 && slider->getValueBox() != nullptr && slider->getValueBox()->isVisible()))
        slider->setValueBoxShown (false);

    if (! changed)
        return;

    // The unit's value counts from the slider's minimum: with a minimum of -10, a value of 15
    // belongs at 5.
    const double difference = std::abs ((slider->getValue() - slider->getMinimum()) - value);

    // Less than one step of difference means the slider already shows the value, as after the
    // user's own move, so its box does not pop up.
    if (difference >= slider->getInterval())
    {
        slider->setValue (slider->getMinimum() + value, juce::dontSendNotification);
        slider->setValueBoxShown (true);

        // The slider was set without notification, so its listeners hear nothing and the
        // microphone picture has to be moved from here.
        if (number == 14)
            mMicPositioner->setDistancePercent (juce::roundToInt (slider->getValue()));
        else if (number == 15)
            mMicPositioner->setPositionPercent (juce::roundToInt (slider->getValue()));
    }
}

void VantaComponent::refreshParameter (int n)
{
    uint8_t changedFlag = 0;

    // The first read only tells whether there is anything to follow; the second, with true,
    // supplies the value and the change flag used from here on.
    if (getParameter (n, changedFlag, false) == -1 || n > lastPolledParameter)
        return;

    const int value = getParameter (n, changedFlag, true);
    const bool changed = changedFlag != 0;
    auto* control = getParameterControl (n);

    // Two switches: this one holds the controls that need attention on every tick, the one below
    // those that act only on a reported change.
    switch (n)
    {
        case 2: case 3: case 4: case 14: case 15: case 19: case 20: case 21: case 22: case 23: case 24: case 27: case 35:
            refreshSlider (n, changed, value);
            return;

        case 36:
            // Every tick: the mute button is also the unit's own switch; the screen is repainted only on a change.
            if (setToggle (control, value != 0))
                repaintEditor();
            return;

        default:
            break;
    }

    if (! changed)
        return;

    switch (n)
    {
        case 0:
            setToggle (control, value != 0);
            mPowerAmpCover->setVisible (value == 0);
            // Parameter 1 is only peeked at, since its own turn comes next in the loop and needs
            // its change flag.
            applyPresenceRule (value != 0, peekParameter (1));
            break;

        case 1:
            if (const int id = followSelector (control, value); id > 0)
            {
                setPowerAmpPicture (id);

                // While the whole section is covered, the smaller cover is not wanted as well;
                // parameter 0 applies the rule again when the section comes back on.
                if (mPowerAmpCover->isVisible())
                    mPresenceCover->setVisible (false);
                else
                    applyPresenceRule (true, value);

                repaintArea (384, 108, 184, 184);
            }
            break;

        case 5:
            setToggle (control, value != 0);
            break;

        case 6:
            setToggle (control, value != 0);
            repaintEditor();
            break;

        case 7:
            if (value != mLastSimuMode)
            {
                // Remembered even above 4, where nothing is refreshed, so that a return from 5 to
                // the earlier mode counts as a change.
                mLastSimuMode = value;

                if (value <= 4)
                {
                    resolveCurrentCabinet();
                    updateCabinetInfo();
                    fillCabinetMenu();
                }
            }
            break;

        case 8: case 9: case 10: case 11: case 12:
        {
            const auto& cab = mController->mCabinetInfos[0];
            // Parameter 8 concerns a cabinet with flag 1, and 9 to 12 one with flag 0 in banks 0
            // to 3: parameter 11 matters only while the current cabinet is in bank 2. Changes for
            // other banks are ignored.
            const bool follows = n == 8 ? (cab.flag == 1 && cab.source == CabinetInfo::sourceUnit)
                                        : (cab.flag == 0 && cab.source == CabinetInfo::sourceUnit && cab.bank == n - 9);

            if (follows && cab.unitIndex != value)
            {
                resolveCurrentCabinet();
                updateCabinetInfo();
                fillCabinetMenu();
            }
            break;
        }

        case 13:
            if (const int id = followSelector (control, value); id > 0)
            {
                // Row id - 1: the table is 0-based.
                setMicPicture (mController->mMicrophoneTable.at (0, id - 1).kind);
                repaintArea (420, 520, 106, 112);
            }
            break;

        case 16:
            // The sense is inverted: 0 shows the back. Nothing is done when the button already had
            // the state.
            if (setToggle (control, value != 0))
                mMicPositioner->setBackView (value == 0);
            break;

        case 17:
            // Compared before anything else, because setToggle() below would remove the difference
            // that the cover and the repaint depend on.
            if (asButton (control)->getToggleState() != (value != 0))
            {
                mEqCover->setVisible (value == 0);
                setToggle (control, value != 0);
                repaintEditor();
            }
            break;

        case 18:
            setToggle (control, value != 0);
            repaintEditor();
            break;

        case 25:
            if (asButton (control)->getToggleState() != (value != 0))
            {
                mReverbCover->setVisible (value == 0);
                // The selector sits at 504, above the cover's top at 550, so the cover cannot hide
                // it and it is switched separately.
                getParameterControl (26)->setVisible (value != 0);
                mMicPositioner->setRoomShown (value != 0);
                setToggle (control, value != 0);
            }
            break;

        case 26:
            // Ids 1 to 8 pick pictures 0 to 7.
            if (const int id = followSelector (control, value); id > 0)
                mMicPositioner->setRoomImage (EmbeddedArt::findImage (VantaPictures::roomPictures[id - 1]));
            break;

        case 34:
            // A peek: parameter 38's own flag stays for its row, so a preset change in the same burst still shows.
            if (mController->mPresetFromUnit.load() != 0)
            {
                const int slot = peekParameter (38);

                // Keeps a negative or too large slot from indexing past the flags.
                if (juce::isPositiveAndBelow (slot, MainTraitement::numPresetNames))
                    mController->mPresetArcadeFlags[(size_t) slot] = value != 0 ? 1 : 0;
            }

            if (mController->mEditingMode.load() != (value != 0 ? 1 : 0))
                mController->mEditingMode = value != 0 ? 1 : 0;
            break;

        case 38:
        {
            // Once set, this lets timerCallback() refill the menu on new names and parameter 34
            // store its flag per slot.
            if (value != noPresetSlot)
                mController->mPresetFromUnit = 1;

            auto* box = dynamic_cast<SubMenuComboBox*> (control);

            // Item ids are the slot plus one, so slot 0 is id 1. The menu is refilled before the
            // selection so that the item is looked up in the current list, and nobody is notified,
            // as the change did not come from the user.
            if (mController->mPresetFromUnit.load() != 0 && box->getSelectedId() != value + 1)
            {
                fillPresetMenu (0);
                box->selectItemId (value + 1, juce::dontSendNotification);
            }
            break;
        }

        default:
            break;
    }
}
