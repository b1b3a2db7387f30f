#include "web/ConnectionTest.h"

#include "device/ThreadStops.h"
#include "web/StoreSession.h"
#include "web/WebAddresses.h"
#include "web/WebRequest.h"

#include <memory>

namespace
{
    const juce::String reachableReply ("test OK");
    constexpr int stopWaitMs = 5000;
}

ConnectionTest::ConnectionTest()
    : juce::Thread ("ConnectionTest")
{
}

ConnectionTest::~ConnectionTest()
{
    stopThread (stopWaitMs);
}

bool ConnectionTest::isReachableReply (const juce::String& reply)
{
    return reply.trim() == reachableReply;
}

void ConnectionTest::send()
{
    passes.start();
}

void ConnectionTest::run()
{
    for (;;)
    {
        const auto reply = WebRequest (gApiBaseUrl + "&opt=ti").readText();

        if (! threadShouldExit())
        {
            const bool answer = isReachableReply (reply);
            reachable = answer;
            gInternetReachable = answer ? 1 : 0;
            ++answered;
            passes.finished();
        }

        // A send made since the answer is sent here: the thread has not exited yet.
        if (! passes.runAgain())
            return;
    }
}

namespace
{
    std::unique_ptr<ConnectionTest> globalConnectionTest;
}

ConnectionTest& getConnectionTest()
{
    if (globalConnectionTest == nullptr)
        globalConnectionTest = std::make_unique<ConnectionTest>();

    return *globalConnectionTest;
}

void deleteConnectionTest()
{
    // Never deleted under its own feet: one still running past its wait is left to end.
    if (globalConnectionTest != nullptr && ! ThreadStops::stopWithin (*globalConnectionTest, stopWaitMs))
        ThreadStops::release (std::move (globalConnectionTest));

    globalConnectionTest.reset();
}
