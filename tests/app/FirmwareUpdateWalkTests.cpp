// An older Vanta's firmware update as a new user takes it in the real window, against the
// simulated unit and the web stand-in: offered, downloaded, backed up, written, and said to
// be up to date only once the unit reports the new version; a file the unit could not read
// refused before the unit is restarted; the unit pulled at each step of the way.
#include "support/HomeFolder.h"
#include "support/RealWindowFixture.h"
#include "support/UpdateListHeard.h"

#include "app/UpdateModeWatch.h"
#include "app/UpdateWindow.h"
#include "app/BackupAndMigrateStep1Window.h"
#include "device/FileNames.h"
#include "device/FirmwarePackages.h"
#include "device/PresetBackupJob.h"
#include "screens/CorvaneUpdateComponent.h"
#include "screens/vanta/VantaComponent.h"
#include "usb/ReportCodec.h"
#include "usb/LinkClock.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"
#include "web/DownloadUpdateThread.h"

using Model = SimUnitModel::Model;

namespace
{
    const juce::String programOffer ("Corvane Duzude is available for download.");
    const juce::String firmwareOffer ("The new 3.25 firmware version is available for download.");
    const juce::String question ("Firmware update : Do you want to proceed ?");
    const juce::String upToDate ("Your Corvane Vanta is now up-to-date!!");
    const juce::String firmwareOnTheComputer ("The new 3.25 firmware version is available on your computer");

    /** A walk that saves and checks a hundred presets and writes the firmware takes some 15 s;
        with every core busy with other work it has taken three minutes. The wait ends as soon
        as the walk does; it only tells a stalled walk from a slow one. */
    constexpr int walkWaitMs = 540000;

    class FirmwareUpdateWalk : public RealWindowFixture
    {
    protected:
        void SetUp() override
        {
            RealWindowFixture::SetUp();
            // A user who starts the program with the update check on, as it comes.
            writeProgramFile (FileNames::deviceConfigFileName, "<Duzude Version=\"2\"><UpdateAlert value=\"1\"/></Duzude>");
        }

        SimUnitServer& addOlderVanta()
        {
            return addUnit (Model::vanta, [] (SimUnitModel::Settings& s)
            {
                s.firmwareMajor = 3;
                s.firmwareMinor = 12;
            });
        }

        static bool topShows (const juce::String& text) { return topText().contains (text); }

        /** Windows open besides the main window. */
        static int openWindows()
        {
            auto& desktop = juce::Desktop::getInstance();
            int count = 0;

            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent (i); c->isShowing() && dynamic_cast<juce::TopLevelWindow*> (c) != nullptr
                                                        && dynamic_cast<RemoteWindow*> (c) == nullptr)
                    ++count;

            return count;
        }

        static int restartsAsked (const SimUnitServer& unit)
        {
            int count = 0;

            for (const auto& r : unit.receivedReports())
                count += r[1] == ReportCodec::Type::command && r[2] == ReportCodec::Command::firmwareUpdate ? 1 : 0;

            return count;
        }

        /** The offers at start-up: the program's declined, the firmware's downloaded. */
        static UserScript& downloadTheOfferedFirmware (UserScript& user)
        {
            return user.waitUntil ("the program's offer", [] { return topShows (programOffer); })
                       .then ("Later", [] { clickOnTop ("Later"); })
                       .waitUntil ("the firmware's offer", [] { return topShows (firmwareOffer); })
                       .then ("Download", [] { clickOnTop ("Download"); });
        }

        /** The backup window's Update: the presets saved, then the unit asked to restart. */
        static UserScript& saveAndUpdate (UserScript& user)
        {
            return user.waitUntil ("the backup window", [] { return topShows ("Critical firmware update"); })
                       .then ("Update", [] { clickOnTop ("Update"); });
        }

        /** From the start to the backup window's Update: the offers, the download, the question. */
        static UserScript& toTheBackup (UserScript& user)
        {
            downloadTheOfferedFirmware (user)
                .waitUntil ("the question", [] { return topShows (question); })
                .then ("OK", [] { clickOnTop ("OK"); });
            return saveAndUpdate (user);
        }

        /** Linked in its update mode for a moment (the shell has seen it so), before the update
            screen comes to write it. */
        static bool inUpdateModeAMoment()
        {
            constexpr juce::int64 momentMs = 500;
            auto* reader = findUsbReadThread();
            const auto& c = *MainTraitement::getInstance();
            return reader != nullptr && reader->firstReportTime.load() != 0 && c.mLinkMode.load() == 1
                && c.mDeviceInfoReceived.load() != 0 && LinkClock::nowMs() - reader->firstReportTime.load() >= momentMs;
        }

        static void clickOnTop (const juce::String& button)
        {
            if (auto* top = topModalWindow())
                clickButton (*top, button);
        }
    };
}

