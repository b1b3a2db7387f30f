// Downloads the web service fails, each way it can fail them, on each road a user takes to
// them in the real window (the program's update, a KR-404's firmware pair, the missing
// cabinets): the failure is said once, the window then answers its way out, the menus answer
// again, and no half-written file is left where a later run would take it for a download.
#include "support/RealWindowFixture.h"
#include "support/RunningWindowManager.h"
#include "support/WindowManagerClose.h"

#include "app/DownloadMissingCabWindow.h"
#include "app/UpdateWindow.h"
#include "device/FileNames.h"
#include "device/MainTraitement.h"
#include "web/DownloadUpdateThread.h"

using Model = SimUnitModel::Model;
using Kind = WebStandIn::FaultKind;

namespace
{
    enum class Road { program, firmware, cabinets };

    /** How the user leaves the window once the failure is said. */
    enum class Leave { escape, later, pull, closeButton, altF4 };

    const char* describe (Leave way)
    {
        switch (way)
        {
            case Leave::escape:      return "Escape";
            case Leave::later:       return "Later";
            case Leave::pull:        return "the unit pulled";
            case Leave::closeButton: return "the window manager's close";
            case Leave::altF4:       return "Alt+F4";
        }

        return "";
    }

    /** The refused connection: the service goes away once the offer shows, so the download
        knocks on a port nobody listens on. */
    constexpr Kind refused = Kind::none;

    struct Failure
    {
        const char* name;
        Road road;
        /** The served file that fails (under veldmark_data/rmp/). */
        const char* file;
        Kind kind;
        int delayMs;
        /** Without a window manager, and with one. */
        Leave leave, leaveManaged;
    };

    void PrintTo (const Failure& f, std::ostream* os) { *os << f.name; }

    constexpr const char* installer = "installers/CorvaneDuzude-3.2.1.run";
    constexpr const char* firstImage = "firmware/Corvane_KR404_v3_20.kfa";
    constexpr const char* secondImage = "firmware/Corvane_KR404_v3_20.kfb";
    constexpr const char* cabinet = "vkcab/4x6%20Closed%20Micro.vkcab";

    // A reply that stalls ends at the request's time-out, short here.
    constexpr int requestTimeoutMs = 2000;
    constexpr int stallMs = 10000;

    const Failure failures[] = {
        { "Program404",             Road::program,  installer,   Kind::notFound,   0,       Leave::escape, Leave::closeButton },
        { "ProgramRefused",         Road::program,  installer,   refused,          0,       Leave::later,  Leave::altF4 },
        { "ProgramZero",            Road::program,  installer,   Kind::zeroLength, 0,       Leave::escape, Leave::altF4 },
        { "ProgramTruncated",       Road::program,  installer,   Kind::truncated,  0,       Leave::later,  Leave::closeButton },
        { "ProgramEndless",         Road::program,  installer,   Kind::endless,    0,       Leave::escape, Leave::closeButton },
        { "Firmware404",            Road::firmware, firstImage,  Kind::notFound,   0,       Leave::escape, Leave::closeButton },
        { "FirmwareRefused",        Road::firmware, firstImage,  refused,          0,       Leave::later,  Leave::altF4 },
        { "FirmwareZero",           Road::firmware, firstImage,  Kind::zeroLength, 0,       Leave::pull,   Leave::closeButton },
        { "FirmwareTruncated",      Road::firmware, firstImage,  Kind::truncated,  0,       Leave::escape, Leave::altF4 },
        { "FirmwareEndless",        Road::firmware, firstImage,  Kind::endless,    0,       Leave::later,  Leave::closeButton },
        { "FirmwareStalled",        Road::firmware, firstImage,  Kind::slow,       stallMs, Leave::escape, Leave::closeButton },
        { "FirmwareSecondHalfGone", Road::firmware, secondImage, Kind::notFound,   0,       Leave::pull,   Leave::altF4 },
        { "Cabinets404",            Road::cabinets, cabinet,     Kind::notFound,   0,       Leave::escape, Leave::closeButton },
        { "CabinetsRefused",        Road::cabinets, cabinet,     refused,          0,       Leave::later,  Leave::altF4 },
        { "CabinetsZero",           Road::cabinets, cabinet,     Kind::zeroLength, 0,       Leave::pull,   Leave::closeButton },
        { "CabinetsTruncated",      Road::cabinets, cabinet,     Kind::truncated,  0,       Leave::escape, Leave::altF4 },
        { "CabinetsEndless",        Road::cabinets, cabinet,     Kind::endless,    0,       Leave::later,  Leave::closeButton },
    };

