#include "app/MainComponent.h"
#include "app/UpdateWindow.h"

#include "app/RemoteWindow.h"
#include "app/ShellState.h"
#include "app/ShellWindows.h"
#include "app/UpdateModeWatch.h"
#include "app/ViewFactory.h"
#include "device/AppState.h"
#include "device/FirmwarePackages.h"
#include "device/ProductType.h"
#include "screens/IdleComponent.h"
#include "screens/kr/KRComponent.h"
#include "screens/vanta/VantaComponent.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/WindowFront.h"
#include "web/ConnectionTest.h"
#include "web/ListedFirmware.h"
#include "web/StoreSession.h"

namespace
{
    const juce::Colour backgroundColour (0xffc4c5ca);
    constexpr int tooltipDelayMs = 500;
    constexpr int tooltipKeepMs = 2000;
    constexpr uint8_t firmwareNotReported = 255;
}

MainComponent::MainComponent (RemoteWindow* window)
    : tooltips (tooltipDelayMs, tooltipKeepMs), owningWindow (window)
{
    auto& lookAndFeel = CorvaneLookAndFeel::getInstance();

    if (auto* controller = MainTraitement::getInstance())
        uiScale = controller->mGuiSize;

    lookAndFeel.uiScale = uiScale;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    UpdateModeWatch::forShell() = {};
    // Faces looked up before keep no letters of other scripts: they are looked up again.
    juce::Typeface::clearTypefaceCache();

    ShellState::requestManager (-1);
    getDownloadUpdateThread().addListener (this);

    setView (View::idleView);

    addKeyListener (this);

    if (auto* controller = MainTraitement::getInstance())
        controller->addListener (this);

    getConnectThread().addListener (this);

    // An update window asked to restart a unit whose presets must be saved first: the
    // supervisor opens the backup window once that window is gone, before any other offer.
    UpdateWindow::setBackupRunner ([safe = juce::Component::SafePointer<MainComponent> (this)]
    {
        if (safe != nullptr)
            safe->backupBeforeUpdateWanted = true;
    });

    // Whether the service is there, known from the start.
    getConnectionTest().send();

    // An account kept from the last run is checked at once, so the ONLINE light shows it
    // signed in without waiting for something else to log in.
    if (auto* controller = MainTraitement::getInstance(); controller != nullptr && controller->mAccount.login.isNotEmpty())
    {
        storedAccountCheck = std::make_unique<StoreLoginCheck> (controller->mAccount.login, controller->mAccount.password,
                                                                StoreLoginCheck::Finished());
        storedAccountCheck->start();
    }

    startTimer (supervisorPeriodMs);
}

MainComponent::~MainComponent()
{
    stopTimer();
    UpdateWindow::setBackupRunner ({});

    // No worker calls in once these return; posted calls find the component gone.
    getDownloadUpdateThread().removeListener (this);
    getConnectThread().removeListener (this);

    if (auto* controller = MainTraitement::getInstance())
        controller->removeListener (this);

    removeKeyListener (this);

    if (openDialog != nullptr && openDialog->isCurrentlyModal())
        openDialog->exitModalState (-1);

    openDialogWatch.reset();
    openDialog.reset();
    idleScreen = nullptr;
    currentView.reset();
    overlayComponent.reset();
}

//==============================================================================
void MainComponent::setView (int index)
{
    // A window of the shown screen may be open in a loop inside one of the screen's
    // methods, whose code goes on when the loop ends: the loop is ended as cancelled
    // first, and the screen is replaced once it has returned.
    if (index != ShellState::currentViewIndex && currentView != nullptr && DialogRunner::isScreenLoopRunning())
    {
        deferView (index);
        return;
    }

    deferredView = -1;
    auto* controller = MainTraitement::getInstance();

    if (index != ShellState::currentViewIndex)
    {
        juce::MouseCursor::showWaitCursor();
        ShellState::currentViewIndex = index;
        idleScreen = nullptr;
        currentView.reset();
    }

    const auto productType = controller != nullptr ? controller->mProductType.load() : 0;
    const auto family = getProductFamily (productType);

    if (family == ProductFamily::none && ShellState::currentViewIndex != View::idleView)
        return;

    if (currentView != nullptr)
        return;

    currentView = createViewScreen (family == ProductFamily::vanta, ShellState::currentViewIndex);

    if (currentView == nullptr)
    {
        juce::MouseCursor::hideWaitCursor();
        return;
    }

    if (ShellState::currentViewIndex == View::idleView)
        idleScreen = dynamic_cast<IdleComponent*> (currentView.get());

    addAndMakeVisible (*currentView);
    currentView->setWantsKeyboardFocus (true);

    // A unit plugged in while the user types in another program changes the view without
    // taking the keys from it.
    if (isShowing() && WindowFront::mayTakeKeys (*this))
        currentView->grabKeyboardFocus();

    setSize (currentView->getWidth(), currentView->getHeight());

    // A fresh overlay above the new screen; the previous one goes with its screen.
    auto overlay = std::make_unique<juce::Component> ("Transparent Top Component");
    overlay->setMouseCursor (juce::MouseCursor::WaitCursor);
    overlay->setBounds (getLocalBounds());
    addChildComponent (*overlay);
    overlayComponent = std::move (overlay);
    ShellState::overlay = overlayComponent.get();

    juce::MouseCursor::hideWaitCursor();
}

