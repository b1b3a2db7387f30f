#pragma once

#include <atomic>

/** Set once when the program begins to close; every timer, thread loop and
    singleton accessor tests it. Never cleared. */
extern std::atomic<bool> gQuitting;

inline bool isQuitting() noexcept
{
    return gQuitting.load (std::memory_order_acquire);
}

inline void setQuitting() noexcept
{
    gQuitting.store (true, std::memory_order_release);
}

/** Only for test programs that build and destroy several controllers in one process. */
inline void clearQuittingForTests() noexcept
{
    gQuitting.store (false, std::memory_order_release);
}
