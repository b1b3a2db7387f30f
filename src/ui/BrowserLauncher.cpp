#include "ui/BrowserLauncher.h"

namespace
{
    class DefaultBrowserLauncher : public BrowserLauncher
    {
    public:
        bool open (const juce::URL& url) override
        {
            return url.launchInDefaultBrowser();
        }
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
