/*
 * Shows one centred status line over a picture and takes the picture's size as its own. The label
 * holds the only copy of the text, and both accessors go straight to it. The UI scale plays no
 * part: the font height is the same constant in the constructor and in resized().
 */
#include "screens/IdleComponent.h"

#include "ui/UiResources.h"

namespace
{
    const juce::Colour backgroundColour (0xffc4c5ca);
    const juce::Colour textColour (0xfff5f5f5);
    // Used when the picture can't be loaded, so that the view still has an area.
    constexpr int fallbackWidth = 750;
    constexpr int fallbackHeight = 423;
}

IdleComponent::IdleComponent (const juce::String& componentName)
    : juce::Component (componentName)
{
    infoLabel = std::make_unique<juce::Label> ("Info label", "Initializing ...");
    addAndMakeVisible (*infoLabel);

    infoLabel->setFont (UiResources::getFont (UiResources::boldTypeface, fontHeight));
    infoLabel->setJustificationType (juce::Justification::centred);
    infoLabel->setEditable (false, false, false);
    infoLabel->setColour (juce::Label::textColourId, textColour);
    infoLabel->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));

    background = UiResources::getImage ("background_idle_m_png");

    // Sizing comes last because a change of size calls resized(), which uses infoLabel.
    if (background.isValid())
        setSize (background.getWidth(), background.getHeight());
    else
        setSize (fallbackWidth, fallbackHeight);
}

IdleComponent::~IdleComponent()
{
    infoLabel.reset();
    background = {};
}

void IdleComponent::setInfoText (const juce::String& text)
{
    infoLabel->setText (text, juce::dontSendNotification);
}

juce::String IdleComponent::getInfoText() const
{
    return infoLabel->getText();
}

void IdleComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    if (background.isValid())
        g.drawImageAt (background, 0, 0);
}

void IdleComponent::resized()
{
    infoLabel->setFont (infoLabel->getFont().withHeight (fontHeight));
    infoLabel->setBounds (getLocalBounds());
}
