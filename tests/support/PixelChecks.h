#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

/** The brightest pixel of an area of a painted screen: captions are light text on dark metal. */
inline float brightestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    float brightest = 0.0f;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            brightest = juce::jmax (brightest, image.getPixelAt (x, y).getBrightness());

    return brightest;
}

/** True when both pictures are made, of the same size, and every pixel alike. */
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

/** A label drawn by its look and feel, beside a twin that differs only by its text: the
    same pixels tell that the label's text is drawn as the twin's text is. */
inline bool drawnAs (juce::Label& label, const juce::String& text)
{
    juce::Label twin (label.getName(), text);
    twin.setLookAndFeel (&label.getLookAndFeel());
    twin.setFont (label.getFont());
    twin.setJustificationType (label.getJustificationType());
    twin.setBorderSize (label.getBorderSize());
    twin.setMinimumHorizontalScale (label.getMinimumHorizontalScale());
    twin.getProperties() = label.getProperties();

    for (auto id : { juce::Label::textColourId, juce::Label::backgroundColourId, juce::Label::outlineColourId })
        twin.setColour (id, label.findColour (id));

    twin.setBounds (label.getLocalBounds());
    const auto drawn = samePixels (label.createComponentSnapshot (label.getLocalBounds()),
                                   twin.createComponentSnapshot (twin.getLocalBounds()));
    twin.setLookAndFeel (nullptr);
    return drawn;
}

/** A colour's relative luminance, as contrast ratios between colours are reckoned (sRGB). */
inline double relativeLuminance (juce::Colour colour)
{
    auto linear = [] (juce::uint8 channel)
    {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
    };

    return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) + 0.0722 * linear (colour.getBlue());
}

/** The luminances of an area's pixels, darkest first. */
inline std::vector<double> sortedLuminances (const juce::Image& image, juce::Rectangle<int> area)
{
    std::vector<double> values;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            values.push_back (relativeLuminance (image.getPixelAt (x, y)));

    std::sort (values.begin(), values.end());
    return values;
}

/** The contrast ratio of the text written in an area of a painted screen against what lies
    behind it: its letters' brightest pixel against the area's middle pixel, the metal around
    the letters (1 where the area is empty). */
inline double textContrastIn (const juce::Image& image, juce::Rectangle<int> area)
{
    const auto values = sortedLuminances (image, area);

    if (values.empty())
        return 1.0;

    return (values.back() + 0.05) / (values[values.size() / 2] + 0.05);
}
