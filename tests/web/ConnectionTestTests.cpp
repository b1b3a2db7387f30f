// The service's connection test: what its answers make of the reachability.
#include "web/WebTestSupport.h"

#include "web/ConnectionTest.h"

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

// A send made once the last test has its answer, while its thread is still on its way out,
// sends a test of its own: the reachability never rests on an answer older than the send.
TEST_F (ConnectionTestTests, ASendAsTheLastTestFinishesIsNeverLost)
{
    standIn.pointWebAddresses();

    // Holds the first test's thread between its answer and its look for another send.
    struct Gate
    {
        juce::WaitableEvent answered, letGo { true };
    };

    auto gate = std::make_shared<Gate>();
    test->setAfterAnswerForTests ([gate] { gate->answered.signal(); gate->letGo.wait (10000); });

    test->send();
    ASSERT_TRUE (gate->answered.wait (10000));
    test->send();
    gate->letGo.signal();

    EXPECT_TRUE (waitUntil ([this] { return test->answered.load() == 2; })) << "the second send was lost";
    EXPECT_TRUE (test->waitForThreadToExit (5000));
    EXPECT_EQ (test->state.load(), ConnectionTest::finished);
    EXPECT_EQ (targets().size(), 2);
}
