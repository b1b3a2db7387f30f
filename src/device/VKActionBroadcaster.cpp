#include "device/VKActionBroadcaster.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace
{
    std::mutex broadcasterMutex;
    std::unique_ptr<VKActionBroadcaster> broadcaster;
    bool broadcasterClosed = false;
}

VKActionBroadcaster* getActionBroadcaster()
{
    const std::lock_guard<std::mutex> lock (broadcasterMutex);

    if (broadcaster == nullptr)
    {
        // A broadcaster made anew (a controller built after another one was
        // destroyed, as tests do) carries messages again.
        broadcaster = std::make_unique<VKActionBroadcaster>();
        broadcasterClosed = false;
    }

    return broadcaster.get();
}

void broadcastAction (const juce::String& message)
{
    const std::lock_guard<std::mutex> lock (broadcasterMutex);

    if (! broadcasterClosed && broadcaster != nullptr)
        broadcaster->sendActionMessage (message);
}

void deleteActionBroadcaster()
{
    std::unique_ptr<VKActionBroadcaster> doomed;

    {
        const std::lock_guard<std::mutex> lock (broadcasterMutex);
        broadcasterClosed = true;
        doomed = std::move (broadcaster);
    }
}
