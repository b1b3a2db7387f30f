/*
 * Turns embedded resources into pictures, typefaces and fonts, looked up by resource name.
 * Typefaces are built on first request and kept in a map behind a lock, while pictures go through
 * the library's image cache and can be pinned with keepImage. getFont builds on getTypeface and
 * falls back to a system font when the resource gives none. releaseTypefaces empties what is held
 * here, and a later request builds it again.
 */
#include "ui/UiResources.h"

#include "resources/EmbeddedResources.h"
#include "ui/FallbackGlyphs.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace
{
    // Tells by the first four bytes whether the data is a font file: 00 01 00 00, "OTTO" or
    // "true". Shorter data is refused before any byte is read.
    bool isFontFileData (const char* data, int size)
    {
        if (size < 4)
            return false;

        const auto* bytes = reinterpret_cast<const unsigned char*> (data);
        const bool trueType = bytes[0] == 0 && bytes[1] == 1 && bytes[2] == 0 && bytes[3] == 0;
        const bool openType = std::memcmp (data, "OTTO", 4) == 0 || std::memcmp (data, "true", 4) == 0;
        return trueType || openType;
    }

    /** The program's own face: the letters it lacks (names in other scripts) come from the
        fallback face, read when first drawn. */
    class EmbeddedTypeface : public juce::CustomTypeface
    {
    public:
        EmbeddedTypeface (juce::InputStream& stream, bool boldFace) : juce::CustomTypeface (stream), bold (boldFace) {}

    protected:
        // The base class calls this for a character it has no glyph for. addGlyph stores the
        // outline in this typeface, so the fallback face is asked once for each character it can
        // supply.
        bool loadGlyphIfPossible (juce::juce_wchar c) override
        {
            juce::Path outline;
            float advance = 0.0f;

            if (! FallbackGlyphs::find (c, bold, outline, advance))
                return false;

            addGlyph (c, outline, advance);
            return true;
        }

    private:
        const bool bold;
    };

    juce::Typeface::Ptr buildTypeface (const char* data, int size, bool bold)
    {
        // Font files are handed to the font engine; anything else is the library's
        // serialised typeface form.
        if (isFontFileData (data, size))
            return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);

        // Reads the data in place, without a copy; that is enough because the typeface is read
        // completely in its constructor.
        juce::MemoryInputStream stream (data, (size_t) size, false);
        juce::Typeface::Ptr typeface (new EmbeddedTypeface (stream, bold));

        // An empty name after reading is taken as a failed read, and the caller gets a null
        // pointer.
        if (typeface->getName().isEmpty())
            return {};

        return typeface;
    }

    bool isBoldResource (const char* name)
    {
        const juce::String n (name);
        return n == UiResources::boldTypeface || n == UiResources::boldItalicTypeface;
    }

    bool isItalicResource (const char* name)
    {
        const juce::String n (name);
        return n == UiResources::italicTypeface || n == UiResources::boldItalicTypeface;
    }
}

juce::Image UiResources::getImage (const char* resourceName)
{
    int size = 0;
    const char* data = findEmbeddedResource (resourceName, size);

    if (data == nullptr || size <= 0)
        return {};

    return juce::ImageCache::getFromMemory (data, size);
}

// Shrinks a picture to fit the box with its proportions kept, and never enlarges it. A 1000 x 600
// picture for a 100 x 100 box has a scale of 0.1 and a target of 100 x 60: it is halved to 500 x
// 300, 250 x 150 and 125 x 75, then rescaled once to the target.
juce::Image UiResources::getImageFittedTo (const char* resourceName, int width, int height)
{
    auto image = getImage (resourceName);

    if (! image.isValid() || width <= 0 || height <= 0)
        return image;

    const auto scale = juce::jmin ((double) width / image.getWidth(), (double) height / image.getHeight());

    if (scale >= 1.0)
        return image;

    // At least one pixel each way: a very flat picture could otherwise round to a height of 0.
    const int targetWidth = juce::jmax (1, juce::roundToInt (image.getWidth() * scale));
    const int targetHeight = juce::jmax (1, juce::roundToInt (image.getHeight() * scale));

    // Each halving averages every 2 x 2 block, so every source pixel counts.
    while (image.getWidth() >= 2 * targetWidth && image.getHeight() >= 2 * targetHeight)
        image = image.rescaled (image.getWidth() / 2, image.getHeight() / 2, juce::Graphics::mediumResamplingQuality);

    return image.rescaled (targetWidth, targetHeight, juce::Graphics::mediumResamplingQuality);
}

namespace
{
    // Built once per name and kept: the fonts are the same on every call.
    std::map<std::string, juce::Typeface::Ptr>& typefaceCache()
    {
        static std::map<std::string, juce::Typeface::Ptr> cache;
        return cache;
    }

    // The look and feel asks for them from whatever thread draws text, when the machine has
    // no font of its own.
    std::recursive_mutex& typefaceCacheLock()
    {
        static std::recursive_mutex lock;
        return lock;
    }
}

namespace
{
    // Held here, the image cache never lets them go (message thread).
    std::vector<juce::Image>& keptImages()
    {
        static std::vector<juce::Image> images;
        return images;
    }
}

void UiResources::keepImage (const char* resourceName)
{
    if (auto image = getImage (resourceName); image.isValid())
        keptImages().push_back (image);
}

// Fonts still in use keep their typeface alive, since the pointers are reference counted; only the
// references held here go. The lock covers the map alone and is released before the other caches
// are emptied.
void UiResources::releaseTypefaces()
{
    {
        const std::lock_guard<std::recursive_mutex> guard (typefaceCacheLock());
        typefaceCache().clear();
    }

    keptImages().clear();
    TypefaceWithFallback::releaseWrapped();
    FallbackGlyphs::release();
}

const char* UiResources::typefaceNameFor (bool bold, bool italic)
{
    if (bold)
        return italic ? boldItalicTypeface : boldTypeface;

    return italic ? italicTypeface : regularTypeface;
}

juce::Typeface::Ptr UiResources::getTypeface (const char* resourceName)
{
    // Held through the lookup and the build, so two threads asking for the same name cannot both
    // build it. The mutex is recursive, so the same thread may enter again meanwhile.
    const std::lock_guard<std::recursive_mutex> guard (typefaceCacheLock());
    auto& cache = typefaceCache();

    if (resourceName == nullptr)
        return {};

    const std::string key (resourceName);

    if (auto found = cache.find (key); found != cache.end())
        return found->second;

    int size = 0;
    const char* data = findEmbeddedResource (resourceName, size);
    juce::Typeface::Ptr typeface;

    if (data != nullptr && size > 0)
        typeface = buildTypeface (data, size, isBoldResource (resourceName));

    // A null result is stored too, so a name that yields no typeface is not searched for again
    // until the cache is released.
    cache[key] = typeface;
    return typeface;
}

juce::Font UiResources::getFont (const char* resourceName, float height)
{
    if (auto typeface = getTypeface (resourceName))
    {
        juce::Font font (typeface);
        font.setHeight (height);
        return font;
    }

    // Without the embedded typeface, the style is taken from the resource name, so a bold italic
    // request still gives a bold italic system font of the same height.
    int style = juce::Font::plain;

    if (isBoldResource (resourceName))
        style |= juce::Font::bold;

    if (isItalicResource (resourceName))
        style |= juce::Font::italic;

    return juce::Font (height, style);
}
