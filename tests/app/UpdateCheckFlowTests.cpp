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

//==============================================================================
namespace
{
    /** What was done to one of the service's firmware files laid on the computer. */
    enum class Spoilt { nothing, cut, changed, absent };

    /** What the unit is offered: the service's firmware to download, or the one on the
        computer to install (as an update, or as the firmware it needs). */
    enum class Offer { download, install, installRequired };

    struct FirmwareOnComputer
    {
        const char* name;
        int model;
        int major, minor;           // the unit's firmware
        const char* spoiltFile;     // one of the model's files, or empty
        Spoilt spoilt;
        bool serviceReached;
        Offer offer;
        const char* fetched;        // what the download fetches; empty: nothing
    };

    void PrintTo (const FirmwareOnComputer& c, std::ostream* os) { *os << c.name; }

    const char* const firstImage = "Corvane_KR404_v3_20.kfa";
    const char* const secondImage = "Corvane_KR404_v3_20.kfb";
    const char* const package = "Vanta_3_25.kfu";

    // The KR-404 needs 3.04 and is at 2.05 or 3.10; the Vanta needs 3.14 and is at 3.12 or 3.20.
    const FirmwareOnComputer firmwareOnComputer[] = {
        { "SecondCutBelowMinimum",    1, 2, 5,  secondImage, Spoilt::cut,     true,  Offer::download,        secondImage },
        { "FirstChangedBelowMinimum", 1, 2, 5,  firstImage,  Spoilt::changed, true,  Offer::download,        firstImage },
        { "FirstAloneBelowMinimum",   1, 2, 5,  secondImage, Spoilt::absent,  true,  Offer::download,        secondImage },
        { "SecondCutAboveMinimum",    1, 3, 10, secondImage, Spoilt::cut,     true,  Offer::download,        secondImage },
        { "FirstChangedAboveMinimum", 1, 3, 10, firstImage,  Spoilt::changed, true,  Offer::download,        firstImage },
        { "FirstAloneAboveMinimum",   1, 3, 10, secondImage, Spoilt::absent,  true,  Offer::download,        secondImage },
        { "WholeBelowMinimum",        1, 2, 5,  "",          Spoilt::nothing, true,  Offer::installRequired, "" },
        { "WholeAboveMinimum",        1, 3, 10, "",          Spoilt::nothing, true,  Offer::install,         "" },
        { "PackageCutBelowMinimum",     3, 3, 12, package, Spoilt::cut,     true, Offer::download,        package },
        { "PackageChangedAboveMinimum", 3, 3, 20, package, Spoilt::changed, true, Offer::download,        package },
        { "PackageWholeBelowMinimum",   3, 3, 12, "",      Spoilt::nothing, true, Offer::installRequired, "" },
        // Without the service's word the files are taken as they are.
        { "SecondCutBelowMinimumServiceAway", 1, 2, 5,  secondImage, Spoilt::cut, false, Offer::installRequired, "" },
        { "SecondCutAboveMinimumServiceAway", 1, 3, 10, secondImage, Spoilt::cut, false, Offer::install,         "" },
        { "PackageCutBelowMinimumServiceAway", 3, 3, 12, package,    Spoilt::cut, false, Offer::installRequired, "" },
    };

