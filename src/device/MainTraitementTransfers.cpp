#include "device/MainTraitement.h"

#include "device/Log.h"
#include "device/Notifier.h"
#include "device/TransferMessages.h"
#include "usb/TransferEvents.h"

namespace
{
    /** Logs each transfer end the user is told of and hands its title and text on. */
    template <typename Tell>
    void takeTransferEnds (Tell tell)
    {
        for (const auto& ended : TransferEvents::takeAll())
        {
            const auto text = TransferMessages::text (ended);

            if (text.isEmpty())
                continue;

            writeLogLine (text);
            tell (TransferMessages::title (ended), text);
        }
    }
}

void MainTraitement::publishTransferEnds()
{
    takeTransferEnds ([] (const juce::String& title, const juce::String& text) { getNotifier().showMessage (title, text); });
}

void MainTraitement::postTransferEnds()
{
    // A message window runs a loop of its own: opened inside the watchdog's tick, every later
    // tick (a link restart among them) would run inside it.
    std::weak_ptr<int> life = mLifeToken;

    takeTransferEnds ([life] (const juce::String& title, const juce::String& text)
    {
        juce::MessageManager::callAsync ([life, title, text]
        {
            if (life.lock() != nullptr)
                getNotifier().showMessage (title, text);
        });
    });
}
