#pragma once

#include "ui/CorvaneDrawableButton.h"
#include "ui/CorvaneImagesButton.h"

#include <map>

/** A small picture button's caption drawn as text over its picture. A picture's own letters
    shrink with the UI scale until they cannot be read on the smallest buttons; text drawn at
    the height the screen gives stays as tall as the rest of the window's text. The picture
    carries no letters of its own; its state shows in the lamp strip along its lower edge,
    which the text leaves free. */
namespace ButtonCaption
{
    /** Share of the button's height the lamp strip of a captionless picture takes. */
    inline constexpr float lampShare = 0.14f;

    /** The typeface of the captions at that height. */
    juce::Font font (float height);

    /** A chosen tab's caption: the pictures' accent. */
    inline const juce::Colour chosenColour { 0xffffa834 };

    /** The captions' light grey, and white under the mouse. */
    juce::Colour colour (bool highlighted);

    /** The caption centred (above the lamp strip when the picture has one), squeezed sideways
        to fit; a caption of two words too wide for one line goes on two where they fit. */
    void draw (juce::Graphics& g, juce::Rectangle<int> buttonArea, const juce::String& text, float height,
               juce::Colour colour, bool aboveLampStrip = true, float narrowestSqueeze = 0.75f);
}

/** A two-state picture button with its caption drawn as text; a toggle may say another
    word while it is on (the cart toggle's ADD and REMOVE). */
class CaptionedDrawableButton : public CorvaneDrawableButton
{
public:
    CaptionedDrawableButton (const juce::String& name, const juce::String& text, const juce::String& textWhenOn = {});

    void setCaptionHeight (float height);
    /** False for a picture without a strip along its lower edge: the caption takes the whole height. */
    void setAboveLampStrip (bool above);
    /** How far the caption may be squeezed sideways to fit: a square button narrower than its
        longest word squeezes further than the usual three quarters. */
    void setNarrowestSqueeze (float squeeze);

    float getCaptionHeight() const noexcept         { return captionHeight; }
    float getNarrowestSqueeze() const noexcept      { return narrowestSqueeze; }
    /** The caption shown now. */
    const juce::String& getCaption() const noexcept;
    /** Every caption the button may show. */
    juce::StringArray getCaptions() const;

    void paintOverChildren (juce::Graphics&) override;

private:
    const juce::String caption, captionWhenOn;
    float captionHeight = 12.0f;
    float narrowestSqueeze = 0.75f;
    bool aboveLampStrip = true;
};

/** A multi-state picture button with its caption drawn as text; a state may say another word
    (a section switch's LINK). */
class CaptionedImagesButton : public CorvaneImagesButton
{
public:
    CaptionedImagesButton (const juce::String& name, const juce::String& text);

    void setCaptionHeight (float height);
    /** The caption of one state in place of the button's own. */
    void setStateCaption (int state, const juce::String& text);

    float getCaptionHeight() const noexcept         { return captionHeight; }
    /** The caption shown now, in the button's present state. */
    const juce::String& getCaption() const;
    /** Every caption the button may show. */
    juce::StringArray getCaptions() const;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    const juce::String caption;
    std::map<int, juce::String> stateCaptions;
    float captionHeight = 12.0f;
};

/** A plain picture button (the managers' mode tabs, the firmware screen's button) with its
    caption drawn as text; a chosen tab's caption takes the colour its owner gives. */
class CaptionedImageButton : public juce::ImageButton
{
public:
    CaptionedImageButton() = default;

    void setCaption (const juce::String& text);
    void setCaptionHeight (float height);
    /** Transparent: the usual grey, white under the mouse. */
    void setCaptionColour (juce::Colour colour);
    /** False for a picture without a strip along its lower edge: the caption takes the whole height. */
    void setAboveLampStrip (bool above);

    float getCaptionHeight() const noexcept         { return captionHeight; }
    const juce::String& getCaption() const noexcept { return caption; }

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    juce::String caption;
    float captionHeight = 12.0f;
    juce::Colour captionColour;
    bool aboveLampStrip = true;
};
