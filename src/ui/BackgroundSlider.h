#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A rotary control drawn entirely from pictures: a background, a knob
    filmstrip and an optional second filmstrip that follows the knob. The value
    picks the frames; positions are unscaled and scaled at every paint. */
class BackgroundSlider : public juce::Slider
{
public:
    explicit BackgroundSlider (const juce::String& name);
    ~BackgroundSlider() override;

    void setBackgroundImage (const juce::Image& image);

    /** The knob filmstrip; the range becomes 0 .. frames - 1 in steps of 1. */
    void setFilmstrip (const juce::Image& image, int frames, bool vertical);

    /** The second filmstrip, optionally running backwards; the range is kept. */
    void setOverlayFilmstrip (const juce::Image& image, int frames, bool vertical, bool reversed);

    void setFilmstripPosition (int x, int y);
    void setOverlayPosition (int x, int y);

    /** The knob frame and second-strip frame the current value shows (-1: none). */
    int getKnobFrame() const;
    int getOverlayFrame() const;

    void paint (juce::Graphics&) override;

private:
    juce::Image mBackground;
    juce::Image mOverlay;
    juce::Image mFilmstrip;
    bool mOverlayVertical = true;
    int mOverlayFrames = 0;
    int mOverlayFrameWidth = 0;
    int mOverlayFrameHeight = 0;
    bool mFilmstripVertical = false;
    int mNumFrames = 0;
    int mFrameWidth = 0;
    int mFrameHeight = 0;
    int mFilmstripX = 0;
    int mFilmstripY = 0;
    int mOverlayX = 0;
    int mOverlayY = 0;
    bool mOverlayReversed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundSlider)
};
