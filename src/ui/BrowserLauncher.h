#pragma once

#include <juce_core/juce_core.h>

/** Opens web pages in the user's browser. The program uses the system's
    default browser; tests install a launcher that records the addresses. */
class BrowserLauncher
{
public:
    virtual ~BrowserLauncher() = default;

    /** False when the page could not be opened. */
    virtual bool open (const juce::URL& url) = 0;

    /** True once the last page handed over is known not to have opened (the program that
        was to show it gave up); polled by windows that stay up after the launch. */
    virtual bool hasLastLaunchFailed() { return false; }

    /** True while the program that the last page was handed to still runs: it has not yet
        given up, nor ended having passed the page on. */
    virtual bool isLastLaunchRunning() { return false; }

    /** Installs a launcher (not owned); null restores the default browser. */
    static void setInstance (BrowserLauncher* launcher) noexcept;
    static BrowserLauncher& getInstance();

    /** Opens the page through the installed launcher. */
    static bool openPage (const juce::URL& url);
};
