// The shell against simulated units behind sockets: the idle view as the
// unit comes and goes, the unit hotkeys and Device menu, and the setup
// screen's traffic as the unit sees it.
#include "usb/LinkFixture.h"
#include "support/TestTimeScale.h"

#include "MenuItems.h"
#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "app/ShellWindows.h"
#include "screens/IdleComponent.h"
#include "screens/kr/KRComponent.h"
#include "screens/SetupComponent.h"
#include "usb/MirrorAccess.h"
#include "usb/USBList.h"
#include "ui/DialogRunner.h"

using Model = SimUnitModel::Model;
using Row = SetupItems::Row;

namespace
{
    // Index of the Device menu in the menu bar. Its item ids count the listed units from 1, so
    // choosing id 3 below takes the third unit, C3.
    enum { deviceMenu = 1 };

    // Runs the shell without its own clock: the tests call pass() for the link and timerCallback()
    // for the shell, so each test fixes the order in which the two see a change. The helpers that
    // use main need buildShell() first.
    class LiveShell : public LinkFixture
    {
    protected:
        void TearDown() override
        {
            // The shell goes before the base fixture takes down the link it was working on.
            main.reset();
            // The requested manager and the view index are shared by the whole process; left as
            // they are, the next test's shell would start from this test's view.
            ShellState::requestManager (-1);
            ShellState::currentViewIndex = 0;
            LinkFixture::TearDown();
        }

        MainTraitement& buildShell()
        {
            // The controller comes first, and its update alert is cleared before the shell is
            // built and can look at it.
            auto& controller = buildController();
            controller.mUpdateAlert = 0;
            main = std::make_unique<MainComponent> (nullptr);
            // From here the supervisor ticks only when a test calls timerCallback(), so no tick
            // slips in between two checks.
            main->stopTimer();
            return controller;
        }

        static SimUnitModel::Settings unitSettings (Model model, const char* serial)
        {
            // Link mode 2 and version 3.20, which is above the 3.14 under which a Vanta's firmware
            // update turns into a backup.
            auto settings = settingsFor (model, 2, 3, 20);
            settings.serial = serial;
            return settings;
        }

        /** One unit of the model, linked and past its link start (link mode 2). */
        SimUnitServer& linkOneUnit (MainTraitement& controller, Model model, int productType)
        {
            // The checks here are EXPECTs because gtest's ASSERTs cannot be used in a function
            // that returns a value. A failure therefore does not stop the caller, which has to
            // check HasFailure() before it uses the unit.
            auto& unit = addUnit (unitSettings (model, "S1"));
            USBList::enumerateDevices();
            EXPECT_TRUE (link (controller, unit, productType));
            EXPECT_TRUE (tickUntil ([&] { return controller.mLinkMode.load() == 2; }));
            return unit;
        }

        /** A unit key: its enumeration runs on its own thread and the supervisor's tick takes
            the step once the pass has ended; ticks until the unit in use changes or a moment
            has passed (the pass is slower in a sanitizer build). */
        bool pressUnitKey (MainTraitement& controller, int keyCode)
        {
            // The serial is read before the key so that a change can be told. The wait's result is
            // dropped on purpose: a key that changes no unit is a valid outcome, and costs the
            // full wait. What is returned is only whether the shell took the key.
            const auto before = controller.getSerial();
            const bool used = main->keyPressed (juce::KeyPress (keyCode), main.get());
            eventually ([&] { main->timerCallback(); return controller.getSerial() != before; }, TestTimeScale::ms (1000));
            return used;
        }

        /** Runs writer passes and supervisor ticks until the condition holds. */
        template <typename Condition>
        bool tickUntil (Condition condition, int timeoutMs = 4000)
        {
            // The writer pass runs before the tick and the condition is read last, so one round
            // can carry a change from the link to the view and see it there.
            return eventually ([&]
            {
                pass();
                main->timerCallback();
                return condition();
            }, timeoutMs);
        }

        // Another view gives a text no idle view is expected to show, so a comparison fails with a
        // readable message instead of following a null pointer.
        juce::String idleText() const
        {
            auto* idle = dynamic_cast<IdleComponent*> (main->getCurrentView());
            return idle != nullptr ? idle->getInfoText() : juce::String ("(no idle view)");
        }

        std::unique_ptr<MainComponent> main;
    };
}

