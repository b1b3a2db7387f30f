/*
 * Draws a text caption over the picture of three kinds of button. The layout lives in one place,
 * ButtonCaption::draw(); each class keeps its own caption and text height and calls it from its
 * paint method once the picture is there. The setters only store a value and ask for a repaint,
 * and the two classes whose caption depends on the toggle or the state pick the words at paint
 * time, so nothing laid out is kept between paints.
 */
#include "ui/CaptionedButtons.h"

#include "ui/UiResources.h"

namespace
{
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
                          juce::Colour colour, bool aboveLampStrip, float narrowestSqueeze)
{
    // Nothing to write or no room for it. A blank caption is therefore a valid way to show the
    // bare picture.
    if (text.isEmpty() || buttonArea.isEmpty())
        return;

    // A button 50 high gives up round (50 * 0.14) = 7 pixels to the strip, and the text is centred
    // in the upper 43.
    auto area = aboveLampStrip ? buttonArea.withTrimmedBottom (juce::roundToInt ((float) buttonArea.getHeight() * lampShare))
                               : buttonArea;
    const auto captionFont = font (height);
    // Only a caption of exactly two words can be split. Two words 100 wide need 75 at a squeeze of
    // 0.75: on an area 70 wide they go on two lines, provided it is at least 24 high for a text
    // height of 12. One word, or three, stay on one line and rely on the squeeze.
    auto lines = juce::StringArray::fromTokens (text, " ", "");

    // One line while it fits squeezed, else its two words one above the other where the
    // button is tall enough for both.
    if (lines.size() != 2 || captionFont.getStringWidthFloat (text) * narrowestSqueeze <= (float) area.getWidth()
        || (float) area.getHeight() < 2.0f * height)
        lines = juce::StringArray (text);

    // Capitals have no descenders: two lines sit closer than the font's height, and the pair
    // is centred on its capitals, not on the font's descent.
    const int lineHeight = juce::roundToInt (height);
    // At height 12 the step is 10 and the stack 10 + 12 = 22. In an area from 0 to 43 the centre
    // is 21, so with a descent of 2 the stack starts at 21 - 11 + 1 = 11 and the rows at 11 and
    // 21, overlapping by 2 pixels.
    const int lineStep = juce::roundToInt (height * 0.85f);
    const int stackHeight = lineStep + lineHeight;
    const int stackTop = area.getCentreY() - stackHeight / 2 + juce::roundToInt (captionFont.getDescent() * 0.5f);
    g.setFont (captionFont);

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        // A single line gets the whole area and leaves the vertical centring to drawFittedText.
        const auto row = lines.size() > 1 ? juce::Rectangle<int> (area.getX(), stackTop + i * lineStep, area.getWidth(), lineHeight)
                                          : area;
        g.setColour (shadow);
        // The shadow is drawn first, one pixel lower, with the same row size and squeeze as the
        // text: different limits could fit the two differently and pull them apart. Text still too
        // wide at the narrowest squeeze is cut short with an ellipsis.
        g.drawFittedText (line, row.translated (0, 1), juce::Justification::centred, 1, narrowestSqueeze);
        g.setColour (colour);
        g.drawFittedText (line, row, juce::Justification::centred, 1, narrowestSqueeze);
    }
}

//==============================================================================
CaptionedDrawableButton::CaptionedDrawableButton (const juce::String& name, const juce::String& text, const juce::String& textWhenOn)
    : CorvaneDrawableButton (name), caption (text), captionWhenOn (textWhenOn)
{
}

const juce::String& CaptionedDrawableButton::getCaption() const noexcept
{
    // Without a second text the toggle keeps its one caption in both positions. The result refers
    // to a member, so it is valid only as long as the button.
    return getToggleState() && captionWhenOn.isNotEmpty() ? captionWhenOn : caption;
}

juce::StringArray CaptionedDrawableButton::getCaptions() const
{
    juce::StringArray captions (caption);

    if (captionWhenOn.isNotEmpty())
        captions.add (captionWhenOn);

    return captions;
}

void CaptionedDrawableButton::setAboveLampStrip (bool above)
{
    aboveLampStrip = above;
    repaint();
}

void CaptionedDrawableButton::setNarrowestSqueeze (float squeeze)
{
    narrowestSqueeze = squeeze;
    repaint();
}

void CaptionedDrawableButton::setCaptionHeight (float height)
{
    // Layout code can pass the height again and again: only a changed one costs a repaint.
    if (height != captionHeight)
    {
        captionHeight = height;
        repaint();
    }
}

void CaptionedDrawableButton::paintOverChildren (juce::Graphics& g)
{
    // The picture is a child of the button: the text goes over it.
    // A disabled button's picture shows faded: so does its caption.
    const auto colour = ButtonCaption::colour (isOver()).withMultipliedAlpha (isEnabled() ? 1.0f : 0.4f);
    ButtonCaption::draw (g, getLocalBounds(), getCaption(), captionHeight, colour, aboveLampStrip, narrowestSqueeze);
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

void CaptionedImagesButton::setStateCaption (int state, const juce::String& text)
{
    // A second call for the same state replaces its text. The key is compared with getState() at
    // paint time.
    stateCaptions[state] = text;
    repaint();
}

const juce::String& CaptionedImagesButton::getCaption() const
{
    // A state entered with an empty text counts as found: it shows no caption rather than falling
    // back to the button's own.
    const auto found = stateCaptions.find (getState());
    return found != stateCaptions.end() ? found->second : caption;
}

juce::StringArray CaptionedImagesButton::getCaptions() const
{
    juce::StringArray captions (caption);

    // Own caption first, then the states in rising order, without repeats: "SYNC" with state 1
    // "SYNC" and state 2 "LINK" gives SYNC, LINK.
    for (const auto& [state, text] : stateCaptions)
        captions.addIfNotAlreadyThere (text);

    return captions;
}

void CaptionedImagesButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The picture has to come first, or it would cover the text.
    CorvaneImagesButton::paintButton (g, highlighted, down);
    ButtonCaption::draw (g, getLocalBounds(), getCaption(), captionHeight, ButtonCaption::colour (highlighted));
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
    // A default-constructed colour is transparent, so a button whose colour was never set follows
    // the mouse. A set colour stays the same under the mouse.
    const auto colour = captionColour.isTransparent() ? ButtonCaption::colour (highlighted) : captionColour;
    ButtonCaption::draw (g, getLocalBounds(), caption, captionHeight, colour, aboveLampStrip);
}
