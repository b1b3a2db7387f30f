/*
 * Draws a screen's name and lets a flag pointer decide whether Close is shown. The click writes
 * through that pointer, so the flag must outlive the screen.
 */
#include "screens/PlaceholderScreen.h"

#include "app/ShellState.h"

PlaceholderScreen::PlaceholderScreen (const juce::String& name, bool* flag)
    : screenName (name), managerFlag (flag)
{
    setName (name);

    if (managerFlag != nullptr)
    {
        addAndMakeVisible (closeButton);
        closeButton.onClick = [this]
        {
            showOverlay();
            *managerFlag = false;
        };
    }

    setSize (defaultWidth, defaultHeight);
}

PlaceholderScreen::~PlaceholderScreen() = default;

void PlaceholderScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff3a3c42));
    g.setColour (juce::Colour (0xfff5f5f5));
    g.setFont (28.0f);
    g.drawFittedText (screenName + "\nThis screen comes in a later version.",
                      getLocalBounds().reduced (40), juce::Justification::centred, 3);
}

void PlaceholderScreen::resized()
{
    // Runs without a flag too; the button then has bounds but is not a child.
    closeButton.setBounds (getWidth() - 120, 20, 100, 30);
}