    const juce::String downloadErrorTitle ("Download error");

    /** What each road's window says: its offer, and the failure once the download has failed. */
    struct RoadTexts
    {
        const char* offer;
        const char* failure;
    };

    RoadTexts textsOf (Road road)
    {
        switch (road)
        {
            case Road::program:
                return { "Corvane Duzude is available for download.", "Download error. Please try again or contact support at " };
            case Road::firmware:
                return { "The new 3.20 firmware version is available for download.",
                         "Firmware download error. Please try again or contact support at " };
            case Road::cabinets:
                return { "The following cabinets are missing.", "Do you want to try again?" };
        }

        return {};
    }

    class FailedDownloadRoad : public RealWindowFixture
    {
    protected:
        /** The service offers only what the road downloads: one window, and nothing after it. */
        void offerOnly (Road road)
        {
            const auto list = web->resolve ("/update.xml");
            auto xml = juce::parseXML (list);
            ASSERT_NE (xml, nullptr);
            const char* kept = road == Road::program ? "products" : road == Road::firmware ? "firmware" : "vkcab";

            for (auto* child = xml->getFirstChildElement(); child != nullptr;)
            {
                auto* next = child->getNextElement();

                if (! child->hasTagName (kept))
                    xml->removeChildElement (child, true);

                child = next;
            }

            ASSERT_TRUE (xml->writeTo (list));
        }

        /** The program with what the road needs, checking for updates as it starts, over a
            KR-404: below the offered 3.20 for its firmware, up to date for the others. */
        void startRoad (const Failure& f, int timeoutMs = requestTimeoutMs)
        {
            writeReturningUserSettings ({}, true);
            ASSERT_TRUE (startWeb (TestDataDir::fixture ("web"), timeoutMs));
            offerOnly (f.road);

            if (f.kind != refused)
                web->setFault ("/veldmark_data/rmp/" + juce::String (f.file), { f.kind, f.delayMs });

            unit = &addUnit (Model::kr404, [&f] (SimUnitModel::Settings& s)
            {
                if (f.road == Road::firmware)
                {
                    s.firmwareMajor = 2;
                    s.firmwareMinor = 5;
                }
            });
        }

        /** The update or missing-cabinet window, whatever shows over it. */
        static juce::Component* downloadWindow()
        {
            auto& desktop = juce::Desktop::getInstance();

            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent (i); c->isShowing()
                        && (dynamic_cast<UpdateWindow*> (c) != nullptr || dynamic_cast<DownloadMissingCabWindow*> (c) != nullptr))
                    return c;

            return nullptr;
        }

        static bool showsOffer (Road road)
        {
            auto* offer = downloadWindow();
            return offer != nullptr && visibleText (*offer).contains (textsOf (road).offer);
        }

        /** The window back at its offer, saying the failure, both buttons answering. */
        static bool failureSaid (Road road)
        {
            auto* offer = downloadWindow();

            if (offer == nullptr || ! visibleText (*offer).contains (textsOf (road).failure))
                return false;

            auto* download = findButton (*offer, "Download");
            auto* later = findButton (*offer, "Later");
            return download != nullptr && later != nullptr && download->isEnabled() && later->isEnabled();
        }

        /** The times the program has said "Download error" (each message is in its log). */
        int downloadErrorsSaid() const
        {
            int said = 0;

            for (const auto& line : juce::StringArray::fromLines (programFolder().getChildFile (FileNames::logFileName).loadFileAsString()))
                said += line.contains (downloadErrorTitle + ": ") ? 1 : 0;

            return said;
        }

