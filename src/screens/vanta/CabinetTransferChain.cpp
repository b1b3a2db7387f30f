/*
 * Copies a cabinet or user impulse from the computer into a slot of the unit, one step at a time.
 * start asks for the slot and name, opens the progress window and sends the first request; after
 * that, repeated calls to advance move the chain on each time the USB read thread raises
 * operationFinished. The steps are an optional erase, the write, a reinitialise and a reading of
 * the slot table, which finish uses to confirm that the name arrived. fail and finish both end the
 * chain and leave the window open until it is closed.
 */
#include "screens/vanta/CabinetTransferChain.h"

#include "app/ShellState.h"
#include "device/Log.h"
#include "device/MainTraitement.h"
#include "ui/DialogRunner.h"
#include "ui/RenameWindow.h"
#include "ui/VeldmarkMessageWindow.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

namespace
{
    constexpr uint8_t reinitialiseRequest = 14;
    constexpr uint8_t slotTableRequest = 8;
    constexpr int maxNameLength = 58;

    /** The controller's own transfers; nothing is sent without a controller. */
    class ControllerDevice : public CabinetTransferDevice
    {
    public:
        static constexpr int userImpulseKind = 6;

        bool sendCabinetFromCatalogue (const juce::File& file, int bank, int slot, const juce::String& name) override
        {
            auto* controller = MainTraitement::getInstance();
            return controller != nullptr && controller->sendCabinetFromCatalogue (file, bank, slot, name);
        }

        juce::Result writeUserImpulse (const juce::File& file, int bank, int slot, const juce::String& name) override
        {
            auto* controller = MainTraitement::getInstance();

            if (controller == nullptr)
                return juce::Result::fail ("No unit is connected.");

            return controller->writeUserImpulse (userImpulseKind, file, bank, slot, name, false);
        }

        bool sendCabinetFile (const juce::File& file, int microphone, int side) override
        {
            auto* controller = MainTraitement::getInstance();
            return controller != nullptr && controller->sendCabinetFile (file, microphone, side);
        }
    };

    // Null stands for the controller's own transfers, which get() then supplies.
    CabinetTransferDevice*& currentDevice()
    {
        static CabinetTransferDevice* device = nullptr;
        return device;
    }

    double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

    std::unique_ptr<VeldmarkMessageWindow> makeWindow (const juce::String& name, const juce::String& title,
                                                       const juce::String& message)
    {
        auto window = std::make_unique<VeldmarkMessageWindow> (name, title, message, juce::Justification::centred);
        window->hideHelpPanel();
        window->hideSocialButtons();
        return window;
    }

    /** The used slots' names of a table, in slot order, up to the first free slot. */
    template <typename Records>
    juce::StringArray usedNames (const Records& records)
    {
        juce::StringArray names;

        for (const auto& record : records)
        {
            // Stopping here keeps each name's index equal to its slot number, so a combo box
            // choice can be used as a slot. With slots 0 and 1 used and 2 free, the list has two
            // names and its size, 2, is the slot to write.
            if (! record.isUsed())
                break;

            names.add (record.getName());
        }

        return names;
    }

    /** The name a user impulse file takes in a bank (only what the unit can show), renamed
        when the bank holds it; empty when the user cancels. */
    juce::String nameForBank (const juce::String& fileName, const juce::StringArray& bankNames)
    {
        // The filtered name is what gets compared, because that is the form in which the unit
        // would hold it.
        const auto proposed = RenameWindow::filterName (fileName);

        if (! bankNames.contains (proposed))
            return proposed;

        juce::String edited = proposed;
        RenameWindow rename (fileName, edited, bankNames, maxNameLength);
        return DialogRunner::runModal (rename) == 0 ? juce::String() : edited;
    }
}

CabinetTransferDevice& CabinetTransferDevice::get()
{
    static ControllerDevice controllerDevice;
    auto* device = currentDevice();
    return device != nullptr ? *device : controllerDevice;
}

// Only the pointer is stored, so the caller keeps ownership and must keep the device alive while
// it is set; null brings back the controller's transfers.
void CabinetTransferDevice::set (CabinetTransferDevice* device)
{
    currentDevice() = device;
}

//==============================================================================
CabinetTransferChain::CabinetTransferChain (juce::Component& owner) : mOwner (owner)
{
}

// A window that is still modal leaves its modal state before the member is destroyed.
CabinetTransferChain::~CabinetTransferChain()
{
    if (mTransferWindow != nullptr && mTransferWindow->isCurrentlyModal())
        mTransferWindow->exitModalState (0);
}

