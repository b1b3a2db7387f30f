#pragma once

#include "web/WorkerPasses.h"

#include <juce_core/juce_core.h>

#include <atomic>

/** The web service's connection test, gApiBaseUrl + "&opt=ti", sent on a worker of its
    own. Its answer sets the reachability the shell and the store read (gInternetReachable):
    reachable when the trimmed reply is "test OK"; no answer within the requests' time-out
    and any other reply count as unreachable. */
class ConnectionTest : public juce::Thread
{
public:
    enum State { idle = 0, running = 1, finished = 2 };

    ConnectionTest();
    ~ConnectionTest() override;

    /** Sends the test, unless one is on its way already (its answer serves both). A send
        made once that test has its answer, while its thread is still on its way out, sends
        another before the thread exits. */
    void send();

    /** True when the reply says the service is there. */
    static bool isReachableReply (const juce::String& reply);

    std::atomic<int> state { idle };
    std::atomic<bool> reachable { false };
    /** Tests answered since the program started. */
    std::atomic<int> answered { 0 };

private:
    void run() override;

    WorkerPasses passes { *this, state, running, finished };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionTest)
};

/** The one connection test, made on first use. */
ConnectionTest& getConnectionTest();
/** Ends it at shut-down (a request in flight is cancelled). */
void deleteConnectionTest();
