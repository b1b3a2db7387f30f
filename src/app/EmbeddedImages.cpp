#include "app/EmbeddedImages.h"

#include "resources/EmbeddedResources.h"

juce::Image loadEmbeddedImage (const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};

    return juce::ImageCache::getFromMemory (data, size);
}

juce::Image loadEmbeddedImage (const char* resourceName)
{
    int size = 0;
    const auto* data = findEmbeddedResource (resourceName, size);
    return loadEmbeddedImage (data, size);
}

juce::Typeface::Ptr loadEmbeddedTypeface (const char* resourceName)
{
    int size = 0;
    const auto* data = findEmbeddedResource (resourceName, size);

    if (data == nullptr || size <= 0)
        return {};

    juce::MemoryInputStream stream (data, (size_t) size, false);
    juce::Typeface::Ptr typeface (new juce::CustomTypeface (stream));

    if (typeface->getName().isEmpty())
        return {};

    return typeface;
}

juce::Font makeEmbeddedFont (const juce::Typeface::Ptr& typeface, float height)
{
    if (typeface == nullptr)
        return juce::Font (height);

    return juce::Font (typeface).withHeight (height);
}