        void leave (Leave way, juce::Component& window)
        {
            switch (way)
            {
                case Leave::escape:      press (juce::KeyPress (juce::KeyPress::escapeKey)); break;
                case Leave::later:       clickButton (window, "Later"); break;
                case Leave::pull:        pull (*unit); break;
                case Leave::closeButton: askWindowToClose ((unsigned long) (juce::pointer_sized_uint) window.getWindowHandle()); break;
                case Leave::altF4:       pressKeysOnDisplay ("alt+F4"); break;
            }
        }

        /** Files in the folder, hidden ones too, that are not whole copies of what the service
            serves under their name in servedFolder. */
        juce::StringArray filesNotServedWhole (const juce::File& folder, const juce::String& servedFolder) const
        {
            juce::StringArray found;

            for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
            {
                const auto served = web->resolve ("/veldmark_data/rmp/" + servedFolder + "/" + file.getFileName());

                if (! served.existsAsFile() || ! file.hasIdenticalContentTo (served))
                    found.add (file.getFileName());
            }

            return found;
        }

        /** Hidden files in the cabinet folder, and any file of a cabinet that failed. */
        static juce::StringArray cabinetLeftovers (const juce::StringArray& failed)
        {
            juce::StringArray found;

            for (const auto& file : gCabinetFolder.findChildFiles (juce::File::findFiles, true))
                if (file.getFileName().startsWithChar ('.') || failed.contains (file.getFileNameWithoutExtension()))
                    found.add (file.getFileName());

            return found;
        }

        /** The user's steps from the offer to the failure said in the window: Download, and
            for the firmware the thread's own message answered with Escape. */
        void toTheFailure (UserScript& user, const Failure& f)
        {
            user.waitUntil ("the offer", [&f] { return showsOffer (f.road); })
                .then ("Download", [this, &f]
                {
                    shown = downloadWindow();

                    if (f.kind == refused)
                        web.reset();

                    clickButton (*shown, "Download");
                });

            if (f.road == Road::firmware)
                answerDownloadError (user);

            user.waitUntil ("the failure said in the window", [&f] { return failureSaid (f.road); });
        }

        /** The download's own word of the failure, in a message over the window, gone with Escape. */
        static void answerDownloadError (UserScript& user)
        {
            user.waitUntil ("the download error message with the keys", []
                {
                    auto* message = findWindow (downloadErrorTitle);
                    auto* focused = juce::Component::getCurrentlyFocusedComponent();
                    return message != nullptr && focused != nullptr && message->isParentOf (focused);
                })
                .then ("Escape", [] { press (juce::KeyPress (juce::KeyPress::escapeKey)); })
                .waitUntil ("the message gone", [] { return findWindow (downloadErrorTitle) == nullptr; });
        }

        /** Runs the script from the program's start; the missing cabinets are looked for only
            when the user asks, with Help > Check for updates. */
        void runRoad (UserScript& user, Road road)
        {
            user.start (60000);
            startProgram();

            if (road == Road::cabinets)
            {
                // The unit's editor in place first: the window takes its size then.
                ASSERT_TRUE (waitForLinkedScreen());
                ASSERT_TRUE (chooseMenuItem ("Help", "Check for updates"));
            }

            ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor() << "; on top: " << topText();
        }

        /** No window left over the main one, and its menus answer again. */
        void menusAnswer()
        {
            EXPECT_TRUE (waitFor ([] { return topModalWindow() == nullptr; })) << topText();
            const auto help = openMenu ("Help");
            EXPECT_TRUE (help.contains ("Check for updates")) << help.joinIntoString (", ");
            dismissMenus();
        }

