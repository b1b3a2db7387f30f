// The backup-and-migrate offer of a Vanta whose firmware is too old, in the real window:
// a Cancel holds for that unit as it is, not for the rest of the run.
#include "support/RealWindowFixture.h"

#include "app/BackupAndMigrateStep1Window.h"
#include "device/FileNames.h"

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

        /** Waits for the offer and answers it with its Cancel button. */
        static void cancelTheOffer (UserScript& user)
        {
            user.waitUntil ("the backup offer", [] { return offer() != nullptr && offer()->mTitleLabel.getText() == "Critical firmware update"; })
                .then ("Cancel", [] { clickButton (*offer(), "Cancel"); })
                .waitUntil ("the offer gone", [] { return offer() == nullptr; });
        }
    };
}

TEST_F (MigrationOffer, ACancelledOfferComesBackForTheUnitPluggedInAgain)
{
    auto& unit = addUnit (Model::vanta, [] (SimUnitModel::Settings& s) { s.firmwareMajor = 2; s.firmwareMinor = 20; });

    UserScript first;
    cancelTheOffer (first);
    first.start();
    startProgram();
    ASSERT_TRUE (first.finish()) << "waiting for " << first.getWaitingFor();

    // The same unit, as it is: not asked again.
    MouseDriver::pump (1500);
    EXPECT_EQ (offer(), nullptr);

    // Plugged in again: a new start for that unit, and the offer with it.
    UserScript second;
    cancelTheOffer (second);
    second.start();
    pull (unit);
    ASSERT_TRUE (waitFor ([this] { return idleText() == "Waiting for connection..."; }, 10000));
    // Out long enough for the program to have looked for units again without it.
    MouseDriver::pump (5000);
    ASSERT_TRUE (plugBack (unit));
    ASSERT_TRUE (second.finish()) << "waiting for " << second.getWaitingFor();
}

TEST_F (MigrationOffer, CheckForUpdatesAfterACancelOffersWhatTheServiceHas)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    writeProgramFile (FileNames::deviceConfigFileName, "<Duzude Version=\"2\"><UpdateAlert value=\"0\"/></Duzude>");
    addUnit (Model::vanta, [] (SimUnitModel::Settings& s) { s.firmwareMajor = 2; s.firmwareMinor = 20; });

    UserScript first;
    cancelTheOffer (first);
    first.start();
    startProgram();
    ASSERT_TRUE (first.finish()) << "waiting for " << first.getWaitingFor();

    // Asked for by the user, the service's offers come, the backup window's first.
    UserScript user;
    user.waitUntil ("an offer", [] { return offer() != nullptr || findWindow ("Update Window") != nullptr; });
    user.start();
    ASSERT_TRUE (chooseMenuItem ("Help", "Check for updates"));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();
    DialogRunner::endAllLoops();
}
