#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/ControllerAccess.h"
#include "app/KeptMessages.h"
#include "app/PageOpening.h"
#include "app/UnitWatch.h"
#include "device/MainTraitement.h"
#include "ui/DialogRunner.h"
#include "ui/HoverTooltips.h"
#include "ui/VeldmarkDialogWindow.h"
#include "web/ConnectThread.h"
#include "web/DownloadUpdateThread.h"
#include "web/StoreLoginCheck.h"

#include <atomic>
#include <memory>
#include <optional>

class IdleComponent;
class RemoteWindow;

/** The main window's content and the spine of the shell: it owns the one view
    that fills the window, chooses it on its 100 ms supervisor tick, runs the
    menus, the unit hotkeys and every modal window of the shell. */
class MainComponent : public juce::Component,
                      public juce::MenuBarModel,
                      public juce::Timer,
                      public juce::KeyListener,
                      public MainTraitement::Listener,
                      public DownloadUpdateThread::Listener,
                      public ConnectThread::Listener
{
public:
    /** The views, by index. */
    enum View
    {
        idleView = 0,
        editorView = 1,
        memoryManagerView = 2,
        presetManagerView = 3,
        setupView = 4,
        firmwareUpdateView = 5,
        arcadeView = 6,
        storeView = 7
    };

    static constexpr int supervisorPeriodMs = 100;
    /** The exit code of a window about the unit that was ended because the unit went or
        another took its place: nothing follows from it. */
    static constexpr int unitChangeExitCode = -2;

    explicit MainComponent (RemoteWindow* window);
    ~MainComponent() override;

    //==============================================================================
    // Views
    /** Shows view index for the connected model's family; asking for the view in
        place changes nothing. A model without screens only has view 0. */
    void setView (int index);
    juce::Component* getCurrentView() const noexcept     { return currentView.get(); }
    IdleComponent* getIdleView() const noexcept          { return idleScreen; }
    int getChosenView() const noexcept                   { return chosenView; }

    void setViewMouseCursor (const juce::MouseCursor& cursor);
    juce::DocumentWindow* getParentWindow() const;
    juce::String buildWindowTitle() const;

    /** True when the firmware folder holds a package for the model newer than
        the unit's firmware; records the newest package's version. */
    bool findNewerFirmwareFile();
    int getNewestLocalFirmwareMajor() const noexcept     { return newestLocalFirmwareMajor; }
    int getNewestLocalFirmwareMinor() const noexcept     { return newestLocalFirmwareMinor; }

    //==============================================================================
    // Dialogs (one open dialog at most)
    void showDialog (int code);
    void modalDialogFinished (int code, int exitCode);
    bool showInternetError();
    void startConnectCheck (int jobKind);
    int confirmLogOut();
    int showVendoryNotice();
    int runBackupAndMigrate();
    int askLoadDefaultCabinets();
    int runDialogSequence (int code);

    juce::Component* getOpenDialog() const noexcept      { return openDialog.get(); }
    /** Messages of screens that went while they were up. */
    KeptMessages& getKeptMessages() noexcept             { return keptMessages; }
    int getLastDialogCode() const noexcept               { return lastDialogCode; }
    bool isConnectWindowShown() const noexcept           { return connectWindowShown; }
    int getConnectResult() const noexcept                { return connectResult; }
    int getManualUpdateCheck() const noexcept            { return manualUpdateCheck; }
    bool isUpdateReady() const noexcept                  { return updateReady.load(); }

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    /** The supervisor: reads the controller and the update service and decides
        what the window shows. */
    void timerCallback() override;

    /** Page Up and Page Down step through the connected units. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;

    void mainTraitementChanged() override {}

    /** Update thread, at the end of a pass: only raises a flag for the supervisor. */
    void downloadFinished() override { updateThreadFinished(); }
    void updateThreadFinished();

    /** Connection thread, when the account check ends: the work is posted to the message thread. */
    void connectThreadFinished (int jobKind) override;

    /** The UI scale: 0.5, 0.75 or 1.0; the screens read it. */
    float uiScale = 0.75f;

    /** The maker's web site and the support address shown in the connection error. */
    static constexpr const char* webSiteUrl = VeldmarkDialogWindow::webSiteUrl;
    static constexpr const char* supportUrl = "https://support.veldmark-audio.com/";

private:
    class EditorModalComponentManager;

    // Supervisor steps (MainComponentSupervisor.cpp); each returns true when it ends the tick.
    void showIdle (const juce::String& text);
    bool checkUnitPresent (MainTraitement& controller);
    bool checkUnitReady (MainTraitement& controller);
    /** The idle view and its text while the unit is not ready yet; true when shown. */
    bool showWaitingUntilReady (MainTraitement& controller);
    void offerConnectResult();
    bool offerUpdates (MainTraitement& controller);
    /** A unit in its update mode: the firmware check, and the download of the firmware it names. */
    bool offerFirmwareInUpdateMode (MainTraitement& controller);
    bool offerProgramUpdate();
    void endManualCheckWithoutUnit (MainTraitement& controller);
    bool offer (std::unique_ptr<juce::Component> window, int code);
    void followConnectWindow();
    bool checkFirmware (MainTraitement& controller);
    void askDefaultCabinets (MainTraitement& controller);
    bool chooseView (MainTraitement& controller);
    bool chooseAutoLoadView (MainTraitement& controller);
    bool chooseManagerView();
    bool chooseVantaView (MainTraitement& controller);
    void followFactoryReset (MainTraitement& controller);
    void watchFactoryResetStall (MainTraitement& controller);
    void runBackupAndMigrateFromTick();
    bool followMigrationCheck (MainTraitement& c);
    void forgetUpdateNotInstalled (MainTraitement& controller);

    void deferView (int index);

    // Dialog plumbing (MainComponentDialogs.cpp)
    void runNonBlocking (std::unique_ptr<juce::Component> window, int code);
    /** endOnUnitChange: the exit code that ends the window when the unit goes, another takes
        its place or, with none linked, one comes (windows about the unit are told instead). */
    int runBlocking (std::unique_ptr<juce::Component> window, bool asOpenDialog, bool stopTimerAround,
                     DialogRunner::Owner owner = DialogRunner::Owner::screen,
                     std::optional<int> endOnUnitChange = std::nullopt);
    /** Follows the unit for a window: one about the unit is told what changed; any other ends
        with endCode, when one is given. None when there is nothing to follow. */
    std::unique_ptr<UnitWatch> watchUnitFor (juce::Component& window, std::optional<int> endCode);
    bool isOpenDialogModal() const;
    void endOpenDialog (int exitCode);
    std::unique_ptr<juce::Component> createDialog (int code);
    void handleConnectCheckEnd (int jobKind);
    void finishDialog (juce::Component* window, int code, int exitCode);
    /** The Log In window; after a refusal it comes back with the e-mail the user typed. */
    void openSignInDialog (const juce::String& errorText = {}, const juce::String& typedLogin = {});
    void finishSignIn (const juce::String& login, const juce::String& password, int answer);

    // Menus (MainComponentMenus.cpp)
    void selectDeviceEntry (const USBDeviceEntry& entry);
    void stepUnit (int direction);
    void followUnitStep();
    void setUiScale (float scale);
    void refreshWindowTitle();
    /** Where a page of the menus is, when no browser showed it. */
    void sayWhereThePageIs (const juce::String& message);

    // The view asked for while a screen's loop was being ended.
    int deferredView = -1;
    bool deferredViewPosted = false;

    int chosenView = 0;
    bool connectWindowShown = false;
    std::atomic<bool> updateReady { false };
    juce::String lastUnitName { "Corvane Duzude KR404" };
    int manualUpdateCheck = 0;
    int newestLocalFirmwareMajor = 0;
    int newestLocalFirmwareMinor = 0;
    IdleComponent* idleScreen = nullptr;
    std::unique_ptr<juce::Component> openDialog;
    std::unique_ptr<UnitWatch> openDialogWatch;   // the unit the open non-blocking dialog is about
    KeptMessages keptMessages;
    PageOpening pageOpening { [this] (const juce::String& message) { sayWhereThePageIs (message); } };
    std::unique_ptr<juce::Component> currentView;
    std::unique_ptr<juce::Component> overlayComponent;
    HoverTooltips tooltips;
    std::unique_ptr<StoreLoginCheck> signInCheck;
    std::unique_ptr<StoreLoginCheck> storedAccountCheck;   // the account found at start, checked once
    std::shared_ptr<std::optional<bool>> migrationCheck;  // the migration's preset check, its result once ended
    ControllerAccess::UnitListPass unitStepPass;           // the unit keys' enumeration
    int unitStepDirection = 0;
    bool dialogPicturesReady = false;
    int lastDialogCode = -1;
    int connectResult = -1;
    RemoteWindow* owningWindow = nullptr;
    bool firmwareRequiredWindowShown = false;
    /** An update window handed the restart over to the backup window. */
    bool backupBeforeUpdateWanted = false;

    // The factory reset's progress window: the value its bar shows, and what
    // tells a stalled operation (no unit, or no movement for a long while).
    static constexpr juce::uint32 factoryResetStallMs = 20000;
    double factoryResetProgress = 0.0;
    int factoryResetState = 0;
    juce::uint32 factoryResetLastChange = 0;
    bool factoryResetClosable = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