TEST_F (FirmwareUpdateWalk, AnOlderVantaIsUpToDateOnlyOnceItReportsTheNewFirmware)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    auto& unit = addOlderVanta();
    startProgram();

    int windowsAtTheQuestion = 0;
    juce::String firmwareWhenSaid;
    int landedWhenSaid = -1;

    UserScript user;
    downloadTheOfferedFirmware (user)
        .waitUntil ("the question", [] { return topShows (question); })
        .then ("OK, the question the only window", [&]
        {
            windowsAtTheQuestion = openWindows();
            clickOnTop ("OK");
        })
        .waitUntil ("the backup window", [] { return topShows ("Critical firmware update"); })
        .then ("Update", [] { clickOnTop ("Update"); })
        .waitUntil ("up to date", [] { return topShows (upToDate); })
        .then ("note what the unit holds, then OK", [&]
        {
            const auto& c = *MainTraitement::getInstance();
            firmwareWhenSaid = juce::String (c.mFirmwareVersion[2].load()) + "." + juce::String (c.mFirmwareVersion[3].load());
            unit.withModel ([&] (SimUnitModel& m) { landedWhenSaid = m.landedCount; });
            clickOnTop ("OK");
        })
        .waitUntil ("the editor", [this] { return screenAs<VantaComponent>() != nullptr && topModalWindow() == nullptr; });
    user.start (walkWaitMs);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    EXPECT_EQ (windowsAtTheQuestion, 1);
    EXPECT_EQ (firmwareWhenSaid, "3.25");
    EXPECT_EQ (landedWhenSaid, 1);
    EXPECT_EQ (restartsAsked (unit), 1);
    unit.withModel ([] (SimUnitModel& m)
    {
        EXPECT_EQ (m.getSettings().firmwareMajor, 3);
        EXPECT_EQ (m.getSettings().firmwareMinor, 25);
    });
}

TEST_F (FirmwareUpdateWalk, AVantaWhoseSerialIsTheHomeFolderKeepsItsBackupInTheDataFolder)
{
    // "~" taken for a path is the home folder: the presets saved before the update once
    // landed there, in place of the user's own folder of the day's name.
    struct BackupDay
    {
        BackupDay()  { setPresetBackupClock ([] { return juce::Time (2026, 2, 1, 12, 0); }); }
        ~BackupDay() { setPresetBackupClock (nullptr); }
    } backupDay;
    const HomeFolder home (dataDir.getFolder().getChildFile ("home"));
    const auto usersOwn = home.getFolder().getChildFile ("2026-3-1/mine.txt");
    ASSERT_TRUE (usersOwn.create().wasOk());

    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    addUnit (Model::vanta, [] (SimUnitModel::Settings& s)
    {
        s.firmwareMajor = 3;
        s.firmwareMinor = 12;
        s.serial = "~";
    });
    startProgram();

    UserScript user;
    toTheBackup (user)
        .waitUntil ("up to date", [] { return topShows (upToDate); })
        .then ("OK", [] { clickOnTop ("OK"); });
    user.start (walkWaitMs);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    const auto backup = dataDir.getFolder().getChildFile ("Presets/Backup/_/2026-3-1");
    EXPECT_EQ (backup.findChildFiles (juce::File::findFiles, false, "*.cvn").size(), 100);
    EXPECT_EQ (usersOwn.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false),
               juce::Array<juce::File> ({ usersOwn }));
    EXPECT_FALSE (home.getFolder().getChildFile (".partial").exists());
}

TEST_F (FirmwareUpdateWalk, AFileTheUnitCouldNotReadIsRefusedBeforeTheUnitRestarts)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));

    // The service's file names no model the program knows.
    const auto served = web->resolve ("/veldmark_data/rmp/firmware/Vanta_3_25.kfu");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (served.loadFileAsData (bytes));
    bytes[1] = (char) (uint8_t) (171 ^ FirmwarePackages::headerMask);
    ASSERT_TRUE (served.replaceWithData (bytes.getData(), bytes.getSize()));

    auto& unit = addOlderVanta();
    startProgram();

    UserScript user;
    downloadTheOfferedFirmware (user)
        .waitUntil ("the reason", [] { return topShows ("The firmware file is not made for this unit."); });
    user.start (60000);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    // No question, no restart; the window offers the download again.
    EXPECT_FALSE (topShows (question));
    auto* window = topModalWindow();
    ASSERT_NE (window, nullptr);
    auto* download = findButton (*window, "Download");
    ASSERT_NE (download, nullptr);
    EXPECT_TRUE (download->isEnabled());
    // The shell's next ticks, and whatever the writer had to send by then, go by.
    ASSERT_TRUE (MouseDriver::letTicksPass (MainComponent::supervisorPeriodMs, 3));
    ASSERT_TRUE (waitFor ([] { return findUsbWriteThread() == nullptr || ! findUsbWriteThread()->hasPendingRequests(); }));
    EXPECT_EQ (restartsAsked (unit), 0);
    EXPECT_EQ (MainTraitement::getInstance()->mLinkMode.load(), 2);

    ASSERT_TRUE (clickButton (*window, "Later"));
    EXPECT_TRUE (waitFor ([] { return topModalWindow() == nullptr; }))
        << "still open: \"" << topModalWindow()->getName() << "\" " << visibleText (*topModalWindow());
}

