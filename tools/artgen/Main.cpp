// Renders the program's pictures and converts its typefaces at build time:
//
//     artgen <size table> <output folder> [--sheet <contact sheet.png>]
//            [--typeface <resource name> <font file> <face name> <bold 0|1> <italic 0|1>]...
//
// Every picture of the table is written as <output folder>/<name without _png>.png, every
// typeface as <output folder>/<resource name> in the serialised custom-typeface form.

#include "Look.h"
#include "Painters.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Rows come back in table order; writeContactSheet later pairs them with their images by index.
juce::Array<PictureSpec> readPictureTable (const juce::File& table)
{
    juce::Array<PictureSpec> specs;
    juce::StringArray lines;
    table.readLines (lines);

    for (auto& line : lines)
    {
        auto trimmed = line.trim();

        if (trimmed.isEmpty() || trimmed.startsWithChar ('#'))
            continue;

        // There is no quoting, so a caption cannot hold a space itself. Runs of blanks leave empty
        // tokens, which the next line drops so that columns may be aligned.
        auto tokens = juce::StringArray::fromTokens (trimmed, " \t", "");
        tokens.removeEmptyStrings();

        // A row short of six columns is skipped without a message, and tokens after the sixth are
        // ignored.
        if (tokens.size() < 6)
            continue;

        // The order must match the fields of PictureSpec. Text that is not a number reads as 0.
        specs.add ({ tokens[0], tokens[1].getIntValue(), tokens[2].getIntValue(), tokens[3].getIntValue(), tokens[4], tokens[5] });
    }

    return specs;
}

// Frames are stacked downwards: three frames 40 high give an image 120 high, with frame 2 starting
// at row 80.
juce::Image renderPicture (const PictureSpec& picture)
{
    juce::Image image (juce::Image::ARGB, picture.width, picture.height * picture.frames, true);
    juce::Graphics g (image);

    for (int frame = 0; frame < picture.frames; ++frame)
    {
        auto area = juce::Rectangle<int> (0, frame * picture.height, picture.width, picture.height).toFloat();
        // Restores the clip after each frame. Clips only ever narrow, so without this the second
        // frame would meet the first one's clip and come out empty.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area.toNearestInt());

        // A filmstrip goes to paintStripFrame alone. A single frame tries the families in turn and
        // stops at the first that returns true, so a style known to two of them belongs to the
        // earlier.
        bool painted = picture.frames > 1 ? paintStripFrame (g, picture, area, frame)
                                       : (paintControl (g, picture, area) || paintScene (g, picture, area)
                                          || paintEditorScene (g, picture, area));

        if (! painted)
        {
            // An unknown style ends the whole run with status 1; pictures written before it stay
            // on disk.
            std::cerr << "artgen: unknown style " << picture.style << " for " << picture.name << "\n";
            std::exit (1);
        }
    }

    return image;
}

namespace
{
    bool writePng (const juce::Image& image, const juce::File& file)
    {
        // FileOutputStream opens an existing file at its end, so an old picture must go first or
        // the new bytes would follow it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream (image, out);
    }

    /** A square bracket in the place, height and advance of the source's own, its strokes
        as thick as the stem of the source's "l". */
    void addSquareBracket (juce::Typeface& source, juce::CustomTypeface& custom, juce::juce_wchar bracket)
    {
        // Returns the outline of one character and sets its advance; a character without a glyph
        // gives an empty path.
        auto outlineOf = [&source] (juce::juce_wchar c, float& advance)
        {
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            source.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
            juce::Path path;

            if (! glyphs.isEmpty() && glyphs.getFirst() >= 0)
                source.getOutlineForGlyph (glyphs.getFirst(), path);

            // For a single character the offsets are its start and its end, so the second one is
            // the advance.
            advance = offsets.size() > 1 ? offsets[1] : 0.0f;
            return path;
        };

        float advance = 0.0f, unused = 0.0f;
        const auto round = outlineOf (bracket, advance).getBounds();
        const auto stem = juce::jmax (0.02f, outlineOf ('l', unused).getBounds().getWidth());

        // A source without this bracket adds none.
        if (round.isEmpty())
            return;

        // The arms are at least 2.2 stems long. With a stem of 0.08 and a round bracket 0.12 wide
        // they become 0.176: '[' keeps its left edge and grows to the right, ']' keeps its right
        // edge and grows to the left.
        const auto inner = juce::jmax (stem * 2.2f, round.getWidth());
        const auto left = bracket == '[' ? round.getX() : round.getRight() - inner;
        const auto stemX = bracket == '[' ? left : left + inner - stem;
        juce::Path square;
        square.addRectangle (stemX, round.getY(), stem, round.getHeight());
        // The arms overlap the stem at the corners. The rectangles are wound the same way, so the
        // overlaps stay filled.
        square.addRectangle (left, round.getY(), inner, stem);
        square.addRectangle (left, round.getBottom() - stem, inner, stem);
        custom.addGlyph (bracket, square, advance);
    }

