#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

/** Glyphs for the letters the program's typefaces lack (names in other scripts: Japanese,
    Chinese, Korean, Greek, Cyrillic), taken from the Noto Sans CJK face that the Debian
    package fonts-noto-cjk installs. The font file is some twenty megabytes, so it is not
    embedded: it is opened from its installed place the first time a letter needs it, and
    read glyph by glyph. Without the package nothing changes: the letters stay as the
    typeface draws them.

    Outlines and advances are normalised as the library's typefaces are: the face's height
    (ascent plus descent) is 1, the baseline at y = 0, y growing downwards. Any thread. */
class FallbackGlyphs
{
public:
    /** The outline and advance of a letter; false when the face lacks it or is not installed. */
    static bool find (juce::juce_wchar character, bool bold, juce::Path& outline, float& advance);

    /** Whether the face can be opened here. */
    static bool isAvailable();

    /** Closes the font files; called at shut-down (they are opened again when needed). */
    static void release();
};

/** A typeface of the system (the library's default faces) that draws the letters it lacks,
    those it would draw as its empty "missing" box, from FallbackGlyphs. Runs of letters it
    has keep its own glyph positions and kerning. */
class TypefaceWithFallback : public juce::Typeface
{
public:
    explicit TypefaceWithFallback (juce::Typeface::Ptr primary);

    /** The one wrapper of the typeface's face and style (any thread). */
    static juce::Typeface::Ptr wrap (juce::Typeface::Ptr primary);
    static void releaseWrapped();

    float getAscent() const override                  { return primary->getAscent(); }
    float getDescent() const override                 { return primary->getDescent(); }
    float getHeightToPointsFactor() const override    { return primary->getHeightToPointsFactor(); }
    bool isHinted() const override                    { return primary->isHinted(); }

    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override;

private:
    /** True when the primary face draws the letter itself. */
    bool hasOwnGlyph (juce::juce_wchar c);
    bool hasAllOwnGlyphs (const juce::String& text);
    bool fallbackGlyph (juce::juce_wchar c, juce::Path& outline, float& advance) const;

    juce::Typeface::Ptr primary;
    const bool bold;
    juce::Path missingGlyph;
    juce::CriticalSection lock;
    std::map<juce::juce_wchar, bool> ownGlyphs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TypefaceWithFallback)
};