// Returns true only if a transfer is under way at the end. Entries that are not on the computer, a
// transfer already running, a cabinet name the unit already has and a cancelled dialog all give
// false before anything is sent. The dialogs run modally inside this call.
bool CabinetTransferChain::start (const CabinetInfo& entry, const CabinetBrowserLists&, MainTraitement& controller)
{
    if (entry.source != CabinetInfo::sourceComputer || mTransferActive)
        return false;

    const auto model = controller.getDeviceModelName();
    auto* writer = findUsbWriteThread();

    // Drops a finish left over from an earlier operation, which advance would otherwise take for
    // the end of the first step.
    if (auto* reader = findUsbReadThread())
        reader->operationFinished = false;

    if (entry.flag == 1)
    {
        const auto unitNames = usedNames (controller.getVantaCabinetSlots());

        if (unitNames.contains (entry.name))
            return false;

        // Bank 0 stands for the cabinet slots; user banks are stored as 1 to 4. startWrite and
        // slotHoldsName rely on this to tell the two apart.
        mTransferBank = 0;
        mTransferName = entry.name;
        mTransferFile = controller.mFactoryImpulseFolder.getChildFile (entry.name + ".rmp");

        // Free slots are taken in order, so the count of used names is the slot to write. Only a
        // full memory needs a replacement and hence an erase first.
        if (unitNames.size() < numCabinetSlots)
        {
            mTransferKind = 2;
            mTransferState = writeStarted;
            mTransferSlot = unitNames.size();
        }
        else
        {
            auto window = makeWindow ("Warning!", "Your Corvane cabinet memory is full!",
                                      "Which cabinet do you want to replace in your Corvane " + model + "?\n\nThe replaced "
                                      "cabinet will be erased from your Corvane " + model + ", but will remain\navailable on "
                                      "your hard drive and online.You will be able to load it again in\nyour Corvane " + model
                                      + " in the future if you change your mind.");
            window->addComboBox ("Corvane cab combobox", unitNames);
            window->mComboBox->setSelectedItemIndex (0, juce::dontSendNotification);
            window->setTwoButtons ("Cancel", "OK");
            window->showCentred (&mOwner);

            // Only 1 is OK; any other result leaves the unit's memory untouched.
            if (DialogRunner::runModal (*window) != 1)
                return false;

            mTransferKind = 3;
            mTransferState = eraseRequested;
            // The box reports -1 when nothing is selected; that becomes slot 0.
            mTransferSlot = juce::jmax (0, window->mComboBox->getSelectedItemIndex());
        }
    }
    else
    {
        int bank = -1;

        // Repeats only for "Change bank"; each other path returns or breaks out with kind, state,
        // slot and name set.
        for (;;)
        {
            auto choice = makeWindow ("Warning!", "Select your user bank", {});
            choice->addComboBox ("User bank combobox", { "Bank 0", "Bank 1", "Bank 2", "Bank 3" });
            choice->mComboBox->setSelectedItemIndex (0, juce::dontSendNotification);
            choice->setTwoButtons ("Cancel", "OK");
            choice->showCentred (&mOwner);

            if (DialogRunner::runModal (*choice) != 1)
                return false;

            bank = juce::jlimit (0, 3, choice->mComboBox->getSelectedItemIndex());
            const auto bankNames = usedNames (controller.getUserImpulseBank (bank));
            mTransferFile = entry.file;
            // Shifted by one because 0 means a cabinet: "Bank 2" is read as bank 2 of the
            // controller but transferred as 3.
            mTransferBank = bank + 1;

            if (bankNames.size() < numUserSlots)
            {
                mTransferName = nameForBank (entry.file.getFileNameWithoutExtension(), bankNames);

                if (mTransferName.isEmpty())
                    return false;

                mTransferKind = 2;
                mTransferState = writeStarted;
                mTransferSlot = bankNames.size();
                break;
            }

            auto full = makeWindow ("Warning!", "This user bank is full!",
                                    "Select another bank or select a user IR file to replace.");
            full->addComboBox ("User bank combobox", bankNames);
            full->mComboBox->setSelectedItemIndex (0, juce::dontSendNotification);
            full->setThreeButtons ("Cancel", "Change bank", "OK");
            full->showCentred (&mOwner);
            const int result = DialogRunner::runModal (*full);

            if (result == 2)
                continue;   // the bank choice again

            if (result != 1)
                return false;

            mTransferSlot = juce::jmax (0, full->mComboBox->getSelectedItemIndex());
            // Asked before the erase is requested, so cancelling the rename keeps the impulse that
            // was to be replaced.
            mTransferName = nameForBank (entry.file.getFileNameWithoutExtension(), bankNames);

            if (mTransferName.isEmpty())
                return false;

            mTransferKind = 3;
            mTransferState = eraseRequested;
            break;
        }
    }

    // Raised only once every question is answered, so the cancelled paths above have nothing to
    // undo. fail and finish take it down.
    showOverlay();
    openWindow (entry.flag == 1, model);
    // Must come before startWrite, since a write that cannot start calls fail, which clears it
    // again.
    mTransferActive = true;
    // Two clocks: the step's is restarted at each sign of life and measures silence, the chain's
    // keeps running and serves the estimate of the time left.
    mStepStartMs = mChainStartMs = nowMs();
    mLastReportedProgress = 0.0f;

    if (mTransferState == eraseRequested)
    {
        // The write waits until advance sees the erase finish. With no writer nothing is sent, and
        // advance ends the chain because linkIsUp requires one.
        if (writer != nullptr)
            writer->requestCabinetErase (mTransferSlot, mTransferBank);
    }
    else
    {
        startWrite();
    }

    // False when the write failed to start; the window then stays up showing the reason.
    return mTransferActive;
}

