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

    /** Installs a launcher (not owned); null restores the default browser. */
    static void setInstance (BrowserLauncher* launcher) noexcept;
    static BrowserLauncher& getInstance();

    /** Opens the page through the installed launcher. */
    static bool openPage (const juce::URL& url);
};
