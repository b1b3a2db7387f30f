#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;

/** The main window; its content is the main component. */
class RemoteWindow : public juce::DocumentWindow
{
public:
    RemoteWindow();
    ~RemoteWindow() override;

    /** The close sequence: menu bar off, quitting flag, main component gone, quit. */
    void closeButtonPressed() override;
    void resized() override;

private:
    MainComponent* mMainComponent = nullptr;
    int closeRetries = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemoteWindow)
};
