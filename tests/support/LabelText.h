/*
 * Computes a label text's right edge in the parent's coordinates.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Where a one-line label's text ends in its parent, from its justification and font. */
inline float labelTextRight (const juce::Label& label)
{
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    const auto width = label.getFont().getStringWidthFloat (label.getText());
    const auto justification = label.getJustificationType();
    /* Still in the label's own coordinates: with an area from 5 to 105 and text 40 wide, right
       justification gives 65; a label at x 10 then returns 10 + 65 + 40 = 115. */
    const auto left = justification.testFlags (juce::Justification::left)    ? (float) area.getX()
                    : justification.testFlags (juce::Justification::right)   ? (float) area.getRight() - width
                                                                             : (float) area.getCentreX() - width / 2.0f;
    return (float) label.getX() + left + width;
}
