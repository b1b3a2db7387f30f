#pragma once

#include "ui/BrowserLauncher.h"

/** Stands in for the system browser while alive and keeps the addresses it was asked to open. */
struct RecordingBrowser : BrowserLauncher
{
    RecordingBrowser()  { BrowserLauncher::setInstance (this); }
    ~RecordingBrowser() override { BrowserLauncher::setInstance (nullptr); }
    bool open (const juce::URL& url) override { opened.add (url.toString (true)); return opens; }
    bool hasLastLaunchFailed() override { return giveUpLater; }
    juce::StringArray opened;
    /** false: the launch fails at once; giveUpLater: it starts, then gives up (no browser behind it). */
    bool opens = true;
    bool giveUpLater = false;
};
