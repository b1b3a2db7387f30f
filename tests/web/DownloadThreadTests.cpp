#include "web/WebTestSupport.h"

#include "web/DownloadThread.h"

namespace
{
    // Several recorders write to one shared array, which is how the order between listeners shows.
    // The array is held by reference and has to outlive them. It has no lock, so the tests read it
    // only once the thread has ended.
    struct Recorder : DownloadThread::Listener
    {
        Recorder (juce::StringArray& order, const char* label) : calls (order), name (label) {}
        void downloadFinished() override { calls.add (name); }

        juce::StringArray& calls;
        juce::String name;
    };

    class DownloadThreadTests : public StandInFixture
    {
    protected:
        static constexpr const char* firmwarePath = "/veldmark_data/rmp/firmware/Vanta_3_25.kfu";

        juce::URL firmwareUrl() const { return juce::URL::createWithoutParsing (base() + juce::String (firmwarePath).substring (1)); }
        juce::File target() const { return webFolder.getChildFile ("downloads/Vanta.kfu"); }

        /** Runs one pass and waits for it. */
        void runPass (DownloadThread& thread)
        {
            thread.startDownload();
            // An ASSERT here leaves only this helper: after a time-out the calling test still goes
            // on to its own checks.
            ASSERT_TRUE (thread.waitForThreadToExit (20000));
        }
    };
}

