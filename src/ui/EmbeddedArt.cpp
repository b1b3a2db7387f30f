#include "ui/EmbeddedArt.h"

#include "resources/EmbeddedResources.h"

namespace
{
    bool looksLikeFontFile (const char* data, int size)
    {
        if (size < 4)
            return false;

        const auto* bytes = reinterpret_cast<const unsigned char*> (data);
        const auto tag = (juce::uint32) ((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]);
        return tag == 0x00010000u || tag == 0x4f54544fu /* OTTO */ || tag == 0x74727565u /* true */;
    }
}

namespace EmbeddedArt
{
    juce::Image findImage (const char* name)
    {
        int size = 0;
        const auto* data = findEmbeddedResource (name, size);

        if (data == nullptr || size <= 0)
            return {};

        return juce::ImageCache::getFromMemory (data, size);
    }

    juce::Image getImageOr (const char* name, int width, int height, juce::Colour fill, const juce::String& caption)
    {
        auto image = findImage (name);

        if (image.isValid())
            return image;

        const auto cacheKey = (juce::int64) juce::String (name).hashCode64();

        if (auto cached = juce::ImageCache::getFromHashCode (cacheKey); cached.isValid())
            return cached;

        juce::Image standIn (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
        juce::Graphics g (standIn);
        g.fillAll (fill);

        if (caption.isNotEmpty())
        {
            g.setColour (fill.contrasting (0.8f));
            g.setFont (juce::Font ((float) juce::jlimit (8, 28, height * 2 / 3), juce::Font::bold));
            g.drawFittedText (caption, standIn.getBounds().reduced (2), juce::Justification::centred, 2);
        }

        juce::ImageCache::addImageToCache (standIn, cacheKey);
        return standIn;
    }

    juce::Font getFont (const char* name, float height)
    {
        int size = 0;
        const auto* data = findEmbeddedResource (name, size);
        juce::Typeface::Ptr typeface;

        if (data != nullptr && size > 0)
        {
            if (looksLikeFontFile (data, size))
            {
                typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
            }
            else
            {
                juce::MemoryInputStream stream (data, (size_t) size, false);
                typeface = new juce::CustomTypeface (stream);
            }
        }

        if (typeface == nullptr)
            return juce::Font (height);

        return juce::Font (typeface).withHeight (height);
    }
}
