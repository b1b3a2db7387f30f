#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Follows the unit a window is about, on the message thread, also while the shell's
    supervisor is stopped around a window. It tells when that unit goes (the link reported
    its cable pulled, or the list of units lost it), when it is linked again, when another
    unit has taken its place, and, for a window opened with no unit, when one comes. */
class UnitWatch : private juce::Timer
{
public:
    enum class Change { gone, back, replaced, arrived };
    using Callback = std::function<void (Change)>;

    /** Starts from the unit linked now. The callback may end the window the watch serves. */
    explicit UnitWatch (Callback callback);
    ~UnitWatch() override;

    /** True while the unit it follows is linked: from its start, or since it came back. */
    bool isUnitPresent() const noexcept     { return present; }

    static constexpr int periodMs = 100;
    /** Another unit counts once it has reported for this long: one just linked may not have
        said yet which model it is, nor in which mode it runs. */
    static constexpr juce::int64 settleMs = 1000;

private:
    void timerCallback() override;

    Callback callback;
    juce::String serial;
    bool present = false;
    int losses = 0;

    JUCE_DECLARE_NON_COPYABLE (UnitWatch)
};

/** A window about the linked unit: its owner tells it when that unit goes, comes back or
    is replaced. The window then ends as its Later or Cancel would, or, halfway through work
    the user started, says what happened and goes back to its start. */
class UnitBoundWindow
{
public:
    virtual ~UnitBoundWindow() = default;
    virtual void unitChanged (UnitWatch::Change change) = 0;
};
