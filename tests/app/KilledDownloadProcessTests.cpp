// The program killed while it downloads: the image's partial file stays behind, the next start
// clears it, and the download taken again leaves nothing half written.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "ProgramProcess.h"
#include "device/FileNames.h"
#include "support/NeededTools.h"
#include "support/StandInServer.h"
#include "support/TestDataDir.h"
#include "support/TestTimeScale.h"
#include "web/WebTransfer.h"

#include "SimUnitServer.h"

#include <csignal>

namespace
{
    // Both paths serve twice: as the request path looked for in the service's log and, by their
    // last part, as the file name expected in the binaries folder.
    constexpr const char* firstImage = "/veldmark_data/rmp/firmware/Corvane_KR404_v3_20.kfa";
    constexpr const char* secondImage = "/veldmark_data/rmp/firmware/Corvane_KR404_v3_20.kfb";

    // Where the offer's Download button lies in the update window, whose layout is fixed.
    constexpr int downloadX = 430, downloadY = 377;

    // Gives the test its own data folder holding the web copy, the unit's socket, the home folder
    // and the downloads, so that two runs of the program can share one state on disk.
    class KilledDownload : public ::testing::Test
    {
    protected:
        // A failed ASSERT here makes GoogleTest skip the test body, which therefore uses the unit
        // without a null check.
        void SetUp() override
        {
            ASSERT_TRUE (toolsInstalled ({ "xdotool" }));

            // The service offers a KR-404 firmware only: its offer is the one window at the start.
            const auto web = dataDir.getFolder().getChildFile ("web");
            // The list is edited below, so the edit goes to a copy and the shared fixture stays as
            // it is.
            ASSERT_TRUE (TestDataDir::fixture ("web").copyDirectoryTo (web));
            auto list = juce::parseXML (web.getChildFile ("update.xml"));
            ASSERT_NE (list, nullptr);
            list->deleteAllChildElementsWithTagName ("products");
            list->deleteAllChildElementsWithTagName ("vkcab");
            ASSERT_TRUE (list->writeTo (web.getChildFile ("update.xml")));
            ASSERT_TRUE (service.start (web));
            ASSERT_TRUE (service.pointController (dataDir.getProgramFolder()));

            ASSERT_TRUE (dataDir.getProgramFolder().getChildFile (FileNames::deviceConfigFileName).replaceWithText (
                "<Duzude Version=\"2\"><ShowWelcomeMemoryManagerWindow value=\"0\"/><ShowWelcomePresetManagerWindow value=\"0\"/>"
                "<ShowWelcomeVendoryWindow value=\"0\"/><ShowConvertPreset value=\"0\"/><UpdateAlert value=\"1\"/></Duzude>"));

            SimUnitModel::Settings settings;
            settings.model = SimUnitModel::Model::kr404;
            settings.serial = "KD10001";
            // The unit reports 2.5, below the v3_20 in the image names.
            settings.firmwareMajor = 2;
            settings.firmwareMinor = 5;
            unit = std::make_unique<SimUnitServer> (settings, dataDir.getFolder().getChildFile ("unit.sock").getFullPathName().toStdString());
            ASSERT_TRUE (unit->start());

            home.createDirectory();
        }

        // Both starts get the same home folder and unit socket, so the second meets what the first
        // left on disk. Each passes its own errorName, which keeps their files apart.
        std::unique_ptr<ProgramProcess> startProgram (const juce::String& errorName)
        {
            return std::make_unique<ProgramProcess> (dataDir.getFolder().getChildFile (errorName),
                                                     juce::StringArray { "HOME=" + home.getFullPathName(),
                                                                         "CORVANE_HID_SOCKET=" + juce::String (unit->getSocketPath()) });
        }

        /** The program's update window, once it shows. */
        juce::String offerWindow (const ProgramProcess& program)
        {
            // Stays empty when the wait runs out; the callers check for that, since the wait's own
            // result is not used here.
            juce::String id;
            waitUntil (30000, [&]
            {
                juce::StringArray ids;
                // With --all a window must match both the process id and the name, so a like-named
                // window of another process is not taken.
                ids.addTokens (runTool ({ "xdotool", "search", "--all", "--onlyvisible", "--pid", juce::String (program.pid),
                                          "--name", "^Update Window$" }), true);
                // Only a token made of digits counts as an id, not a word of some error text. With
                // no output ids[0] is an empty string, and the polling goes on.
                id = ids[0].containsOnly ("0123456789") ? ids[0] : juce::String();
                return id.isNotEmpty();
            });
            return id;
        }

