#pragma once

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

/** Posts to the message thread every millisecond from a thread of its own; each delivery
    notes how late it came: the longest lateness over a stretch is the longest stall of the
    message thread in it. */
class StallProbe
{
public:
    using Clock = std::chrono::steady_clock;

    StallProbe()
        : state (std::make_shared<State>()),
          poster ([s = state]
          {
              while (! s->stop.load())
              {
                  const auto posted = Clock::now();
                  juce::MessageManager::callAsync ([s, posted]
                  {
                      s->deliveries.push_back ({ posted, milliseconds (Clock::now() - posted) });
                  });
                  std::this_thread::sleep_for (std::chrono::milliseconds (1));
              }
          })
    {
    }

    ~StallProbe()
    {
        state->stop = true;
        poster.join();
    }

    static double milliseconds (Clock::duration d) { return std::chrono::duration<double, std::milli> (d).count(); }

    /** On the message thread. */
    void clear() { state->deliveries.clear(); }

    /** The latest delivery of what was posted between from and to; on the message thread. */
    double longestStall (Clock::time_point from, Clock::time_point to) const
    {
        double longest = 0.0;

        for (const auto& d : state->deliveries)
            if (d.posted >= from && d.posted <= to)
                longest = std::max (longest, d.lateMs);

        return longest;
    }

    /** The stalls longer than limitMs of what was posted from from on, one per stall (its
        first delivery, which waited longest): its offset from from and its length, in
        milliseconds; on the message thread. */
    std::vector<std::pair<double, double>> stallsOver (double limitMs, Clock::time_point from) const
    {
        std::vector<std::pair<double, double>> found;
        Clock::time_point stallEnd;

        for (const auto& d : state->deliveries)
        {
            if (d.posted < from || d.lateMs <= limitMs || d.posted < stallEnd)
                continue;

            found.push_back ({ milliseconds (d.posted - from), d.lateMs });
            stallEnd = d.posted + std::chrono::microseconds ((juce::int64) (d.lateMs * 1000.0));
        }

        return found;
    }

private:
    struct Delivery
    {
        Clock::time_point posted;
        double lateMs;
    };

    struct State
    {
        std::atomic<bool> stop { false };
        std::vector<Delivery> deliveries;   // message thread only
    };

    std::shared_ptr<State> state;
    std::thread poster;
};