TEST_F (FirmwareUpdateWalk, TheUnitPulledWhileTheQuestionIsAskedIsNotRestarted)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    auto& unit = addOlderVanta();
    startProgram();

    UserScript user;
    downloadTheOfferedFirmware (user)
        .waitUntil ("the question", [] { return topShows (question); })
        .then ("pull the unit", [&] { pull (unit); })
        .waitUntil ("the reason", [] { return topShows (UpdateWindow::unitGoneText); });
    user.start (60000);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    // Nothing went to the unit; the firmware waits on the computer to be installed.
    auto* window = topModalWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_NE (findButton (*window, "Install"), nullptr);
    EXPECT_EQ (restartsAsked (unit), 0);
    EXPECT_EQ (MainTraitement::getInstance()->mFirmwareUpdateStart.load(), 0);

    // Plugged back, the program links again; the window still answers.
    ASSERT_TRUE (plugBack (unit));
    ASSERT_TRUE (waitFor ([] { auto* w = findUsbWriteThread(); return w != nullptr && w->connected.load(); }, 15000));
    // The shell has taken in the unit it linked again before the user answers.
    ASSERT_TRUE (waitFor ([this] { return idleText().contains ("Incompatible firmware version"); }, 15000)) << idleText();
    ASSERT_TRUE (clickButton (*window, "Later"));

    // Once the package is in the firmware folder, the shell may go on to say, once, that
    // the linked unit needs it: that window answers Later as well.
    ASSERT_TRUE (waitFor ([] { return topModalWindow() == nullptr || topShows ("is required to run"); }))
        << "still open: \"" << topModalWindow()->getName() << "\" " << visibleText (*topModalWindow());

    if (topShows ("is required to run"))
        clickOnTop ("Later");

    EXPECT_TRUE (waitFor ([] { return topModalWindow() == nullptr; }))
        << "still open: \"" << topModalWindow()->getName() << "\" " << visibleText (*topModalWindow());
    EXPECT_EQ (restartsAsked (unit), 0);
}

TEST_F (FirmwareUpdateWalk, AnotherUnitWrittenByHandAfterAPullInUpdateModeIsToldNothingOfTheFirstOnesUpdate)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    auto& first = addOlderVanta();
    startProgram();

    SimUnitServer* second = nullptr;
    bool upToDateSaid = false;
    juce::String shown;
    juce::String secondSerial;

    UserScript user;
    toTheBackup (user)
        .waitUntil ("the first unit in its update mode", [] { return inUpdateModeAMoment(); })
        .then ("pull it", [&] { pull (first); })
        .waitUntil ("what the pull says", [this, &shown]
        {
            shown = idleText();
            return shown == UpdateModeWatch::leftText (3, false);
        })
        .then ("plug in another unit, in its update mode", [&]
        {
            second = &addUnit (Model::vanta, [] (SimUnitModel::Settings& s)
            {
                s.firmwareMajor = 3;
                s.firmwareMinor = 12;
                s.linkMode = 1;
            });
            second->withModel ([&] (SimUnitModel& m) { secondSerial = m.getSettings().serial; });
        })
        .waitUntil ("the firmware screen of the other unit, waiting for the user", [&]
        {
            auto* screen = screenAs<CorvaneUpdateComponent>();
            return screen != nullptr && screen->isUpdateButtonShown()
                && screen->getStatusText().contains ("Corvane Serial : " + secondSerial);
        })
        .then ("FIRMWARE", [this] { click (*findButton (*screenAs<CorvaneUpdateComponent>(), "Update")); })
        .waitUntil ("the other unit written, restarted and edited", [&]
        {
            // The program's own update may be offered again on the way: not now.
            upToDateSaid = upToDateSaid || topShows ("up-to-date");

            if (topShows (programOffer) || topShows ("up-to-date"))
                clickOnTop (topShows (programOffer) ? "Later" : "OK");

            int landed = 0;
            second->withModel ([&] (SimUnitModel& m) { landed = m.landedCount; });
            return landed == 1 && screenAs<VantaComponent>() != nullptr && topModalWindow() == nullptr;
        });
    user.start (walkWaitMs);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor() << ", shown: " << shown;

    EXPECT_FALSE (upToDateSaid) << "the first unit's update was said of the other one";
    second->withModel ([] (SimUnitModel& m)
    {
        EXPECT_EQ (m.getSettings().firmwareMajor, 3);
        EXPECT_EQ (m.getSettings().firmwareMinor, 25);
    });
    // Nothing went to the first unit, whose update was never written.
    first.withModel ([] (SimUnitModel& m) { EXPECT_EQ (m.landedCount, 0); });
}

