#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The speech bubble with a picture and a text shown beside a list row's info
    button. It closes on any mouse-wheel movement, on a click when allowed, and
    with a fade when its time runs out. */
class CorvaneInfoBubbleComp : public juce::BubbleComponent,
                              private juce::Timer
{
public:
    static constexpr int pollIntervalMs = 77;
    static constexpr int maxTextWidth = 256;

    explicit CorvaneInfoBubbleComp (int fadeOutMs);
    ~CorvaneInfoBubbleComp() override;

    void setImage (const juce::Image& image);

    /** Shows the bubble against the component. A time of 0 never expires. */
    void showAt (juce::Component* target, const juce::AttributedString& text, int millisecondsBeforeRemoval,
                 bool removeWhenMouseClicked, bool deleteSelfAfterUse);

    /** Hides the bubble, with a fade or at once; deletes it when it was shown so. */
    void hide (bool fadeOut);

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int width, int height) override;

    /** The close checks, every 77 ms while shown. */
    void timerCallback() override;

    /** Content size for a text laid out at that size. */
    static juce::Point<int> contentSizeFor (float textWidth, float textHeight) noexcept;

private:
    int mFadeOutMs = 0;
    int mClickCounter = 0;
    int mWheelCounter = 0;
    juce::TextLayout mTextLayout;
    juce::int64 mExpiryTime = 0;
    bool mDeleteAfterUse = false;
    juce::Image mPicture;
    juce::Colour mTextColour { 0xFFFFFFFF };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneInfoBubbleComp)
};
