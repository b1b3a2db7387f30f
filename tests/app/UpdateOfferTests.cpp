// The supervisor's update offers: which window, in which order, and once.
#include "app/ShellFixture.h"

#include "app/ShellWindows.h"
#include "app/UpdateWindow.h"
#include "app/BackupAndMigrateStep1Window.h"
#include "app/DownloadMissingCabWindow.h"
#include "device/FirmwarePackages.h"
#include "ui/DialogRunner.h"

namespace
{
    class UpdateOffers : public ShellFixture
    {
    protected:
        void SetUp() override
        {
            ShellFixture::SetUp();
            clearOffers();
        }

        void TearDown() override
        {
            // Only the offers: the shell itself is taken down by its own fixture.
            clearOffers();
            ShellFixture::TearDown();
        }

        static void clearOffers()
        {
            auto& updates = getDownloadUpdateThread();
            const juce::ScopedLock sl (updates.itemLock);
            updates.programItem = {};
            updates.firmwareItems = {};
            updates.cabinetItems.clear();
        }

        juce::String offeredText() const
        {
            auto* dialog = main->getOpenDialog();
            return dialog == nullptr ? juce::String ("(none)") : ShellWindows::getMessageText (*dialog);
        }

        /** A few supervisor ticks: a unit found again shows the idle view for one first. */
        void settleTicks()
        {
            for (int i = 0; i < 3; ++i)
                tick();
        }

        /** "Later" (or "OK"), which declines an update offer; other windows just close. */
        void decline()
        {
            ASSERT_NE (main->getOpenDialog(), nullptr);

            if (auto* window = dynamic_cast<UpdateWindow*> (main->getOpenDialog()))
                window->buttonClicked (&window->mLaterButton);
            else
                main->getOpenDialog()->exitModalState (0);

            pump();
        }
    };
}

TEST_F (UpdateOffers, ProgramFirstThenFirmwareOnALaterTick)
{
    connect ({ 1 });
    tick();
    auto& updates = getDownloadUpdateThread();
    updates.programItem.state = DownloadItem::newerAvailable;
    updates.firmwareItems[0].state = DownloadItem::newerAvailable;
    main->updateThreadFinished();

    tick();
    EXPECT_TRUE (offeredText().endsWith (" Corvane Duzude is available for download.")) << offeredText();

    // Nothing more while the offer is up.
    tick();
    decline();
    EXPECT_EQ (updates.programItem.state, DownloadItem::declined);

    tick();
    EXPECT_TRUE (offeredText().endsWith (" firmware version is available for download.")) << offeredText();
    decline();

    tick();
    EXPECT_EQ (main->getOpenDialog(), nullptr);
    EXPECT_FALSE (main->isUpdateReady());
}

TEST_F (UpdateOffers, NothingNewIsReportedOnlyForACheckTheUserStarted)
{
    connect ({ 1 });
    tick();

    // An automatic check that finds nothing shows nothing.
    main->updateThreadFinished();
    tick();
    EXPECT_EQ (main->getOpenDialog(), nullptr);
    EXPECT_FALSE (main->isUpdateReady());

    // A check the user started: once the server has answered, "No update available." once.
    getConnectThread().state = ConnectThread::finished;
    getConnectThread().result = ConnectThread::accepted;
    main->connectThreadFinished (0);
    pump();
    getDownloadUpdateThread().stopThread (2000);
    pump();
    main->updateThreadFinished();
    tick();
    EXPECT_EQ (offeredText(), "No update available.");
    EXPECT_EQ (main->getManualUpdateCheck(), 0);
    decline();

    main->updateThreadFinished();
    tick();
    EXPECT_EQ (main->getOpenDialog(), nullptr);
}

TEST_F (UpdateOffers, LocalFirmwarePackageIsOfferedWithItsVersion)
{
    connect ({ 6, "O1", "Rig", 2, 3, 20 });
    tick();
    auto binaries = controller().mBinariesFolder;
    binaries.createDirectory();
    binaries.getChildFile ("Corvane_Orrel_v3_25.kfa").replaceWithText ("a");
    binaries.getChildFile ("Corvane_Orrel_v3_25.kfb").replaceWithText ("b");
    main->updateThreadFinished();

    tick();
    EXPECT_EQ (offeredText(), "The new 3.25 firmware version is available on your computer.");
    EXPECT_EQ (getDownloadUpdateThread().firmwareItems[0].version, "3.25");
    decline();
}

