// Windows about the linked unit go with it, in the real window: a KR-404's firmware offer
// closes as its Later would when the unit is pulled; the instruction to restart the unit with
// "PROGRAM" held lasts through that restart, and goes when another unit takes the socket.
#include "support/RealWindowFixture.h"

#include "app/UpdateWindow.h"
#include "device/FileNames.h"
#include "screens/CorvaneUpdateComponent.h"
#include "screens/kr/KRComponent.h"
#include "usb/ReportCodec.h"
#include "web/DownloadUpdateThread.h"

using Model = SimUnitModel::Model;

namespace
{
    const juce::String programOffer ("Corvane Duzude is available for download.");
    const juce::String packageOffer ("The new 3.30 firmware version is available on your computer.");
    const juce::String waitingText ("Waiting for connection...");

    class KRFirmwareOffer : public RealWindowFixture
    {
    protected:
        void SetUp() override
        {
            RealWindowFixture::SetUp();
            writeProgramFile (FileNames::deviceConfigFileName, "<Duzude Version=\"2\"><UpdateAlert value=\"1\"/></Duzude>");

            // The user's own package, newer than the unit's 3.20; the service offers nothing newer.
            const auto binaries = dataDir.getFolder().getChildFile (FileNames::binariesFolderName);
            ASSERT_TRUE (binaries.createDirectory());
            ASSERT_TRUE (binaries.getChildFile ("Corvane_KR404_v3_30.kfa").replaceWithText ("first image"));
            ASSERT_TRUE (binaries.getChildFile ("Corvane_KR404_v3_30.kfb").replaceWithText ("second image"));
        }

        static bool topShows (const juce::String& text)
        {
            auto* top = topModalWindow();
            return top != nullptr && visibleText (*top).contains (text);
        }

        static void clickOnTop (const juce::String& button)
        {
            if (auto* top = topModalWindow())
                clickButton (*top, button);
        }

        /** The KR-404 linked, the program's offer declined, the package offered; then what the
            user does with it (nothing more when empty). */
        SimUnitServer* reachThePackageOffer (const juce::String& thenPress = {})
        {
            if (! startWeb (TestDataDir::fixture ("web")))
                return nullptr;

            auto& unit = addUnit (Model::kr404);
            startProgram();

            UserScript user;
            user.waitUntil ("the program's offer", [] { return topShows (programOffer); })
                .then ("Later", [] { clickOnTop ("Later"); })
                .waitUntil ("the package's offer", [] { return topShows (packageOffer); });

            if (thenPress.isNotEmpty())
                user.then (thenPress, [thenPress] { clickOnTop (thenPress); })
                    .waitUntil ("the instruction", [] { return topShows (UpdateWindow::programText); });

            user.start (60000);

            if (! user.finish())
            {
                ADD_FAILURE() << "waiting for " << user.getWaitingFor();
                return nullptr;
            }

            return &unit;
        }

        /** Returns once the update checks have ended and the shell has had its ticks to offer
            what they found, or to close what no longer holds. */
        static bool letOffersBeMade()
        {
            return waitFor ([] { return ! getDownloadUpdateThread().isThreadRunning(); }, 30000)
                && MouseDriver::letTicksPass (MainComponent::supervisorPeriodMs, 3);
        }

        static int restartsAsked (const SimUnitServer& unit)
        {
            int count = 0;

            for (const auto& r : unit.receivedReports())
                count += r[1] == ReportCodec::Type::command && r[2] == ReportCodec::Command::firmwareUpdate ? 1 : 0;

            return count;
        }
    };
}

TEST_F (KRFirmwareOffer, TheOfferClosesAsLaterWhenItsUnitIsPulled)
{
    auto* unit = reachThePackageOffer();
    ASSERT_NE (unit, nullptr);

    pull (*unit);
    ASSERT_TRUE (waitFor ([this] { return topModalWindow() == nullptr && idleText() == waitingText; }))
        << (topModalWindow() != nullptr ? visibleText (*topModalWindow()) : idleText());
    EXPECT_EQ (getDownloadUpdateThread().getFirmwareItem (0).state.load(), DownloadItem::declined);

    // Back, the unit is edited; the offer it had is not made again, as after Later.
    ASSERT_TRUE (plugBack (*unit));
    ASSERT_NE (waitForScreen<KRComponent>(), nullptr) << idleText();
    ASSERT_TRUE (letOffersBeMade());
    EXPECT_EQ (topModalWindow(), nullptr) << visibleText (*topModalWindow());
    EXPECT_EQ (restartsAsked (*unit), 0);
}

TEST_F (KRFirmwareOffer, TheRestartInstructionGoesWhenAnotherUnitTakesTheSocket)
{
    auto* unit = reachThePackageOffer ("Install");
    ASSERT_NE (unit, nullptr);

    // Pulled: the restart the window asks for takes the unit away, and the window stays.
    pull (*unit);
    ASSERT_TRUE (waitFor ([this] { return idleText() == waitingText; }));
    ASSERT_TRUE (letOffersBeMade());
    ASSERT_TRUE (topShows (UpdateWindow::programText));

    // An Orrel in the same socket: its editor, and nothing left of the KR-404's instruction.
    SimUnitModel::Settings orrel;
    orrel.model = Model::orrel;
    orrel.serial = "RW9";
    units.push_back (std::make_unique<SimUnitServer> (orrel, unit->getSocketPath()));
    ASSERT_TRUE (units.back()->start());

    ASSERT_TRUE (waitFor ([this] { return screenAs<KRComponent>() != nullptr && window().getName().startsWith ("Corvane Orrel"); }, 20000))
        << window().getName() << " / " << idleText();
    EXPECT_TRUE (waitFor ([] { return topModalWindow() == nullptr; }))
        << visibleText (*topModalWindow());
    EXPECT_EQ (MainTraitement::getInstance()->mFirmwareUpdateStart.load(), 0);
}

TEST_F (KRFirmwareOffer, TheSameUnitRestartedWithProgramHeldTakesTheFirmware)
{
    auto* unit = reachThePackageOffer ("Install");
    ASSERT_NE (unit, nullptr);

    ASSERT_TRUE (unit->restartInUpdateMode());
    ASSERT_TRUE (waitFor ([this] { return screenAs<CorvaneUpdateComponent>() != nullptr && topModalWindow() == nullptr; }, 20000))
        << idleText();
    EXPECT_TRUE (waitFor ([unit] { int landed = 0; unit->withModel ([&] (SimUnitModel& m) { landed = m.landedCount; }); return landed >= 2; },
                          20000));
}