TEST_F (DownloadThreadTests, FileDownloadsAndTheirFailuresLeaveTheOldFileAlone)
{
    const auto expected = dataFile ("firmware/Vanta_3_25.kfu");
    const auto size = expected.getSize();

    struct Case
    {
        WebStandIn::FaultKind fault;
        int status;
        const char* logLine;
        juce::int64 limit = CabinetPackage::maxPackageSize;
    };

    using F = WebStandIn::FaultKind;
    // The limit is the largest size allowed: a limit equal to the file's size still completes,
    // while one byte less ends early. A chunked reply announces no length, so there the excess can
    // only show as the bytes are counted.
    const Case cases[] = {
        { F::none,       DownloadThread::complete,   nullptr },
        { F::chunked,    DownloadThread::complete,   nullptr },
        { F::truncated,  DownloadThread::endedEarly, "Err 805" },
        { F::zeroLength, DownloadThread::failed,     "Err 802" },
        { F::notFound,   DownloadThread::failed,     "Err 801" },
        // Past the limit, announced or not: ended there, the old file kept.
        { F::none,       DownloadThread::complete,   nullptr,   size },
        { F::none,       DownloadThread::endedEarly, "Err 805", size - 1 },
        { F::chunked,    DownloadThread::endedEarly, "Err 805", size - 1 },
        { F::endless,    DownloadThread::endedEarly, "Err 805" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("fault " + juce::String ((int) c.fault) + ", limit " + juce::String (c.limit));
        LogCapture log;
        ASSERT_TRUE (target().getParentDirectory().createDirectory());
        // Laid afresh for each case, since a complete pass leaves the new image here and the next
        // failing case has to find the old text to prove it was kept.
        ASSERT_TRUE (target().replaceWithText ("old image"));
        standIn->setFault (firmwarePath, { c.fault });

        DownloadThread thread ("test download", -1);
        thread.setFileDownload (firmwareUrl(), target(), c.limit);
        runPass (thread);

        const bool ok = c.status == DownloadThread::complete;
        EXPECT_EQ (thread.mDownloadStatus.load(), c.status) << (int) c.fault;
        EXPECT_EQ (thread.isSuccessful(), ok);

        if (ok)
        {
            EXPECT_TRUE (target().hasIdenticalContentTo (expected));
            EXPECT_EQ (thread.mProgress.load(), 1.0);
        }
        else
        {
            EXPECT_EQ (target().loadFileAsString(), "old image") << (int) c.fault;
            EXPECT_TRUE (log.contains (c.logLine)) << c.logLine;
        }

        // No temporary file is left beside the target.
        EXPECT_EQ (target().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories
                                                                             | juce::File::ignoreHiddenFiles, "*"), 1);
        // The count above skips hidden files, so names starting with a dot are looked for
        // separately.
        EXPECT_EQ (target().getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
    }
}

TEST_F (DownloadThreadTests, MemoryDownloadsReplaceTheBlockOnlyWhenWhole)
{
    juce::MemoryBlock expected;
    dataFile ("firmware/Vanta_3_25.kfu").loadFileAsData (expected);
    const auto size = (juce::int64) expected.getSize();

    struct Case { WebStandIn::FaultKind fault; int status; const char* logLine; juce::int64 limit = CabinetPackage::maxPackageSize; };
    using F = WebStandIn::FaultKind;
    // A zero-length reply fails here without a log line, unlike the file download, which logs Err
    // 802 for it.
    const Case cases[] = {
        { F::none,       DownloadThread::complete,   nullptr },
        { F::truncated,  DownloadThread::endedEarly, "Err 809" },
        { F::zeroLength, DownloadThread::failed,     nullptr },
        { F::notFound,   DownloadThread::failed,     "Err 806" },
        { F::none,       DownloadThread::complete,   nullptr,   size },
        { F::none,       DownloadThread::endedEarly, "Err 809", size - 1 },
        { F::chunked,    DownloadThread::endedEarly, "Err 809", size - 1 },
        { F::endless,    DownloadThread::endedEarly, "Err 809" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("fault " + juce::String ((int) c.fault) + ", limit " + juce::String (c.limit));
        LogCapture log;
        standIn->setFault (firmwarePath, { c.fault });
        // The length of 9 leaves out the terminating zero, and the block compared with below is
        // built the same way.
        juce::MemoryBlock block ("untouched", 9);

        DownloadThread thread ("test download", -1);
        thread.setMemoryDownload (firmwareUrl(), "Vanta", &block, c.limit);
        runPass (thread);

        EXPECT_EQ (thread.mDownloadStatus.load(), c.status) << (int) c.fault;

        const auto expectedBlock = c.status == DownloadThread::complete ? expected : juce::MemoryBlock ("untouched", 9);
        EXPECT_EQ (block, expectedBlock);
        // The prefix matches every code from Err 800 to Err 809, so a case without a log line
        // demands that none of them was written.
        EXPECT_EQ (log.contains ("Err 80"), c.logLine != nullptr);

        if (c.logLine != nullptr)
        {
            EXPECT_TRUE (log.contains (c.logLine)) << c.logLine;
        }
    }
}

TEST_F (DownloadThreadTests, SpacesInTheAddressAreSentEncoded)
{
    ASSERT_TRUE (dataFile ("vkcab/Zeta 4x12.vkcab").replaceWithText ("package"));
    juce::MemoryBlock block;
    DownloadThread thread ("test download", -1);
    thread.setMemoryDownload (juce::URL::createWithoutParsing (base() + "veldmark_data/rmp/vkcab/Zeta 4x12.vkcab"), "Zeta 4x12", &block);
    runPass (thread);

    EXPECT_EQ (targets(), juce::StringArray ({ "/veldmark_data/rmp/vkcab/Zeta%204x12.vkcab" }));
    EXPECT_EQ (block.toString(), "package");
}

TEST_F (DownloadThreadTests, ATargetThatCannotBeWrittenFailsWithoutTouchingIt)
{
    LogCapture log;
    auto folder = webFolder.getChildFile ("read-only");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Vanta.kfu").replaceWithText ("old image"));
    // Not recursive: the old file itself stays writable, so it is the folder that makes the pass
    // fail.
    ASSERT_TRUE (folder.setReadOnly (true, false));

    DownloadThread thread ("test download", -1);
    thread.setFileDownload (firmwareUrl(), folder.getChildFile ("Vanta.kfu"));

    // The superuser can write anywhere: the folder only counts as read-only when it is.
    if (! folder.hasWriteAccess())
    {
        runPass (thread);
        EXPECT_EQ (thread.mDownloadStatus.load(), DownloadThread::notWritable);
        EXPECT_TRUE (log.contains ("Err 803"));
        EXPECT_EQ (folder.getChildFile ("Vanta.kfu").loadFileAsString(), "old image");
    }

    // A file in a read-only folder cannot be deleted, so write access is given back whether or not
    // the pass above ran.
    folder.setReadOnly (false, false);

    // A target whose folder cannot exist (its parent is a file): the other failure.
    ASSERT_TRUE (webFolder.getChildFile ("plain-file").replaceWithText ("x"));
    thread.setFileDownload (firmwareUrl(), webFolder.getChildFile ("plain-file/sub/Vanta.kfu"));
    runPass (thread);
    EXPECT_NE (thread.mDownloadStatus.load(), DownloadThread::complete);
    EXPECT_FALSE (thread.isSuccessful());
}

TEST_F (DownloadThreadTests, StoppedMidReplyFailsWithoutAKillAndTellsNoListener)
{
    // The stop has to be what ends this pass, not a request time-out that runs out first.
    WebRequest::setTimeoutMs (WebRequest::defaultTimeoutMs);
    // The delay of 20000 is far beyond the 3000 ms allowed below, so a quick end cannot come from
    // the reply having arrived.
    standIn->setFault (firmwarePath, { WebStandIn::FaultKind::slow, 20000 });
    ASSERT_TRUE (target().getParentDirectory().createDirectory());
    ASSERT_TRUE (target().replaceWithText ("old image"));

    juce::StringArray calls;
    Recorder listener (calls, "listener");
    DownloadThread thread ("test download", -1);
    thread.addListener (&listener);
    thread.setFileDownload (firmwareUrl(), target());
    thread.startDownload();

    // Waits up to five seconds (500 times 10 ms) for the request to reach the server; stopping
    // sooner could catch the thread before it has sent anything.
    for (int i = 0; i < 500 && standIn->getRequestLog().isEmpty(); ++i)
        juce::Thread::sleep (10);

    const auto started = juce::Time::getMillisecondCounter();
    // stopThread returns false when it had to end the thread by force, so true means that the pass
    // noticed the request to stop and left by itself.
    EXPECT_TRUE (thread.stopThread (DownloadThread::stopTimeoutMs));
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 3000u);
    EXPECT_FALSE (thread.isSuccessful());
    EXPECT_NE (thread.mDownloadStatus.load(), DownloadThread::complete);
    EXPECT_TRUE (calls.isEmpty());
    EXPECT_EQ (target().loadFileAsString(), "old image");
}

TEST_F (DownloadThreadTests, ListenersAreToldInRegistrationOrder)
{
    juce::StringArray calls;
    Recorder first (calls, "first"), second (calls, "second");
    DownloadThread thread ("test download", -1);
    thread.addListener (&first);
    thread.addListener (&second);
    // Neither the repeated listener nor the null one may add a call: the pass below records
    // exactly two.
    thread.addListener (&first);
    thread.addListener (nullptr);

    juce::MemoryBlock block;
    thread.setMemoryDownload (firmwareUrl(), "Vanta", &block);
    runPass (thread);
    EXPECT_EQ (calls, juce::StringArray ({ "first", "second" }));

    thread.removeListener (&first);
    runPass (thread);
    // The array is not cleared between the passes: the first two entries are from the first pass,
    // and the second pass adds only one. The same thread object runs again with the download set
    // before.
    EXPECT_EQ (calls, juce::StringArray ({ "first", "second", "second" }));
}
