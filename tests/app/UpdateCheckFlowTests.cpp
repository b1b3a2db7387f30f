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
    /** What the KR-404's firmware pair on the computer is, beside the service's 3.20 pair. */
    enum class Laid { whole, secondCut, firstChanged, firstAlone };

    struct PairOnComputer
    {
        const char* name;
        Laid laid;
        int minor;              // the unit's 3.x, or 2.05 with minor 5 and major 2
        int major;
        bool serviceReached;
        const char* offer;
        const char* fetched;    // the image the download fetches; empty: nothing
    };

    void PrintTo (const PairOnComputer& c, std::ostream* os) { *os << c.name; }

    const char* const toDownload = "The new 3.20 firmware version is available for download.";
    const char* const onComputer = "The new 3.20 firmware version is available on your computer.";
    const char* const required = "The new 3.20 firmware version is available on your computer and is required to run this version of the Corvane Duzude.";
    const char* const firstImage = "Corvane_KR404_v3_20.kfa";
    const char* const secondImage = "Corvane_KR404_v3_20.kfb";

    const PairOnComputer pairsOnComputer[] = {
        { "SecondCutBelowMinimum",    Laid::secondCut,    5,  2, true,  toDownload, secondImage },
        { "FirstChangedBelowMinimum", Laid::firstChanged, 5,  2, true,  toDownload, firstImage },
        { "FirstAloneBelowMinimum",   Laid::firstAlone,   5,  2, true,  toDownload, secondImage },
        { "SecondCutAboveMinimum",    Laid::secondCut,    10, 3, true,  toDownload, secondImage },
        { "FirstChangedAboveMinimum", Laid::firstChanged, 10, 3, true,  toDownload, firstImage },
        { "FirstAloneAboveMinimum",   Laid::firstAlone,   10, 3, true,  toDownload, secondImage },
        { "WholeBelowMinimum",        Laid::whole,        5,  2, true,  required,   "" },
        { "WholeAboveMinimum",        Laid::whole,        10, 3, true,  onComputer, "" },
        // Without the service's word the pair is taken as it is.
        { "SecondCutBelowMinimumServiceAway", Laid::secondCut, 5,  2, false, required,   "" },
        { "SecondCutAboveMinimumServiceAway", Laid::secondCut, 10, 3, false, onComputer, "" },
    };

    class FirmwarePairOnComputer : public UpdateCheckFlow,
                                   public ::testing::WithParamInterface<PairOnComputer>
    {
    protected:
        juce::File served (const juce::String& name) const
        {
            return TestDataDir::fixture ("web/veldmark_data/rmp/firmware").getChildFile (name);
        }

        void layPair (Laid laid)
        {
            const auto binaries = controller().mBinariesFolder;
            ASSERT_TRUE (binaries.createDirectory());

            for (const auto* name : { firstImage, secondImage })
            {
                juce::MemoryBlock bytes;
                ASSERT_TRUE (served (name).loadFileAsData (bytes));
                const bool first = juce::String (name) == firstImage;

                if (laid == Laid::secondCut && ! first)
                    bytes.setSize (2000);
                else if (laid == Laid::firstChanged && first)
                    bytes[1234] = (char) (bytes[1234] ^ 0x5a);
                else if (laid == Laid::firstAlone && ! first)
                    continue;

                ASSERT_TRUE (binaries.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()));
            }
        }

        /** The window open now, when it is an update window. */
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

// The service's list names the pair the KR-404 needs, and the pair on the computer is not what
// it names: whether the unit is below the firmware the program needs or above it, the pair is
// offered for download and only the half that differs comes; a pair as the list names it is
// offered to install with nothing fetched. Without the service, the pair is taken as it is.
TEST_P (FirmwarePairOnComputer, IsOfferedToInstallOnlyAsTheListNamesIt)
{
    const auto& row = GetParam();
    layPair (row.laid);
    ASSERT_FALSE (HasFatalFailure());
    controller().mUpdateAlert = 1;

    if (! row.serviceReached)
        standIn.stop();

    connect ({ 1, "K1", "Rig", 2, row.major, row.minor });
    toTheFirmwareWindow();
    ASSERT_EQ (offeredText(), row.offer);

    auto* window = updateWindow();
    ASSERT_NE (window, nullptr);

    if (juce::String (row.offer) == toDownload)
    {
        window->buttonClicked (&window->mActionButton);
        settle();
        pump();
    }

    EXPECT_EQ (fetched().joinIntoString (", "), row.fetched);

    if (row.serviceReached && juce::String (row.fetched).isNotEmpty())
        for (const auto* name : { firstImage, secondImage })
            EXPECT_TRUE (controller().mBinariesFolder.getChildFile (name).hasIdenticalContentTo (served (name))) << name;

    if (auto* open = updateWindow())
        open->buttonClicked (&open->mLaterButton);

    pump();
}

INSTANTIATE_TEST_SUITE_P (EachPair, FirmwarePairOnComputer, ::testing::ValuesIn (pairsOnComputer),
                          [] (const ::testing::TestParamInfo<PairOnComputer>& info) { return std::string (info.param.name); });
