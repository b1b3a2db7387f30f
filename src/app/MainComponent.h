#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "device/MainTraitement.h"

class RemoteWindow;

/** The main window's content: it chooses the view that fills the window and
    runs the menus. */
class MainComponent : public juce::Component,
                      public juce::MenuBarModel,
                      public MainTraitement::Listener
{
public:
    explicit MainComponent (RemoteWindow* window);
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    void mainTraitementChanged() override;

private:
    RemoteWindow* mWindow;
    juce::Label mStatusLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
