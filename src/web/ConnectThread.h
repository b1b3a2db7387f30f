#pragma once

#include "device/WorkerListeners.h"
#include "web/WorkerPasses.h"

#include <juce_core/juce_core.h>

#include <atomic>

/** Checks the stored store account with the web service on its own thread and
    tells its listeners, on that thread, when the check has ended. */
class ConnectThread : public juce::Thread
{
public:
    /** Told on the connection thread when a check ends. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void connectThreadFinished (int jobKind) = 0;
    };

    enum Result
    {
        noReply = 0,
        errorReply = 1,
        refused = 2,
        accepted = 3
    };

    enum State
    {
        idle = 0,
        running = 1,
        finished = 2
    };

    ConnectThread();
    ~ConnectThread() override;

    /** The account to check: the login and the plain password (encrypted for each request). */
    void setCredentials (const juce::String& login, const juce::String& password);

    /** One service-form account check; sets and returns the result. */
    int verifyLogin (const juce::String& login, const juce::String& password);

    /** Records the start time and the job kind and starts the check. A check under way
        takes them; once it has ended, a start always runs another check. */
    void start (int jobKind);

    void addListener (Listener* listener);
    /** Returns once a call to the listener in flight on the worker thread has returned. */
    void removeListener (Listener* listener);

    void run() override;

    std::atomic<int> result { noReply };
    std::atomic<int> state { idle };
    std::atomic<juce::int64> startTime { 0 };
    std::atomic<int> jobKind { 0 };

private:
    /** Calls every listener with the job kind, the last registered first. */
    void notifyListeners();

    WorkerPasses passes { *this, state, running, finished };
    juce::CriticalSection credentialLock;
    juce::String login, password;
    WorkerListeners<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectThread)
};

/** The process-wide connection thread, created on first use. */
ConnectThread& getConnectThread();

/** Stops and deletes the process-wide connection thread (shut-down). */
void deleteConnectThread();
