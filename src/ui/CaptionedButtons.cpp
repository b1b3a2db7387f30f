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

juce::Colour ButtonCaption::colour (bool highlighted)
{
    return highlighted ? juce::Colours::white : captionText;
}

void ButtonCaption::draw (juce::Graphics& g, juce::Rectangle<int> buttonArea, const juce::String& text, float height,
                          juce::Colour colour, bool aboveLampStrip)
{
    if (text.isEmpty() || buttonArea.isEmpty())
        return;

    auto area = aboveLampStrip ? buttonArea.withTrimmedBottom (juce::roundToInt ((float) buttonArea.getHeight() * lampShare))
                               : buttonArea;
    g.setFont (font (height));
    g.setColour (shadow);
    g.drawFittedText (text, area.translated (0, 1), juce::Justification::centred, 1, narrowestSqueeze);
    g.setColour (colour);
    g.drawFittedText (text, area, juce::Justification::centred, 1, narrowestSqueeze);
}

//==============================================================================
CaptionedDrawableButton::CaptionedDrawableButton (const juce::String& name, const juce::String& text)
    : CorvaneDrawableButton (name), caption (text)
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
    ButtonCaption::draw (g, getLocalBounds(), caption, captionHeight, ButtonCaption::colour (isOver()));
}

//==============================================================================
CaptionedImagesButton::CaptionedImagesButton (const juce::String& name, const juce::String& text)
    : CorvaneImagesButton (name), caption (text)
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
    ButtonCaption::draw (g, getLocalBounds(), caption, captionHeight, ButtonCaption::colour (highlighted));
}

//==============================================================================
void CaptionedImageButton::setCaption (const juce::String& text)
{
    caption = text;
    repaint();
}

void CaptionedImageButton::setCaptionHeight (float height)
{
    if (height != captionHeight)
    {
        captionHeight = height;
        repaint();
    }
}

void CaptionedImageButton::setCaptionColour (juce::Colour colour)
{
    captionColour = colour;
    repaint();
}

void CaptionedImageButton::setAboveLampStrip (bool above)
{
    aboveLampStrip = above;
    repaint();
}

void CaptionedImageButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    juce::ImageButton::paintButton (g, highlighted, down);
    const auto colour = captionColour.isTransparent() ? ButtonCaption::colour (highlighted) : captionColour;
    ButtonCaption::draw (g, getLocalBounds(), caption, captionHeight, colour, aboveLampStrip);
}