TEST_F (LiveShell, IdleViewFollowsTheUnitAsItComesAndGoes)
{
    auto& controller = buildShell();
    // One tick with no unit added yet: the idle view has to be there before anything is linked.
    main->timerCallback();
    EXPECT_EQ (idleText(), "Waiting for connection...");

    auto& unit = addUnit (unitSettings (Model::kr404, "KR0001"));
    USBList::enumerateDevices();
    ASSERT_TRUE (link (controller, unit, 1));

    // Until the unit has said who it is, the idle view waits; then the editor comes.
    EXPECT_TRUE (tickUntil ([&] { return dynamic_cast<KRComponent*> (main->getCurrentView()) != nullptr; }))
        << idleText();

    // No writer pass is run here. The enumeration that no longer finds the unit, followed by a
    // single tick, has to be enough to bring the idle view back.
    unit.vanish();
    USBList::enumerateDevices();
    main->timerCallback();
    EXPECT_EQ (idleText(), "Waiting for connection...");
}

TEST_F (LiveShell, PageKeysStepThroughTheUnitsAndWrapAround)
{
    auto& controller = buildShell();
    addUnit (unitSettings (Model::kr404, "A1"));
    addUnit (unitSettings (Model::orrel, "B2"));
    addUnit (unitSettings (Model::vanta, "C3"));
    USBList::enumerateDevices();
    const auto units = controller.getDeviceList();
    ASSERT_EQ (units.size(), 3);

    // Puts the controller on a unit directly, without the keys or the menu under test, so each
    // case starts from a known place. A serial not in the list leaves the selection alone.
    auto use = [&] (const juce::String& serial)
    {
        for (const auto& entry : units)
            if (entry.serial == serial)
                controller.selectUnit (entry.serial, entry.deviceType, entry.name, entry.devicePath);
    };

    struct Case { const char* from; bool down; const char* to; };
    // Down walks A1, B2, C3 and wraps to A1; up goes from C3 to B2 and wraps from A1 to C3.
    const Case cases[] = {
        { "A1", true,  "B2" }, { "B2", true, "C3" }, { "C3", true, "A1" },
        { "C3", false, "B2" }, { "A1", false, "C3" },
    };

    for (const auto& c : cases)
    {
        use (c.from);
        // Cleared after the start unit is chosen: the previous case left a 1 here, and the 1
        // expected below must come from this key.
        controller.mReconnectRequested = 0;
        EXPECT_TRUE (pressUnitKey (controller, c.down ? juce::KeyPress::pageDownKey : juce::KeyPress::pageUpKey));
        EXPECT_EQ (controller.getSerial(), c.to) << "from " << c.from << (c.down ? " down" : " up");
        EXPECT_EQ (controller.mReconnectRequested.load(), 1);
    }

    // The Device menu lists the same units and ticks the one in use.
    use ("B2");
    const auto items = itemsOf (main->getMenuForIndex (deviceMenu, "Device"));
    ASSERT_EQ (items.size(), 3u);
    EXPECT_FALSE (items[0].ticked);
    EXPECT_TRUE (items[1].ticked);

    main->menuItemSelected (3, deviceMenu);
    EXPECT_EQ (controller.getSerial(), "C3");
    // Choosing a unit does not link it, and no unit is linked in this test, so the shell shows the
    // idle view.
    EXPECT_EQ (dynamic_cast<IdleComponent*> (main->getCurrentView()) != nullptr, true);

    // Ignored while the default cabinets are being loaded.
    controller.mLaunchedForUnit = 1;
    // Item 1 is A1, so a choice that got through would show as a changed serial.
    main->menuItemSelected (1, deviceMenu);
    EXPECT_EQ (controller.getSerial(), "C3");
    controller.mLaunchedForUnit = 0;
}

