#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Tooltips for every window of the program, at no cost while the pointer is elsewhere.
    The toolkit's tooltip window polls the pointer about eighteen times a second for as
    long as it exists, wherever the pointer is; this keeps one only while the pointer is
    over one of the program's windows or has just left it. update() is called from a
    timer the owner runs anyway, so watching adds no wake-up of its own. */
class HoverTooltips
{
public:
    HoverTooltips (int delayBeforeTipMs, int keepAfterLeavingMs);

    /** Creates the tooltip window when the pointer is over a component of the program,
        and lets it go once the pointer has been away longer than the keep time and no
        tip is showing. */
    void update();

    bool isActive() const noexcept { return window != nullptr; }

private:
    const int delayBeforeTipMs;
    const int keepAfterLeavingMs;
    std::unique_ptr<juce::TooltipWindow> window;
    juce::uint32 lastOverProgramMs = 0;
};
