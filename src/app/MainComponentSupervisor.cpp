// The supervisor tick: what the window shows, decided from the controller's
// mirror, the connection check and the update service. The order of the
// checks is the behaviour: the first one that decides ends the tick.
#include "app/MainComponent.h"

#include "app/ControllerAccess.h"
#include "app/ShellState.h"
#include "app/ShellWindows.h"
#include "app/UpdateModeWatch.h"
#include "device/AppState.h"
#include "device/FactoryCabinetNames.h"
#include "device/FirmwarePackages.h"
#include "device/ProductType.h"
#include "screens/CorvaneUpdateComponent.h"
#include "screens/IdleComponent.h"
#include "usb/LinkClock.h"
#include "web/ConnectionTest.h"

namespace
{
    const juce::String waitingText ("Waiting for connection...");
    const juce::String noSerialText ("No serial...");
    const juce::String downloadFirmwareText ("Incompatible firmware version.\nPlease download a new firmware and update your Corvane.");
    const juce::String updateFirmwareText ("Incompatible firmware version.\nPlease update your Corvane.");
    const juce::String oldVantaFirmwareText ("You need to update your firmware to use this Duzude version...");
    const juce::String noSerial ("FFFFFFFF");

    constexpr juce::int64 listGraceMs = 2000;
    constexpr juce::int64 connectWindowDelayMs = 2000;
    constexpr uint8_t notReported = 255;
    // The presets a migrating update moves: 64 of them, to slots 64-127.
    constexpr int migratedPresetCount = 64;
    constexpr int migratedPresetSlot = 64;

    bool isKRFamily (int type)    { return type == 1 || type == 6; }

    int firmwareMajor (const MainTraitement& c) { return c.mFirmwareVersion[2].load(); }
    int firmwareMinor (const MainTraitement& c) { return c.mFirmwareVersion[3].load(); }

    /** Vanta family firmware older than 2.29, a major of 0 not counted. */
    bool hasOldVantaFirmware (const MainTraitement& c)
    {
        const auto major = firmwareMajor (c);
        return isVantaFamily (c.mProductType.load()) && (major == 1 || (major == 2 && firmwareMinor (c) < 29));
    }

    bool listsComplete (const MainTraitement& c)
    {
        const auto type = c.mProductType.load();
        const bool common = c.mCabinetListReceived != 0 && c.mUserBankReceived[0] != 0 && c.mPresetNamesReceived != 0;

        if (isKRFamily (type))
            return common;

        if (isVantaFamily (type))
            return common && c.mUserBankReceived[1] != 0 && c.mUserBankReceived[2] != 0 && c.mUserBankReceived[3] != 0;

        return false;
    }

    /** A window of the program is up (a question, a screen's welcome, an open menu): an offer
        waits for it rather than opening over it, where the keys would answer the one beneath. */
    bool aWindowIsUp()
    {
        return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
    }

    /** The migration steps during which no update is offered. */
    bool isMigrating (int step)
    {
        return step == 1 || step == 2 || step == 6 || step == 7 || step == 8;
    }
}

void MainComponent::showIdle (const juce::String& text)
{
    setView (View::idleView);

    if (idleScreen != nullptr)
        idleScreen->setInfoText (text);
}

