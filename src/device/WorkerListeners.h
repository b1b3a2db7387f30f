#pragma once

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

/** The listeners of a worker thread.

    A round calls them one at a time with no lock held, so a listener may add or remove
    listeners (itself too) from its call. remove() returns only once every call to that
    listener running on another thread has returned, so the listener may be destroyed as soon
    as remove() returns. In return a listener must never wait, inside its call, for the thread
    that removes it (the message thread, for a screen): it posts its work instead. */
template <typename ListenerType>
class WorkerListeners
{
public:
    void add (ListenerType* listener)
    {
        if (listener == nullptr)
            return;

        const std::lock_guard<std::mutex> guard (lock);

        if (! holds (listener))
            listeners.push_back (listener);
    }

    void remove (ListenerType* listener)
    {
        std::unique_lock<std::mutex> guard (lock);
        listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());

        // A listener removing itself from inside its own call does not wait for that call.
        const auto caller = std::this_thread::get_id();
        callEnded.wait (guard, [&]
        {
            return std::none_of (calls.begin(), calls.end(), [&] (const Call& c)
            {
                return c.listener == listener && c.thread != caller;
            });
        });
    }

    /** The listener at index (in the order added), or null. */
    ListenerType* get (int index) const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return index >= 0 && index < (int) listeners.size() ? listeners[(size_t) index] : nullptr;
    }

    bool contains (ListenerType* listener) const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return holds (listener);
    }

    /** Calls each listener registered when the round starts and still registered when its
        turn comes; shouldStop, asked before each call, ends the round early. */
    template <typename Callback, typename Stop>
    void callEach (bool lastRegisteredFirst, Callback&& callback, Stop&& shouldStop)
    {
        std::vector<ListenerType*> round;

        {
            const std::lock_guard<std::mutex> guard (lock);
            round = listeners;
        }

        if (lastRegisteredFirst)
            std::reverse (round.begin(), round.end());

        for (auto* listener : round)
        {
            if (shouldStop())
                return;

            {
                const std::lock_guard<std::mutex> guard (lock);

                if (! holds (listener))
                    continue;

                calls.push_back ({ listener, std::this_thread::get_id() });
            }

            const CallEnd end { *this, listener };
            callback (*listener);
        }
    }

private:
    struct Call
    {
        ListenerType* listener;
        std::thread::id thread;
    };

    /** Ends the record of a call when the call returns, even by an exception. */
    struct CallEnd
    {
        WorkerListeners& owner;
        ListenerType* listener;

        ~CallEnd()
        {
            {
                const std::lock_guard<std::mutex> guard (owner.lock);
                const auto caller = std::this_thread::get_id();
                auto& calls = owner.calls;
                calls.erase (std::find_if (calls.begin(), calls.end(), [&] (const Call& c)
                {
                    return c.listener == listener && c.thread == caller;
                }));
            }

            owner.callEnded.notify_all();
        }
    };

    bool holds (ListenerType* listener) const
    {
        return std::find (listeners.begin(), listeners.end(), listener) != listeners.end();
    }

    mutable std::mutex lock;
    std::condition_variable callEnded;
    std::vector<ListenerType*> listeners;
    std::vector<Call> calls; // calls in flight
};