// The service's pair for an older KR-404 is named as its firmware screen takes it: offered,
// downloaded, and once the unit is restarted with "PROGRAM" held, written.
TEST_F (FirmwareUpdateWalk, AnOlderKR404IsOfferedWhatItsFirmwareScreenWritesAndTheRoadEndsWritten)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    auto& unit = addUnit (Model::kr404, [] (SimUnitModel::Settings& s)
    {
        s.firmwareMajor = 2;
        s.firmwareMinor = 5;
    });
    startProgram();

    juce::String offered;
    UserScript user;
    user.waitUntil ("the program's offer", [] { return topShows (programOffer); })
        .then ("Later", [] { clickOnTop ("Later"); })
        .waitUntil ("the firmware's offer", [] { return topShows ("firmware version is available for download."); })
        .then ("Download", [&]
        {
            offered = topText();
            clickOnTop ("Download");
        })
        .waitUntil ("the restart with PROGRAM held asked for", [] { return topShows (UpdateWindow::programText); })
        .then ("restart it so", [&] { EXPECT_TRUE (unit.restartInUpdateMode()); })
        .waitUntil ("the firmware written", [this]
        {
            auto* screen = screenAs<CorvaneUpdateComponent>();
            return screen != nullptr && screen->getStatusText() == "Firmware updated. Please restart your Corvane";
        });
    user.start (walkWaitMs);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    EXPECT_TRUE (offered.contains ("The new 3.20 firmware version is available for download.")) << offered;
    const auto binaries = MainTraitement::getInstance()->mBinariesFolder;
    EXPECT_TRUE (binaries.getChildFile ("Corvane_KR404_v3_20.kfa").existsAsFile());

    juce::MemoryBlock served;
    ASSERT_TRUE (web->resolve ("/veldmark_data/rmp/firmware/Corvane_KR404_v3_20.kfb").loadFileAsData (served));
    unit.withModel ([&] (SimUnitModel& m)
    {
        EXPECT_EQ (m.landedCount, 2);
        EXPECT_EQ (m.landed.kind, ReportCodec::Transfer::secondFirmwareImage);
        EXPECT_TRUE (m.landed.bytes == std::vector<uint8_t> (served.begin(), served.end()));
    });
}

//==============================================================================
namespace
{
    /** A pair the service lists, on the computer already but not as the service lists it. */
    struct PairNotAsListed
    {
        const char* name;
        /** The image of the pair that is not as listed, and what was done to it. */
        const char* image;
        std::function<void (juce::MemoryBlock&)> spoil;
    };

    void PrintTo (const PairNotAsListed& c, std::ostream* os) { *os << c.name; }

    class KR404PairOnTheComputer : public FirmwareUpdateWalk,
                                   public ::testing::WithParamInterface<PairNotAsListed>
    {
    };

    const PairNotAsListed pairsNotAsListed[] = {
        { "SecondImageCut", "Corvane_KR404_v3_20.kfb", [] (juce::MemoryBlock& b) { b.setSize (2000); } },
        { "FirstImageChanged", "Corvane_KR404_v3_20.kfa", [] (juce::MemoryBlock& b) { b[1000] = (char) (b[1000] ^ 0x21); } },
    };
}

