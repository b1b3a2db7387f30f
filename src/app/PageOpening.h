#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Opens a web page of the menus in the user's browser, and says where the page is when no
    browser shows it: at once when nothing could take the address, or once the program that
    took it has given up (no browser behind it). Each time a log line, then the message. */
class PageOpening : private juce::Timer
{
public:
    /** say shows the message; it is called while no other window of the program is modal. */
    explicit PageOpening (std::function<void (const juce::String& message)> say);
    ~PageOpening() override;

    void open (const juce::URL& address);

    /** What the user is told, the address on a line of its own. */
    static juce::String messageFor (const juce::URL& address);

    static constexpr const char* notOpenedText = "Your web browser could not be opened. To see this page, "
                                                 "copy its address into a web browser:";
    /** How often the launcher is looked at, and for how long at most. */
    static constexpr int watchPeriodMs = 250;
    static constexpr int watchLimitMs = 5000;

private:
    void timerCallback() override;
    void notOpened();

    std::function<void (const juce::String&)> say;
    juce::URL address;
    int ticks = 0;
    bool failed = false;
};
