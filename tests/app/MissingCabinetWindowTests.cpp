// The missing-cabinet window against the web stand-in: its list, a failed cabinet
// named for the retry, and the end once every cabinet is in.
#include "app/ShellFixture.h"

#include "app/DownloadMissingCabWindow.h"
#include "support/StandInServer.h"

namespace
{
    // Drives the window through the download thread's cabinet list, which the thread and the tests
    // share. A test queues its items first, then opens the window, calls its button handler
    // directly and runs the message loop until a label, a button or the exit code changes. The
    // list belongs to the thread and outlives a test, so it is emptied before and after each one,
    // and edited here only under itemLock.
    class MissingCabinets : public ShellFixture
    {
    protected:
        void SetUp() override
        {
            ShellFixture::SetUp();
            ASSERT_TRUE (standIn.start (TestDataDir::fixture ("web"), 2000));
            clearItems();
        }

        void TearDown() override
        {
            // The window goes first, while the thread it watches still exists. The thread gets up
            // to five seconds to stop before its list is emptied and its server goes away.
            window.reset();
            getDownloadUpdateThread().stopThread (5000);
            clearItems();
            standIn.stop();
            ShellFixture::TearDown();
        }

        static void clearItems()
        {
            auto& updates = getDownloadUpdateThread();
            const juce::ScopedLock sl (updates.itemLock);
            updates.cabinetItems.clear();
        }

        /** A queued cabinet served by the stand-in; with goodSums false its check fails. */
        void queue (const juce::String& name, bool goodSums)
        {
            // One file gives the size, the sums and the served bytes, so an item's check can fail
            // only through the sum altered below.
            const auto source = TestDataDir::fixture ("web/veldmark_data/rmp/firmware/Vanta_3_25.kfu");
            int s1 = 0, s2 = 0;
            DownloadUpdateThread::computeFileSums (source, s1, s2);
            DownloadItem item (DownloadItem::cabinet);
            item.name = name;
            item.url = juce::URL (standIn->getBaseUrl() + "veldmark_data/rmp/firmware/Vanta_3_25.kfu");
            item.file = dataDir.getFolder().getChildFile ("cabinets").getChildFile (name);
            item.file.getParentDirectory().createDirectory();
            item.size = (int) source.getSize();
            // The mask keeps the wrong sum within a byte: 255 becomes 0, which still differs.
            item.sum1 = goodSums ? s1 : (s1 + 1) & 255;
            item.sum2 = s2;
            item.state = DownloadItem::newerAvailable;
            auto& updates = getDownloadUpdateThread();
            const juce::ScopedLock sl (updates.itemLock);
            updates.cabinetItems.add (item);
        }

        DownloadMissingCabWindow& open()
        {
            window = std::make_unique<DownloadMissingCabWindow>();
            // -1 means that no exit code has arrived yet.
            exitCode = -1;
            // The last false keeps the modal manager from deleting the window when it is
            // dismissed, since the unique_ptr owns it.
            window->enterModalState (false, juce::ModalCallbackFunction::create ([this] (int code) { exitCode = code; }), false);
            return *window;
        }

        StandInServer standIn;
        std::unique_ptr<DownloadMissingCabWindow> window;
        int exitCode = -1;
    };
}

TEST_F (MissingCabinets, OneOfThreeFailsIsNamedAndTheRetryEndsWith18)
{
    queue ("zeta.cab", true);
    queue ("Alpha.cab", false);
    queue ("beta.cab", true);

    auto& w = open();
    // Sorted without regard to case and shown without extensions, whatever the queueing order.
    EXPECT_EQ (w.mCabinetListEditor.getText(), "Alpha\nbeta\nzeta");
    EXPECT_EQ (w.mMessageLabel.getText(), "The following cabinets are missing. Do you want to download them ?");

    w.buttonClicked (&w.mDownloadButton);
    EXPECT_FALSE (w.mLaterButton.isEnabled());
    // The download button comes back only once the run is over, so the texts below are final.
    ASSERT_TRUE (runUntil ([&] { return w.mDownloadButton.isEnabled(); }, 15000, 10));
    EXPECT_EQ (w.mMessageLabel.getText(), "Failed to download this cab file. Do you want to try again?");
    EXPECT_EQ (w.mCabinetListEditor.getText(), "Alpha.cab\n");
    EXPECT_EQ (exitCode, -1);

    // The service mends its list: the retry brings the last one in and the window closes.
    {
        auto& updates = getDownloadUpdateThread();
        const juce::ScopedLock sl (updates.itemLock);
        int s1 = 0, s2 = 0;
        DownloadUpdateThread::computeFileSums (TestDataDir::fixture ("web/veldmark_data/rmp/firmware/Vanta_3_25.kfu"), s1, s2);
        // The two cabinets that passed have left the list, so index 0 is Alpha.cab. Its sum2 was
        // right from the start.
        updates.cabinetItems.getReference (0).sum1 = s1;
    }

    w.buttonClicked (&w.mDownloadButton);
    ASSERT_TRUE (runUntil ([&] { return w.mMessageLabel.getText() == DownloadMissingCabWindow::successText; }, 15000, 10));
    EXPECT_EQ (getDownloadUpdateThread().getNumCabinetItems(), 0);

    // The word of success stays until its "OK" closes the window with 18.
    EXPECT_FALSE (w.mDownloadButton.isVisible());
    EXPECT_EQ (w.mLaterButton.getButtonText(), "OK");
    EXPECT_TRUE (w.mLaterButton.isEnabled());
    // Three timer periods show that the window does not close by itself after the success.
    ASSERT_TRUE (MouseDriver::letTicksPass (DownloadMissingCabWindow::timerPeriodMs, 3));
    EXPECT_EQ (exitCode, -1);
    w.buttonClicked (&w.mLaterButton);
    // The exit code comes through the modal callback, after the click has returned, so it is
    // waited for.
    EXPECT_TRUE (runUntil ([&] { return exitCode == 18; })) << exitCode;
}

TEST_F (MissingCabinets, TwoFailingGetThePluralAndLaterCloses)
{
    queue ("a.cab", false);
    queue ("b.cab", false);

    auto& w = open();
    w.buttonClicked (&w.mDownloadButton);
    ASSERT_TRUE (runUntil ([&] { return w.mDownloadButton.isEnabled(); }, 15000, 10));
    EXPECT_EQ (w.mMessageLabel.getText(), "Failed to download these cab files. Do you want to try again?");
    EXPECT_EQ (w.mCabinetListEditor.getText(), "a.cab\nb.cab\n");

    w.buttonClicked (&w.mLaterButton);
    // Later ends with 0, which differs from both the 18 of success and the initial -1.
    EXPECT_TRUE (runUntil ([&] { return exitCode == 0; })) << exitCode;

    // Deleted while the thread may still report: nothing reaches the gone window.
    window.reset();
    EXPECT_TRUE (runUntil ([] { return ! getDownloadUpdateThread().isThreadRunning(); }, 15000));
    // Delivered only after the thread has ended, so that nothing it posted for the deleted window
    // is left for a later test.
    EXPECT_TRUE (MouseDriver::deliverPosted());
}