// Shows the window without blocking: enterModalState returns at once and advance does the rest.
// Its last argument, false, keeps JUCE from deleting the window on dismissal, because
// mTransferWindow owns it. With mArcadeTexts set, the message leaves out the word after the name.
void CabinetTransferChain::openWindow (bool cabinet, const juce::String& model)
{
    const juce::String title = cabinet ? "Cabinet transfer" : "User Impulse transfer";
    mTransferWindow = makeWindow (title, title, "Transferring " + mTransferName + (mArcadeTexts ? "" : cabinet ? " cabinet" : " user impulse")
                                                    + " into your Corvane " + model + " ...");
    mProgress = 0.0;
    mTransferWindow->addProgressBar (mProgress);
    mOwner.addChildComponent (*mTransferWindow);
    mTransferWindow->setCentreRelative (0.5f, 0.5f);
    mTransferWindow->setVisible (true);
    // Focus only goes to a window that is on the screen, and only keys the program has.
    mTransferWindow->enterModalState (mOwner.isShowing() && WindowFront::mayTakeKeys (mOwner), nullptr, false);
}

// Starts the write through the current device, by bank: 0 goes to the cabinet slots, 1 to 4 to the
// user banks. A start that fails ends the chain here; otherwise advance learns of the end through
// operationFinished.
void CabinetTransferChain::startWrite()
{
    auto& device = CabinetTransferDevice::get();
    if (mTransferBank == 0)
    {
        if (! device.sendCabinetFromCatalogue (mTransferFile, 0, mTransferSlot, mTransferName))
            fail ("The transfer of " + mTransferName + " could not start.");

        return;
    }

    const auto written = device.writeUserImpulse (mTransferFile, mTransferBank, mTransferSlot, mTransferName);

    if (written.failed())
        fail ("The transfer of " + mTransferName + " could not start: " + written.getErrorMessage());
}

// Without a writer the bytes are dropped silently; advance notices through linkIsUp.
void CabinetTransferChain::sendMessage (std::initializer_list<uint8_t> bytes)
{
    if (auto* writer = findUsbWriteThread())
        writer->sendMessage ((int) bytes.size(), bytes.begin());
}

// Ends the chain from any step and turns the progress window into an error message. The overlay is
// hidden before the window is tested, so it goes away even if there is no window.
void CabinetTransferChain::fail (const juce::String& what)
{
    debugLog ("Cabinet transfer failed: %s", what.toRawUTF8());
    mTransferActive = false;
    hideOverlay();

    if (mTransferWindow == nullptr)
        return;

    mTransferWindow->setTitle ("Transfer failed");
    mTransferWindow->setMessage (what);

    if (mTransferWindow->mProgressBar != nullptr)
        mTransferWindow->mProgressBar->setVisible (false);

    mTransferWindow->setOneButton ("Close");
    // The listener is added after setOneButton, once the Close button is there to listen to; its
    // click arrives in buttonClicked.
    mTransferWindow->mSingleButton->addListener (this);
    mTransferWindow->repaint();
}

// Compares the controller's copy of the slot with the name sent. A user bank is shifted back here:
// mTransferBank 3 reads bank 2.
bool CabinetTransferChain::slotHoldsName (MainTraitement& controller) const
{
    if (mTransferBank == 0)
        return juce::isPositiveAndBelow (mTransferSlot, numCabinetSlots)
               && controller.getVantaCabinetSlot (mTransferSlot).getName() == mTransferName;

    return juce::isPositiveAndBelow (mTransferSlot, numUserSlots)
           && controller.getUserImpulseSlot (mTransferBank - 1, mTransferSlot).getName() == mTransferName;
}