void MainComponent::timerCallback()
{
    auto* controller = MainTraitement::getInstance();

    if (controller == nullptr || isQuitting())
        return;

    tooltips.update();
    followUnitStep();

    if (! dialogPicturesReady)
        dialogPicturesReady = ! VeldmarkDialogWindow::prepareNextPicture();

    auto& c = *controller;

    if (currentView != nullptr && (currentView->getWidth() != getWidth() || currentView->getHeight() != getHeight()))
        setSize (currentView->getWidth(), currentView->getHeight());

    watchFactoryResetStall (c);

    // A unit restarts as soon as it has closed a firmware transfer: the update screen takes
    // the end in and shows it (a full bar) for a tick before the unit's absence replaces it.
    if (auto* update = dynamic_cast<CorvaneUpdateComponent*> (currentView.get()); update != nullptr && update->followTransferEnd())
        return;

    UpdateModeWatch::forShell().follow (c, currentView.get());

    if (checkUnitPresent (c))
    {
        endManualCheckWithoutUnit (c);
        return;
    }

    if (checkUnitReady (c))
        return;

    // The controller started the unit's mirror afresh: a working view built on the old one
    // goes, and the choice below builds it again on the new one.
    if (c.mMirrorReset.exchange (0) != 0 && currentView != nullptr && ShellState::currentViewIndex != View::idleView)
    {
        showIdle (waitingText);
        return;
    }

    offerConnectResult();

    forgetUpdateNotInstalled (c);

    if (backupBeforeUpdateWanted && ! isOpenDialogModal())
    {
        backupBeforeUpdateWanted = false;
        runBackupAndMigrateFromTick();
        return;
    }

    const bool inUpdateMode = c.mLinkMode.load() == 1;
    const bool skipOffers = c.mLaunchedForUnit != 0
                         || (c.mLinkMode.load() != 2 && manualUpdateCheck == 0)
                         || isMigrating (c.mMigrationStep.load());

    if (! skipOffers && offerUpdates (c))
        return;

    if (skipOffers && inUpdateMode && c.mLaunchedForUnit == 0 && offerFirmwareInUpdateMode (c))
        return;

    followConnectWindow();

    // A blocking question can outlive this component when the program closes meanwhile.
    if ((c.mLinkMode.load() == 2 && checkFirmware (c)) || isQuitting())
        return;

    if (chooseView (c) || isQuitting())
        return;

    followFactoryReset (c);
}

bool MainComponent::checkUnitPresent (MainTraitement& c)
{
    if (! ControllerAccess::getDeviceList (c).isEmpty())
        return false;

    lastUnitName.clear();
    refreshWindowTitle();
    showIdle (UpdateModeWatch::forShell().waitingText (c, waitingText));
    return true;
}

bool MainComponent::checkUnitReady (MainTraitement& c)
{
    const auto unitName = ControllerAccess::getDeviceName (c);

    if (unitName != lastUnitName)
        lastUnitName = unitName;

    const bool waiting = showWaitingUntilReady (c);

    // Written once the view is chosen: a unit this tick has seen go is not named beside the
    // view that says so.
    refreshWindowTitle();
    return waiting;
}

bool MainComponent::showWaitingUntilReady (MainTraitement& c)
{
    const auto serial = ControllerAccess::getSerial (c);

    if (serial.isEmpty() || c.mDeviceInfoReceived == 0)
    {
        showIdle (UpdateModeWatch::forShell().waitingText (c, waitingText));
        return true;
    }

    const auto firstReport = ControllerAccess::getFirstReportTime();
    const auto complete = listsComplete (c);

    if (firstReport == 0 || (LinkClock::nowMs() - firstReport < listGraceMs && ! complete))
    {
        showIdle (waitingText);
        return true;
    }

    const auto linkMode = c.mLinkMode.load();
    const auto type = c.mProductType.load();

    // The KR-404 can be edited before all its lists have come; the others cannot.
    if (linkMode == 2 && ! complete && (type == 6 || type == 3 || type == 4))
    {
        showIdle (waitingText);
        return true;
    }

    if (serial == noSerial && linkMode == 2)
    {
        showIdle (noSerialText);
        return true;
    }

    return false;
}

void MainComponent::offerConnectResult()
{
    if (openDialog != nullptr)
        return;

    if (connectResult == 0)
    {
        showDialog (6);
        connectResult = -1;
    }
    else if (connectResult == 1)
    {
        showDialog (7);
        connectResult = -1;
    }
}