// A KR-404 below the firmware the program needs, the service's pair on the computer with one
// image cut or changed: the program never offers it to install as it is. It offers the
// download, fetches the image that differs, and once the unit is restarted with "PROGRAM" held
// both images go into it whole.
TEST_P (KR404PairOnTheComputer, IsFetchedAgainAndWrittenWhole)
{
    const auto& row = GetParam();
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    const auto binaries = dataDir.getFolder().getChildFile (FileNames::binariesFolderName);
    ASSERT_TRUE (binaries.createDirectory());

    juce::MemoryBlock served[2];
    const juce::String names[] = { "Corvane_KR404_v3_20.kfa", "Corvane_KR404_v3_20.kfb" };

    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE (web->resolve ("/veldmark_data/rmp/firmware/" + names[i]).loadFileAsData (served[i]));
        auto bytes = served[i];

        if (names[i] == row.image)
            row.spoil (bytes);

        ASSERT_TRUE (binaries.getChildFile (names[i]).replaceWithData (bytes.getData(), bytes.getSize()));
    }

    auto& unit = addUnit (Model::kr404, [] (SimUnitModel::Settings& s)
    {
        s.firmwareMajor = 2;
        s.firmwareMinor = 5;
    });
    web->clearRequestLog();
    startProgram();

    const auto listHeard = [&] { return listNamed (binaries.getChildFile (names[1])); };

    // The windows seen, and those that offered the pair as it is once the list was heard.
    juce::StringArray windowsSeen, offeredAsItIs;
    const auto noteTop = [&]
    {
        if (const auto text = topText(); text.isNotEmpty() && ! windowsSeen.contains (text))
        {
            windowsSeen.add (text);

            if (text.contains ("available on your computer") && listHeard())
                offeredAsItIs.add (text);
        }
    };

    std::vector<uint8_t> firstLanded;
    UserScript user;
    // The program's own offer is declined whenever it comes. On a machine too busy for the list
    // to come within the program's wait, the pair is offered as it is; Install, once the list is
    // heard, holds it against the list and turns the window into the download offer.
    user.waitUntil ("the firmware's offer", [&]
        {
            noteTop();

            if (topShows (programOffer))
                clickOnTop ("Later");
            else if (topShows ("available on your computer") && listHeard())
                clickOnTop ("Install");

            return topShows ("firmware version is available for download.");
        })
        .then ("Download", [] { clickOnTop ("Download"); })
        .waitUntil ("the restart with PROGRAM held asked for", [] { return topShows (UpdateWindow::programText); })
        .then ("restart it so", [&] { EXPECT_TRUE (unit.restartInUpdateMode()); })
        .waitUntil ("the firmware written", [&]
        {
            unit.withModel ([&] (SimUnitModel& m)
            {
                if (m.landedCount == 1 && firstLanded.empty())
                    firstLanded = m.landed.bytes;
            });

            auto* screen = screenAs<CorvaneUpdateComponent>();
            return screen != nullptr && screen->getStatusText() == "Firmware updated. Please restart your Corvane";
        });
    user.start (walkWaitMs);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor() << "; windows: " << windowsSeen.joinIntoString (" | ");

    EXPECT_TRUE (offeredAsItIs.isEmpty()) << offeredAsItIs.joinIntoString (" | ");

    juce::StringArray fetched;

    for (const auto& path : web->getRequestedPaths())
        if (path.startsWith ("/veldmark_data/"))
            fetched.add (path);

    EXPECT_EQ (fetched.joinIntoString (", "), "/veldmark_data/rmp/firmware/" + juce::String (row.image));

    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE (binaries.getChildFile (names[i]).hasIdenticalContentTo (web->resolve ("/veldmark_data/rmp/firmware/" + names[i])))
            << names[i];

    EXPECT_TRUE (firstLanded == std::vector<uint8_t> (served[0].begin(), served[0].end())) << firstLanded.size() << " bytes";
    unit.withModel ([&] (SimUnitModel& m)
    {
        EXPECT_EQ (m.landedCount, 2);
        EXPECT_EQ (m.landed.kind, ReportCodec::Transfer::secondFirmwareImage);
        EXPECT_TRUE (m.landed.bytes == std::vector<uint8_t> (served[1].begin(), served[1].end())) << m.landed.bytes.size() << " bytes";
    });
}

INSTANTIATE_TEST_SUITE_P (EachImage, KR404PairOnTheComputer, ::testing::ValuesIn (pairsNotAsListed),
                          [] (const ::testing::TestParamInfo<PairNotAsListed>& info) { return std::string (info.param.name); });

//==============================================================================
namespace
{
    class PulledUpdate;

    /** The update the user asked for with Help > Check for updates, the cable pulled at one step
        of it: what the program says then, and how the user goes on once it is plugged back.
        The unit's 3.12 is below what the program needs: it is not edited before its update. */
    struct PullCase
    {
        const char* step;
        /** Before the program starts: what makes the step last, or pulls the unit at it. */
        std::function<void (PulledUpdate&, SimUnitServer&)> prepare;
        /** The road to the step, the pull, and what the program says. */
        std::function<void (PulledUpdate&, UserScript&, SimUnitServer&)> toThePull;
        /** Once plugged back: the road on, up to the backup window's "Update", or past it. */
        std::function<void (PulledUpdate&, UserScript&)> afterPlug;
    };

    void PrintTo (const PullCase& c, std::ostream* os) { *os << c.step; }