        juce::Component::SafePointer<juce::Component> shown;
        SimUnitServer* unit = nullptr;
    };

    class FailedDownloads : public FailedDownloadRoad,
                            public ::testing::WithParamInterface<Failure>
    {
    protected:
        void walk (Leave way)
        {
            const auto& f = GetParam();
            startRoad (f);
            ASSERT_FALSE (HasFatalFailure());
            juce::StringArray failedCabinets;

            UserScript user;
            toTheFailure (user, f);
            user.then (describe (way), [&]
                {
                    if (auto* list = dynamic_cast<juce::TextEditor*> (findChildNamed (*shown, "List Of Cabinets")))
                        failedCabinets = juce::StringArray::fromLines (list->getText().trim());

                    leave (way, *shown);
                })
                .waitUntil ("the window gone", [this] { return shown == nullptr || ! shown->isShowing(); });
            runRoad (user, f.road);
            ASSERT_FALSE (HasFatalFailure());

            menusAnswer();
            EXPECT_EQ (downloadErrorsSaid(), f.road == Road::firmware ? 1 : 0);

            // Whatever is left is whole: a later run may take it for a download.
            ASSERT_TRUE (MouseDriver::deliverPosted());
            const auto binaries = MainTraitement::getInstance()->mBinariesFolder;
            const auto servedFolder = juce::String (f.file).upToFirstOccurrenceOf ("/", false, false);
            EXPECT_EQ (filesNotServedWhole (binaries, servedFolder).joinIntoString (", "), "") << binaries.getFullPathName();
            EXPECT_EQ (cabinetLeftovers (failedCabinets).joinIntoString (", "), "") << gCabinetFolder.getFullPathName();
        }
    };

    /** The same failures where a window manager frames the windows: its close and Alt+F4. */
    class FailedDownloadsUnderWindowManager : public FailedDownloads
    {
    protected:
        void SetUp() override
        {
            FailedDownloads::SetUp();
            ASSERT_TRUE (windowManagerRuns()) << "run through scripts/with-display.sh (ctest does)";
        }
    };

    std::string rowName (const ::testing::TestParamInfo<Failure>& info) { return info.param.name; }
}

TEST_P (FailedDownloads, TheFailureIsSaidOnceAndTheWindowCanBeLeft)
{
    walk (GetParam().leave);
}

TEST_P (FailedDownloadsUnderWindowManager, TheFailureIsSaidOnceAndTheWindowCanBeClosed)
{
    walk (GetParam().leaveManaged);
}

INSTANTIATE_TEST_SUITE_P (EachWay, FailedDownloads, ::testing::ValuesIn (failures), rowName);
INSTANTIATE_TEST_SUITE_P (EachWay, FailedDownloadsUnderWindowManager, ::testing::ValuesIn (failures), rowName);

// Back at its offer, the window takes Download again: once the service has the file, both
// images come and the window goes on to the restart with "PROGRAM" held.
TEST_F (FailedDownloadRoad, AFailedFirmwareDownloadIsTriedAgainFromItsWindow)
{
    const Failure notFound { "Firmware404", Road::firmware, firstImage, Kind::notFound, 0, Leave::later, Leave::later };
    startRoad (notFound);
    ASSERT_FALSE (HasFatalFailure());

    UserScript user;
    toTheFailure (user, notFound);
    user.then ("the service mended, Download again", [this]
        {
            web->clearFaults();
            clickButton (*shown, "Download");
        })
        .waitUntil ("the restart with PROGRAM held asked for",
                    [this] { return shown != nullptr && visibleText (*shown).contains (UpdateWindow::programText); });
    runRoad (user, Road::firmware);
    ASSERT_FALSE (HasFatalFailure());

    const auto binaries = MainTraitement::getInstance()->mBinariesFolder;
    EXPECT_EQ (filesNotServedWhole (binaries, "firmware").joinIntoString (", "), "");
    EXPECT_EQ (binaries.getNumberOfChildFiles (juce::File::findFiles), 2);
    EXPECT_EQ (downloadErrorsSaid(), 1);
}

