/*
 * Returns embedded pictures through JUCE's image cache, keyed by data address.
 */
#include "app/EmbeddedImages.h"

juce::Image loadEmbeddedImage (const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};

    return juce::ImageCache::getFromMemory (data, size);
}
