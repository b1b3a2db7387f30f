/*
 * Plays a filmstrip in a loop, stretching the current frame to the component's bounds. setImage
 * works out the frame size, and each tick of the timer, which the owner starts, advances the frame
 * and repaints.
 */
#include "ui/CorvaneAnimImage.h"

#include "ui/FilmstripGeometry.h"

CorvaneAnimImage::CorvaneAnimImage (const juce::String& name, bool horizontal)
    : juce::Component (name),
      mHorizontal (horizontal)
{
}

CorvaneAnimImage::~CorvaneAnimImage()
{
    stopTimer();
}

void CorvaneAnimImage::setImage (const juce::Image& image, int numFrames)
{
    mImage = image;
    const auto geometry = FilmstripGeometry::fromImage (image, numFrames, mHorizontal);
    mNumFrames = geometry.numFrames;
    mFrameWidth = geometry.frameWidth;
    mFrameHeight = geometry.frameHeight;
}

void CorvaneAnimImage::paint (juce::Graphics& g)
{
    if (! mImage.isValid())
        return;

    const auto origin = FilmstripGeometry::frameOrigin (mFrame, mFrameWidth, mFrameHeight, mHorizontal);
    g.drawImage (mImage, 0, 0, getWidth(), getHeight(), origin.x, origin.y, mFrameWidth, mFrameHeight, false);
}

void CorvaneAnimImage::timerCallback()
{
    // Four frames run 0, 1, 2, 3, 0. Before setImage the count is 0 and the frame stays 0.
    if (++mFrame >= mNumFrames)
        mFrame = 0;

    repaint();
}
