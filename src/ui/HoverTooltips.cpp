#include "ui/HoverTooltips.h"

HoverTooltips::HoverTooltips (int delayMs, int keepMs)
    : delayBeforeTipMs (delayMs), keepAfterLeavingMs (keepMs)
{
}

HoverTooltips::~HoverTooltips() = default;

void HoverTooltips::update()
{
    // The component under the pointer is what the last pointer event left; reading it
    // asks the display nothing.
    const auto now = juce::Time::getMillisecondCounter();
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();

    if (! mouse.isTouch() && mouse.getComponentUnderMouse() != nullptr)
    {
        lastOverProgramMs = now;

        if (window == nullptr)
            window = std::make_unique<juce::TooltipWindow> (nullptr, delayBeforeTipMs);

        return;
    }

    if (window != nullptr && ! window->isVisible() && now - lastOverProgramMs > (juce::uint32) keepAfterLeavingMs)
        window.reset();
}
