// Which view the supervisor puts in place, and what the idle view says.
#include "app/ShellFixture.h"

#include "app/ShellWindows.h"
#include "device/FactoryCabinetNames.h"

namespace
{
    // One row of the table below: the controller values a supervisor tick decides on, and the name
    // of the view class it must then put in place.
    struct ViewCase
    {
        // Becomes the last part of the test's name, so it must be unique in the table and hold
        // only letters, digits and underscores, as GoogleTest requires.
        const char* label;
        int productType;
        int editingMode;
        bool storeMode;
        const char* expectedView;
    };

    // Types 1 and 6 share one working view, and 3 and 4 share another. Editing mode 1 turns type 3
    // to the arcade view and store mode picks the family's store view, while type 2 stays on the
    // idle view even when fully connected.
    const ViewCase viewCases[] = {
        { "KR404",            1, 0, false, "KRComponent" },
        { "Orrel",            6, 0, false, "KRComponent" },
        { "Vanta",            3, 0, false, "VantaComponent" },
        { "DXR",              4, 0, false, "VantaComponent" },
        { "VantaArcade",      3, 1, false, "VantaArcadeComponent" },
        { "KR404Store",       1, 0, true,  "KRVendoryComponent" },
        { "DXRStore",         4, 0, true,  "VantaVendoryComponent" },
        { "PL505HasNoScreen", 2, 0, false, "IdleComponent" },
    };

    class ViewPerModel : public ShellFixture, public ::testing::WithParamInterface<ViewCase> {};
}

TEST_P (ViewPerModel, SupervisorShowsTheModelsWorkingView)
{
    const auto& param = GetParam();
    // The modes are set after connecting and before the tick, so that the single tick decides with
    // the whole case in place.
    connect ({ param.productType });
    controller().mEditingMode = param.editingMode;
    controller().mStoreModeOn = param.storeMode ? 1 : 0;

    tick();

    EXPECT_EQ (currentViewName(), param.expectedView);
    // An assertion rather than an expectation, because the size checks that follow dereference the
    // view.
    ASSERT_NE (main->getCurrentView(), nullptr);
    // The main component takes its size from the view, not the other way round, so each view class
    // may have its own dimensions.
    EXPECT_EQ (main->getBounds().getWidth(), main->getCurrentView()->getWidth());
    EXPECT_EQ (main->getBounds().getHeight(), main->getCurrentView()->getHeight());

    // The working view stays in place across ticks.
    auto* view = main->getCurrentView();
    // Compares the pointer and not just the class name: a supervisor that rebuilt the same kind of
    // view on each tick would pass a name check.
    tick();
    EXPECT_EQ (main->getCurrentView(), view);
}

INSTANTIATE_TEST_SUITE_P (Models, ViewPerModel, ::testing::ValuesIn (viewCases),
                          [] (const auto& info) { return std::string (info.param.label); });

//==============================================================================
using IdleStatus = ShellFixture;

// Walks one unit through absent, silent, reporting and gone. Each step starts from the state the
// step before it left, so the order matters.
TEST_F (IdleStatus, FollowsTheUnitAsItComesAndGoes)
{
    tick();
    EXPECT_EQ (idleText(), "Waiting for connection...");

    // Identified but silent: still waiting.
    connect ({ 1 });
    // Connecting alone leaves the unit reporting, so the flag is cleared afterwards, before the
    // supervisor has had a tick to see it set.
    controller().mDeviceInfoReceived = 0;
    tick();
    EXPECT_EQ (idleText(), "Waiting for connection...");

    controller().mDeviceInfoReceived = 1;
    tick();
    EXPECT_EQ (currentViewName(), "KRComponent");

    disconnectAll();
    tick();
    EXPECT_EQ (idleText(), "Waiting for connection...");
}

