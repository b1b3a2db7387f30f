/*
 * Breaks text into lines without cutting a path inside a name, and finds a font size that suits an
 * area. pathStart splits each line into plain words and path, pieces cuts it on that basis, and
 * layOut and widestPiece measure those pieces. fit tries sizes against both measures, so a change
 * to how pieces cuts also changes the font chosen.
 */
#include "ui/PathText.h"

namespace
{
    constexpr float fontStep = 0.5f;

    float pieceWidth (const juce::Font& font, const juce::String& piece)
    {
        // A blank at a line's end takes no room.
        return font.getStringWidthFloat (piece.trimEnd());
    }
}

namespace PathText
{
    bool isPath (const juce::String& line)
    {
        return pathStart (line) >= 0;
    }

    int pathStart (const juce::String& line)
    {
        juce::String word;
        int index = 0, wordStart = 0;

        // The closing null ends the last word just as a blank would, so a path at the line's end
        // is found too. In "see /a b" the word starting at 4 matches.
        for (auto p = line.getCharPointer();; ++index)
        {
            const auto c = p.getAndAdvance();

            if (c != 0 && c != ' ')
            {
                word += c;
                continue;
            }

            if (word.startsWithChar ('/') || word.contains ("://"))
                return wordStart;

            // Must return here, before the pointer reads beyond the terminator.
            if (c == 0)
                return -1;

            word.clear();
            wordStart = index + 1;
        }
    }

    juce::StringArray pieces (const juce::String& line)
    {
        juce::StringArray result;
        const int start = pathStart (line);
        juce::String piece;
        int index = 0;

        // "see /home/a b/c" gives "see ", "/", "home/", "a b/" and "c". Before the path, a run of
        // blanks stays whole with the word ahead of it.
        for (auto p = line.getCharPointer(); ! p.isEmpty(); ++index)
        {
            const auto c = p.getAndAdvance();
            piece += c;

            // An address's scheme stays with its host: "https://" ends no piece.
            const bool ends = start >= 0 && index >= start ? c == '/' && ! piece.endsWith (":/") && ! piece.endsWith ("://")
                                                           : c == ' ' && *p != ' ';

            if (ends)
            {
                result.add (piece);
                piece.clear();
            }
        }

        if (piece.isNotEmpty())
            result.add (piece);

        return result;
    }

    juce::StringArray layOut (const juce::String& text, const juce::Font& font, float width)
    {
        juce::StringArray lines;

        for (const auto& line : juce::StringArray::fromLines (text))
        {
            juce::String current;

            for (const auto& piece : pieces (line))
            {
                // A piece wider than the line is still placed, alone and overrunning, because an
                // empty line is never broken.
                if (current.isNotEmpty() && pieceWidth (font, current + piece) > width)
                {
                    lines.add (current.trimEnd());
                    current.clear();
                }

                current += piece;
            }

            // Runs for an empty source line as well, which keeps blank lines in the result.
            lines.add (current.trimEnd());
        }

        return lines;
    }

    float widestPiece (const juce::String& text, const juce::Font& font)
    {
        float widest = 0.0f;

        for (const auto& line : juce::StringArray::fromLines (text))
            for (const auto& piece : pieces (line))
                widest = juce::jmax (widest, pieceWidth (font, piece));

        return widest;
    }

    juce::Font fit (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area)
    {
        auto fits = [&] (const juce::Font& f)
        {
            // Width needs its own test, as layOut lets an overlong piece overrun without reporting
            // it.
            return widestPiece (text, f) <= area.getWidth()
                && (float) layOut (text, f, area.getWidth()).size() * f.getHeight() <= area.getHeight();
        };

        auto fitted = font;

        // From 12 the sizes tried are 12, 11.5 and 11. A font given below the minimum is not
        // stepped down at all.
        while (! fits (fitted) && fitted.getHeight() - fontStep >= minimumFontHeight)
            fitted = fitted.withHeight (fitted.getHeight() - fontStep);

        // Smaller still only where a piece would otherwise be cut.
        if (const auto widest = widestPiece (text, fitted); widest > area.getWidth() && widest > 0.0f)
            fitted = fitted.withHeight (fitted.getHeight() * area.getWidth() / widest);

        return fitted;
    }
}
