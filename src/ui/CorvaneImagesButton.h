#pragma once

#include "ui/CorvaneEditorComponent.h"
#include "ui/StateImageSet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** A button with any number of states, each drawn from its own three pictures,
    that steps to the next allowed state on every click; its value is the state. */
class CorvaneImagesButton : public juce::ImageButton,
                            public CorvaneEditorComponent
{
public:
    explicit CorvaneImagesButton (const juce::String& name);
    ~CorvaneImagesButton() override;

    /** Empties the picture sets and makes n sets of null pictures. */
    void setNumStates (int numStates);
    int getNumStates() const noexcept { return mNumStates; }

    /** Stores one state's pictures; an index at or past the end appends them. */
    void setStateImages (int state, juce::Image normal, juce::Image over, juce::Image down);

    /** The states at which a click may stop; empty: every state. */
    void setCycleStates (const juce::Array<int>& states);

    /** The picture shown now: down while pressed or on, over under the mouse, else normal. */
    juce::Image getCurrentImage() const;

    double getValue() override;
    int getState() const noexcept { return mState; }

    /** Without notification the state is shown at once; with one, the button is
        clicked as by the user, which advances from the state just set. */
    void setValue (double newValue, juce::NotificationType notification = juce::sendNotificationAsync) override;

protected:
    void clicked() override;

private:
    void showState (int state);

    std::vector<StateImageSet> mStateImages;
    juce::Array<int> mCycleStates;
    int mState = 0;
    int mNumStates = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneImagesButton)
};
