// An older Vanta's firmware update as a new user takes it in the real window, against the
// simulated unit and the web stand-in: offered, downloaded, backed up, written, and said to
// be up to date only once the unit reports the new version; a file the unit could not read
// refused before the unit is restarted; the unit pulled while the question is asked.
#include "support/RealWindowFixture.h"

#include "device/FileNames.h"
#include "device/FirmwarePackages.h"
#include "screens/CorvaneUpdateComponent.h"
#include "screens/vanta/VantaComponent.h"
#include "usb/ReportCodec.h"
#include "usb/USBThread.h"

using Model = SimUnitModel::Model;

namespace
{
    const juce::String programOffer ("Corvane Duzude is available for download.");
    const juce::String firmwareOffer ("The new 3.25 firmware version is available for download.");
    const juce::String question ("Firmware update : Do you want to proceed ?");
    const juce::String upToDate ("Your Corvane Vanta is now up-to-date!!");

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

        /** What the topmost window shows, or "" with none. */
        static juce::String topText()
        {
            auto* top = topModalWindow();
            return top != nullptr ? visibleText (*top) : juce::String();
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
    user.start (180000);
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
    MouseDriver::pump (500);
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
        .waitUntil ("the link gone", [] { auto* w = findUsbWriteThread(); return w == nullptr || ! w->connected.load(); })
        .then ("OK", [] { clickOnTop ("OK"); })
        .waitUntil ("the reason", [] { return topShows ("Your Corvane is not connected."); });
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

namespace
{
    /** The firmware screen's bar, looked at more often than the screen repaints: its last
        value before the screen went, and whether it ever moved back. */
    class BarWatch : private juce::Timer
    {
    public:
        explicit BarWatch (std::function<CorvaneUpdateComponent*()> screenToWatch)
            : screen (std::move (screenToWatch))
        {
            startTimer (10);
        }

        ~BarWatch() override { stopTimer(); }

        bool seen = false;
        bool movedBack = false;
        double last = 0.0;
        juce::String path;

    private:
        void timerCallback() override
        {
            auto* update = screen();

            if (update == nullptr || ! update->isProgressShown())
                return;

            const auto value = update->getProgress();
            movedBack = movedBack || (seen && value < last);

            if (value != last || ! seen)
                path << juce::String (value, 2) << " ";

            seen = true;
            last = value;
        }

        std::function<CorvaneUpdateComponent*()> screen;
    };
}

// The unit restarts the moment it has closed the package, its own count stopped short of
// 100 %: the bar still ends full, and stays so until the screen goes.
TEST_F (FirmwareUpdateWalk, TheFirmwareBarEndsFullThoughTheUnitRestartsAtOnce)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    auto& unit = addOlderVanta();
    unit.withModel ([] (SimUnitModel& m) { m.lastFirmwarePercent = 95; });
    startProgram();
    BarWatch bar ([this] { return screenAs<CorvaneUpdateComponent>(); });

    UserScript user;
    downloadTheOfferedFirmware (user)
        .waitUntil ("the question", [] { return topShows (question); })
        .then ("OK", [] { clickOnTop ("OK"); })
        .waitUntil ("the backup window", [] { return topShows ("Critical firmware update"); })
        .then ("Update", [] { clickOnTop ("Update"); })
        .waitUntil ("the firmware screen gone", [this, &bar] { return bar.seen && screenAs<CorvaneUpdateComponent>() == nullptr; });
    user.start (180000);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    EXPECT_FALSE (bar.movedBack) << bar.path;
    EXPECT_EQ (bar.last, 1.0) << bar.path;
    unit.withModel ([] (SimUnitModel& m) { EXPECT_EQ (m.landedCount, 1); });
}