// A serial of "FFFFFFFF" counts as no serial: the unit is connected and reporting, yet gets
// neither a working view nor the waiting text.
TEST_F (IdleStatus, UnitWithoutSerialInNormalOperation)
{
    connect ({ 1, "FFFFFFFF" });
    tick();
    EXPECT_EQ (idleText(), "No serial...");

    // In its update mode the same unit goes on to the firmware update view.
    controller().mLinkMode = 1;
    tick();
    EXPECT_EQ (currentViewName(), "CorvaneUpdateComponent");
}

TEST_F (IdleStatus, ListsStillComingKeepAllButTheKR404Waiting)
{
    // The false passed when connecting stands for lists that have not arrived. Type 1 opens its
    // editor all the same, while 6, 3 and 4 stay on the idle view.
    struct Case { int productType; const char* expected; };

    for (auto c : { Case { 1, "KRComponent" }, Case { 6, "IdleComponent" }, Case { 3, "IdleComponent" },
                    Case { 4, "IdleComponent" } })
    {
        // The tick between the cases lets the supervisor see the unit gone. Without it the view of
        // the case before could still be in place when the next unit is judged.
        disconnectAll();
        tick();
        connect ({ c.productType }, false);
        tick();
        EXPECT_EQ (currentViewName(), c.expected) << "model " << c.productType;
    }

    // Within the first two seconds after the first report even the KR-404 waits.
    disconnectAll();
    tick();
    connect ({ 1 }, false);
    // Moves the first report to the present moment, so the time elapsed at the next tick is near 0
    // ms, well inside the 2000 ms wait. The type 1 case in the loop got its editor without this
    // line.
    getUsbReadThread (false)->firstReportTime = LinkClock::nowMs();
    tick();
    EXPECT_EQ (idleText(), "Waiting for connection...");
}

TEST_F (IdleStatus, FirmwareBelowTheMinimum)
{
    // The last two values are the firmware's major and minor number, here 3.3, which is below the
    // minimum for this model; the 3.5 package written further down reaches it.
    connect ({ 1, "K1", "Rig", 2, 3, 3 });
    tick();
    EXPECT_EQ (idleText(), "Incompatible firmware version.\nPlease download a new firmware and update your Corvane.");
    EXPECT_EQ (main->getOpenDialog(), nullptr);

    // With a package that reaches the minimum, the update is offered once.
    auto binaries = controller().mBinariesFolder;
    binaries.createDirectory();
    // A package is a .kfa and a .kfb file of the same base name. The contents are a single letter,
    // so the version 3.5 can come only from the "v3_5" in the name.
    binaries.getChildFile ("Corvane_KR404_v3_5.kfa").replaceWithText ("a");
    binaries.getChildFile ("Corvane_KR404_v3_5.kfb").replaceWithText ("b");
    tick();
    EXPECT_EQ (idleText(), "Incompatible firmware version.\nPlease update your Corvane.");
    ASSERT_NE (main->getOpenDialog(), nullptr);
    EXPECT_TRUE (main->getOpenDialog()->isCurrentlyModal());

    auto* offered = main->getOpenDialog();
    // Ending the modal state only queues the dialog's closing, so the messages have to be pumped
    // before the dialog can be seen gone.
    offered->exitModalState (0);
    pump();
    EXPECT_EQ (main->getOpenDialog(), nullptr);
    // The firmware is still 3.3 and the package still there, so everything that led to the offer
    // holds again; only the earlier answer keeps a second dialog away.
    tick();
    EXPECT_EQ (main->getOpenDialog(), nullptr);
    EXPECT_EQ (idleText(), "Incompatible firmware version.\nPlease update your Corvane.");
}

TEST_F (IdleStatus, OldVantaFirmwareAsksForTheUpdateUnlessDeclined)
{
    // Declined for this unit: a unit taken anew starts without the answer.
    connect ({ 3, "V1", "Rig", 2, 2, 28 });
    // Firmware 2.28 together with this step value gives the update text in place of the working
    // view.
    controller().mMigrationStep = 1;
    tick();
    EXPECT_EQ (idleText(), "You need to update your firmware to use this Duzude version...");

    disconnectAll();
    tick();
    connect ({ 3, "V1", "Rig", 2, 2, 29 });
    // Bytes 2 and 3 hold the major and minor number. They are overwritten before the next tick, so
    // the supervisor judges the second unit by 3.20 and never sees the 2.29 it connected with.
    controller().mFirmwareVersion[2] = 3;
    controller().mFirmwareVersion[3] = 20;
    tick();
    EXPECT_EQ (currentViewName(), "VantaComponent");
}

