#pragma once

#include "support/RunUntil.h"
#include "support/TestDataDir.h"
#include "support/TestTimeScale.h"
#include "device/FileNames.h"
#include "device/ProgramVersion.h"
#include "web/ConnectionTest.h"
#include "web/WebAddresses.h"
#include "web/WebRequest.h"
#include "WebStandIn.h"

#include <gtest/gtest.h>

#include <memory>

/** The in-process web stand-in for one test: it serves a folder as it is (a test that
    writes into it gives a copy of its own), shortens the requests' time-out while it
    runs, and points the program's web addresses at itself on request. */
class StandInServer
{
public:
    StandInServer() = default;
    ~StandInServer() { stop(); }

    /** False when it could not listen. */
    bool start (const juce::File& root, int requestTimeoutMs = 1000)
    {
        server = std::make_unique<WebStandIn> (root, TestDataDir::fixture ("keys/store-test-private.der"));

        if (! server->start())
            return false;

        WebRequest::setTimeoutMs (requestTimeoutMs);
        running = true;
        return true;
    }

    /** The service goes silent; the request time-out stays short until stop(). */
    void reset() { server.reset(); }

    void stop()
    {
        server.reset();

        if (std::exchange (running, false))
            WebRequest::setTimeoutMs (WebRequest::defaultTimeoutMs);
    }

    WebStandIn* operator->() const { return server.get(); }
    WebStandIn& operator*() const { return *server; }

    juce::String getBaseUrl() const { return server->getBaseUrl(); }

    /** The controller's way: "RemoteLocalConfig.txt" in the program folder, read when the
        controller is built. */
    bool pointController (const juce::File& programFolder) const
    {
        programFolder.createDirectory();
        return programFolder.getChildFile (FileNames::localConfigFileName).replaceWithText (getBaseUrl());
    }

    /** The shell's way: the web addresses set from the base at once. The connection test
        reads them on its own thread: they change once that thread has ended, and a thread that
        does not end fails the test (the addresses are left as they were). */
    void pointWebAddresses() const
    {
        if (! getConnectionTest().waitForThreadToExit (TestTimeScale::ms (connectionTestWaitMs)))
        {
            ADD_FAILURE() << "the connection test's thread did not end: the web addresses stay as they were";
            return;
        }

        WebAddresses::setFromBase (getBaseUrl(), gProgramVersionText);
    }

    static constexpr int connectionTestWaitMs = 5000;

private:
    std::unique_ptr<WebStandIn> server;
    bool running = false;
};