    class PulledUpdate : public FirmwareUpdateWalk,
                         public ::testing::WithParamInterface<PullCase>
    {
    public:
        void SetUp() override
        {
            FirmwareUpdateWalk::SetUp();
            // Nothing offered unasked: the user starts the check, and starts it again.
            writeProgramFile (FileNames::deviceConfigFileName, "<Duzude Version=\"2\"><UpdateAlert value=\"0\"/></Duzude>");
        }

        StandInServer& service()                      { return web; }
        juce::String idleTextShown() const            { return idleText(); }
        CorvaneUpdateComponent* updateScreen() const  { return screenAs<CorvaneUpdateComponent>(); }
        bool editorAlone() const                      { return screenAs<VantaComponent>() != nullptr && topModalWindow() == nullptr; }
        /** Below the firmware the program needs, the Vanta is linked but not edited. */
        bool incompatibleSaid() const                 { return idleText().startsWith ("Incompatible firmware version."); }

        /** Linked, its preset names in, and no look for units or restart of the link still to
            come (one ends a backup begun meanwhile). */
        static bool linkedAgain()
        {
            constexpr juce::int64 settleMs = 1500;
            auto* writer = findUsbWriteThread();
            auto* reader = findUsbReadThread();
            const auto& c = *MainTraitement::getInstance();
            return writer != nullptr && writer->connected.load() && reader != nullptr && reader->firstReportTime.load() != 0
                && LinkClock::nowMs() - reader->firstReportTime.load() >= settleMs
                && c.mDeviceInfoReceived.load() != 0 && c.mPresetNamesReceived.load() != 0
                && c.mReconnectRequested.load() == 0 && ! c.hasPendingLinkSteps();
        }

        static bool linkLost()
        {
            auto* writer = findUsbWriteThread();
            return writer == nullptr || ! writer->connected.load();
        }

        /** Once linked again, Install in the window back at its start, then the backup's Update. */
        static void installOnceLinked (PulledUpdate&, UserScript& user)
        {
            user.waitUntil ("linked again", [] { return linkedAgain(); })
                .then ("Install", [] { clickOnTop ("Install"); });
            saveAndUpdate (user);
        }

        /** The firmware on the computer, to install: the window back at its start, with the reason. */
        static bool installOfferedWithTheReason()
        {
            auto* top = topModalWindow();
            auto* install = top != nullptr ? findButton (*top, "Install") : nullptr;
            return install != nullptr && install->isShowing() && topShows ("available on your computer")
                && topShows (UpdateWindow::unitGoneText);
        }

        /** Before the first restart into the update mode or the first firmware the unit was sent,
            the presets it was asked for must end with a whole backup and its check (slots 0 to
            99, twice, in order). */
        static ::testing::AssertionResult backupCameFirst (const SimUnitServer& unit)
        {
            constexpr size_t backupAndCheck = 200;
            std::vector<int> slots;

            for (const auto& r : unit.receivedReports())
            {
                const auto header = ReportCodec::decodeTransferHeader (r, 3);
                const bool restart = r[1] == ReportCodec::Type::command && r[2] == ReportCodec::Command::firmwareUpdate;
                const bool firmware = r[1] == ReportCodec::Type::transferHeader && ! header.continuation
                                   && header.request.kind == ReportCodec::Transfer::firmwarePackage;

                if (r[1] == ReportCodec::Type::command && r[2] == ReportCodec::Command::presetRequest)
                    slots.push_back (r[3]);

                if (! restart && ! firmware)
                    continue;

                if (slots.size() < backupAndCheck)
                    return ::testing::AssertionFailure() << (restart ? "restarted" : "firmware sent") << " after "
                                                         << slots.size() << " preset requests";

                for (size_t i = 0; i < backupAndCheck; ++i)
                    if (const auto slot = slots[slots.size() - backupAndCheck + i]; slot != (int) (i % 100))
                        return ::testing::AssertionFailure() << "no whole backup and check right before: request "
                                                             << i << " of them asked for slot " << slot;

                return ::testing::AssertionSuccess();
            }

            return ::testing::AssertionFailure() << "never restarted nor sent a firmware";
        }

        /** The steps: where the cable goes, and the way on once it is back. */
        static std::vector<PullCase> cases()
        {
            return {
            { "download",
              [] (PulledUpdate& walk, SimUnitServer&)
              {
                  walk.service()->setFault ("/veldmark_data/rmp/firmware/Vanta_3_25.kfu", { WebStandIn::FaultKind::slow, 3000 });
              },
              [] (PulledUpdate&, UserScript& user, SimUnitServer& unit)
              {
                  PulledUpdate::downloadTheOfferedFirmware (user)
                      .waitUntil ("the download under way", [] { return getDownloadUpdateThread().isThreadRunning(); })
                      .then ("pull the unit", [u = &unit] { pull (*u); })
                      .waitUntil ("the window says so", [] { return topShows (UpdateWindow::unitGoneWhileDownloadingText); })
                      .waitUntil ("the download done, the firmware to install", [] { return PulledUpdate::installOfferedWithTheReason(); });
              },
              PulledUpdate::installOnceLinked },

            { "question",
              {},
              [] (PulledUpdate&, UserScript& user, SimUnitServer& unit)
              {
                  PulledUpdate::downloadTheOfferedFirmware (user)
                      .waitUntil ("the question", [] { return topShows (question); })
                      .then ("pull the unit", [u = &unit] { pull (*u); })
                      .waitUntil ("back at the firmware to install, with the reason", [] { return PulledUpdate::installOfferedWithTheReason(); });
              },
              PulledUpdate::installOnceLinked },

            { "backup",
              {},
              [] (PulledUpdate&, UserScript& user, SimUnitServer& unit)
              {
                  PulledUpdate::toTheBackup (user)
                      .waitUntil ("presets being saved", [] { return MainTraitement::getInstance()->mBackupSlot.load() >= 10; })
                      .then ("pull the unit", [u = &unit] { pull (*u); })
                      .waitUntil ("the window says so", [] { return topShows (BackupAndMigrateStep1Window::unitGoneText); });
              },
              [] (PulledUpdate&, UserScript& user)
              {
                  user.waitUntil ("linked again", [] { return PulledUpdate::linkedAgain(); })
                      .then ("Update", [] { clickOnTop ("Update"); });
              } },

            { "restart",
              [] (PulledUpdate&, SimUnitServer& unit)
              {
                  // The cable goes as the unit is told to restart, before it has done so.
                  auto once = std::make_shared<std::atomic<bool>> (false);
                  unit.setReportObserver ([u = &unit, once] (const ReportCodec::Report& r)
                  {
                      if (r[1] == ReportCodec::Type::command && r[2] == ReportCodec::Command::firmwareUpdate && ! once->exchange (true))
                          u->vanishAtReport (1);
                  });
              },
              [] (PulledUpdate& walk, UserScript& user, SimUnitServer&)
              {
                  PulledUpdate::toTheBackup (user)
                      .waitUntil ("the unit gone as it is told to restart", [] { return PulledUpdate::linkLost(); })
                      .waitUntil ("what a pull shows", [w = &walk] { return w->idleTextShown() == "Waiting for connection..."; });
              },
              [] (PulledUpdate&, UserScript& user)
              {
                  // Back in normal use with the firmware it had, the firmware on the computer is
                  // offered again (as an update, or as the firmware it needs); its presets were
                  // saved in this run, and the restart is asked for without another backup.
                  user.waitUntil ("the firmware offered again", [] { return topShows (firmwareOnTheComputer) && PulledUpdate::linkedAgain(); })
                      .then ("Install", [] { clickOnTop ("Install"); });
              } },

            { "updateMode",
              {},
              [] (PulledUpdate& walk, UserScript& user, SimUnitServer& unit)
              {
                  // Restarted into its update mode, the unit is pulled before anything is written.
                  PulledUpdate::toTheBackup (user)
                      .waitUntil ("the unit in its update mode", [] { return PulledUpdate::inUpdateModeAMoment(); })
                      .then ("pull the unit", [u = &unit] { pull (*u); })
                      .waitUntil ("what the pull says", [w = &walk]
                          {
                              return w->idleTextShown() == UpdateModeWatch::leftText (3, false);
                          });
              },
              // Back in its update mode, the update goes on by itself.
              [] (PulledUpdate&, UserScript&) {} },

            { "write",
              [] (PulledUpdate&, SimUnitServer& unit)
              {
                  unit.withModel ([] (SimUnitModel& m) { m.transferFault = { SimUnitModel::TransferFault::Kind::vanishAtPiece, 300 }; });
              },
              [] (PulledUpdate& walk, UserScript& user, SimUnitServer& unit)
              {
                  // The window the cut transfer opens, then, once it is closed, the view behind it.
                  PulledUpdate::toTheBackup (user)
                      .waitUntil ("the unit gone while the firmware is written", [] { return PulledUpdate::linkLost(); })
                      .waitUntil ("the window the cut transfer opens", []
                          {
                              return topShows ("The firmware update did not finish. The unit is still in its update mode: "
                                               "reconnect it and run the update again.");
                          })
                      .then ("Close", [] { clickOnTop ("Close"); })
                      .waitUntil ("what the view behind says", [w = &walk]
                          {
                              return topModalWindow() == nullptr
                                  && w->idleTextShown() == "Your Corvane Vanta was disconnected while its firmware was written: "
                                                           "the update did not finish.\nConnect it again in its update mode to write the firmware again.";
                          })
                      .then ("the fault over", [u = &unit] { u->withModel ([] (SimUnitModel& m) { m.transferFault = {}; }); });
              },
              [] (PulledUpdate& walk, UserScript& user)
              {
                  // Back in its update mode: the update screen says what happened and takes Update again.
                  user.waitUntil ("the update screen says so", [w = &walk]
                      {
                          auto* screen = w->updateScreen();
                          return screen != nullptr && screen->getStatusText().contains ("disconnected during the update")
                              && screen->isUpdateButtonShown();
                      })
                      .then ("Update", [w = &walk] { clickButton (*w->updateScreen(), "Update"); });
              } },
            };
        }
    };
}

