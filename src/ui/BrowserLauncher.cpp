#include "ui/BrowserLauncher.h"

#include <memory>

namespace
{
    /** The programs that open an address with the user's choice of browser, in the order
        they are tried; a plain browser stands in where none of the others is there. */
    const char* const launcherNames[] = { "xdg-open", "sensible-browser", "x-www-browser", "firefox", "chromium",
                                          "google-chrome" };

    juce::File findLauncher()
    {
        const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");

        for (const auto* name : launcherNames)
            for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
                if (auto candidate = juce::File (folder).getChildFile (name); folder.isNotEmpty() && candidate.existsAsFile())
                    return candidate;

        return {};
    }

    class DefaultBrowserLauncher : public BrowserLauncher
    {
    public:
        bool open (const juce::URL& url) override
        {
            const auto launcher = findLauncher();

            // Without any of them nothing can show the page: the caller says so.
            if (launcher == juce::File())
                return false;

            auto process = std::make_unique<juce::ChildProcess>();

            if (! process->start (juce::StringArray { launcher.getFullPathName(), url.toString (true) }, 0))
                return false;

            lastLaunch = std::move (process);
            return true;
        }

        bool hasLastLaunchFailed() override
        {
            // A launcher that gave up (no browser behind it) ends with a code other than 0;
            // one still running has handed the page over or is showing it.
            return lastLaunch != nullptr && ! lastLaunch->isRunning() && lastLaunch->getExitCode() != 0;
        }

        bool isLastLaunchRunning() override
        {
            return lastLaunch != nullptr && lastLaunch->isRunning();
        }

    private:
        std::unique_ptr<juce::ChildProcess> lastLaunch;
    };

    BrowserLauncher* installedLauncher = nullptr;
}

void BrowserLauncher::setInstance (BrowserLauncher* launcher) noexcept
{
    installedLauncher = launcher;
}

BrowserLauncher& BrowserLauncher::getInstance()
{
    static DefaultBrowserLauncher defaultLauncher;
    return installedLauncher != nullptr ? *installedLauncher : defaultLauncher;
}

bool BrowserLauncher::openPage (const juce::URL& url)
{
    return getInstance().open (url);
}
