/*
 * Supplies outlines for letters a typeface lacks, read through FreeType from two installed font
 * files, and wraps juce typefaces so that text uses them. FallbackGlyphs looks a letter up in the
 * regular or bold face, behind one mutex. TypefaceWithFallback tests whether its primary face
 * draws a letter and sends the others there. For those, getGlyphPositions stores the character
 * code as the glyph number, and getOutlineForGlyph and getEdgeTableForGlyph turn that number back
 * into a character, so layout and drawing must keep the same numbering.
 */
#include "ui/FallbackGlyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <array>
#include <map>
#include <memory>
#include <mutex>

namespace
{
    // Where fonts-noto-cjk puts its sans faces; face 0 of each collection is the Japanese one.
    constexpr const char* regularFile = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    constexpr const char* boldFile = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
    constexpr FT_Long japaneseFace = 0;

    struct Glyph
    {
        bool found = false;
        juce::Path outline;
        float advance = 0.0f;
    };

    /** FreeType's outline walk, into a path normalised to the face's height. */
    struct OutlineWriter
    {
        juce::Path& path;
        float scale;

        // FreeType's y grows upwards and the path's downwards, hence the minus sign. With a height
        // of 1000 units, the point (500, 800) becomes (0.5, -0.8).
        juce::Point<float> at (const FT_Vector* v) const   { return { (float) v->x * scale, (float) -v->y * scale }; }

        static OutlineWriter& of (void* user)               { return *static_cast<OutlineWriter*> (user); }

        static int moveTo (const FT_Vector* to, void* user)
        {
            auto& w = of (user);
            // FreeType announces the start of a contour but not its end, so each new one closes
            // the one before. The first call finds an empty path and closes nothing.
            w.path.closeSubPath();
            w.path.startNewSubPath (w.at (to));
            return 0;
        }

        static int lineTo (const FT_Vector* to, void* user)
        {
            auto& w = of (user);
            w.path.lineTo (w.at (to));
            return 0;
        }

        static int conicTo (const FT_Vector* control, const FT_Vector* to, void* user)
        {
            auto& w = of (user);
            w.path.quadraticTo (w.at (control), w.at (to));
            return 0;
        }

        static int cubicTo (const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
        {
            auto& w = of (user);
            w.path.cubicTo (w.at (c1), w.at (c2), w.at (to));
            return 0;
        }
    };

    /** One face of the collection, opened on first need; its glyphs kept once read. */
    class Face
    {
    public:
        explicit Face (const char* fileToOpen) : file (fileToOpen) {}
        ~Face()  { close(); }

        Glyph find (juce::juce_wchar c)
        {
            if (auto known = glyphs.find (c); known != glyphs.end())
                return known->second;

            auto& glyph = glyphs[c];

            if (open())
                read (c, glyph);

            return glyph;
        }

        bool open()
        {
            if (face != nullptr)
                return true;

            if (triedToOpen)
                return false;

            triedToOpen = true;

            if (FT_Init_FreeType (&library) != 0)
            {
                library = nullptr;
                return false;
            }

            // The height is read only once the face has opened; zero or less is refused because
            // read() divides by it.
            if (FT_New_Face (library, file, japaneseFace, &face) != 0 || face->ascender - face->descender <= 0)
            {
                close();
                return false;
            }

            // read() looks letters up by Unicode code, so the Unicode character map has to be the
            // active one.
            FT_Select_Charmap (face, FT_ENCODING_UNICODE);
            return true;
        }

        void close()
        {
            // The face goes before the library, since closing the library destroys the faces
            // opened from it.
            if (face != nullptr)
                FT_Done_Face (face);

            if (library != nullptr)
                FT_Done_FreeType (library);

            face = nullptr;
            library = nullptr;
            glyphs.clear();
            triedToOpen = false;
        }

    private:
        // Needs an open face. It works in unscaled font units, so no size has to be set, and an
        // early return leaves found false and the outline empty.
        void read (juce::juce_wchar c, Glyph& glyph)
        {
            const auto index = FT_Get_Char_Index (face, (FT_ULong) c);

            // Index 0 is FreeType's missing glyph, so it counts as not found, as does a glyph that
            // comes without an outline.
            if (index == 0 || FT_Load_Glyph (face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING) != 0
                || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
                return;

            // The descender is normally negative, so the subtraction adds up: 900 and -100 give
            // 1000, and an advance of 500 units becomes 0.5.
            const auto scale = 1.0f / (float) (face->ascender - face->descender);
            OutlineWriter writer { glyph.outline, scale };
            // The zeroed shift and delta make FreeType pass the coordinates on unchanged.
            FT_Outline_Funcs funcs {};
            funcs.move_to = &OutlineWriter::moveTo;
            funcs.line_to = &OutlineWriter::lineTo;
            funcs.conic_to = &OutlineWriter::conicTo;
            funcs.cubic_to = &OutlineWriter::cubicTo;

            if (FT_Outline_Decompose (&face->glyph->outline, &funcs, &writer) != 0)
            {
                // A walk that fails part way may already have written some contours; they are
                // dropped.
                glyph.outline.clear();
                return;
            }

            // No further moveTo comes to close the last contour.
            glyph.outline.closeSubPath();
            glyph.advance = (float) face->glyph->metrics.horiAdvance * scale;
            // A blank letter such as a wide space also gets here, with an empty outline and its
            // advance.
            glyph.found = true;
        }

        const char* file;
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        bool triedToOpen = false;
        std::map<juce::juce_wchar, Glyph> glyphs;
    };

