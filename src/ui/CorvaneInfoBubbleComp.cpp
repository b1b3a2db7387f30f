/*
 * Shows a text beside a picture in a JUCE bubble and decides by polling when to take it away.
 * showAt lays the text out, places the bubble and notes the desktop's click and wheel counts and
 * the expiry time; the timer then compares those notes with the present state and calls hide. The
 * text layout is shared state: sizing and painting both read it, so it has to be made before the
 * bubble is placed. A bubble shown with deleteSelfAfterUse destroys itself in hide.
 */
#include "ui/CorvaneInfoBubbleComp.h"

namespace
{
    constexpr int clicksNeverClose = 0xFFFFF;
    constexpr float textLeft = 160.0f;
    constexpr int pictureX = 10;
    constexpr int pictureY = 7;
    constexpr int pictureWidth = 150;
    constexpr float verticalPadding = 14.0f;
    constexpr float horizontalPadding = 20.0f;
    constexpr int minimumContentHeight = 180;
}

CorvaneInfoBubbleComp::CorvaneInfoBubbleComp (int fadeOutMs)
    : mFadeOutMs (fadeOutMs)
{
}

CorvaneInfoBubbleComp::~CorvaneInfoBubbleComp()
{
    stopTimer();
}

void CorvaneInfoBubbleComp::setImage (const juce::Image& image)
{
    mPicture = image;
}

juce::Point<int> CorvaneInfoBubbleComp::contentSizeFor (float textWidth, float textHeight) noexcept
{
    // A text of 200 by 50 gives 200 + 20 + 150 = 370 wide and, as 50 + 14 is below the minimum,
    // 180 high.
    return { (int) (textWidth + horizontalPadding + (float) pictureWidth),
             juce::jmax (minimumContentHeight, (int) (textHeight + verticalPadding)) };
}

void CorvaneInfoBubbleComp::showAt (juce::Component* target, const juce::AttributedString& text,
                                    int millisecondsBeforeRemoval, bool removeWhenMouseClicked,
                                    bool deleteSelfAfterUse)
{
    mTextLayout.createLayout (text, (float) maxTextWidth);

    if (target != nullptr)
        setPosition (target);

    setAlpha (1.0f);
    setVisible (true);

    mDeleteAfterUse = deleteSelfAfterUse;
    mExpiryTime = millisecondsBeforeRemoval > 0
                      ? (juce::int64) juce::Time::getMillisecondCounter() + millisecondsBeforeRemoval
                      : 0;

    auto& desktop = juce::Desktop::getInstance();
    mClickCounter = desktop.getMouseButtonClickCounter();
    mWheelCounter = desktop.getMouseWheelMoveCounter();

    // Pushes the remembered count about a million ahead, out of reach of ordinary clicking. Wheel
    // movement still closes the bubble.
    if (! removeWhenMouseClicked || ! isShowing())
        mClickCounter += clicksNeverClose;

    startTimer (pollIntervalMs);
    repaint();
}

void CorvaneInfoBubbleComp::hide (bool fadeOut)
{
    stopTimer();

    if (fadeOut)
        juce::Desktop::getInstance().getAnimator().fadeOut (this, mFadeOutMs);
    else
        setVisible (false);

    // Must stay the last step: no member may be touched after it, so timerCallback returns
    // straight after hide. The fade runs on the animator's own copy of the picture and outlives
    // the bubble.
    if (mDeleteAfterUse)
        delete this;
}

void CorvaneInfoBubbleComp::getContentSize (int& width, int& height)
{
    const auto size = contentSizeFor (mTextLayout.getWidth(), mTextLayout.getHeight());
    width = size.x;
    height = size.y;
}

void CorvaneInfoBubbleComp::paintContent (juce::Graphics& g, int width, int height)
{
    for (int i = 0; i < mTextLayout.getNumLines(); ++i)
    {
        auto& line = mTextLayout.getLine (i);

        if (! line.runs.isEmpty())
            line.runs.getFirst()->colour = mTextColour;
    }

    const float textHeight = mTextLayout.getHeight();
    mTextLayout.draw (g, { textLeft, ((float) height - textHeight) / 2.0f,
                           (float) width - horizontalPadding, textHeight });

    if (mPicture.isValid())
        g.drawImage (mPicture, pictureX, pictureY, pictureWidth,
                     juce::roundToInt ((float) height - verticalPadding),
                     0, 0, mPicture.getWidth(), mPicture.getHeight());
}

void CorvaneInfoBubbleComp::timerCallback()
{
    auto& desktop = juce::Desktop::getInstance();

    if (desktop.getMouseButtonClickCounter() > mClickCounter
        || desktop.getMouseWheelMoveCounter() > mWheelCounter)
    {
        hide (false);
        return;
    }

    if (mExpiryTime != 0 && (juce::int64) juce::Time::getMillisecondCounter() > mExpiryTime)
        hide (true);
}
