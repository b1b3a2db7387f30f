#pragma once

#include <juce_events/juce_events.h>

/** Makes sure the message loop sees a quit that has been asked for.

    The library's loop looks at its quit flag only after a pass that it counts as having
    dispatched something, and a pass that ran a nested loop (a question's window) can count
    as none: the quit asked for on the way out of it is missed, and the loop sleeps until the
    display sends something, the next mouse move or key press. Once the quit is asked for,
    no message can be posted to wake it. A descriptor of the program's own, in the loop's
    watch list, can: wake() makes it readable, and the loop's next pass dispatches it and
    then sees the flag. Message thread. */
class QuitWaker
{
public:
    QuitWaker();
    ~QuitWaker();

    /** Wakes the message loop once, from any thread. */
    void wake();

private:
    int readEnd = -1;
    int writeEnd = -1;

    JUCE_DECLARE_NON_COPYABLE (QuitWaker)
};