    // Both faces share one mutex because Face does no locking of its own. Index 0 is the regular
    // face and 1 the bold, as find() expects.
    struct Faces
    {
        std::mutex mutex;
        std::array<Face, 2> faces { Face (regularFile), Face (boldFile) };
    };

    Faces& faces()
    {
        static Faces f;
        return f;
    }
}

bool FallbackGlyphs::find (juce::juce_wchar character, bool bold, juce::Path& outline, float& advance)
{
    auto& all = faces();
    const std::lock_guard<std::mutex> guard (all.mutex);
    auto glyph = all.faces[bold ? 1 : 0].find (character);

    // A bold letter the bold face cannot give is drawn regular rather than missing.
    if (! glyph.found && bold)
        glyph = all.faces[0].find (character);

    // The caller's outline and advance stay untouched on failure; getOutlineForGlyph relies on
    // that when it hands the same path on to the primary face.
    if (! glyph.found)
        return false;

    outline = glyph.outline;
    advance = glyph.advance;
    return true;
}

bool FallbackGlyphs::isAvailable()
{
    auto& all = faces();
    const std::lock_guard<std::mutex> guard (all.mutex);
    // The regular face alone decides, since find() falls back to it for bold letters. A successful
    // check leaves the file open.
    return all.faces[0].open();
}

void FallbackGlyphs::release()
{
    auto& all = faces();
    const std::lock_guard<std::mutex> guard (all.mutex);

    for (auto& face : all.faces)
        face.close();
}

//==============================================================================
namespace
{
    // A letter no face maps: every face answers it with its "missing" glyph.
    constexpr juce::juce_wchar unmappedLetter = 0xffff;

    // One wrapper per face and style: the library builds a new typeface each time its own
    // cache lets one go, and the wrapper keeps what it has learnt of the face.
    struct Wrapped
    {
        std::mutex mutex;
        std::map<juce::String, juce::Typeface::Ptr> byName;
    };

    Wrapped& wrappedTypefaces()
    {
        static Wrapped wrapped;
        return wrapped;
    }
}

// The base is built before the members, so name and style are read before the pointer is moved
// from; bold then asks the base's own style.
TypefaceWithFallback::TypefaceWithFallback (juce::Typeface::Ptr primaryFace)
    : juce::Typeface (primaryFace->getName(), primaryFace->getStyle()),
      primary (std::move (primaryFace)),
      bold (getStyle().containsIgnoreCase ("bold"))
{
    // Kept to recognise letters the primary answers only with its missing glyph.
    if (! primary->getOutlineForGlyph ((int) unmappedLetter, missingGlyph))
        missingGlyph.clear();
}

juce::Typeface::Ptr TypefaceWithFallback::wrap (juce::Typeface::Ptr primary)
{
    // An existing wrapper passes straight through, so wrapping twice adds no second layer.
    if (primary == nullptr || dynamic_cast<TypefaceWithFallback*> (primary.get()) != nullptr)
        return primary;

    auto& wrapped = wrappedTypefaces();
    // The line break keeps name and style apart, so that "A" with "BC" and "AB" with "C" get
    // different keys.
    const auto key = primary->getName() + "\n" + primary->getStyle();

    {
        const std::lock_guard<std::mutex> guard (wrapped.mutex);

        if (auto known = wrapped.byName.find (key); known != wrapped.byName.end())
            return known->second;
    }

    // Made outside the lock: asking a face of the program's own for a letter it lacks makes the
    // library look up its fallback face, which comes back here for its own wrapper.
    juce::Typeface::Ptr typeface (new TypefaceWithFallback (primary));

    const std::lock_guard<std::mutex> guard (wrapped.mutex);
    // An entry that another thread or the nested call added meanwhile is kept; the wrapper made
    // here is then dropped, and callers share the first.
    auto [entry, added] = wrapped.byName.emplace (key, typeface);
    juce::ignoreUnused (added);
    return entry->second;
}

void TypefaceWithFallback::releaseWrapped()
{
    auto& wrapped = wrappedTypefaces();
    const std::lock_guard<std::mutex> guard (wrapped.mutex);
    wrapped.byName.clear();
}

bool TypefaceWithFallback::hasOwnGlyph (juce::juce_wchar c)
{
    // Plain ASCII is in every face the program draws with.
    if (c < 128)
        return true;

    const juce::ScopedLock sl (lock);

    if (auto known = ownGlyphs.find (c); known != ownGlyphs.end())
        return known->second;

    juce::Path outline;
    // An outline equal to the missing glyph means the primary lacks the letter. A blank letter
    // differs from a visible missing glyph and so counts as its own. With no missing outline to
    // compare, whatever outline the primary gives is accepted.
    const bool own = primary->getOutlineForGlyph ((int) c, outline) && (missingGlyph.isEmpty() || outline != missingGlyph);
    ownGlyphs[c] = own;
    return own;
}

bool TypefaceWithFallback::fallbackGlyph (juce::juce_wchar c, juce::Path& outline, float& advance) const
{
    return FallbackGlyphs::find (c, bold, outline, advance);
}

bool TypefaceWithFallback::hasAllOwnGlyphs (const juce::String& text)
{
    bool all = true;

    // hasOwnGlyph() must stay left of the &&: it advances the pointer, and if a false "all"
    // skipped it the loop would never end.
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
        all = hasOwnGlyph (t.getAndAdvance()) && all;

    return all;
}

float TypefaceWithFallback::getStringWidth (const juce::String& text)
{
    if (hasAllOwnGlyphs (text))
        return primary->getStringWidth (text);

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    getGlyphPositions (text, glyphs, offsets);
    // The last offset is the right edge of the last glyph, hence the whole width.
    return offsets.isEmpty() ? 0.0f : offsets.getLast();
}

void TypefaceWithFallback::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    if (hasAllOwnGlyphs (text))
    {
        primary->getGlyphPositions (text, glyphs, xOffsets);
        return;
    }