bool MainComponent::offerUpdates (MainTraitement& c)
{
    auto& updates = getDownloadUpdateThread();

    if (c.mUpdateAlert != 0)
    {
        bool programAsked = false;

        if (c.mProgramCheckRequested == 0)
        {
            updates.requestSoftwareCheck();
            c.mProgramCheckRequested = 1;
            programAsked = true;
        }

        if (c.mProductType.load() != 0 && c.mFirmwareCheckRequested == 0)
        {
            updates.requestFirmwareCheck();
            c.mFirmwareCheckRequested = 1;
            updates.start();
            getConnectionTest().send();
        }
        else if (programAsked)
        {
            updates.start();
            getConnectionTest().send();
        }
    }

    if (! updateReady || c.mFirmwareUpdateStart != 0 || aWindowIsUp())
        return false;

    auto& firmwareItem = updates.firmwareItems[0];

    if (offerProgramUpdate())
        return true;

    if (firmwareItem.state == DownloadItem::newerAvailable)
        return offer (ShellWindows::createUpdate (2, true), 14);

    // A unit that cannot be used without the firmware on the computer is offered it by the
    // window that says it is required, which waits for the list's word (the firmware check
    // below): offered here first, the same firmware would be offered twice.
    const bool requiredWindowToCome = ! firmwareRequiredWindowShown && c.mLinkMode.load() == 2
                                   && ! hasOldVantaFirmware (c) && c.findFirmwarePackages() == 1;

    if (requiredWindowToCome && (firmwareItem.state == DownloadItem::verified || firmwareItem.state == DownloadItem::unknown))
        return false;

    if (firmwareItem.state == DownloadItem::verified)
    {
        if (findNewerFirmwareFile() && c.mLinkMode.load() == 2 && c.mFirmwareUpdateStart == 0)
            return offer (ShellWindows::createUpdate (3, true), 15);
    }
    else if (firmwareItem.state == DownloadItem::unknown && findNewerFirmwareFile())
    {
        updates.setFirmwareVersionText (juce::String (newestLocalFirmwareMajor) + "."
                                        + (newestLocalFirmwareMinor < 10 ? "0" : "") + juce::String (newestLocalFirmwareMinor));
        return offer (ShellWindows::createUpdate (3, true), 15);
    }

    const auto cabinetsToOffer = updates.getNumCabinetItems() > 0 && c.mMissingCabinetWindowShown == 0;

    if (cabinetsToOffer && ShellState::currentViewIndex != View::idleView)
    {
        c.mMissingCabinetWindowShown = 1;
        return offer (ShellWindows::createDownloadMissingCabinets(), 9);
    }

    if (manualUpdateCheck == 1)
        runNonBlocking (ShellWindows::createUpdate (5, true), 0);

    manualUpdateCheck = 0;

    // The missing-cabinet offer waits for a working view.
    if (! cabinetsToOffer)
        updateReady = false;

    return false;
}

bool MainComponent::offerFirmwareInUpdateMode (MainTraitement& c)
{
    auto& updates = getDownloadUpdateThread();

    // The firmware on the computer is held against the service's list before it is written,
    // in the update mode too: the list is asked for as at a normal start.
    if (c.mUpdateAlert != 0 && c.mProductType.load() != 0 && c.mFirmwareCheckRequested == 0)
    {
        updates.requestFirmwareCheck();
        c.mFirmwareCheckRequested = 1;
        updates.start();
    }

    // What the list names and the computer lacks (or holds with other bytes) is offered for
    // download; the update screen under it writes it once it has come.
    const auto firmware = updates.getFirmwareItem (0);

    if (firmware.kind != DownloadItem::firmware || firmware.state.load() != DownloadItem::newerAvailable || aWindowIsUp())
        return false;

    // Not over a firmware on its way to the unit: the screen holds each file against the list
    // before it sends it, and says what it refused.
    if (auto* update = dynamic_cast<CorvaneUpdateComponent*> (currentView.get()); update != nullptr && (update->isWriting() || update->hasWritten()))
        return false;

    return offer (ShellWindows::createUpdate (2, true), 14);
}