// 255 in the version bytes means not reported yet, so 255.255 leads to the waiting text and is not
// taken for a very new firmware.
TEST_F (IdleStatus, KR404FirmwareNotReportedOrTooOld)
{
    connect ({ 1, "K1", "Rig", 2, 255, 255 });
    tick();
    EXPECT_EQ (idleText(), "Waiting for connection...");

    // Major 1 never reaches a working view; the firmware check sends it to the idle text.
    controller().mFirmwareVersion[2] = 1;
    controller().mFirmwareVersion[3] = 0;
    tick();
    EXPECT_EQ (currentViewName(), "IdleComponent");
}

//==============================================================================
using ViewSwitch = ShellFixture;

TEST_F (ViewSwitch, AskingForTheViewInPlaceChangesNothing)
{
    connect ({ 1 });
    // Called directly, with no tick, so that what follows is the work of setView alone and not a
    // choice of the supervisor.
    main->setView (MainComponent::setupView);
    auto* view = main->getCurrentView();
    auto* overlay = ShellState::overlay.getComponent();
    ASSERT_NE (view, nullptr);
    ASSERT_NE (overlay, nullptr);

    main->setView (MainComponent::setupView);
    EXPECT_EQ (main->getCurrentView(), view);
    EXPECT_EQ (ShellState::overlay.getComponent(), overlay);
    EXPECT_FALSE (overlay->isVisible());
    // The overlay spans the whole main component even while hidden, so showing it needs no new
    // layout.
    EXPECT_EQ (overlay->getBounds(), main->getLocalBounds());
}

TEST_F (ViewSwitch, AModelWithoutScreensOnlyHasTheIdleView)
{
    connect ({ 2 });
    main->setView (MainComponent::editorView);
    // setView does not fall back to the idle view by itself: it leaves no view at all, while the
    // index still records the one asked for. Falling back is the supervisor's part, as the
    // PL505HasNoScreen case shows.
    EXPECT_EQ (main->getCurrentView(), nullptr);
    EXPECT_EQ (ShellState::currentViewIndex, 1);

    main->setView (MainComponent::idleView);
    EXPECT_EQ (currentViewName(), "IdleComponent");
}

TEST_F (ViewSwitch, TheKR404FamilyHasNoArcadeView)
{
    connect ({ 1 });
    main->setView (MainComponent::arcadeView);
    EXPECT_EQ (main->getCurrentView(), nullptr);

    // The supervisor then chooses again.
    tick();
    // An empty place counts as something to fill, so one tick is enough to bring the editor.
    EXPECT_EQ (currentViewName(), "KRComponent");
}

TEST_F (ViewSwitch, OverlayCoversTheViewWhileShown)
{
    connect ({ 1 });
    tick();
    // Hidden first, so that the check for visibility proves the showing whatever state the tick
    // left the overlay in.
    hideOverlay();
    showOverlay();
    auto* overlay = ShellState::overlay.getComponent();
    ASSERT_NE (overlay, nullptr);
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getName(), "Transparent Top Component");
    // JUCE paints children in index order, so the last index is the front one: with two children
    // the overlay must be at 1.
    EXPECT_EQ (main->getIndexOfChildComponent (overlay), main->getNumChildComponents() - 1);
    hideOverlay();
    EXPECT_FALSE (overlay->isVisible());
}