    // Runs of the face's own letters go to the face whole, so its kerning stays.
    auto t = text.getCharPointer();

    // There is one offset more than there are glyphs: the left edge first, then the right edge of
    // each glyph.
    xOffsets.add (0.0f);
    float x = 0.0f;

    while (! t.isEmpty())
    {
        auto runStart = t;
        int runLength = 0;

        // Looks before it steps, so the letter that ends a run is left for the next pass, which
        // finds an empty run and takes it below.
        while (! t.isEmpty() && hasOwnGlyph (*t))
        {
            ++t;
            ++runLength;
        }

        if (runLength > 0)
        {
            juce::Array<int> runGlyphs;
            juce::Array<float> runOffsets;
            primary->getGlyphPositions (juce::String (runStart, (size_t) runLength), runGlyphs, runOffsets);

            for (int i = 0; i < runGlyphs.size(); ++i)
            {
                glyphs.add (runGlyphs[i]);
                // The run's own leading 0 is skipped, as that edge is already stored. A run
                // starting at x = 1.0 with offsets 0, 0.6, 1.1 adds 1.6 and 2.1, and x moves to
                // 2.1.
                xOffsets.add (x + runOffsets[i + 1]);
            }

            x += runOffsets.isEmpty() ? 0.0f : runOffsets.getLast();
            continue;
        }

        const auto c = t.getAndAdvance();
        juce::Path outline;
        float advance = 0.0f;

        if (fallbackGlyph (c, outline, advance))
        {
            glyphs.add ((int) c);
            x += advance;
            xOffsets.add (x);
        }
        else
        {
            // Neither face has it: the face's own "missing" glyph, as before.
            juce::Array<int> own;
            juce::Array<float> ownOffsets;
            primary->getGlyphPositions (juce::String::charToString (c), own, ownOffsets);
            glyphs.add (own.isEmpty() ? (int) c : own.getFirst());
            x += ownOffsets.size() > 1 ? ownOffsets[1] : 0.0f;
            xOffsets.add (x);
        }
    }
}

bool TypefaceWithFallback::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    // The test below holds only while the primary's glyph numbers are character codes too, since
    // hasOwnGlyph() hands the code to it as a number.
    const auto c = (juce::juce_wchar) glyphNumber;
    float advance = 0.0f;

    if (! hasOwnGlyph (c) && fallbackGlyph (c, path, advance))
        return true;

    return primary->getOutlineForGlyph (glyphNumber, path);
}

juce::EdgeTable* TypefaceWithFallback::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight)
{
    const auto c = (juce::juce_wchar) glyphNumber;
    juce::Path outline;
    float advance = 0.0f;

    if (! hasOwnGlyph (c) && fallbackGlyph (c, outline, advance))
    {
        // A blank fallback letter has nothing to fill, so there is no edge table for it.
        if (outline.isEmpty())
            return nullptr;

        // The caller owns the table. Bounds from 2.3 to 9.1 across are rounded out to 2 and 10,
        // then widened to 1 and 11.
        return new juce::EdgeTable (outline.getBoundsTransformed (transform).getSmallestIntegerContainer().expanded (1, 0),
                                    outline, transform);
    }

    return primary->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
}
