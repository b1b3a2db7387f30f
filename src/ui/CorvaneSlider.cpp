/*
 * Converts between slider values and the text in the value box, and decides when that box is
 * visible. With a table set, the slider value is an index: getTextFromValue shows the entry at
 * that index, and getValueFromText searches the table for the typed number and returns its index.
 * Typed entry runs through showValueEditor, which hands the text to the box, waits for its modal
 * editor and sets the parsed result. Mouse handlers, pinning and look-and-feel changes all end in
 * updateValueBoxVisibility, the one place where the box is shown or hidden.
 */
#include "ui/CorvaneSlider.h"

#include "ui/CorvaneSliderLabel.h"

namespace
{
    const juce::String offText ("OFF");
    const juce::String numberCharacters ("0123456789.,-");

    // The sign turns into a side letter: -32 gives "32L", 32 gives "32R" and 0 stays "0". The
    // suffix is not added to this text when the slider has no table.
    juce::String panText (double value)
    {
        if (value < 0.0)
            return juce::String (juce::roundToInt (-value)) + "L";

        if (value > 0.0)
            return juce::String (juce::roundToInt (value)) + "R";

        return "0";
    }
}

CorvaneSlider::CorvaneSlider (const juce::String& componentName, int parameterNumber)
    : juce::Slider (componentName),
      mParamNumber (parameterNumber)
{
    // Editor screens hold dozens of these and repaint them from polling timers.
    setBufferedToImage (true);
}

CorvaneSlider::~CorvaneSlider() = default;

// A screen sets its knob's value before it names the table or the format: the box is
// written again, or it keeps the raw value until the value next changes.
void CorvaneSlider::setValueTable (const double* table)
{
    mValueTable = table;
    updateText();
}

void CorvaneSlider::setDecimals (int decimals, int noDecimalsFrom)
{
    mDecimals = decimals;
    mNoDecimalsFrom = noDecimalsFrom;
    updateText();
}

void CorvaneSlider::setDisplayMode (int mode)
{
    mDisplayMode = mode;
    updateText();
}

void CorvaneSlider::setValue (double newValue, juce::NotificationType notification)
{
    juce::Slider::setValue (newValue, notification);
}

//==============================================================================
juce::Label* CorvaneSlider::findValueBoxLabel() const
{
    // The base slider keeps its value box as a child label, so the first label among the children
    // is taken. There is none when the slider has no text box.
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}

CorvaneSliderLabel* CorvaneSlider::getValueBox() const
{
    // The cast gives null for a plain label, so callers must handle a slider whose box cannot run
    // the value editor.
    return dynamic_cast<CorvaneSliderLabel*> (findValueBoxLabel());
}

void CorvaneSlider::setValueBoxShown (bool shouldBeShown)
{
    mValueBoxPinned = shouldBeShown;
    // Pinning restarts the countdown at 15 ticks even if the box was pinned already; releasing
    // sets it to -1.
    mValueBoxCountdown = shouldBeShown ? valueBoxPinTicks : -1;
    updateValueBoxVisibility();
}

void CorvaneSlider::updateValueBoxVisibility()
{
    auto* box = findValueBoxLabel();

    if (box == nullptr)
        return;

    auto* ownBox = dynamic_cast<CorvaneSliderLabel*> (box);
    // One reason is enough to keep the box up. The pointer over the box counts as well as over the
    // knob, and editing counts because the editor is a child of the box and would vanish with it.
    const bool shown = isMouseOverOrDragging()
                       || box->isMouseOver (false)
                       || (ownBox != nullptr && ownBox->isEditing())
                       || mValueBoxPinned;

    box->setVisible (shown);
}

void CorvaneSlider::lookAndFeelChanged()
{
    // A new text-box size (a UI scale change) makes the library build a new, visible
    // value box: it must follow the same rule as the one it replaces.
    juce::Slider::lookAndFeelChanged();
    updateValueBoxVisibility();
}

//==============================================================================
void CorvaneSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    updateValueBoxVisibility();
}

void CorvaneSlider::mouseExit (const juce::MouseEvent& e)
{
    // A box shown only because the pointer was over the knob goes with the pointer; the
    // screens' countdowns only hide boxes they pinned.
    juce::Slider::mouseExit (e);
    updateValueBoxVisibility();
}

void CorvaneSlider::mouseDown (const juce::MouseEvent& e)
{
    juce::Slider::mouseDown (e);

    if (e.mods.isAltDown())
        setValue (mDefaultValue, juce::sendNotificationSync);
}

void CorvaneSlider::mouseDrag (const juce::MouseEvent& e)
{
    // Without this, a slight movement after an Alt+click would drag the value away from the
    // default just set by mouseDown.
    if (e.mods.isAltDown())
        return;

    juce::Slider::mouseDrag (e);
}

void CorvaneSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    // The base handler is not called, so its own double-click action does not run alongside the
    // editor.
    showValueEditor();
}

