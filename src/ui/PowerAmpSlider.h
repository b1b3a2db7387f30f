#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The arcade screen's power amp knob, drawn from pictures: a background, a
    knob filmstrip, a picture shown while the value is above 0, a second
    filmstrip and level filmstrips chosen by the signal level the unit reports. */
class PowerAmpSlider : public juce::Slider
{
public:
    explicit PowerAmpSlider (const juce::String& name);
    ~PowerAmpSlider() override;

    void setBackgroundImage (const juce::Image& image, int x, int y);
    void setActiveImage (const juce::Image& image, int x, int y);

    /** The knob filmstrip (frames one below the other); the range becomes 0 .. frames - 1. */
    void setFilmstrip (const juce::Image& image, int frames, int x, int y);
    void setOverlayFilmstrip (const juce::Image& image, int frames, int x, int y);

    /** Level filmstrips, all with the frame size of the first. */
    void setLevelImages (int count, const juce::Image* images, int frames, int x, int y);

    /** The signal level 0..1 picks the level filmstrip while the value is above 0. */
    void setLevel (float level);

    int getLevelIndex() const noexcept { return mLevelIndex; }
    int getKnobFrame() const;
    int getOverlayFrame() const;

    void paint (juce::Graphics&) override;

private:
    juce::Image mBackground;
    int mBackgroundX = 0, mBackgroundY = 0;
    juce::Image mActiveImage;
    int mActiveX = 0, mActiveY = 0;
    juce::Image mFilmstrip;
    int mNumFrames = 0, mFrameWidth = 0, mFrameHeight = 0, mFilmstripX = 0, mFilmstripY = 0;
    juce::Image mOverlay;
    int mOverlayFrames = 0, mOverlayFrameWidth = 0, mOverlayFrameHeight = 0, mOverlayX = 0, mOverlayY = 0;
    std::vector<juce::Image> mLevelImages;
    int mLevelFrames = 0, mLevelFrameWidth = 0, mLevelFrameHeight = 0, mLevelX = 0, mLevelY = 0;
    int mLevelIndex = -1;
    int mNumLevelImages = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PowerAmpSlider)
};
