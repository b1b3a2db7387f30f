// Help -> "Check for updates" against the web stand-in: the account check, the update
// list, the firmware offer and its download, and the answer when the service is away.
#include "app/ShellFixture.h"

#include "app/ShellWindows.h"
#include "app/UpdateWindow.h"
#include "ui/CheckInternetWindow.h"
#include "web/ConnectThread.h"
#include "web/DownloadUpdateThread.h"
#include "support/StandInServer.h"

namespace
{
    enum { helpMenu = 6 };

    class UpdateCheckFlow : public ShellFixture
    {
    protected:
        void SetUp() override
        {
            ShellFixture::SetUp();
            ASSERT_TRUE (standIn.start (TestDataDir::fixture ("web"), 2000));
            standIn.pointWebAddresses();
            resetItems();
        }

        void TearDown() override
        {
            getConnectThread().stopThread (5000);
            getDownloadUpdateThread().stopThread (5000);
            resetItems();
            standIn.stop();
            ShellFixture::TearDown();
        }

        static void resetItems()
        {
            auto& updates = getDownloadUpdateThread();
            const juce::ScopedLock sl (updates.itemLock);
            updates.programItem = {};
            updates.firmwareItems = {};
            updates.cabinetItems.clear();
        }

        /** Lets the web threads finish and their reports reach the message thread. The end of
            one can start the other, from a message it posts: done once a round of messages
            leaves both at rest. */
        void settle()
        {
            const auto atRest = [] { return ! getConnectThread().isThreadRunning() && ! getDownloadUpdateThread().isThreadRunning(); };

            for (int round = 0; round < 20; ++round)
            {
                ASSERT_TRUE (MouseDriver::waitFor (atRest, 10000));
                pump();

                if (atRest())
                    return;
            }

            FAIL() << "the web threads keep starting each other";
        }

        juce::String offeredText() const
        {
            auto* dialog = main->getOpenDialog();
            return dialog == nullptr ? juce::String ("(none)") : ShellWindows::getMessageText (*dialog);
        }

        void pressLater()
        {
            auto* window = dynamic_cast<UpdateWindow*> (main->getOpenDialog());
            ASSERT_NE (window, nullptr);
            window->buttonClicked (&window->mLaterButton);
            pump();
        }

        StandInServer standIn;
    };
}

TEST_F (UpdateCheckFlow, CheckForUpdatesOffersTheFirmwareAndItsDownloadLandsVerified)
{
    connect ({ 3, "V1", "Rig", 2, 3, 12 });
    controller().storeAcceptedLogin ("me+shop@example.com", "secret pass");
    tick();
    standIn->clearRequestLog();

    main->menuItemSelected (3, helpMenu);
    settle();

    // The account check, then the update list beside the connection test, in either order.
    const auto log = standIn->getRequestLog();
    ASSERT_GE (log.size(), 3);
    EXPECT_TRUE (log[0].startsWith ("GET /modules/riDodudare/api.php?opt=iul&device=remote&ver=3.2.0.0"
                                    "&login=me%2Bshop%40example.com&pwdR=")) << log.joinIntoString ("\n");
    const juce::StringArray next { log[1], log[2] };
    EXPECT_TRUE (next.contains ("GET /modules/riDodudare/api.php?device=remote&ver=3.2.0.0&opt=ti HTTP/1.1")) << next.joinIntoString ("\n");
    EXPECT_TRUE (next[0].startsWith ("GET /modules/riDodudare/update.php?device=remote404&ver=3.2.0.0&login=me%2Bshop%40example.com ")
                 || next[1].startsWith ("GET /modules/riDodudare/update.php?device=remote404&ver=3.2.0.0&login=me%2Bshop%40example.com "))
        << next.joinIntoString ("\n");

    // The program's offer comes first; declined, the firmware's follows.
    main->updateThreadFinished();
    tick();
    EXPECT_TRUE (offeredText().endsWith (" Corvane Duzude is available for download.")) << offeredText();
    pressLater();
    main->updateThreadFinished();
    tick();
    EXPECT_EQ (offeredText(), "The new 3.25 firmware version is available for download.");
    pressLater();

    auto& updates = getDownloadUpdateThread();
    {
        const juce::ScopedLock sl (updates.itemLock);
        updates.firmwareItems[0].state = DownloadItem::newerAvailable;
    }
    updates.requestFirmwareDownload();
    updates.start();
    settle();

    const auto image = controller().mBinariesFolder.getChildFile ("Vanta_3_25.kfu");
    EXPECT_EQ (updates.getFirmwareItem (0).state.load(), DownloadItem::verified);
    EXPECT_TRUE (image.hasIdenticalContentTo (TestDataDir::fixture ("web/veldmark_data/rmp/firmware/Vanta_3_25.kfu")));
}

TEST_F (UpdateCheckFlow, WithTheServiceAwayItSaysNoInternetConnection)
{
    connect ({ 3, "V1", "Rig", 2, 3, 12 });
    tick();
    standIn->stop();

    main->menuItemSelected (3, helpMenu);
    settle();
    tick();

    EXPECT_EQ (main->getLastDialogCode(), 6);
    auto* check = dynamic_cast<CheckInternetWindow*> (main->getOpenDialog());
    ASSERT_NE (check, nullptr);
    EXPECT_EQ (check->mTitleLabel.getText(), "No Internet connection found");
    main->getOpenDialog()->exitModalState (0);
    pump();
}