TEST_F (LiveShell, MenuAndTitleNameTheModelTheUnitReports)
{
    auto& controller = buildShell();
    juce::DocumentWindow window ("start", juce::Colours::grey, 0, false);
    // The window only borrows the shell; the fixture goes on owning it. The title is read through
    // this window, as the shell has none of its own in the other tests.
    window.setContentNonOwned (main.get(), true);
    addUnit (unitSettings (Model::kr404, "A1"));
    auto& orrel = addUnit (unitSettings (Model::orrel, "B2"));
    USBList::enumerateDevices();

    // Discovery cannot tell the models apart; the title waits for the unit to say.
    controller.selectUnit ("B2", 1, "Rig", orrel.getSocketPath());
    // B2 was selected as type 1, the KR-404's product type in the tables below, though it is an
    // Orrel (6). With no link yet the title must name neither model.
    main->timerCallback();
    EXPECT_EQ (window.getName(), "Corvane Duzude");

    // Links to the selected unit. Once its link start is over, the model it reported replaces the
    // type given to selectUnit().
    restart (controller);
    ASSERT_TRUE (tickUntil ([&] { return controller.mLinkMode.load() == 2; }));
    main->timerCallback();
    EXPECT_EQ (window.getName(), "Corvane Orrel - Rig");

    const auto items = itemsOf (main->getMenuForIndex (deviceMenu, "Device"));
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].text, "A1 - KR-404");
    // The menu shows the serial, while the title shows "Rig", the name handed to selectUnit().
    EXPECT_EQ (items[1].text, "B2 - Orrel");

    // A later pass of the enumeration keeps what the unit said.
    USBList::enumerateDevices();
    EXPECT_EQ (itemsOf (main->getMenuForIndex (deviceMenu, "Device"))[1].text, "B2 - Orrel");
    // Takes the shell out while both still exist: the window ends with this test body, the shell
    // only later in TearDown().
    window.clearContentComponent();
}

TEST_F (LiveShell, OneUnitOrAnUnknownUnitChangesNothing)
{
    auto& controller = buildShell();
    addUnit (unitSettings (Model::kr404, "A1"));
    USBList::enumerateDevices();
    controller.selectUnit ("A1", 1, "", controller.getDeviceList()[0].devicePath);
    // The key counts as used even with nowhere to go.
    EXPECT_TRUE (pressUnitKey (controller, juce::KeyPress::pageDownKey));
    EXPECT_EQ (controller.getSerial(), "A1");

    addUnit (unitSettings (Model::dxr, "B2"));
    USBList::enumerateDevices();
    // Two units are listed now, so having a single unit is no longer the reason to stay. "ZZ" is
    // not among them and gives the key no place to step from.
    controller.setSerial ("ZZ");
    EXPECT_TRUE (pressUnitKey (controller, juce::KeyPress::pageUpKey));
    EXPECT_EQ (controller.getSerial(), "ZZ");

    // Any key the shell has no use for must be reported as unused, so that it can go on to other
    // handlers.
    EXPECT_FALSE (main->keyPressed (juce::KeyPress ('a'), main.get()));
}

//==============================================================================
namespace
{
    // The id is the list's item id, counted from 1, while the unit's values count from 0: id 5 is
    // sent as 4. The reported value differs from id - 1 in each row, so the screen has to move to
    // show it.
    struct SetupCase
    {
        const char* label;
        Model model;
        int productType;
        Row row;
        int id;
        int parameter;
        int reported;
    };

    const SetupCase setupCases[] = {
        { "KR404MidiChannel", Model::kr404, 1, Row::midiChannel, 5,  81, 3 },
        { "KR404Input",       Model::kr404, 1, Row::input,       5,  78, 8 },
        { "OrrelLoadbox",     Model::orrel, 6, Row::loadboxMode, 2,  91, 0 },
        { "VantaSpdif",       Model::vanta, 3, Row::spdifFreq,   2,  45, 0 },
        { "DXRSwitchB",       Model::dxr,   4, Row::switchB,     9,  43, 3 },
    };

    class LiveSetup : public LiveShell, public ::testing::WithParamInterface<SetupCase> {};

    // Byte 1 holds the report type, 1 for a parameter, and byte 2 the parameter's number. The
    // value is in byte 3, which callers check themselves where it matters.
    bool isParameterReport (const ReportCodec::Report& r, int parameter)
    {
        return r[1] == 1 && r[2] == parameter;
    }
}