void CorvaneSlider::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Only the direction of the wheel matters, not how far it turned: with an interval of 1, a
    // value of 64 goes to 65 or 63.
    const double step = getInterval();
    const double target = juce::Slider::getValue() + (wheel.deltaY > 0.0f ? step : -step);
    setValue (juce::jlimit (getMinimum(), getMaximum(), target), juce::sendNotificationSync);
}

//==============================================================================
juce::String CorvaneSlider::formatTableValue (double value) const
{
    // A value outside 0..127 would index past the table: it shows the nearest end.
    const int index = juce::jlimit (0, tableSize - 1, (int) (value + 0.5));
    // The index was rounded to the nearest entry: 63.4 reads entry 63 and 63.6 reads entry 64.
    const double display = mValueTable[index];

    // The test is on the rounded table entry, so an entry of 0.4 also reads as off.
    if (mDisplayMode == offAtZeroDisplay && juce::roundToInt (display) == 0)
        return offText;

    // Pan text comes from the slider value itself, not from the table entry.
    if (mDisplayMode == panDisplay)
        return panText (value);

    if (mDecimals > 0)
    {
        // Large numbers drop their fraction: with a limit of 100, an entry of 99.5 keeps its
        // decimals and 100 does not. A limit of 0 or less turns this off.
        if (mNoDecimalsFrom > 0 && display >= (double) mNoDecimalsFrom)
            return juce::String (display, 0);

        return juce::String (display, mDecimals);
    }

    return juce::String (juce::roundToInt (display));
}

juce::String CorvaneSlider::getTextFromValue (double value)
{
    const auto suffix = getTextValueSuffix();

    if (mValueTable != nullptr)
    {
        const auto text = formatTableValue (value);

        if (mDisplayMode == offAtZeroDisplay && value == 0.0)
            return text;

        return text + suffix;
    }

    if (mDisplayMode == offAtZeroDisplay && value == 0.0)
        return offText;

    if (mDisplayMode == panDisplay)
        return panText (value);

    // Without a table, mDecimals only switches the fraction on; the number of places comes from
    // the base slider.
    if (mDecimals > 0 && (mNoDecimalsFrom <= 0 || value < (double) mNoDecimalsFrom))
        return juce::String (value, getNumDecimalPlacesToDisplay()) + suffix;

    return juce::String (juce::roundToInt (value)) + suffix;
}

double CorvaneSlider::getValueFromText (const juce::String& text)
{
    auto t = text.trimStart();
    const auto suffix = getTextValueSuffix();

    // The suffix goes first, so that a side letter in front of it is the last character when the
    // pan check below looks for it.
    if (suffix.isNotEmpty() && t.endsWith (suffix))
        t = t.dropLastCharacters (suffix.length());

    while (t.startsWith ("+"))
        t = t.substring (1).trimStart();

    // Parsing stops at the first character that cannot belong to a number, so "12 Hz" gives "12".
    const auto numberText = t.initialSectionContainingOnly (numberCharacters);

    // Text that is no number leaves the value as it was.
    if (! numberText.containsAnyOf ("0123456789"))
        return getValue();

    const double number = numberText.getDoubleValue();

    if (mValueTable != nullptr)
        return (double) findTableIndex (number);

    // This reverses panText: "32L" gives -32, while "32R" and a bare "32" give 32.
    if (mDisplayMode == panDisplay && t.endsWith ("L"))
        return -number;

    return number;
}

int CorvaneSlider::findTableIndex (double displayValue) const noexcept
{
    if (mValueTable == nullptr)
        return -1;

    const double* t = mValueTable;

    if (displayValue < t[0])
        return 0;

    if (displayValue >= t[tableSize - 1])
        return tableSize - 1;

    int candidate = 0;

    // The entries must rise with the index. For neighbours 10 and 20, 14 picks the entry of 10, 16
    // that of 20, and the tie at 15 the lower one. The scan does not stop at the first match, so
    // among equal entries the last one wins.
    for (int i = 0; i < tableSize - 1; ++i)
        if (t[i] <= displayValue && displayValue <= t[i + 1])
            candidate = (t[i + 1] - displayValue < displayValue - t[i]) ? i + 1 : i;

    return candidate;
}

//==============================================================================
void CorvaneSlider::showValueEditor()
{
    auto* box = getValueBox();

    if (box == nullptr)
        return;

    const auto suffix = getTextValueSuffix();
    box->mEditText = getTextFromValue (juce::Slider::getValue()).removeCharacters (suffix);
    box->repaint();

    // The modal loop runs the message loop: the slider may go away meanwhile.
    juce::Component::SafePointer<CorvaneSlider> self (this);
    // The box needs its own pointer because a look-and-feel change can replace it while the slider
    // lives on.
    juce::Component::SafePointer<CorvaneSliderLabel> safeBox (box);
    box->runValueEditor();

    if (self == nullptr || safeBox == nullptr)
        return;

    // Text without a digit parses to the current value, so setting it here changes nothing.
    setValue (getValueFromText (box->mEditText), juce::sendNotificationSync);
}
