#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

/** One check of a store account with the web service, on a thread of its own: the window
    that asked keeps drawing and can give up, and the answer is handed to the message
    thread, where the store session flags are set from it. A check given up (or whose
    owner is gone) changes nothing. */
class StoreLoginCheck
{
public:
    /** Called on the message thread with the account check's answer (see ConnectThread::Result). */
    using Finished = std::function<void (int result)>;

    StoreLoginCheck (juce::String login, juce::String password, Finished onFinished);
    /** Gives up a check still running; never waits for the service. */
    ~StoreLoginCheck();

    void start();
    /** Gives up: the answer, if it still comes, is dropped. */
    void cancel();

    bool isRunning() const;

private:
    class Worker;
    std::unique_ptr<Worker> worker;
    std::shared_ptr<std::atomic<bool>> wanted = std::make_shared<std::atomic<bool>> (true);
    Finished finished;

    JUCE_DECLARE_NON_COPYABLE (StoreLoginCheck)
};
