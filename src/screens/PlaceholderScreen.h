#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Stands where a screen that is still to be built will be: it names the
    screen and, for a manager, offers the Close button through which the
    manager leaves (overlay shown, request flag cleared). */
class PlaceholderScreen : public juce::Component
{
public:
    /** managerFlag: the request flag that Close clears, or null for no Close button. */
    PlaceholderScreen (const juce::String& screenName, bool* managerFlag);
    ~PlaceholderScreen() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int defaultWidth = 984;
    static constexpr int defaultHeight = 629;

private:
    juce::String screenName;
    bool* managerFlag;
    juce::TextButton closeButton { "Close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaceholderScreen)
};
