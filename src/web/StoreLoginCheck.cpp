#include "web/StoreLoginCheck.h"

#include "device/MainTraitement.h"
#include "device/ThreadStops.h"

#include <juce_events/juce_events.h>

namespace
{
    // The request stops at once on its thread's exit signal; this only covers its way out.
    constexpr int stopWaitMs = 50;
}

class StoreLoginCheck::Worker : public juce::Thread
{
public:
    Worker (juce::String loginToUse, juce::String passwordToUse, std::function<void (int)> handOverToUse)
        : juce::Thread ("StoreLoginCheck"), login (std::move (loginToUse)), password (std::move (passwordToUse)),
          handOver (std::move (handOverToUse))
    {
    }

    void run() override
    {
        const auto result = MainTraitement::requestStoreLogin (login, password);

        if (! threadShouldExit())
            handOver (result);
    }

private:
    const juce::String login, password;
    const std::function<void (int)> handOver;
};

StoreLoginCheck::StoreLoginCheck (juce::String login, juce::String password, Finished onFinished)
    : finished (std::move (onFinished))
{
    worker = std::make_unique<Worker> (std::move (login), std::move (password), [flag = wanted, this] (int result)
    {
        // Only the flag is shared with the worker: the check object may be gone by now.
        juce::MessageManager::callAsync ([flag, this, result]
        {
            if (! flag->exchange (false))
                return;

            MainTraitement::recordStoreLoginResult (result);

            if (finished)
                finished (result);
        });
    });
}

StoreLoginCheck::~StoreLoginCheck()
{
    cancel();
}

void StoreLoginCheck::start()
{
    if (worker != nullptr && ! worker->isThreadRunning())
        worker->startThread();
}

void StoreLoginCheck::cancel()
{
    *wanted = false;

    if (worker == nullptr)
        return;

    // Never deleted while its request is on the way out: a released thread is kept until it ends.
    if (! ThreadStops::stopWithin (*worker, stopWaitMs))
        ThreadStops::release (std::move (worker));

    worker.reset();
}

bool StoreLoginCheck::isRunning() const
{
    return worker != nullptr && worker->isThreadRunning();
}
