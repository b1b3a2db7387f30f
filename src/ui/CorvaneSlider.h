#pragma once

#include "ui/CorvaneEditorComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CorvaneSliderLabel;

/** The program's slider: an optional table of display values, typed entry in a
    modal editor over the value box, Alt+click to the default, wheel steps of
    one interval and a value box shown only while the control is in use. */
class CorvaneSlider : public juce::Slider,
                      public CorvaneEditorComponent
{
public:
    static constexpr int tableSize = 128;
    static constexpr int valueBoxPinTicks = 15;

    enum DisplayMode
    {
        plainDisplay = 0,
        offAtZeroDisplay = 1,
        panDisplay = 2
    };

    CorvaneSlider (const juce::String& componentName, int parameterNumber);
    ~CorvaneSlider() override;

    /** A table of 128 display values, one per slider value 0..127, or null. Not owned.
        The value box shows the value through the new table at once. */
    void setValueTable (const double* table);
    const double* getValueTable() const noexcept { return mValueTable; }

    void setDefaultValue (double value) noexcept { mDefaultValue = value; }
    double getDefaultValue() const noexcept { return mDefaultValue; }

    void setDecimals (int decimals, int noDecimalsFrom);
    void setDisplayMode (int mode);
    int getParameterNumber() const noexcept { return mParamNumber; }

    /** Pins the value box for the owning screen's countdown, or releases it. */
    void setValueBoxShown (bool shouldBeShown);

    /** The screen's timer counts this down; see setValueBoxShown. */
    int mValueBoxCountdown = 0;

    /** The table index whose display value is nearest to the number; -1 without a table. */
    int findTableIndex (double displayValue) const noexcept;

    /** Opens the modal editor over the value box and applies what was typed. */
    void showValueEditor();

    /** The value box, when the slider has one and it is the program's own. */
    CorvaneSliderLabel* getValueBox() const;

    //==============================================================================
    double getValue() override { return juce::Slider::getValue(); }
    void setValue (double newValue, juce::NotificationType notification = juce::sendNotificationAsync) override;

    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    juce::Label* findValueBoxLabel() const;
    void updateValueBoxVisibility();
    juce::String formatTableValue (double value) const;

    const double* mValueTable = nullptr;
    int mParamNumber = 0;
    bool mValueBoxPinned = false;
    double mDefaultValue = 0.0;
    int mDecimals = 0;
    int mNoDecimalsFrom = 0;
    int mDisplayMode = plainDisplay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneSlider)
};