bool MainComponent::offerProgramUpdate()
{
    const auto programState = getDownloadUpdateThread().programItem.state.load();

    if (programState == DownloadItem::newerAvailable)
        return offer (ShellWindows::createUpdate (0, true), 12);

    if (programState == DownloadItem::verified)
        return offer (ShellWindows::createUpdate (1, true), 13);

    return false;
}

void MainComponent::endManualCheckWithoutUnit (MainTraitement& c)
{
    // Without a unit the tick ends before its offers, yet a check the user asked for still
    // ends in a window: the connection's trouble, the program's own update, or none found.
    // The unit's firmware and cabinets wait for a unit.
    offerConnectResult();

    if (manualUpdateCheck == 0 || ! updateReady || aWindowIsUp())
        return;

    if (offerProgramUpdate())
        return;

    if (manualUpdateCheck == 1)
        runNonBlocking (ShellWindows::createUpdate (5, true), 0);

    manualUpdateCheck = 0;

    if (getDownloadUpdateThread().getNumCabinetItems() == 0 || c.mMissingCabinetWindowShown != 0)
        updateReady = false;
}

bool MainComponent::offer (std::unique_ptr<juce::Component> window, int code)
{
    if (manualUpdateCheck != 0)
        ++manualUpdateCheck;

    const bool afterShownHook = code == 9;
    runNonBlocking (std::move (window), code);

    if (afterShownHook && openDialog != nullptr)
        ShellWindows::afterShown (*openDialog);

    return true;
}

void MainComponent::followConnectWindow()
{
    auto& thread = getConnectThread();
    const auto state = thread.state.load();

    if (state == ConnectThread::running && (openDialog == nullptr || ! isOpenDialogModal())
        && juce::Time::currentTimeMillis() - thread.startTime.load() > connectWindowDelayMs && ! connectWindowShown)
    {
        connectWindowShown = true;
        runNonBlocking (ShellWindows::createCheckInternet (0), 16);
    }
    else if (state == ConnectThread::finished && connectWindowShown && isOpenDialogModal())
    {
        endOpenDialog (0);
    }
}

bool MainComponent::checkFirmware (MainTraitement& c)
{
    const bool oldVanta = hasOldVantaFirmware (c);
    const auto result = c.findFirmwarePackages();

    if (result == 2 && ! oldVanta)
    {
        showIdle (downloadFirmwareText);
        return true;
    }

    if (result == 1 && ! oldVanta)
    {
        setView (View::idleView);

        // The firmware on the computer is offered once the update service's list, when asked
        // for, has had its say: a list that names it with other sums has it fetched again.
        const bool listDue = getDownloadUpdateThread().isFirmwareListAwaited();

        if (! firmwareRequiredWindowShown && c.mFirmwareUpdateStart == 0 && ! aWindowIsUp() && ! listDue)
        {
            setViewMouseCursor (juce::MouseCursor::NormalCursor);
            runNonBlocking (ShellWindows::createUpdate (4, false), 15);
            firmwareRequiredWindowShown = true;
        }

        if (idleScreen != nullptr)
            idleScreen->setInfoText (updateFirmwareText);

        return true;
    }

    if (result == 3 && ! oldVanta)
        askDefaultCabinets (c);

    return result == 0;
}

void MainComponent::askDefaultCabinets (MainTraitement& c)
{
    // Load state 3: some slot of the unit holds a cabinet, nothing to offer.
    const auto type = c.mProductType.load();

    if (c.getCabinetLoadState() == 3 || c.mAskDefaultCabinets == 0 || c.mLinkMode.load() != 2)
        return;

    c.mAskDefaultCabinets = 0;
    const auto firstSlot = isKRFamily (type) ? c.getKRCabinetSlot (0) : c.getVantaCabinetSlot (0);

    if (firstSlot.bytes[0] != 0)
        return;

    const auto answer = askLoadDefaultCabinets();

    if (isQuitting())
        return;

    // Left unanswered when the unit went: asked again once it is linked.
    if (answer == unitChangeExitCode)
    {
        c.mAskDefaultCabinets = 1;
        return;
    }

    if (isVantaFamily (type))
        setView (View::idleView);

    if (answer == 0)
    {
        auto& lists = isKRFamily (type) ? c.mKRDefaultCabinets : c.mVantaDefaultCabinets;
        const auto names = getFactoryCabinetNames (type);

        for (auto& list : lists)
        {
            list.clear();
            list.addArray (names);
        }

        c.mLaunchedForUnit = 1;
    }
    else
    {
        ShellState::memoryManagerRequested = true;
    }
}