        /** Clicks Download until the service is asked for the image: a window just mapped may
            not take the first click. */
        bool clickDownloadUntilAsked (const juce::String& window, const juce::String& path)
        {
            // Ten clicks with a wait of up to 3000 after each give the program 30000 in all. The
            // log is searched for any request of the path, so one left from an earlier run would
            // end this at the first click.
            for (int attempt = 0; attempt < 10; ++attempt)
            {
                runTool ({ "xdotool", "mousemove", "--window", window, juce::String (downloadX), juce::String (downloadY) });
                runTool ({ "xdotool", "click", "1" });

                if (waitUntil (3000, [&] { return service->getRequestedPaths().contains (path); }))
                    return true;
            }

            return false;
        }

        juce::File binaries() const { return dataDir.getFolder().getChildFile (FileNames::binariesFolderName); }

        // Gives names rather than a count, so a failed comparison prints which files were left.
        juce::StringArray hiddenFiles() const
        {
            juce::StringArray names;

            for (const auto& file : binaries().findChildFiles (juce::File::findFiles, false, ".*"))
                names.add (file.getFileName());

            return names;
        }

        // Compares the content with the very file the service resolves the path to, so a file that
        // exists but is cut short does not count.
        bool holdsWhole (const juce::String& path) const
        {
            const auto file = binaries().getChildFile (juce::File (path).getFileName());
            return file.existsAsFile() && file.hasIdenticalContentTo (service->resolve (path));
        }

        // Declared first because home is built from it, and because members are destroyed in
        // reverse: the unit and the service go before the folder they use.
        TestDataDir dataDir;
        juce::File home = dataDir.getFolder().getChildFile ("home");
        StandInServer service;
        std::unique_ptr<SimUnitServer> unit;
    };
}

TEST_F (KilledDownload, TheNextStartClearsThePartialFileAndTheDownloadAgainLeavesNone)
{
    // The first image's reply stalls after its headers: the download stays under way.
    service->setFault (firstImage, { WebStandIn::FaultKind::slow, 600000 });
    auto first = startProgram ("first-stderr.txt");
    ASSERT_TRUE (first->started);
    const auto firstWindow = offerWindow (*first);
    ASSERT_TRUE (firstWindow.isNotEmpty()) << "no offer";
    ASSERT_TRUE (clickDownloadUntilAsked (firstWindow, firstImage));

    const auto partial = WebTransfer::partialFileFor (binaries().getChildFile ("Corvane_KR404_v3_20.kfa"));
    // A logged request does not yet mean a file on disk, so the kill waits for the file itself.
    ASSERT_TRUE (waitUntil (10000, [&] { return partial.existsAsFile(); }));
    // SIGKILL cannot be caught, so the program has no chance to tidy up on its way out.
    first->signal (SIGKILL);
    // The first process must be gone before the file is checked and the second one starts on the
    // same folder.
    ASSERT_TRUE (first->waitForExit (TestTimeScale::ms (10000)).has_value());
    ASSERT_TRUE (partial.existsAsFile()) << "the kill left nothing to clear";

    // The next start, the service mended: the partial file is gone by the time the offer shows.
    service->clearFaults();
    // Without this the first run's request for the same image would satisfy
    // clickDownloadUntilAsked before the second run had asked for anything.
    service->clearRequestLog();
    auto second = startProgram ("second-stderr.txt");
    ASSERT_TRUE (second->started);
    const auto secondWindow = offerWindow (*second);
    ASSERT_TRUE (secondWindow.isNotEmpty()) << "no offer after the restart";
    EXPECT_EQ (hiddenFiles().joinIntoString (", "), "");

    ASSERT_TRUE (clickDownloadUntilAsked (secondWindow, firstImage));
    // Only the first image is waited for after the click; the second has to follow without another
    // one.
    EXPECT_TRUE (waitUntil (30000, [&] { return holdsWhole (firstImage) && holdsWhole (secondImage); }));
    EXPECT_EQ (hiddenFiles().joinIntoString (", "), "");
    // Counts every plain file, so a leftover under some other name, hidden or not, would make it
    // more than the two images.
    EXPECT_EQ (binaries().getNumberOfChildFiles (juce::File::findFiles), 2);

    // Unlike the kill above, this signal can be handled: the program is expected to close by
    // itself and return 0.
    second->signal (SIGTERM);
    const auto status = second->waitForExit (TestTimeScale::ms (15000));
    ASSERT_TRUE (status.has_value());
    EXPECT_EQ (*status, 0);
}
