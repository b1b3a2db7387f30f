/*
 * Looks pictures and fonts up in UiResources; for a missing picture, getImageOr draws a filled,
 * captioned one and keeps it in JUCE's image cache under a hash of the name, so repeated calls
 * need not draw again.
 */
#include "ui/EmbeddedArt.h"

#include "ui/UiResources.h"

namespace EmbeddedArt
{
    juce::Image findImage (const char* name)
    {
        return UiResources::getImage (name);
    }

    juce::Image getImageOr (const char* name, int width, int height, juce::Colour fill, const juce::String& caption)
    {
        auto image = findImage (name);

        if (image.isValid())
            return image;

        const auto cacheKey = (juce::int64) juce::String (name).hashCode64();

        if (auto cached = juce::ImageCache::getFromHashCode (cacheKey); cached.isValid())
            return cached;

        // At least one pixel each way, since JUCE images cannot have a zero size.
        juce::Image standIn (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
        juce::Graphics g (standIn);
        g.fillAll (fill);

        if (caption.isNotEmpty())
        {
            g.setColour (fill.contrasting (0.8f));
            // Two thirds of the height, within limits: 24 gives 16, while 60 would give 40 and is
            // held at 28.
            g.setFont (juce::Font ((float) juce::jlimit (8, 28, height * 2 / 3), juce::Font::bold));
            g.drawFittedText (caption, standIn.getBounds().reduced (2), juce::Justification::centred, 2);
        }

        juce::ImageCache::addImageToCache (standIn, cacheKey);
        return standIn;
    }

    juce::Font getFont (const char* name, float height)
    {
        return UiResources::getFont (name, height);
    }
}