//==============================================================================
bool MainComponent::chooseAutoLoadView (MainTraitement& c)
{
    if (c.mLaunchedForUnit != 1)
        return false;

    const auto state = c.getFactoryCabinetState();

    if (state == 0 || state == 1)
    {
        ShellState::memoryManagerRequested = true;
        chosenView = View::memoryManagerView;
        setView (View::memoryManagerView);
        return true;
    }

    c.mLaunchedForUnit = 0;
    return false;
}

bool MainComponent::chooseManagerView()
{
    if (ShellState::memoryManagerRequested)
        chosenView = View::memoryManagerView;
    else if (ShellState::presetManagerRequested)
        chosenView = View::presetManagerView;
    else if (ShellState::setupManagerRequested)
        chosenView = View::setupView;
    else
        return false;

    return true;
}

bool MainComponent::chooseView (MainTraitement& c)
{
    const auto type = c.mProductType.load();
    const auto linkMode = c.mLinkMode.load();

    if (isKRFamily (type))
    {
        if (linkMode == 1)
        {
            setView (View::firmwareUpdateView);
            return false;
        }

        if (linkMode != 2)
            return false;

        if (firmwareMajor (c) == notReported)
        {
            showIdle (waitingText);
            return true;
        }

        if (firmwareMajor (c) < 2)
        {
            showIdle (updateFirmwareText);
            return true;
        }

        if (chooseAutoLoadView (c))
            return false;

        if (! chooseManagerView() && c.mFirmwareUpdateStart == 0)
            chosenView = c.mStoreModeOn != 0 ? View::storeView : View::editorView;

        setView (chosenView);
        return false;
    }

    if (isVantaFamily (type))
        return chooseVantaView (c);

    setView (View::idleView);
    return false;
}

bool MainComponent::chooseVantaView (MainTraitement& c)
{
    const auto linkMode = c.mLinkMode.load();
    const auto migration = c.mMigrationStep.load();

    if (hasOldVantaFirmware (c))
    {
        if (migration == 7 && c.mFirmwareUpdateStart != 0)
        {
            if (linkMode == 1)
                setView (View::firmwareUpdateView);

            return true;
        }

        if (linkMode == 1)
        {
            setView (View::firmwareUpdateView);
            return true;
        }

        showIdle (oldVantaFirmwareText);

        // The offer waits while a window is open: the backup window the user opened from the
        // menu goes on behind this tick, and must not be replaced under its loop.
        if (migration != 1 && openDialog == nullptr)
            runBackupAndMigrateFromTick();

        return true;
    }

    // The update was asked for: the unit restarts into its update mode (view 5 below), takes
    // the firmware and comes back. Up to date only once it reports a newer firmware.
    if (migration == 7 && linkMode == 2 && firmwareMajor (c) != notReported && c.reportsFirmwareNewerThanBeforeUpdate())
    {
        const FirmwareVersion unit { firmwareMajor (c), firmwareMinor (c) };

        if (! unit.isAtLeast ({ 3, 11 }))
            return followMigrationCheck (c);

        c.mMigrationStep = 9;
        runBackupAndMigrateFromTick();
        return true;
    }

    if (migration == 11)
    {
        c.mMigrationStep = 9;
        ShellState::presetManagerRequested = true;
    }

    if (linkMode == 1)
    {
        setView (View::firmwareUpdateView);
        return false;
    }

    if (linkMode != 2)
        return false;

    if (firmwareMajor (c) == notReported || c.mParameterReceived == 0)
    {
        chosenView = View::idleView;
        showIdle (waitingText);
        return true;
    }

    if (chooseAutoLoadView (c))
        return false;

    if (! chooseManagerView() && c.mFirmwareUpdateStart == 0)
    {
        if (c.mStoreModeOn != 0)
            chosenView = View::storeView;
        else if (c.mPresetSwitched != 0)
            chosenView = c.mEditingMode.load() != 0 ? View::arcadeView : View::editorView;
        else
            chosenView = View::idleView;
    }

    setView (chosenView);
    return false;
}