    class FirmwareOnComputerOffer : public UpdateCheckFlow,
                                    public ::testing::WithParamInterface<FirmwareOnComputer>
    {
    protected:
        static juce::File served (const juce::String& name)
        {
            return TestDataDir::fixture ("web/veldmark_data/rmp/firmware").getChildFile (name);
        }

        static juce::StringArray filesOf (int model)
        {
            return model == 1 ? juce::StringArray { firstImage, secondImage } : juce::StringArray { package };
        }

        static juce::String offerText (const FirmwareOnComputer& row)
        {
            const juce::String version (row.model == 1 ? "3.20" : "3.25");

            switch (row.offer)
            {
                case Offer::download: return "The new " + version + " firmware version is available for download.";
                case Offer::install:  return "The new " + version + " firmware version is available on your computer.";
                case Offer::installRequired:
                    return "The new " + version + " firmware version is available on your computer and is required to run "
                           "this version of the Corvane Duzude.";
            }

            return {};
        }

        void layFiles (const FirmwareOnComputer& row)
        {
            const auto binaries = controller().mBinariesFolder;
            ASSERT_TRUE (binaries.createDirectory());

            for (const auto& name : filesOf (row.model))
            {
                juce::MemoryBlock bytes;
                ASSERT_TRUE (served (name).loadFileAsData (bytes));

                if (name == row.spoiltFile)
                {
                    if (row.spoilt == Spoilt::absent)
                        continue;

                    if (row.spoilt == Spoilt::cut)
                        bytes.setSize (bytes.getSize() / 2);
                    else if (row.spoilt == Spoilt::changed)
                        bytes[1234] = (char) (bytes[1234] ^ 0x5a);
                }

                ASSERT_TRUE (binaries.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()));
            }
        }

        UpdateWindow* updateWindow() const { return dynamic_cast<UpdateWindow*> (main->getOpenDialog()); }

        /** The supervisor's ticks as the checks end, the program's own offer declined, until a
            firmware window shows. */
        void toTheFirmwareWindow()
        {
            for (int round = 0; round < 20; ++round)
            {
                settle();
                tick();

                if (offeredText().contains ("Corvane Duzude is available"))
                    pressLater();
                else if (offeredText().contains ("firmware version"))
                    return;
            }
        }

        juce::StringArray fetched() const
        {
            juce::StringArray paths;

            if (standIn.operator->() != nullptr)
                for (const auto& path : standIn->getRequestedPaths())
                    if (path.startsWith ("/veldmark_data/"))
                        paths.add (path.fromLastOccurrenceOf ("/", false, false));

            return paths;
        }
    };
}

// The service's list names the firmware the unit is offered, and the files on the computer are
// not what it names: whether the unit is below the firmware the program needs or above it,
// the firmware is offered for download and only the file that differs comes; files as the list
// names them are offered to install with nothing fetched. Without the service, the files on
// the computer are taken as they are.
TEST_P (FirmwareOnComputerOffer, IsOfferedToInstallOnlyAsTheListNamesIt)
{
    const auto& row = GetParam();
    layFiles (row);
    ASSERT_FALSE (HasFatalFailure());
    controller().mUpdateAlert = 1;

    if (! row.serviceReached)
        standIn.stop();

    connect ({ row.model, "U1", "Rig", 2, row.major, row.minor });
    toTheFirmwareWindow();
    ASSERT_EQ (offeredText(), offerText (row));

    auto* window = updateWindow();
    ASSERT_NE (window, nullptr);

    if (row.offer == Offer::download)
    {
        window->buttonClicked (&window->mActionButton);
        settle();
        pump();
    }

    EXPECT_EQ (fetched().joinIntoString (", "), row.fetched);

    if (row.offer == Offer::download)
        for (const auto& name : filesOf (row.model))
            EXPECT_TRUE (controller().mBinariesFolder.getChildFile (name).hasIdenticalContentTo (served (name))) << name;

    // Whatever the download went on to (a question, the wait for the unit), the window goes.
    for (int i = 0; i < 3 && main->getOpenDialog() != nullptr; ++i)
    {
        if (auto* open = updateWindow())
            open->buttonClicked (&open->mLaterButton);
        else
            main->getOpenDialog()->exitModalState (0);

        pump();
    }
}

INSTANTIATE_TEST_SUITE_P (EachCase, FirmwareOnComputerOffer, ::testing::ValuesIn (firmwareOnComputer),
                          [] (const ::testing::TestParamInfo<FirmwareOnComputer>& info) { return std::string (info.param.name); });
