#include "app/MainComponent.h"
#include "ui/CorvaneLookAndFeel.h"

namespace
{
    constexpr int defaultWidth = 1000;
    constexpr int defaultHeight = 640;
}

MainComponent::MainComponent (RemoteWindow* window)
    : mWindow (window)
{
    auto& lookAndFeel = CorvaneLookAndFeel::getInstance();

    if (auto* controller = MainTraitement::getInstance())
    {
        controller->addListener (this);
        lookAndFeel.uiScale = controller->mGuiSize;
    }

    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    mStatusLabel.setText ("Waiting for a unit...", juce::dontSendNotification);
    mStatusLabel.setJustificationType (juce::Justification::centred);
    mStatusLabel.setFont (juce::Font (22.0f));
    mStatusLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (mStatusLabel);

    setSize (defaultWidth, defaultHeight);
}

MainComponent::~MainComponent()
{
    if (auto* controller = MainTraitement::getInstance())
        controller->removeListener (this);
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202226));
}

void MainComponent::resized()
{
    mStatusLabel.setBounds (getLocalBounds());
}

juce::StringArray MainComponent::getMenuBarNames()
{
    return { "File" };
}

juce::PopupMenu MainComponent::getMenuForIndex (int, const juce::String&)
{
    juce::PopupMenu menu;
    menu.addItem (1, "Quit");
    return menu;
}

void MainComponent::menuItemSelected (int menuItemID, int)
{
    if (menuItemID == 1)
        if (auto* app = juce::JUCEApplication::getInstance())
            app->systemRequestedQuit();
}

void MainComponent::mainTraitementChanged()
{
}