// Success is decided by the slot table and not by the end of the write: if the slot does not bear
// the name, the transfer is reported as failed.
void CabinetTransferChain::finish (MainTraitement& controller)
{
    if (! slotHoldsName (controller))
    {
        fail ("Your Corvane " + controller.getDeviceModelName() + " does not list " + mTransferName + " after the transfer.");
        return;
    }

    mTransferActive = false;

    if (mTransferWindow != nullptr)
    {
        mTransferWindow->setTitle ("Transfer succeeded!");
        mTransferWindow->setMessage ("The " + mTransferName + (mTransferBank == 0 || mArcadeTexts ? " cabinet" : " user impulse")
                                     + " has been successfully transferred into your Corvane "
                                     + controller.getDeviceModelName() + ".");

        if (mTransferWindow->mProgressBar != nullptr)
            mTransferWindow->mProgressBar->setVisible (false);

        mTransferWindow->setOneButton ("Close");
        mTransferWindow->mSingleButton->addListener (this);
        mTransferWindow->repaint();
    }

    // Sets the shared progress back, so the next transfer does not begin with this one's final
    // value.
    if (auto* reader = findUsbReadThread())
        reader->setProgress (0.0f);

    hideOverlay();

    // Called last, when the chain is already inactive and the overlay is down. The bank it
    // receives is in the chain's numbering, with 0 for a cabinet.
    if (onSuccess)
        onSuccess (mTransferBank, mTransferSlot, mTransferName);
}

// One tick of the chain, to be called regularly on the message thread since it changes the window.
// Each call moves on by at most one step, and calls keep being needed after the end so that a
// closed window is released.
void CabinetTransferChain::advance (MainTraitement& controller)
{
    // A closed window is released here and not in buttonClicked, where it would be destroyed along
    // with the button whose click is still being handled.
    if (mTransferWindow != nullptr && ! mTransferActive && ! mTransferWindow->isVisible())
        mTransferWindow.reset();

    if (! mTransferActive)
        return;

    auto* reader = findUsbReadThread();

    // Also guarantees that reader is not null for the rest of the call.
    if (! linkIsUp())
    {
        fail ("The connection to your Corvane " + controller.getDeviceModelName() + " was lost.");
        return;
    }

    const auto now = nowMs();
    const float progress = reader->getProgress();

    // Any change counts as an answer, so a slow transfer that keeps moving never runs into the
    // silence limit.
    if (progress != mLastReportedProgress)
    {
        mLastReportedProgress = progress;
        mStepStartMs = now;
    }

    mProgress = progress;

    // A progress of 0 is left out because the estimate divides by it. It assumes a steady rate: 6
    // s at 25 % gives 6 * 0.75 / 0.25 = 18 s left.
    if (mTransferWindow != nullptr && mTransferWindow->mProgressBar != nullptr && progress > 0.0f)
    {
        const double remaining = (now - mChainStartMs) / 1000.0 * (1.0 - progress) / progress;
        mTransferWindow->mProgressBar->setTextToDisplay (juce::String (juce::roundToInt (progress * 100.0f)) + " %, "
                                                         + juce::String (juce::roundToInt (remaining)) + " s left");
    }

    // Reads and clears the flag in one atomic step, so one finish advances the chain exactly once.
    if (! reader->operationFinished.exchange (false))
    {
        if (now - mStepStartMs > silenceLimitMs)
            fail ("Your Corvane " + controller.getDeviceModelName() + " did not answer for 10 seconds.");

        return;
    }

    // The next step gets the full silence limit, whatever the last one used up.
    mStepStartMs = now;

    // The state names the step that has just finished; each case sends the next request and
    // records it.
    switch (mTransferState)
    {
        case eraseRequested:
            // Set before startWrite, so the next finish is read as the end of the write and not of
            // the erase.
            mTransferState = writeStarted;
            startWrite();
            break;

        case writeStarted:
            sendMessage ({ reinitialiseRequest });

            if (mTransferWindow != nullptr)
                mTransferWindow->setMessage ("Reinitialising...");

            mTransferState = reinitRequested;
            break;

        case reinitRequested:
            // Asks for the table of the bank just written, since finish compares the name against
            // it.
            sendMessage ({ slotTableRequest, (uint8_t) mTransferBank });
            mTransferState = slotListRequested;
            break;

        // The slot table's answer ends up here, so the controller's slots can now be checked.
        default:
            finish (controller);
            break;
    }
}

// Both USB threads must exist and be connected, and the controller must have no reconnect pending;
// a requested reconnect counts as a lost link even while the threads still report connected.
bool CabinetTransferChain::linkIsUp()
{
    const auto* reader = findUsbReadThread();
    const auto* writer = findUsbWriteThread();
    const auto* controller = MainTraitement::getInstance();
    return reader != nullptr && writer != nullptr && reader->connected.load() && writer->connected.load()
           && controller != nullptr && controller->mReconnectRequested.load() == 0;
}

void CabinetTransferChain::buttonClicked (juce::Button*)
{
    // The window hides itself; the next tick lets it go.
    if (mTransferWindow != nullptr)
    {
        mTransferWindow->setVisible (false);

        // Ending the modal state gives input back to the rest of the program, which hiding the
        // window does not do by itself here.
        if (mTransferWindow->isCurrentlyModal())
            mTransferWindow->exitModalState (0);
    }
}