TEST_P (PulledUpdate, APullAtAnyStepSaysSoAndTheFirmwareGoesOnlyAfterTheBackup)
{
    const auto& row = GetParam();
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web"), 30000));
    auto& unit = addOlderVanta();

    if (row.prepare)
        row.prepare (*this, unit);

    startProgram();
    ASSERT_TRUE (waitFor ([this] { return linkedAgain() && incompatibleSaid(); }, 20000)) << idleText();

    // One script from the check to the end: a window the road opens in a loop of its own is
    // still open when the cable goes, and the road goes on from inside it.
    UserScript user;
    row.toThePull (*this, user, unit);
    user.then ("plug it back", [&unit]
        {
            // As it was; cut off in its update mode, it comes back there.
            unit.setReportObserver ({});
            EXPECT_TRUE (plugBack (unit));
        });
    row.afterPlug (*this, user);
    user.waitUntil ("up to date", [] { return topShows (upToDate); })
        .then ("OK", [] { clickOnTop ("OK"); })
        .waitUntil ("the editor", [this] { return editorAlone(); });
    user.start (walkWaitMs);
    ASSERT_TRUE (chooseMenuItem ("Help", "Check for updates"));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    EXPECT_TRUE (backupCameFirst (unit));
    unit.withModel ([] (SimUnitModel& m)
    {
        EXPECT_EQ (m.getSettings().firmwareMajor, 3);
        EXPECT_EQ (m.getSettings().firmwareMinor, 25);
    });
}

