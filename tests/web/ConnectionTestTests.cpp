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

        /** Sends the test and waits for its answer. */
        bool sendAndWait()
        {
            test->send();

            for (int i = 0; i < 500 && test->state.load() != ConnectionTest::finished; ++i)
                juce::Thread::sleep (10);

            return test->state.load() == ConnectionTest::finished;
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
