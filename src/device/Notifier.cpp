/*
 * Keeps one process-wide pointer to the installed notifier and falls back to a static one that
 * only logs, so callers of getNotifier always get a usable reference.
 */
#include "device/Notifier.h"
#include "device/Log.h"

namespace
{
    class LoggingNotifier final : public Notifier
    {
    public:
        void showMessage (const juce::String& title, const juce::String& text) override
        {
            debugLog ("%s: %s", title.toRawUTF8(), text.toRawUTF8());
        }

        std::optional<juce::File> chooseFolder (const juce::String&, const juce::File&, const juce::String&) override
        {
            return std::nullopt;
        }
    };

    LoggingNotifier loggingNotifier;
    // Not owned: whoever installs a notifier must reset this before destroying it.
    Notifier* installedNotifier = nullptr;
}

void setNotifier (Notifier* notifier)
{
    installedNotifier = notifier;
}

Notifier& getNotifier()
{
    return installedNotifier != nullptr ? *installedNotifier : loggingNotifier;
}
