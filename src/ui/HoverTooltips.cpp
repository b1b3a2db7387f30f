#include "ui/HoverTooltips.h"

namespace
{
    /** The toolkit's tooltip window, which also has the windows beneath it paint the area it
        leaves: on an X display without a compositor that area otherwise kept the tip's
        pixels until something else painted there. */
    class RepaintingTooltipWindow final : public juce::TooltipWindow
    {
    public:
        using juce::TooltipWindow::TooltipWindow;

        ~RepaintingTooltipWindow() override
        {
            // The base hides a tip still showing; its area is uncovered then.
            hideTip();
            leave();
        }

        void visibilityChanged() override
        {
            if (isVisible())
                coveredArea = getScreenBounds();
            else
                leave();
        }

        void moved() override   { followNewBounds(); }
        void resized() override { followNewBounds(); }

    private:
        void followNewBounds()
        {
            if (! isVisible())
                return;

            leave();
            coveredArea = getScreenBounds();
        }

        void leave()
        {
            if (coveredArea.isEmpty())
                return;

            auto& desktop = juce::Desktop::getInstance();

            for (int i = 0; i < desktop.getNumComponents(); ++i)
            {
                auto* window = desktop.getComponent (i);

                if (window != nullptr && window != this && window->isShowing())
                    window->repaint (window->getLocalArea (nullptr, coveredArea));
            }

            coveredArea = {};
        }

        juce::Rectangle<int> coveredArea;
    };
}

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
            window = std::make_unique<RepaintingTooltipWindow> (nullptr, delayBeforeTipMs);

        return;
    }

    if (window != nullptr && ! window->isVisible() && now - lastOverProgramMs > (juce::uint32) keepAfterLeavingMs)
        window.reset();
}
