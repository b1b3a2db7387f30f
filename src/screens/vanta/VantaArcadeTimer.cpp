// The arcade editor's 50 ms tick: it follows the unit's reports, the browser's
// finished passes, the meters and the cabinet transfer.

#include "screens/vanta/VantaArcadeComponent.h"

#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "device/ParameterMirror.h"
#include "screens/vanta/VantaPictures.h"
#include "ui/EmbeddedArt.h"
#include "ui/PowerAmpSlider.h"
#include "usb/USBThread.h"

namespace
{
    constexpr float levelFullScale = 255.0f;
}

// Works in a fixed order: link loss, conditions that skip the tick, scale, preset menu, finished
// browser pass, parameters, meters, and last the transfer. Lists are refreshed before parameters,
// so a slot change in the same tick is resolved against the new ones.
void VantaArcadeComponent::timerCallback()
{
    const auto* writer = findUsbWriteThread();

    // A transfer ends with its message when the link goes, whatever else the tick skips.
    if (mController != nullptr && mTransfer->isActive() && ! CabinetTransferChain::linkIsUp())
        mTransfer->advance (*mController);

    // A skipped tick lowers none of the flags read below, so changes that arrive meanwhile are
    // still there for the first tick that gets through.
    if (mController == nullptr || mController->mReconnectRequested.load() == 1 || ! isEditorModel()
        || (writer != nullptr && writer->transferBusy.load()) || isQuitting())
        return;

    if (auto* main = findMainComponent (this); main != nullptr && main->uiScale != mScale)
    {
        mController->mGuiSize = main->uiScale;
        mScale = main->uiScale;
        mLookAndFeel.uiScale = mScale;
        resized();
    }

    // Both flags are lowered before either is tested. Inside the condition, a raised first flag
    // would short-circuit the second exchange and cause another refill on the next tick.
    const bool namesChanged = mController->mNamesChanged.exchange (0) != 0;
    const bool modeChanged = mController->mModeSwitchPending.exchange (0) != 0;

    if ((namesChanged || modeChanged) && mController->mPresetFromUnit.load() != 0)
        fillPresetMenu();

    if (mPresetBox->rootFolder != mController->mPresetFolder)
        fillPresetMenu();

    if (mController->mPresetSaved.exchange (0) == 1)
        fillPresetMenu();

    // One exchange: a pass that ends meanwhile raises the flag again for the next tick.
    if (! getGlobalFilterThread().isThreadRunning() && mFilterFinished.exchange (false))
    {
        mLists = CabinetBrowserSource::get();
        auto& current = mController->mCabinetInfos[0];

        // The current cabinet takes over the fresh entry of the same name, first match first. With
        // no match it stays as it is.
        for (const auto& entry : mLists.merged)
        {
            if (entry.name == current.name)
            {
                current = entry;
                break;
            }
        }

        updateCabinetLabels();
        fillCabinetMenu();
        // Box ids start at 1, so id 5 is row 4, and an empty selection (id 0) becomes -1.
        mCurrentListIndex = mCabBox->getSelectedId() - 1;
        refreshFlyCaseRows (cabinets);
        refreshFlyCaseRows (microphones);
    }

    if (mLoginResultPending.exchange (false))
        updateLoginState();

    if (auto* wait = findChild ("Wait Icon"))
    {
        const bool running = getGlobalFilterThread().isThreadRunning();

        if (mFlyCaseMode == cabinets || mFlyCaseMode == details)
            wait->setVisible (running);
    }

    for (int n = 0; n < numParameterControls; ++n)
        refreshParameter (n);

    if (auto* wait = findChild ("Wait label"); wait != nullptr && wait->isVisible())
        if ((mPreviewDownload == nullptr || ! mPreviewDownload->isThreadRunning())
            && (writer == nullptr || ! writer->transferBusy.load()))
            wait->setVisible (false);

    // Negative readings count as silence, and the rest are scaled so that 255 gives 1.0 and 51
    // gives 0.2.
    const float input = (float) juce::jmax (0, getIntTableValue (0)) / levelFullScale;
    const float output = (float) juce::jmax (0, getIntTableValue (1)) / levelFullScale;
    mInputMeter->setLevelDb (input);
    mInputMeter->setFirstLedVisible (getIntTableValue (2) > 0);
    mPowerAmp->setLevel (input);
    mOutputMeter->setClipShown (getIntTableValue (3) > 0);
    mOutputMeter->setLevel (output);

    // Runs after the parameters have been read. The call at the top of the tick serves only an
    // active transfer whose link is down.
    mTransfer->advance (*mController);
}