INSTANTIATE_TEST_SUITE_P (EachStep, PulledUpdate, ::testing::ValuesIn (PulledUpdate::cases()),
                          [] (const ::testing::TestParamInfo<PullCase>& info) { return std::string (info.param.step); });

namespace
{
    /** The firmware screen's bar, looked at more often than the screen repaints: its last
        value before the screen went, and whether it ever moved back. The screen takes its bar
        down in its destructor with its own value still there: that value is read then too, if
        the bar was shown or a transfer under way, so a slow machine misses nothing. */
    class BarWatch : private juce::Timer,
                     private juce::ComponentListener
    {
    public:
        explicit BarWatch (std::function<CorvaneUpdateComponent*()> screenToWatch)
            : screen (std::move (screenToWatch))
        {
            startTimer (10);
        }

        ~BarWatch() override
        {
            stopTimer();

            if (bar != nullptr)
                bar->removeComponentListener (this);
        }

        bool seen = false;
        bool movedBack = false;
        double last = 0.0;
        juce::String path;

    private:
        void timerCallback() override
        {
            auto* update = screen();

            if (update == nullptr)
                return;

            watchBarOf (*update);

            if (update->isProgressShown())
                note (update->getProgress());
        }

        void watchBarOf (CorvaneUpdateComponent& update)
        {
            if (&update == watched)
                return;

            if (bar != nullptr)
                bar->removeComponentListener (this);

            watched = &update;
            bar = nullptr;

            for (auto* child : update.getChildren())
                if (auto* progressBar = dynamic_cast<juce::ProgressBar*> (child))
                    bar = progressBar;

            if (bar != nullptr)
                bar->addComponentListener (this);
        }

        void componentBeingDeleted (juce::Component& component) override
        {
            if (&component != bar)
                return;

            // On a slow machine the screen can show the bar, end and go between two of the
            // timer's looks, or even send the whole package between two of its own ticks and
            // never show it: a bar shown, or a transfer under way, has its value read here.
            if (watched != nullptr && (component.isVisible() || watched->getProgress() > 0.0))
                note (watched->getProgress());

            bar = nullptr;
            watched = nullptr;
        }

        void note (double value)
        {
            movedBack = movedBack || (seen && value < last);

            if (value != last || ! seen)
                path << juce::String (value, 2) << " ";

            seen = true;
            last = value;
        }

        std::function<CorvaneUpdateComponent*()> screen;
        CorvaneUpdateComponent* watched = nullptr;
        juce::Component* bar = nullptr;
    };
}

// The unit restarts the moment it has closed the package, its own count stopped short of
// 100 %: the bar still ends full, and stays so until the screen goes (the news that the unit is
// up to date may come while it still shows).
TEST_F (FirmwareUpdateWalk, TheFirmwareBarEndsFullThoughTheUnitRestartsAtOnce)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    auto& unit = addOlderVanta();
    unit.withModel ([] (SimUnitModel& m) { m.lastFirmwarePercent = 95; });
    startProgram();
    BarWatch bar ([this] { return screenAs<CorvaneUpdateComponent>(); });

    UserScript user;
    toTheBackup (user)
        .waitUntil ("up to date", [] { return topShows (upToDate); })
        .then ("OK", [] { clickOnTop ("OK"); })
        .waitUntil ("the firmware screen gone", [this] { return screenAs<CorvaneUpdateComponent>() == nullptr; });
    user.start (walkWaitMs);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    EXPECT_TRUE (bar.seen) << "no transfer on the firmware screen";
    EXPECT_FALSE (bar.movedBack) << bar.path;
    EXPECT_EQ (bar.last, 1.0) << bar.path;
    unit.withModel ([] (SimUnitModel& m) { EXPECT_EQ (m.landedCount, 1); });
}
