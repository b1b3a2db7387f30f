// The service's connection test: what its answers make of the reachability.
#include "web/WebTestSupport.h"

#include "web/ConnectionTest.h"
#include "web/WorkerPasses.h"

namespace
{
    class ConnectionTestTests : public StandInFixture
    {
    protected:
        void TearDown() override
        {
            test.reset();
            gInternetReachable = 0;
            StandInFixture::TearDown();
        }

        /** Waits up to five seconds for the condition. */
        template <typename Condition>
        static bool waitUntil (Condition condition)
        {
            for (int i = 0; i < 500 && ! condition(); ++i)
                juce::Thread::sleep (10);

            return condition();
        }

        /** Sends the test and waits for its answer. */
        bool sendAndWait()
        {
            test->send();
            return waitUntil ([this] { return test->state.load() == ConnectionTest::finished; });
        }

        std::unique_ptr<ConnectionTest> test = std::make_unique<ConnectionTest>();
    };
}

TEST_F (ConnectionTestTests, OnlyTheTestsOwnReplyMakesTheServiceReachable)
{
    standIn.pointWebAddresses();

    struct Case { const char* label; const char* reply; bool reachable; };
    const Case cases[] = {
        { "the stand-in's own answer", nullptr, true },
        { "blanks around it", "  test OK\r\n", true },
        { "another text", "test failed", false },
        { "an empty reply", "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        if (c.reply != nullptr)
            standIn->setApiReply ("ti", c.reply);

        gInternetReachable = c.reachable ? 0 : 1;
        ASSERT_TRUE (sendAndWait());
        EXPECT_EQ (test->reachable.load(), c.reachable);
        EXPECT_EQ (gInternetReachable.load(), c.reachable ? 1 : 0);
    }

    // The request is the service's test: the API address with "&opt=ti".
    const auto last = targets()[targets().size() - 1];
    EXPECT_EQ (last, "/modules/riDodudare/api.php?device=remote&ver=" + gProgramVersionText + "&opt=ti");
}

TEST_F (ConnectionTestTests, NoAnswerWithinTheTimeOutIsUnreachable)
{
    standIn.pointWebAddresses();
    standIn->setFault ("/modules/riDodudare/api.php", { WebStandIn::FaultKind::slow, 5000 });
    gInternetReachable = 1;

    // The reply would say "test OK", after the requests' time-out.
    ASSERT_TRUE (sendAndWait());
    EXPECT_FALSE (test->reachable.load());
    EXPECT_EQ (gInternetReachable.load(), 0);

    // No server at all: the same.
    WebAddresses::setFromBase ("http://127.0.0.1:1/", gProgramVersionText);
    gInternetReachable = 1;
    ASSERT_TRUE (sendAndWait());
    EXPECT_EQ (gInternetReachable.load(), 0);
}

namespace
{
    /** A worker of one pass at a time whose pass the test holds at work and again once its
        result is out, before it looks for another start. */
    class HeldWorker : public juce::Thread
    {
    public:
        HeldWorker() : juce::Thread ("HeldWorker") {}

        ~HeldWorker() override
        {
            atWork.signal();
            resultOut.signal();
            stopThread (5000);
        }

        void run() override
        {
            do
            {
                ++passesRun;
                reachedWork.signal();
                atWork.wait (10000);
                passes.finished();
                reachedResult.signal();
                resultOut.wait (10000);
            }
            while (passes.runAgain());
        }

        static constexpr int running = 1, finished = 2;
        std::atomic<int> state { 0 };
        WorkerPasses passes { *this, state, running, finished };
        std::atomic<int> passesRun { 0 };
        // The holds stay open once let go, for every later pass.
        juce::WaitableEvent atWork { true }, resultOut { true };
        juce::WaitableEvent reachedWork, reachedResult;
    };
}

// A start while a pass is at work is served by that pass; one made once the pass has its
// result, while its thread is still on its way out, runs a pass of its own: the result
// never rests on a pass older than the start.
TEST (WorkerPassesTests, AStartAsThePassFinishesIsNeverLost)
{
    struct Case { const char* label; bool afterResult; int passes; };
    const Case cases[] = {
        { "while the pass is at work", false, 1 },
        { "once its result is out", true, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        HeldWorker worker;
        worker.passes.start();

        if (c.afterResult)
        {
            worker.atWork.signal();
            ASSERT_TRUE (worker.reachedResult.wait (10000));
        }
        else
        {
            ASSERT_TRUE (worker.reachedWork.wait (10000));
        }

        worker.passes.start();
        worker.atWork.signal();
        worker.resultOut.signal();

        EXPECT_TRUE (worker.waitForThreadToExit (10000));
        EXPECT_EQ (worker.passesRun.load(), c.passes);
        EXPECT_EQ (worker.state.load(), HeldWorker::finished);
    }
}