// Carries one changed parameter from the unit to its control. Numbers 7 and 34 are handled even
// without a control, as they change the editor's state. A value of -1 is passed over with its flag
// untouched.
void VantaArcadeComponent::refreshParameter (int n)
{
    if (getParameterControl (n) == nullptr && n != 7 && n != 34)
        return;

    if (peekParameter (n) == -1)
        return;

    uint8_t changed = 0;

    if (n == 36)
    {
        // Every tick: another reader may have lowered the flag.
        const bool muted = peekParameter (36) >= 1;

        if (muted != mMuteButton->getToggleState())
        {
            mMuteButton->setToggleState (muted, juce::dontSendNotification);
            dynamic_cast<juce::ImageComponent*> (findChild ("Output vu meter Image"))
                ->setImage (EmbeddedArt::findImage (muted ? "ecran_off_png" : "ecran_on_png"));
            repaint();
        }

        return;
    }

    // Reading with true lowers the flag, so a change is handled once. The controls below are set
    // without notification, which keeps the unit's own value from being sent back to it.
    const int value = getParameter (n, changed, true);

    if (changed == 0)
        return;

    switch (n)
    {
        case 7:
            if (value == mSimulationMode)
                break;

            mSimulationMode = value;

            // Modes 1 to 5 are not kept here: the editor goes to mode 0, tells the unit, and then
            // refreshes the cabinet as for a reported 0.
            if (value >= 1 && value <= 5)
            {
                mSimulationMode = 0;
                sendParameter (7, 0);
            }

            if (mSimulationMode == 0)
            {
                resolveCurrentCabinet();
                updateCabinetLabels();
                fillCabinetMenu();
            }
            break;

        case 8:
        {
            const auto& cab = mController->mCabinetInfos[0];

            // The slot number matters only while a unit cabinet is current. If it already matches
            // unitIndex, just the rows are redrawn.
            if (cab.source != CabinetInfo::sourceUnit)
                break;

            if (value != cab.unitIndex)
            {
                resolveCurrentCabinet();
                updateCabinetLabels();
                fillCabinetMenu();
            }

            refreshFlyCaseRows (cabinets);
            break;
        }

        case 13:
        {
            // A value of 2 gives id 3 and table row 2. The result is capped at 8, and -1 would
            // give id 0, which selects nothing and is skipped.
            const int id = juce::jmin (value + 1, 8);

            if (id != 0 && mMicBox->getSelectedId() != id)
            {
                mMicBox->setSelectedId (id, juce::dontSendNotification);
                const bool online = mController->mCabinetInfos[0].source == CabinetInfo::sourceOnline;
                showMicStand (mController->mMicrophoneTable.at (online ? MicrophoneTable::previewBlock : 0, id - 1).kind);
            }

            refreshFlyCaseRows (microphones);
            break;
        }

        case 26:
        {
            const int id = juce::jmin (value + 1, VantaPictures::numRooms);

            if (id != 0 && mRoomBox->getSelectedId() != id)
            {
                mRoomBox->setSelectedId (id, juce::dontSendNotification);
                dynamic_cast<juce::Label*> (findChild ("Reverb type label"))
                    ->setText (VantaPictures::roomNames[id - 1], juce::dontSendNotification);
                // The picture must be stored first, because crossFadeBackground reads
                // mBackgroundImage.
                mBackgroundImage = mRoomImages[(size_t) id - 1];
                crossFadeBackground();
            }

            refreshFlyCaseRows (rooms);
            break;
        }

        case 29: case 30: case 31: case 32: case 33: case 35:
        {
            auto* slider = dynamic_cast<juce::Slider*> (getParameterControl (n));
            const double interval = slider->getInterval();

            // A move of less than one interval is the user's own, still on its way to the unit; a
            // whole step is the unit's value, which the picture shows, as in the full editor.
            if (std::abs ((slider->getValue() - slider->getMinimum()) - value) >= juce::jmax (interval, 0.0)
                && slider->getValue() != slider->getMinimum() + value)
                slider->setValue (slider->getMinimum() + value, juce::dontSendNotification);
            break;
        }

        case 34:
        {
            const bool arcade = value != 0;

            // Parameter 38 is read without lowering its flag: a preset change in the same tick still refills.
            if (mController->mPresetFromUnit.load() != 0)
                if (const int preset = peekParameter (38); juce::isPositiveAndBelow (preset, MainTraitement::numPresetNames))
                    mController->mPresetArcadeFlags[(size_t) preset] = arcade ? 1 : 0;

            if ((mController->mEditingMode.load() != 0) != arcade)
                mController->mEditingMode = arcade ? 1 : 0;
            break;
        }

        case 38:
            // A value of 128 does not mark the preset as the unit's, but the flag keeps whatever
            // it held before. The menu is refilled before the selection so that the id is looked
            // up among current items.
            if (value != 128)
                mController->mPresetFromUnit = 1;

            if (mController->mPresetFromUnit.load() != 0 && mPresetBox->getSelectedId() != value + 1)
            {
                fillPresetMenu();
                mPresetBox->setSelectedId (value + 1, juce::dontSendNotification);
            }
            break;

        default:
            break;
    }
}