bool MainComponent::followMigrationCheck (MainTraitement& c)
{
    // The moved presets (64-127) against the backup: the check steps on the controller's
    // timer while the window answers, with the wait cursor; the tick that sees it end goes on.
    if (migrationCheck == nullptr)
    {
        migrationCheck = std::make_shared<std::optional<bool>>();
        setViewMouseCursor (juce::MouseCursor::WaitCursor);
        c.checkDevicePresets (migratedPresetCount, migratedPresetSlot,
                              [result = migrationCheck] (bool ok) { *result = ok; });
    }

    if (! migrationCheck->has_value())
        return true;

    const bool verified = **migrationCheck;
    migrationCheck.reset();
    setViewMouseCursor (juce::MouseCursor::NormalCursor);
    c.mMigrationStep = verified ? 9 : 10;
    runBackupAndMigrateFromTick();
    return true;
}

void MainComponent::forgetUpdateNotInstalled (MainTraitement& c)
{
    // Pulled before it restarted for its update, the unit is back in normal use: nothing
    // waits for its update mode any more, and the update goes back to its offer.
    if (c.updateRestartLapsed())
        c.mFirmwareUpdateStart = 0;

    // Back in normal use with the firmware it had and no restart pending: nothing was
    // installed, and the update may be offered again.
    if (c.mMigrationStep.load() == 7 && c.mLinkMode.load() == 2 && firmwareMajor (c) != notReported
        && c.mFirmwareUpdateStart == 0 && ! c.reportsFirmwareNewerThanBeforeUpdate())
        c.mMigrationStep = 0;
}

void MainComponent::runBackupAndMigrateFromTick()
{
    stopTimer();
    runBackupAndMigrate();

    if (! isQuitting())
        startTimer (supervisorPeriodMs);
}

//==============================================================================
void MainComponent::followFactoryReset (MainTraitement& c)
{
    if (lastDialogCode != 19 || openDialog == nullptr)
        return;

    switch (c.mOperationState.load())
    {
        case 1: ShellWindows::setMessageText (*openDialog, "Veldmark Cabinet Processing..."); break;
        case 3: ShellWindows::setMessageText (*openDialog, "User Cabinet Erasing..."); break;
        case 5: ShellWindows::setMessageText (*openDialog, "Preset Processing..."); break;
        case 7: ShellWindows::setMessageText (*openDialog, "Setup Checking..."); break;
        case 8: endOpenDialog (1); break;
        default: break;
    }
}

void MainComponent::watchFactoryResetStall (MainTraitement& c)
{
    if (lastDialogCode != 19 || openDialog == nullptr)
        return;

    const auto progress = c.mChainProgress.load();
    const auto state = c.mOperationState.load();
    const auto now = juce::Time::getMillisecondCounter();

    if (progress != factoryResetProgress || state != factoryResetState)
    {
        factoryResetProgress = progress;
        factoryResetState = state;
        factoryResetLastChange = now;
    }

    // The chain moves on the unit's reports: without a unit, or without any
    // movement for a long while, the user may close the window.
    const bool unitGone = ControllerAccess::getDeviceList (c).isEmpty() || c.mLinkMode.load() == 0;
    const bool stalled = unitGone || now - factoryResetLastChange > factoryResetStallMs;

    if (stalled && ! factoryResetClosable)
    {
        factoryResetClosable = true;
        ShellWindows::setButtonsEnabled (*openDialog, true);
        ShellWindows::setBusy (*openDialog, false);
    }
}