void MainComponent::deferView (int index)
{
    deferredView = index;
    DialogRunner::endScreenLoops();

    if (deferredViewPosted)
        return;

    deferredViewPosted = true;

    // However long the screen's code takes to come back out of its loops, the screen goes
    // only once it has.
    DialogRunner::callWhenScreenLoopsEnd ([safeThis = juce::Component::SafePointer<MainComponent> (this)]
    {
        if (safeThis == nullptr)
            return;

        safeThis->deferredViewPosted = false;

        if (safeThis->deferredView >= 0 && ! isQuitting())
            safeThis->setView (safeThis->deferredView);
    });
}

void MainComponent::setViewMouseCursor (const juce::MouseCursor& cursor)
{
    setMouseCursor (cursor);

    if (ShellState::currentViewIndex != View::idleView && currentView != nullptr)
        currentView->setMouseCursor (cursor);
}

juce::DocumentWindow* MainComponent::getParentWindow() const
{
    return findParentComponentOfClass<juce::DocumentWindow>();
}

juce::String MainComponent::buildWindowTitle() const
{
    juce::String title ("Corvane ");
    auto* controller = MainTraitement::getInstance();
    // A unit is named only while it is linked: the controller keeps what a pulled unit said
    // until another is taken. Discovery lists every unit as a KR-404: the model is named once
    // the unit has said which it is (its firmware comes in the same report), or when launched
    // for one unit.
    const bool linked = controller != nullptr && controller->mDeviceInfoReceived.load() != 0
                     && (controller->mLaunchedForUnit != 0 || controller->mFirmwareVersion[2].load() != firmwareNotReported);
    const auto productType = linked ? controller->mProductType.load() : 0;
    const auto unitName = controller != nullptr ? controller->getDeviceName() : juce::String();

    switch (productType)
    {
        case 3:  title << "Vanta - " << unitName; break;
        case 4:  title << "D.X.R. - " << unitName; break;
        case 1:  title << "KR-404 - " << unitName; break;
        case 6:  title << "Orrel - " << unitName; break;
        case 2:  title << "PL-505 - " << unitName; break;
        default: title << "Duzude"; break;
    }

    if (gStoreLoggedIn != 0 && controller != nullptr)
        title << " - " << controller->mAccount.login;

    return title;
}

bool MainComponent::findNewerFirmwareFile()
{
    newestLocalFirmwareMajor = 0;
    newestLocalFirmwareMinor = 0;

    auto* controller = MainTraitement::getInstance();

    if (controller == nullptr)
        return false;

    const auto productType = controller->mProductType.load();
    const auto newest = FirmwarePackages::findNewest (controller->mBinariesFolder, productType, ListedFirmware::fits);

    if (! newest.has_value())
        return false;

    newestLocalFirmwareMajor = newest->major;
    newestLocalFirmwareMinor = newest->minor;

    const auto unitMajor = controller->mFirmwareVersion[2].load();

    if (unitMajor == firmwareNotReported)
        return false;

    return newest->isNewerThan ({ unitMajor, controller->mFirmwareVersion[3].load() });
}

//==============================================================================
void MainComponent::updateThreadFinished()
{
    updateReady = true;
}

void MainComponent::connectThreadFinished (int jobKind)
{
    // Called on the connection thread: everything it does touches windows, so
    // it runs on the message thread, and not at all once this component is gone.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<MainComponent> (this), jobKind]
    {
        if (auto* self = safeThis.getComponent())
            self->handleConnectCheckEnd (jobKind);
    });
}

void MainComponent::handleConnectCheckEnd (int jobKind)
{
    if (connectWindowShown && isOpenDialogModal())
        endOpenDialog (0);

    auto& thread = getConnectThread();
    const auto result = thread.result.load();

    if (auto* editor = dynamic_cast<KRComponent*> (currentView.get()))
        editor->updateLoginIndicator();
    else if (auto* vantaEditor = dynamic_cast<VantaComponent*> (currentView.get()))
        vantaEditor->updateLoginState();

    connectWindowShown = false;

    if (result == ConnectThread::noReply || result == ConnectThread::errorReply)
    {
        connectResult = result;
        return;
    }

    auto* controller = MainTraitement::getInstance();
    auto& updates = getDownloadUpdateThread();

    // The update check goes with the connection test, whose answer the store reads.
    if (jobKind == 0 || jobKind == 1)
        getConnectionTest().send();

    if (jobKind == 0)
    {
        manualUpdateCheck = 1;
        updates.requestSoftwareCheck();
        updates.requestFirmwareCheck();
        updates.requestFactoryImpulseCheck();
        updates.start();

        if (controller != nullptr)
        {
            controller->mProgramCheckRequested = 1;
            controller->mFirmwareCheckRequested = 1;
            controller->mMissingCabinetWindowShown = 0;
        }
    }
    else if (jobKind == 1)
    {
        manualUpdateCheck = 1;
        updates.requestSoftwareCheck();
        updates.start();

        if (controller != nullptr)
            controller->mProgramCheckRequested = 1;
    }
}

//==============================================================================
void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void MainComponent::resized()
{
    if (overlayComponent != nullptr)
        overlayComponent->setBounds (getLocalBounds());

    if (openDialog != nullptr)
        ShellWindows::showCentred (*openDialog, *this);
}
