// The backup-and-migrate offer of a Vanta whose firmware is too old, in the real window:
// a Cancel holds for that unit as it is, not for the rest of the run.
#include "support/RealWindowFixture.h"

#include "app/BackupAndMigrateStep1Window.h"
#include "device/FileNames.h"
#include "device/FirmwarePackages.h"
#include "device/MainTraitement.h"

using Model = SimUnitModel::Model;

namespace
{
    class MigrationOffer : public RealWindowFixture
    {
    protected:
        static BackupAndMigrateStep1Window* offer()
        {
            return dynamic_cast<BackupAndMigrateStep1Window*> (topModalWindow());
        }

        static int backupWindowsOpen()
        {
            auto& desktop = juce::Desktop::getInstance();
            int open = 0;

            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (dynamic_cast<BackupAndMigrateStep1Window*> (desktop.getComponent (i)) != nullptr)
                    ++open;

            return open;
        }

        /** Waits for the offer and answers it with its Cancel button. */
        static void cancelTheOffer (UserScript& user)
        {
            user.waitUntil ("the backup offer", [] { return offer() != nullptr && offer()->mTitleLabel.getText() == "Critical firmware update"; })
                .then ("Cancel", [] { clickButton (*offer(), "Cancel"); })
                .waitUntil ("the offer gone", [] { return offer() == nullptr; });
        }

        /** A Vanta on a firmware old enough for the offer. */
        SimUnitServer& addOldVanta()
        {
            return addUnit (Model::vanta, [] (SimUnitModel::Settings& s) { s.firmwareMajor = 2; s.firmwareMinor = 20; });
        }

        /** Starts the program and cancels the offer it makes as the unit links. */
        ::testing::AssertionResult startAndCancelTheOffer()
        {
            UserScript first;
            cancelTheOffer (first);
            first.start();
            startProgram();

            if (! first.finish())
                return ::testing::AssertionFailure() << "waiting for " << first.getWaitingFor();

            return ::testing::AssertionSuccess();
        }
    };
}

TEST_F (MigrationOffer, ACancelledOfferComesBackForTheUnitPluggedInAgain)
{
    auto& unit = addOldVanta();
    ASSERT_TRUE (startAndCancelTheOffer());

    // The same unit, as it is: not asked again on the shell's next ticks.
    ASSERT_TRUE (MouseDriver::letTicksPass (MainComponent::supervisorPeriodMs, 3));
    EXPECT_EQ (offer(), nullptr);

    // Plugged in again: a new start for that unit, and the offer with it.
    UserScript second;
    cancelTheOffer (second);
    second.start();
    pull (unit);
    ASSERT_TRUE (waitFor ([this] { return idleText() == "Waiting for connection..."; }, 10000));
    // Out until the program has looked for units again, found none and let the unit go.
    ASSERT_TRUE (waitFor ([] { return MainTraitement::getInstance()->mProductType.load() == 0; }, 15000));
    ASSERT_TRUE (plugBack (unit));
    ASSERT_TRUE (second.finish()) << "waiting for " << second.getWaitingFor();
}

TEST_F (MigrationOffer, CheckForUpdatesAfterACancelOffersWhatTheServiceHas)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    writeProgramFile (FileNames::deviceConfigFileName, "<Duzude Version=\"2\"><UpdateAlert value=\"0\"/></Duzude>");
    addOldVanta();
    ASSERT_TRUE (startAndCancelTheOffer());

    // Asked for by the user, the offers come again: the firmware's backup window, the
    // service's firmware and the program's own update, in the order the shell's tick and the
    // service's answer take. They may open while the menu's click is still being handled: the
    // script answers each as a user does (closed any other way, the backup window would come
    // back on the next tick), or the click would never return.
    auto anOfferOpen = [] { return offer() != nullptr || findWindow ("Update Window") != nullptr; };
    auto answerAnOffer = []
    {
        if (offer() != nullptr)
            clickButton (*offer(), "Cancel");
        else if (auto* update = findWindow ("Update Window"))
            clickButton (*update, "Later");
    };
    bool clickReturned = false;

    UserScript user;
    user.waitUntil ("an offer", anOfferOpen)
        .waitUntil ("each offer answered, the menu's click returned", [&]
        {
            answerAnOffer();
            return clickReturned && ! anOfferOpen();
        });
    user.start();
    ASSERT_TRUE (chooseMenuItem ("Help", "Check for updates"));
    clickReturned = true;
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();
}

TEST_F (MigrationOffer, UpdateFirmwareAfterACancelOpensOneBackupWindowThatStays)
{
    // The Update menu is there for a user with the advanced setting.
    writeProgramFile (FileNames::deviceConfigFileName, "<Duzude Version=\"2\"><Advanced/></Duzude>");
    addOldVanta();
    ASSERT_TRUE (startAndCancelTheOffer());

    auto& controller = *MainTraitement::getInstance();
    const uint8_t image[64] {};
    const auto package = FirmwarePackages::makePackage (3, { 3, 25 }, image, sizeof (image));
    ASSERT_TRUE (controller.mBinariesFolder.createDirectory());
    ASSERT_TRUE (controller.mBinariesFolder.getChildFile ("Vanta_3_25.kfu").replaceWithData (package.getData(), package.getSize()));

    // The user asks for the update: the backup window opens and stays the one open, while the
    // shell's ticks go on behind it.
    BackupAndMigrateStep1Window* asked = nullptr;
    std::unique_ptr<MouseDriver::TickCounter> ticks;
    bool stayed = false;
    UserScript user;
    user.waitUntil ("the backup window", [] { return offer() != nullptr; })
        .then ("note it", [&] { asked = offer(); ticks = std::make_unique<MouseDriver::TickCounter> (MainComponent::supervisorPeriodMs); })
        .waitUntil ("a few ticks", [&] { return ticks->fired >= 5; })
        .then ("look and close it", [&] { stayed = offer() == asked && backupWindowsOpen() == 1; DialogRunner::endAllLoops(); });
    user.start();
    ASSERT_TRUE (chooseMenuItem ("Update", "Update firmware"));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();
    EXPECT_TRUE (stayed) << "another backup window took the place of the one asked for";
}