    /** Glyphs of Latin-1 (printable ASCII and 160 to 255) copied into a custom typeface
        under the face name the program looks up. */
    bool writeTypeface (const juce::File& fontFile, const juce::String& faceName, bool bold, bool italic, const juce::File& target)
    {
        juce::MemoryBlock bytes;

        if (! fontFile.loadFileAsData (bytes))
            return false;

        auto source = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());

        if (source == nullptr)
            return false;

        juce::CustomTypeface custom;
        custom.setCharacteristics (faceName, source->getAscent(), bold, italic, ' ');

        // The gothic faces draw their square brackets round: a counter such as " [1/3]"
        // would read "(1/3)". The brackets get square outlines of their own, the rest of
        // printable ASCII is copied.
        custom.addGlyphsFromOtherTypeface (*source, 32, '[' - 32);
        addSquareBracket (*source, custom, '[');
        // The last argument is a count. The first call copies 59 glyphs, 32 to 90; this one copies
        // only the backslash, 92, between the two brackets.
        custom.addGlyphsFromOtherTypeface (*source, '\\', 1);
        addSquareBracket (*source, custom, ']');
        // 127 - 94 gives 33 glyphs, ending at 126. The control codes 127 to 159 are left out.
        custom.addGlyphsFromOtherTypeface (*source, '^', 127 - '^');
        custom.addGlyphsFromOtherTypeface (*source, 160, 96);

        target.deleteFile();
        juce::FileOutputStream out (target);
        return out.openedOk() && custom.writeToStream (out);
    }

    void writeContactSheet (const juce::Array<PictureSpec>& specs, const juce::Array<juce::Image>& images, const juce::File& file)
    {
        constexpr int cell = 150, columns = 14;
        // Rounds up: 14 pictures take one row, 15 take two.
        int rows = (specs.size() + columns - 1) / columns;
        juce::Image sheet (juce::Image::RGB, columns * cell, rows * cell, true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff606468));

        for (int i = 0; i < specs.size(); ++i)
        {
            auto box = juce::Rectangle<int> ((i % columns) * cell, (i / columns) * cell, cell, cell).reduced (4);
            auto& image = images.getReference (i);
            // Filmstrips show their middle frame.
            auto frameHeight = specs[i].height;
            // With 31 frames this is frame 15; a single picture gives frame 0.
            auto clip = image.getClippedImage ({ 0, frameHeight * (specs[i].frames / 2), specs[i].width, frameHeight });
            // The 14 pixels kept free hold the 12 pixel name and a gap of 2.
            g.drawImageWithin (clip, box.getX(), box.getY(), box.getWidth(), box.getHeight() - 14, juce::RectanglePlacement::centred);
            g.setColour (juce::Colours::white);
            g.setFont (10.0f);
            g.drawText (specs[i].name, box.removeFromBottom (12), juce::Justification::centred);
        }

        writePng (sheet, file);
    }
}

// Typefaces are converted while the options are read, before the first picture is rendered. Wrong
// usage returns 2, a failed conversion or picture returns 1.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    if (argc < 3)
    {
        std::cerr << "usage: artgen <size table> <output folder> [--sheet file] [--typeface name file face bold italic]...\n";
        return 2;
    }

    auto cwd = juce::File::getCurrentWorkingDirectory();
    auto specs = readPictureTable (cwd.getChildFile (argv[1]));
    auto outDir = cwd.getChildFile (argv[2]);
    outDir.createDirectory();
    juce::File sheet;

    for (int i = 3; i < argc; ++i)
    {
        juce::String option (argv[i]);

        if (option == "--sheet" && i + 1 < argc)
        {
            sheet = cwd.getChildFile (argv[++i]);
        }
        else if (option == "--typeface" && i + 5 < argc)
        {
            juce::String name (argv[i + 1]);

            // Only the exact text "1" switches bold or italic on.
            if (! writeTypeface (cwd.getChildFile (argv[i + 2]), argv[i + 3], juce::String (argv[i + 4]) == "1",
                                 juce::String (argv[i + 5]) == "1", outDir.getChildFile (name)))
            {
                std::cerr << "artgen: cannot convert typeface " << argv[i + 2] << "\n";
                return 1;
            }

            // Together with the loop's own step this passes the option and its five values.
            i += 5;
        }
    }

    juce::Array<juce::Image> images;

    for (auto& picture : specs)
    {
        auto image = renderPicture (picture);
        // Cuts the four characters of "_png": "knob_png" becomes "knob.png".
        auto fileName = picture.name.dropLastCharacters (4) + ".png";

        if (! writePng (image, outDir.getChildFile (fileName)))
        {
            std::cerr << "artgen: cannot write " << fileName << "\n";
            return 1;
        }

        images.add (image);
    }

    if (sheet != juce::File())
        writeContactSheet (specs, images, sheet);

    return 0;
}