// The unit pulled while its firmware downloads, and the download then fails: the offer is
// about a unit no longer there, and goes once the failure has been said.
TEST_F (FailedDownloadRoad, AFailingDownloadOfAPulledUnitsFirmwareTakesTheWindowAway)
{
    // The reply stalls for longer than the pull takes to be seen.
    constexpr int slowTimeoutMs = 6000;
    const Failure stalled { "FirmwareStalled", Road::firmware, firstImage, Kind::slow, 4 * slowTimeoutMs, Leave::pull, Leave::pull };
    startRoad (stalled, slowTimeoutMs);
    ASSERT_FALSE (HasFatalFailure());

    UserScript user;
    user.waitUntil ("the offer", [] { return showsOffer (Road::firmware); })
        .then ("Download", [this]
        {
            shown = downloadWindow();
            clickButton (*shown, "Download");
        })
        .waitUntil ("the download under way", [] { return getDownloadUpdateThread().isPassActive(); })
        .then ("pull the unit", [this] { pull (*unit); })
        .waitUntil ("the window says so", [this]
        {
            return shown != nullptr && visibleText (*shown).contains (UpdateWindow::unitGoneWhileDownloadingText);
        });
    answerDownloadError (user);
    user.waitUntil ("the window gone", [this] { return shown == nullptr || ! shown->isShowing(); });
    runRoad (user, Road::firmware);
    ASSERT_FALSE (HasFatalFailure());

    menusAnswer();
    EXPECT_EQ (downloadErrorsSaid(), 1);
    EXPECT_EQ (getDownloadUpdateThread().getFirmwareItem (0).state.load(), DownloadItem::declined);
}

// The pair's second image fails and the user leaves with Later: the first image, whole and
// alone in the binaries folder, is no firmware. Help > Check for updates offers the pair again,
// and so does the next start; with the service mended, Download brings the missing image only
// and the window goes on to the restart with "PROGRAM" held.
TEST_F (FailedDownloadRoad, AHalfPairLeftByLaterIsOfferedAgainAtTheNextCheckAndAfterARestart)
{
    const Failure secondGone { "FirmwareSecondHalfGone", Road::firmware, secondImage, Kind::notFound, 0, Leave::later, Leave::later };
    startRoad (secondGone);
    ASSERT_FALSE (HasFatalFailure());

    const auto leaveWithLater = [this] (UserScript& user)
    {
        user.then ("Later", [this] { leave (Leave::later, *shown); })
            .waitUntil ("the window gone", [this] { return shown == nullptr || ! shown->isShowing(); });
    };

    UserScript failing;
    toTheFailure (failing, secondGone);
    leaveWithLater (failing);
    runRoad (failing, Road::firmware);
    ASSERT_FALSE (HasFatalFailure());

    const auto binaries = MainTraitement::getInstance()->mBinariesFolder;
    const auto onComputer = [&binaries]
    {
        juce::StringArray names;

        for (const auto& file : binaries.findChildFiles (juce::File::findFiles, false))
            names.add (file.getFileName());

        names.sort (false);
        return names.joinIntoString (", ");
    };

    ASSERT_EQ (onComputer(), "Corvane_KR404_v3_20.kfa");

    // The next check the user asks for.
    ASSERT_TRUE (chooseMenuItem ("Help", "Check for updates"));
    UserScript checking;
    checking.waitUntil ("the offer again", [] { return showsOffer (Road::firmware); })
        .then ("note it", [this] { shown = downloadWindow(); });
    leaveWithLater (checking);
    checking.start (60000);
    ASSERT_TRUE (checking.finish()) << "waiting for " << checking.getWaitingFor() << "; on top: " << topText();

    // The next start, the service mended.
    closeProgram();
    web->clearFaults();
    web->clearRequestLog();

    UserScript restarted;
    restarted.waitUntil ("the offer at the start", [] { return showsOffer (Road::firmware); })
        .then ("Download", [this]
        {
            shown = downloadWindow();
            clickButton (*shown, "Download");
        })
        .waitUntil ("the restart with PROGRAM held asked for",
                    [this] { return shown != nullptr && visibleText (*shown).contains (UpdateWindow::programText); });
    runRoad (restarted, Road::firmware);
    ASSERT_FALSE (HasFatalFailure());

    juce::StringArray fetched;

    for (const auto& path : web->getRequestedPaths())
        if (path.startsWith ("/veldmark_data/"))
            fetched.add (path);

    EXPECT_EQ (fetched.joinIntoString (", "), "/veldmark_data/rmp/" + juce::String (secondImage));
    EXPECT_EQ (onComputer(), "Corvane_KR404_v3_20.kfa, Corvane_KR404_v3_20.kfb");
    EXPECT_EQ (filesNotServedWhole (binaries, "firmware").joinIntoString (", "), "");
    EXPECT_EQ (downloadErrorsSaid(), 1);
}
