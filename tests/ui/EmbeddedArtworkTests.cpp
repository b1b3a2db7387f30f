/*
 * Checks the pictures and typefaces built into the program through the lookup that finds them by
 * name. The names come from the program's own resource list, from the table the pictures were
 * rendered from, and from short lists written here. Pictures are decoded and measured, picture
 * tables must point at the very data the lookup returns, and typefaces are loaded and asked for
 * their style and an outline.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "resources/EmbeddedResources.h"

namespace
{
    struct PictureRow
    {
        juce::String name;
        // Width and height are those of one frame; a picture with several frames holds them one
        // below the other.
        int width, height, frames;
    };

    /** The size table the pictures were rendered from: name, frame size, frame count. */
    juce::Array<PictureRow> pictureTable()
    {
        juce::StringArray lines;
        juce::File (CORVANE_PICTURE_TABLE).readLines (lines);
        juce::Array<PictureRow> rows;

        for (auto& line : lines)
        {
            auto tokens = juce::StringArray::fromTokens (line.trim(), " \t", "");
            // Columns lined up with several blanks give empty tokens, which would shift the
            // numbers to wrong places.
            tokens.removeEmptyStrings();

            // Skips comments, blank lines and rows with fewer than four columns; columns after the
            // fourth are ignored.
            if (tokens.size() >= 4 && ! tokens[0].startsWithChar ('#'))
                rows.add ({ tokens[0], tokens[1].getIntValue(), tokens[2].getIntValue(), tokens[3].getIntValue() });
        }

        return rows;
    }
}

TEST (EmbeddedArtwork, EveryResourceOfTheListIsFoundWithData)
{
    for (int i = 0; i < resourceNamesCount; ++i)
    {
        // Starts at 0, so a lookup that finds nothing and leaves the size alone still fails the
        // check below.
        int size = 0;
        EXPECT_NE (findEmbeddedResource (resourceNames[i], size), nullptr) << resourceNames[i];
        EXPECT_GT (size, 0) << resourceNames[i];
    }
}

TEST (EmbeddedArtwork, PicturesDecodeAtTheirLayoutSizes)
{
    auto rows = pictureTable();
    // A table that cannot be read gives no rows, and the loop below would then pass without
    // checking a single picture. The exact count prevents that, and has to change along with the
    // table.
    ASSERT_EQ (rows.size(), 445);

    for (auto& row : rows)
    {
        int size = 0;
        auto* data = findEmbeddedResource (row.name.toRawUTF8(), size);
        ASSERT_NE (data, nullptr) << row.name;

        auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        ASSERT_TRUE (image.isValid()) << row.name;
        EXPECT_EQ (image.getWidth(), row.width) << row.name;
        // Four frames of height 20, for example, need a picture 80 high.
        EXPECT_EQ (image.getHeight(), row.height * row.frames) << row.name;
    }
}

TEST (EmbeddedArtwork, NamedDataMatchesTheLookup)
{
    int size = 0;
    // Compares addresses and not contents: the lookup has to return the named array itself.
    EXPECT_EQ (findEmbeddedResource ("lcd_png", size), embeddedResourceData::lcd_png);
    EXPECT_EQ (size, embeddedResourceData::lcd_pngSize);
    EXPECT_EQ (findEmbeddedResource ("futura_std_medium_3", size), embeddedResourceData::futura_std_medium_3);
    EXPECT_EQ (size, embeddedResourceData::futura_std_medium_3Size);
}

TEST (EmbeddedArtwork, PictureTablesNameTheirResources)
{
    // Several positions may share one picture, as 6 and 7 of micImages do, so each position is
    // checked by its index.
    struct Case { const ImageResourceRef* table; int index; const char* name; };
    const Case cases[] = {
        { micImages, 0, "mic_cond1_png" },  { micImages, 3, "mic_dyn2_png" },  { micImages, 5, "mic_ribb2_png" },
        { micImages, 6, "mic_def2_png" },   { micImages, 7, "mic_def2_png" },
        { micTypeImages, 1, "dyn_2_png" },  { micTypeImages, 2, "rib_png" },   { micTypeImages, 3, "dyn_2_png" },
        { powerAmpImages, 0, "poweramp_6l6_png" }, { powerAmpImages, 3, "poweramp_kt88_png" }, { powerAmpImages, 7, "poweramp_2_kt88_png" },
        { roomPreviewImages, 0, "studio_a_simu_png" }, { roomPreviewImages, 7, "cathedral_simu_png" },
        { roomImages, 2, "basement_png" }, { roomImages, 6, "crypt_png" },
    };

    for (auto& c : cases)
    {
        int size = 0;
        auto* data = findEmbeddedResource (c.name, size);
        EXPECT_EQ (c.table[c.index].data, data) << c.name;
        EXPECT_EQ (c.table[c.index].size, size) << c.name;
    }
}

TEST (EmbeddedArtwork, ModeTabsLookDifferentOnAndOff)
{
    // Each of the five tabs is compared on against off, both at rest and pressed, which makes ten
    // pairs. One of them is btn_cabmic_on_down_png and btn_cabmic_off_down_png.
    for (auto* tab : { "btn_cabmic", "btn_user_zero", "btn_user_one", "btn_user_two", "btn_user_three" })
    {
        for (auto* down : { "", "_down" })
        {
            const auto on = juce::String (tab) + "_on" + down + "_png";
            const auto off = juce::String (tab) + "_off" + down + "_png";
            EXPECT_NE (getEmbeddedResourceBytes (on.toRawUTF8()), getEmbeddedResourceBytes (off.toRawUTF8())) << off;
        }
    }
}

TEST (EmbeddedArtwork, TypefacesLoadAsCustomTypefacesUnderTheirFaceNames)
{
    // Four resources share one face name and differ only in style, so the bold and italic flags
    // are what tells them apart.
    struct Case { const char* resource; const char* face; bool bold; bool italic; };
    const Case cases[] = {
        { "ericssontf", "Ericsson GA628", false, false },
        { "futura_std_medium_0", "Futura Std Medium", false, false },
        { "futura_std_medium_1", "Futura Std Medium", true, false },
        { "futura_std_medium_2", "Futura Std Medium", false, true },
        { "futura_std_medium_3", "Futura Std Medium", true, true },
    };

    for (auto& c : cases)
    {
        int size = 0;
        auto* data = findEmbeddedResource (c.resource, size);
        ASSERT_NE (data, nullptr) << c.resource;

        // The false makes the stream read the embedded data in place instead of copying it.
        juce::MemoryInputStream stream (data, (size_t) size, false);
        juce::Typeface::Ptr typeface (new juce::CustomTypeface (stream));

        EXPECT_EQ (typeface->getName(), c.face) << c.resource;
        juce::Font font (typeface);
        EXPECT_EQ (font.isBold(), c.bold) << c.resource;
        EXPECT_EQ (font.isItalic(), c.italic) << c.resource;
        EXPECT_GT (font.getStringWidthFloat ("0123 ABC"), 0.0f) << c.resource;

        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        // One character must give one glyph, whose number is then used to fetch the outline.
        typeface->getGlyphPositions ("8", glyphs, offsets);
        ASSERT_EQ (glyphs.size(), 1);
        juce::Path outline;
        EXPECT_TRUE (typeface->getOutlineForGlyph (glyphs[0], outline)) << c.resource;
        // Fetching can succeed with nothing to draw, so the outline itself is checked as well.
        EXPECT_FALSE (outline.isEmpty()) << c.resource;
    }
}