TEST_P (LiveSetup, ChangeReachesTheUnitAndAReportShowsWithoutEcho)
{
    const auto& c = GetParam();
    auto& controller = buildShell();
    auto& unit = linkOneUnit (controller, c.model, c.productType);
    ASSERT_FALSE (HasFailure());

    SetupComponent setup;
    auto* list = setup.getComboBox (c.row);
    ASSERT_NE (list, nullptr);
    ASSERT_TRUE (list->isVisible());

    unit.clearLog();
    // The synchronous notification runs the list's listener before this call returns, so the
    // change is already waiting when the next line's pass sends.
    list->setSelectedId (c.id, juce::sendNotificationSync);
    pass();
    EXPECT_TRUE (unit.waitForReport ([&] (const auto& r) { return isParameterReport (r, c.parameter) && r[3] == c.id - 1; },
                                     1000));
    unit.withModel ([&] (SimUnitModel& m) { EXPECT_EQ (m.parameters[(size_t) c.parameter], c.id - 1); });

    // The unit reports another value: the screen shows it and sends nothing back.
    ReportCodec::Report report {};
    report[1] = 1;
    report[2] = (uint8_t) c.parameter;
    report[3] = (uint8_t) c.reported;
    unit.inject (report);
    // The injected report arrives in its own time; refreshing the screen before the mirror holds
    // the value would show the old one.
    ASSERT_TRUE (eventually ([&] { return MirrorAccess::value (c.parameter) == c.reported; }));

    // The screen takes the value from the mirror on its timer. A reported 3 selects id 4.
    setup.timerCallback();
    EXPECT_EQ (list->getSelectedId(), c.reported + 1);

    // Emptied after the refresh, so the user's own change is not counted. The passes then give an
    // echo its chance to go out; reports on other parameters are allowed.
    unit.clearLog();
    pass();
    pass();
    const auto log = settledLog (unit, 0);
    EXPECT_TRUE (std::none_of (log.begin(), log.end(), [&] (const auto& r) { return isParameterReport (r, c.parameter); }))
        << describe (log);
}

// The labels become test names, which gtest wants unique and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P (Models, LiveSetup, ::testing::ValuesIn (setupCases),
                          [] (const auto& info) { return std::string (info.param.label); });

TEST_F (LiveShell, BrightnessGoesToTheUnitAsAWholeNumber)
{
    auto& controller = buildShell();
    auto& unit = linkOneUnit (controller, Model::orrel, 6);
    ASSERT_FALSE (HasFailure());

    SetupComponent setup;
    unit.clearLog();
    setup.getBrightnessSlider().setValue (42.0, juce::sendNotificationSync);
    pass();
    // The slider's 42.0 travels as the byte 42, neither scaled nor split.
    EXPECT_TRUE (unit.waitForReport ([] (const auto& r) { return isParameterReport (r, 84) && r[3] == 42; }, 1000));
}

TEST_F (LiveShell, UpdateFirmwareRestartsTheUnitIntoItsUpdateModeOnlyWithAPackageToSend)
{
    auto& controller = buildShell();
    controller.mAdvanced = 1;
    auto& unit = linkOneUnit (controller, Model::kr404, 1);
    ASSERT_FALSE (HasFailure());

    const auto items = itemsOf (main->getMenuForIndex (7, "Update"));
    ASSERT_EQ (items.size(), 1u);

    // Nothing in the folder: the unit would find nothing to take in its update mode.
    juce::String said;
    // The script has to be in place before the menu item is chosen, since choosing it opens the
    // message. It keeps the text and closes the window.
    DialogRunner::scriptAction ([&said] (juce::Component& window)
    {
        said = ShellWindows::getMessageText (window);
        window.exitModalState (0);
    });
    unit.clearLog();
    main->menuItemSelected (6, 7);
    pass();
    EXPECT_TRUE (said.contains ("No firmware file")) << said;
    // A command report (type 4) with command 3 is the restart into update mode. Proving that it
    // does not come takes the whole 300 ms.
    EXPECT_FALSE (unit.waitForReport ([] (const auto& r) { return r[1] == 4 && r[2] == 3; }, 300));
    EXPECT_EQ (controller.mFirmwareUpdateStart.load(), 0);

    ASSERT_TRUE (controller.mBinariesFolder.createDirectory());
    // Both images are there under the model's name. Their content is plain text, which is enough
    // here because the test ends at the restart and sends no image.
    controller.mBinariesFolder.getChildFile ("Corvane_KR404_v3_30.kfa").replaceWithText ("first image");
    controller.mBinariesFolder.getChildFile ("Corvane_KR404_v3_30.kfb").replaceWithText ("second image");
    main->menuItemSelected (6, 7);
    pass();
    EXPECT_TRUE (unit.waitForReport ([] (const auto& r) { return r[1] == 4 && r[2] == 3; }, 1000)) << describe (unit.receivedReports());
    EXPECT_EQ (controller.mFirmwareUpdateStart.load(), 1);
}

