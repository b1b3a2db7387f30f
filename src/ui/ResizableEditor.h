#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Lays components out in unscaled coordinates through one UI scale factor. */
class ResizableEditor
{
public:
    /** v × scale in single precision, to the nearest integer (halves to even). */
    int scaled (int value) const noexcept;

    void setBoundsScaled (juce::Component* component, int x, int y, int width, int height) const;
    void setLabelBoundsScaled (juce::Label* label, int x, int y, int width, int height, int fontHeight) const;
    void setTextEditorBoundsScaled (juce::TextEditor* editor, int x, int y, int width, int height,
                                    int fontHeight) const;

    float mScale = 1.0f;
};
