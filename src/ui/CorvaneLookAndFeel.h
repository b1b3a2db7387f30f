#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The single look and feel of the whole program. */
class CorvaneLookAndFeel : public juce::LookAndFeel_V3
{
public:
    CorvaneLookAndFeel();
    ~CorvaneLookAndFeel() override;

    /** The one instance, created on first use. */
    static CorvaneLookAndFeel& getInstance();

    /** Deletes the instance; the default look and feel must no longer point at it. */
    static void deleteInstance();

    /** The UI scale of the screen being drawn: 0.5, 0.75 or 1.0. */
    float uiScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneLookAndFeel)
};
