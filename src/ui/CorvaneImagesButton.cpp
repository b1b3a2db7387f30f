/*
 * Steps through numbered states, each with its own set of pictures. A click reaches clicked, which
 * picks the next permitted state, and showState hands that state's pictures to the underlying
 * image button. setValue either shows a state directly or triggers such a click.
 */
#include "ui/CorvaneImagesButton.h"

namespace
{
    constexpr int initialNumStates = 3;
}

CorvaneImagesButton::CorvaneImagesButton (const juce::String&)
    : juce::ImageButton (juce::String())
{
    setNumStates (initialNumStates);
    setValue (0.0, juce::dontSendNotification);
}

CorvaneImagesButton::~CorvaneImagesButton() = default;

void CorvaneImagesButton::setNumStates (int numStates)
{
    mNumStates = numStates;
    mStateImages.assign ((size_t) juce::jmax (0, numStates), StateImageSet {});
}

void CorvaneImagesButton::setStateImages (int state, juce::Image normal, juce::Image over, juce::Image down)
{
    if (state < 0)
        return;

    StateImageSet set { normal, over, down };

    // An index past the end isn't kept: with three sets, state 7 is stored as number 3.
    if ((size_t) state >= mStateImages.size())
        mStateImages.push_back (set);
    else
        mStateImages[(size_t) state] = set;

    if (state == mState)
        showState (mState);
}

void CorvaneImagesButton::setCycleStates (const juce::Array<int>& states)
{
    mCycleStates = states;
}

juce::Image CorvaneImagesButton::getCurrentImage() const
{
    if (mState < 0 || (size_t) mState >= mStateImages.size())
        return {};

    const auto& set = mStateImages[(size_t) mState];

    if (isDown() || getToggleState())
        return set.down;

    if (isOver())
        return set.over;

    return set.normal;
}

double CorvaneImagesButton::getValue()
{
    return (double) mState;
}

void CorvaneImagesButton::setValue (double newValue, juce::NotificationType notification)
{
    // Fractions are cut off, so 2.9 selects state 2.
    mState = (int) newValue;

    if (notification == juce::dontSendNotification)
        showState (mState);
    else
        triggerClick();
}

void CorvaneImagesButton::clicked()
{
    const int n = mNumStates;

    if (n > 0)
    {
        ++mState;

        // A cycle list that holds no state below n would never be met: after one
        // full turn the button stops where it is instead.
        for (int steps = 0; ! mCycleStates.isEmpty() && steps <= n; ++steps)
        {
            // With 3 states and the list {0, 2}, a click in state 0 passes 1 and stops at 2. The
            // next click goes to 3, wraps to 0 and stops there.
            if (mCycleStates.contains (mState) || mState > n)
                break;

            if (++mState >= n)
                mState = 0;
        }
    }

    // Does the wrapping when no cycle list is set: 2 becomes 3, then 0.
    if (mState >= n)
        mState = 0;

    showState (mState);
}

void CorvaneImagesButton::showState (int state)
{
    // A state without a set keeps these null pictures, so the button shows nothing.
    StateImageSet set;

    if (state >= 0 && (size_t) state < mStateImages.size())
        set = mStateImages[(size_t) state];

    const juce::Colour noOverlay (0x00000000);
    setImages (false, true, true,
               set.normal, 1.0f, noOverlay,
               set.over, 1.0f, noOverlay,
               set.down, 1.0f, noOverlay);
}