TEST_F (UpdateOffers, NoOffersWhileLoadingCabinetsOrMigrating)
{
    connect ({ 1 });
    tick();
    getDownloadUpdateThread().programItem.state = DownloadItem::newerAvailable;

    for (int migration : { 1, 2, 6, 7, 8 })
    {
        controller().mMigrationStep = migration;
        main->updateThreadFinished();
        tick();
        EXPECT_EQ (main->getOpenDialog(), nullptr) << "migration step " << migration;
    }

    controller().mMigrationStep = 0;
    controller().mLaunchedForUnit = 1;
    tick();
    EXPECT_EQ (main->getOpenDialog(), nullptr);

    controller().mLaunchedForUnit = 0;
    tick();
    EXPECT_NE (main->getOpenDialog(), nullptr);
    decline();
}

TEST_F (UpdateOffers, MissingCabinetsWaitForAWorkingView)
{
    connect ({ 1 }, false);
    getUsbReadThread (false)->firstReportTime = LinkClock::nowMs();
    auto& updates = getDownloadUpdateThread();

    {
        const juce::ScopedLock sl (updates.itemLock);
        updates.cabinetItems.add (DownloadItem { DownloadItem::cabinet });
    }

    main->updateThreadFinished();
    getUsbReadThread (false)->firstReportTime = 0;
    tick();
    EXPECT_EQ (main->getOpenDialog(), nullptr);

    // Offered once a working view is in place, and only once.
    connect ({ 1 });
    tick();
    tick();
    EXPECT_NE (dynamic_cast<DownloadMissingCabWindow*> (main->getOpenDialog()), nullptr);
    EXPECT_EQ (controller().mMissingCabinetWindowShown.load(), 1);
    decline();
    main->updateThreadFinished();
    tick();
    EXPECT_EQ (main->getOpenDialog(), nullptr);
}

TEST_F (UpdateOffers, UpToDateOnlyOnceTheUnitReportsItsNewFirmware)
{
    connect ({ 3, "V1", "Rig", 2, 3, 12 });
    tick();
    auto& c = controller();
    const uint8_t image[64] {};
    const auto package = FirmwarePackages::makePackage (3, { 3, 25 }, image, sizeof (image));
    ASSERT_TRUE (c.mBinariesFolder.createDirectory());
    ASSERT_TRUE (c.mBinariesFolder.getChildFile ("Vanta_3_25.kfu").replaceWithData (package.getData(), package.getSize()));

    juce::StringArray titles;
    const auto recordBackupWindow = [&titles]
    {
        DialogRunner::scriptAction ([&titles] (juce::Component& window)
        {
            if (auto* backup = dynamic_cast<BackupAndMigrateStep1Window*> (&window))
                titles.add (backup->mTitleLabel.getText());

            window.exitModalState (1);
        });
    };

    // The backup is done and the restart asked for: the unit has not restarted yet.
    c.noteMigrationBackupVerified();
    ASSERT_EQ (c.requestFirmwareUpdateMode(), MainTraitement::FirmwareRestart::requested);
    c.mMigrationStep = 7;
    recordBackupWindow();
    settleTicks();
    EXPECT_TRUE (titles.isEmpty()) << titles.joinIntoString (", ");
    EXPECT_EQ (c.mMigrationStep.load(), 7);

    // In its update mode: the update screen, which takes the request.
    connect ({ 3, "V1", "Rig", 1, 3, 12 });
    settleTicks();
    EXPECT_EQ (currentViewName(), "CorvaneUpdateComponent");
    EXPECT_EQ (c.mFirmwareUpdateStart.load(), 0);
    EXPECT_TRUE (titles.isEmpty());

    // Back with the firmware it had: nothing was installed; no success, and the step goes back.
    connect ({ 3, "V1", "Rig", 2, 3, 12 });
    settleTicks();
    EXPECT_TRUE (titles.isEmpty()) << titles.joinIntoString (", ");
    EXPECT_EQ (c.mMigrationStep.load(), 0);

    // Asked again, and back with 3.25: now the window says it.
    ASSERT_EQ (c.requestFirmwareUpdateMode(), MainTraitement::FirmwareRestart::requested);
    c.mMigrationStep = 7;
    connect ({ 3, "V1", "Rig", 1, 3, 12 });
    settleTicks();
    connect ({ 3, "V1", "Rig", 2, 3, 25 });
    settleTicks();
    ASSERT_EQ (titles.size(), 1);
    EXPECT_EQ (titles[0], "Your Corvane Vanta is now up-to-date!!");
    EXPECT_EQ (c.mMigrationStep.load(), 9);
    DialogRunner::clearScript();
}