TEST_F (ViewSwitch, ManagerFlagsHoldTheManagerUntilItCloses)
{
    connect ({ 1 });
    tick();

    struct Case { int flag; const char* expected; };

    for (auto c : { Case { 0, "KRImpulseManager" }, Case { 1, "KRPresetManager" }, Case { 2, "SetupComponent" } })
    {
        ShellState::requestManager (c.flag);
        tick();
        EXPECT_EQ (currentViewName(), c.expected);
        // The second tick shows that a request is a lasting state and not spent by the tick that
        // first acts on it. Only the request of -1 lets the working view return.
        tick();
        EXPECT_EQ (currentViewName(), c.expected);

        ShellState::requestManager (-1);
        tick();
        EXPECT_EQ (currentViewName(), "KRComponent");
    }
}

TEST_F (ViewSwitch, AutoLoadKeepsTheMemoryManagerUntilTheFactoryCabinetsAreIn)
{
    connect ({ 1 });
    // With this flag set the supervisor opens the memory manager although nobody has requested it.
    controller().mLaunchedForUnit = 1;
    tick();
    EXPECT_EQ (currentViewName(), "KRImpulseManager");

    // Fills a slot's record directly, as if the unit had reported it. The name must be plain
    // ASCII, because length() counts characters while memcpy counts bytes.
    auto putCabinet = [this] (int slot, const juce::String& name)
    {
        auto& record = controller().mKRCabinetSlots[(size_t) slot];
        record.bytes[0] = 1;
        std::memcpy (record.bytes.data() + CabinetSlotRecord::nameOffset, name.toRawUTF8(), (size_t) name.length());
    };

    // Some factory cabinets in their order: the load goes on.
    putCabinet (0, getFactoryCabinetNames (1)[0]);
    // Clearing the requests would normally bring back the editor. Here the automatic load still
    // holds the manager, since slot 0 matches the first factory name.
    ShellState::requestManager (-1);
    tick();
    EXPECT_EQ (controller().mLaunchedForUnit, 1);
    EXPECT_EQ (currentViewName(), "KRImpulseManager");

    // A foreign cabinet ends the automatic load; the usual choice applies again.
    putCabinet (1, "Foreign");
    ShellState::requestManager (-1);
    tick();
    EXPECT_EQ (controller().mLaunchedForUnit, 0);
    // Two ticks are needed: the first one ends the automatic load by clearing the flag, and the
    // view is checked only after the second has chosen again.
    tick();
    EXPECT_EQ (currentViewName(), "KRComponent");
}

TEST_F (ViewSwitch, LinkModeOneShowsTheFirmwareUpdateView)
{
    for (int type : { 1, 6, 3, 4 })
    {
        disconnectAll();
        tick();
        connect ({ type, "U1", "Rig", 1 });
        tick();
        EXPECT_EQ (currentViewName(), "CorvaneUpdateComponent") << "model " << type;
    }
}

//==============================================================================
using WindowTitle = ShellFixture;

TEST_F (WindowTitle, NamesModelUnitAndAccount)
{
    struct Case { int productType; const char* name; bool loggedIn; const char* expected; };
    // Type 5 has no model name, so the title falls back to the program's own and drops the unit's
    // name too. The login is set for all rows but appears only in the one that is signed in.
    const Case cases[] = {
        { 1, "Stage Rig", false, "Corvane KR-404 - Stage Rig" },
        { 6, "Home",      false, "Corvane Orrel - Home" },
        { 3, "V",         false, "Corvane Vanta - V" },
        { 4, "D",         false, "Corvane D.X.R. - D" },
        { 2, "P",         false, "Corvane PL-505 - P" },
        { 5, "X",         false, "Corvane Duzude" },
        { 1, "Stage Rig", true,  "Corvane KR-404 - Stage Rig - me@example.com" },
    };

    controller().mAccount.login = "me@example.com";
    // A title names the unit only when the major number is something other than 255 and device
    // information has arrived, so both are set before the table runs.
    controller().mFirmwareVersion[2] = 3;
    controller().mDeviceInfoReceived = 1;

    for (const auto& c : cases)
    {
        controller().mProductType = c.productType;
        controller().setDeviceName (c.name);
        gStoreLoggedIn = c.loggedIn ? 1 : 0;
        EXPECT_EQ (main->buildWindowTitle(), c.expected);
    }

    // Every unit is listed as a KR-404 until it has reported which model it is.
    gStoreLoggedIn = 0;
    controller().mProductType = 1;
    controller().mFirmwareVersion[2] = 255;
    EXPECT_EQ (main->buildWindowTitle(), "Corvane Duzude");

    // A unit that has stopped reporting (pulled, or its link opening again) is not named,
    // whatever the controller still holds of it.
    controller().mFirmwareVersion[2] = 3;
    controller().mDeviceInfoReceived = 0;
    EXPECT_EQ (main->buildWindowTitle(), "Corvane Duzude");
}

