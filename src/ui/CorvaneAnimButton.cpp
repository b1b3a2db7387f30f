/*
 * Draws one filmstrip frame chosen by a progress value that the owner updates. Once the owner
 * starts the timer, each tick reads the value through the pointer, turns it into a frame number
 * and repaints if that changed. The timer stops itself at the end, so another run needs a new
 * startTimer.
 */
#include "ui/CorvaneAnimButton.h"

#include "ui/FilmstripGeometry.h"

CorvaneAnimButton::CorvaneAnimButton (const juce::String& name, const double* progressSource, bool horizontal)
    : juce::Button (name),
      mHorizontal (horizontal),
      mProgressSource (progressSource)
{
}

CorvaneAnimButton::~CorvaneAnimButton()
{
    stopTimer();
}

void CorvaneAnimButton::setScale (float scale)
{
    mScale = scale;
}

void CorvaneAnimButton::setImage (const juce::Image& image, int numFrames)
{
    mImage = image;
    const auto geometry = FilmstripGeometry::fromImage (image, numFrames, mHorizontal);
    mNumFrames = geometry.numFrames;
    mFrameWidth = geometry.frameWidth;
    mFrameHeight = geometry.frameHeight;
}

void CorvaneAnimButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (! mImage.isValid())
        return;

    const auto origin = FilmstripGeometry::frameOrigin (mFrame, mFrameWidth, mFrameHeight, mHorizontal);
    const int w = (int) ((float) mFrameWidth * mScale);
    const int h = (int) ((float) mFrameHeight * mScale);

    g.drawImage (mImage, 0, 0, w, h, origin.x, origin.y, mFrameWidth, mFrameHeight, false);
}

void CorvaneAnimButton::timerCallback()
{
    if (mProgressSource == nullptr)
    {
        stopTimer();
        return;
    }

    const double progress = *mProgressSource;
    // With 31 frames, 0.5 gives frame 15 and 1.0 gives 30, the last. Progress must stay within
    // 0..1 to stay on the strip.
    const int frame = juce::roundToInt ((double) (mNumFrames - 1) * progress);

    if (frame != mFrame)
    {
        mFrame = frame;
        repaint();
    }

    // Checked after the frame update, so the last frame is still shown.
    if (progress == 1.0)
        stopTimer();
}
