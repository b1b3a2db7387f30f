#include "ui/CaptionedButtons.h"

#include "ui/UiResources.h"

namespace
{
    constexpr float narrowestSqueeze = 0.75f;
    const juce::Colour captionText (0xffe6e6e6);
    const juce::Colour shadow (0x99000000);
}

juce::Font ButtonCaption::font (float height)
{
    return UiResources::getFont (UiResources::boldTypeface, height);
}

void ButtonCaption::draw (juce::Graphics& g, juce::Rectangle<int> buttonArea, const juce::String& text, float height, bool highlighted)
{
    if (text.isEmpty() || buttonArea.isEmpty())
        return;

    auto area = buttonArea.withTrimmedBottom (juce::roundToInt ((float) buttonArea.getHeight() * lampShare));
    g.setFont (font (height));
    g.setColour (shadow);
    g.drawFittedText (text, area.translated (0, 1), juce::Justification::centred, 1, narrowestSqueeze);
    g.setColour (highlighted ? juce::Colours::white : captionText);
    g.drawFittedText (text, area, juce::Justification::centred, 1, narrowestSqueeze);
}

//==============================================================================
CaptionedDrawableButton::CaptionedDrawableButton (const juce::String& name, const juce::String& captionText)
    : CorvaneDrawableButton (name), caption (captionText)
{
}

void CaptionedDrawableButton::setCaptionHeight (float height)
{
    if (height != captionHeight)
    {
        captionHeight = height;
        repaint();
    }
}

void CaptionedDrawableButton::paintOverChildren (juce::Graphics& g)
{
    // The picture is a child of the button: the text goes over it.
    ButtonCaption::draw (g, getLocalBounds(), caption, captionHeight, isOver());
}

//==============================================================================
CaptionedImagesButton::CaptionedImagesButton (const juce::String& name, const juce::String& captionText)
    : CorvaneImagesButton (name), caption (captionText)
{
}

void CaptionedImagesButton::setCaptionHeight (float height)
{
    if (height != captionHeight)
    {
        captionHeight = height;
        repaint();
    }
}

void CaptionedImagesButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    CorvaneImagesButton::paintButton (g, highlighted, down);
    ButtonCaption::draw (g, getLocalBounds(), caption, captionHeight, highlighted);
}