TEST_F (WindowTitle, SupervisorWritesItIntoTheWindow)
{
    juce::DocumentWindow window ("start", juce::Colours::grey, 0, false);
    // The window does not own the component, which stays with the fixture. It is therefore
    // detached again at the end, before the window is destroyed.
    window.setContentNonOwned (main.get(), true);

    tick();
    EXPECT_EQ (window.getName(), "Corvane Duzude KR404");

    connect ({ 1, "K1", "Stage Rig" });
    tick();
    EXPECT_EQ (window.getName(), "Corvane KR-404 - Stage Rig");

    window.clearContentComponent();
}

//==============================================================================
using NewerFirmwareFile = ShellFixture;

TEST_F (NewerFirmwareFile, OnlyACompletePairNewerThanTheUnitCounts)
{
    auto binaries = controller().mBinariesFolder;
    binaries.createDirectory();
    binaries.getChildFile ("Corvane_KR404_v3_7.kfa").replaceWithText ("a");

    struct Case { int major; int minor; bool pairComplete; bool expected; };
    // The row without the second file must come first, because the file stays on disk once
    // written. The major number is compared before the minor: 2.90 is older than 3.7 although 90
    // is above 7. An equal version does not count as newer, and neither does any file for an
    // unreported 255.255.
    const Case cases[] = {
        { 3, 5, false, false }, { 3, 5, true, true }, { 3, 7, true, false }, { 3, 8, true, false },
        { 2, 90, true, true }, { 255, 255, true, false },
    };

    for (const auto& c : cases)
    {
        if (c.pairComplete)
            binaries.getChildFile ("Corvane_KR404_v3_7.kfb").replaceWithText ("b");

        controller().mProductType = 1;
        controller().mFirmwareVersion[2] = (uint8_t) c.major;
        controller().mFirmwareVersion[3] = (uint8_t) c.minor;
        EXPECT_EQ (main->findNewerFirmwareFile(), c.expected) << c.major << "." << c.minor;
        // Without a complete pair the newest version reads 0.0, even though the lone .kfa already
        // carries 3.7 in its name.
        EXPECT_EQ (main->getNewestLocalFirmwareMajor(), c.pairComplete ? 3 : 0);
        EXPECT_EQ (main->getNewestLocalFirmwareMinor(), c.pairComplete ? 7 : 0);
    }
}

TEST_F (ViewSwitch, AMirrorResetBuildsTheWorkingViewAgain)
{
    connect ({ 1 });
    tick();
    ASSERT_EQ (currentViewName(), "KRComponent");
    // A SafePointer turns null when its component is deleted, so it proves the old editor is gone.
    // A plain pointer could not tell that from an editor merely taken out of place.
    juce::Component::SafePointer<juce::Component> before (main->getCurrentView());

    // The controller starts the unit's mirror afresh, and the unit has answered again by the
    // next tick: the editor built on the old mirror goes, and a new one follows.
    connect ({ 1 });
    // The rebuild takes two ticks: this one removes the old editor and shows the idle view, the
    // next one builds the new editor.
    tick();
    EXPECT_EQ (before.getComponent(), nullptr);
    EXPECT_EQ (idleText(), "Waiting for connection...");
    tick();
    EXPECT_EQ (currentViewName(), "KRComponent");

    // Without a reset the editor stays as it is.
    juce::Component::SafePointer<juce::Component> kept (main->getCurrentView());
    tick();
    EXPECT_EQ (main->getCurrentView(), kept.getComponent());
}