TEST_F (LiveShell, UpdateFirmwareOfAVantaBelow314RunsTheBackupInstead)
{
    auto& controller = buildShell();
    controller.mAdvanced = 1;
    // Version 3.12, just under the limit; everything else is set up as for a normal update.
    auto& unit = addUnit (settingsFor (Model::vanta, 2, 3, 12));
    USBList::enumerateDevices();
    ASSERT_TRUE (link (controller, unit, 3));
    ASSERT_TRUE (tickUntil ([&] { return controller.mLinkMode.load() == 2; }));

    unit.clearLog();
    // One answer is queued for the window that should open. If none opened, the answer would still
    // be counted below.
    DialogRunner::scriptExitCode (0);
    main->menuItemSelected (6, 7);
    pass();

    EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);   // the backup window ran
    EXPECT_FALSE (unit.waitForReport ([] (const auto& r) { return r[1] == 4 && r[2] == 3; }, 300)) << describe (unit.receivedReports());
    EXPECT_EQ (controller.mFirmwareUpdateStart.load(), 0);
}

//==============================================================================
namespace
{
    struct ModelCase { const char* label; Model model; int productType; };

    const ModelCase everyModel[] = {
        { "KR404", Model::kr404, 1 }, { "Orrel", Model::orrel, 6 },
        { "Vanta", Model::vanta, 3 }, { "DXR",   Model::dxr,   4 },
    };

    class LiveSetupValues : public LiveShell, public ::testing::WithParamInterface<ModelCase> {};
}

TEST_P (LiveSetupValues, EverySettingTheUnitReportsShowsAnItem)
{
    const auto& c = GetParam();
    auto& controller = buildShell();
    auto& unit = linkOneUnit (controller, c.model, c.productType);
    ASSERT_FALSE (HasFailure());

    std::vector<Row> rows;

    // Keeps the rows this model has: a negative parameter means it lacks the setting. Brightness
    // is left out because it is a slider and has no list.
    for (int i = 0; i < SetupItems::numRows; ++i)
        if ((Row) i != Row::brightness && SetupItems::getParameter ((Row) i, c.productType) >= 0)
            rows.push_back ((Row) i);

    // What the unit holds reaches the mirror: the screen shows exactly that.
    ASSERT_TRUE (tickUntil ([&]
    {
        // Each round compares all the rows afresh, so the wait ends only when the mirror and the
        // unit agree on every one of them at once.
        bool all = true;
        unit.withModel ([&] (SimUnitModel& m)
        {
            for (auto row : rows)
            {
                const int parameter = SetupItems::getParameter (row, c.productType);
                all = all && MirrorAccess::value (parameter) == m.parameters[(size_t) parameter];
            }
        });
        return all;
    }));

    SetupComponent setup;
    setup.timerCallback();

    for (auto row : rows)
    {
        auto* list = setup.getComboBox (row);
        ASSERT_NE (list, nullptr);
        EXPECT_TRUE (list->isVisible()) << SetupItems::getCaption (row);
        // An index of -1 means that the value the unit holds matches no item in the list; the
        // message names the row and that value.
        EXPECT_NE (list->getSelectedItemIndex(), -1)
            << SetupItems::getCaption (row) << " = " << MirrorAccess::value (SetupItems::getParameter (row, c.productType));
        EXPECT_FALSE (list->getText().isEmpty()) << SetupItems::getCaption (row);
    }

    // A value outside the row's list leaves it without a selection, and sends nothing back.
    const auto row = rows.front();
    const int parameter = SetupItems::getParameter (row, c.productType);
    ReportCodec::Report report {};
    report[1] = 1;
    report[2] = (uint8_t) parameter;
    // By the lists' numbering 40 would be id 41, which the row does not have.
    report[3] = 40;
    unit.clearLog();
    unit.inject (report);
    ASSERT_TRUE (eventually ([&] { return MirrorAccess::value (parameter) == 40; }));
    setup.timerCallback();
    EXPECT_EQ (setup.getComboBox (row)->getSelectedItemIndex(), -1);
    EXPECT_TRUE (setup.getComboBox (row)->getText().isEmpty());
    // A list left without a selection must not be sent as a value, so the pass is given the chance
    // to do it before the log is read.
    pass();
    const auto log = settledLog (unit, 0);
    EXPECT_TRUE (std::none_of (log.begin(), log.end(), [&] (const auto& r) { return isParameterReport (r, parameter); }))
        << describe (log);
}

INSTANTIATE_TEST_SUITE_P (Models, LiveSetupValues, ::testing::ValuesIn (everyModel),
                          [] (const auto& info) { return std::string (info.param.label); });
