#include "app/PageOpening.h"

#include "device/Log.h"
#include "ui/BrowserLauncher.h"

#include <juce_gui_basics/juce_gui_basics.h>

PageOpening::PageOpening (std::function<void (const juce::String&)> sayToUse)
    : say (std::move (sayToUse))
{
}

PageOpening::~PageOpening()
{
    stopTimer();
}

juce::String PageOpening::messageFor (const juce::URL& address)
{
    return juce::String (notOpenedText) + "\n" + address.toString (true);
}

void PageOpening::open (const juce::URL& pageAddress)
{
    stopTimer();
    address = pageAddress;
    ticks = 0;
    failed = false;

    if (! BrowserLauncher::openPage (address))
    {
        notOpened();
        return;
    }

    // The program that took the address may find no browser and give up a moment later.
    startTimer (watchPeriodMs);
}

void PageOpening::timerCallback()
{
    if (! failed)
    {
        auto& launcher = BrowserLauncher::getInstance();
        failed = launcher.hasLastLaunchFailed();

        if (! failed)
        {
            // Ended well, or still running after a while: it has passed the page on.
            if (! launcher.isLastLaunchRunning() || ++ticks >= watchLimitMs / watchPeriodMs)
                stopTimer();

            return;
        }
    }

    notOpened();
}

void PageOpening::notOpened()
{
    // The message waits for a window the user has open meanwhile to be answered.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
    {
        failed = true;

        if (! isTimerRunning())
            startTimer (watchPeriodMs);

        return;
    }

    stopTimer();
    writeLogLine ("The web page could not be opened: " + address.toString (true));

    if (say)
        say (messageFor (address));
}
