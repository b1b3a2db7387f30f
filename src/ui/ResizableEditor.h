#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CorvaneAnimButton;
class CorvaneImagesButton;
class CorvaneVUMeter;
class MicPositioner;

/** Mix-in of the screens and dialogs that are laid out in unscaled pixels (the
    coordinates of the full-size artwork): every position, size and font height
    passes through the UI scale on its way to a component. A screen copies the
    scale in at the start of each layout pass, a dialog when it is built. Every
    operation does nothing when given no component. */
class ResizableEditor
{
public:
    /** The UI scale that the layout operations apply. */
    float mScale = 1.0f;

    /** s(v): v times the scale, in single precision, to the nearest integer (halves to even). */
    int scaled (int value) const noexcept;

    void setBoundsScaled (juce::Component*, int x, int y, int width, int height) const;
    void setComponentBoundsScaled (juce::Component*, juce::Rectangle<int> bounds) const;

    /** Sized by the picture's pixel size. */
    void setImageBoundsScaled (juce::Component*, int x, int y, const juce::Image& image) const;

    /** Sized by the component's own picture. */
    void setImageComponentBounds (juce::ImageComponent*, int x, int y) const;

    /** Sized by the button's current picture times a zoom; nothing without one. */
    void setZoomedImageBounds (juce::DrawableButton*, int x, int y, float zoom) const;

    /** Sized by the picture the button shows now; nothing when it is not valid. */
    void setImagesButtonBounds (CorvaneImagesButton*, int x, int y) const;

    /** Sized by one filmstrip frame times a zoom. */
    void setAnimButtonBounds (CorvaneAnimButton*, int x, int y, float zoom) const;

    /** Hands the scale to the meter, then places it. */
    void setChildScaleAndBounds (CorvaneVUMeter*, int x, int y, int width, int height) const;

    /** Hands the scale to the positioner, then places it. */
    void setMicPositionerBounds (MicPositioner*, int x, int y, int width, int height) const;

    /** Places the label and scales its font height. */
    void setLabelBoundsScaled (juce::Label*, int x, int y, int width, int height, int fontHeight) const;

    /** Places the slider with an editable value box below it, moved to boxY inside the slider. */
    void setSliderBoundsScaled (juce::Slider*, int x, int y, int width, int height,
                                int boxWidth, int boxHeight, int boxY, int fontHeight) const;

    /** Places the editor and scales the font of all its text; with a picture, the
        scroll bars take the picture's width. */
    void setTextEditorBoundsScaled (juce::TextEditor*, int x, int y, int width, int height, int fontHeight,
                                    const juce::Image* scrollBarImage = nullptr) const;

    /** Keeps a one-line field's text, and the hint shown while it is empty, whole: left of
        the picture drawn over the field's right end and centred in the field's height. */
    static void keepTextBesidePicture (juce::TextEditor*, const juce::Component* picture);
};
