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
        return line.startsWithChar ('/') || line.contains ("://");
    }

    juce::StringArray pieces (const juce::String& line)
    {
        juce::StringArray result;
        const bool path = isPath (line);
        juce::String piece;

        for (auto p = line.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            piece += c;

            const bool ends = path ? c == '/'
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
                if (current.isNotEmpty() && pieceWidth (font, current + piece) > width)
                {
                    lines.add (current.trimEnd());
                    current.clear();
                }

                current += piece;
            }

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
            return widestPiece (text, f) <= area.getWidth()
                && (float) layOut (text, f, area.getWidth()).size() * f.getHeight() <= area.getHeight();
        };

        auto fitted = font;

        while (! fits (fitted) && fitted.getHeight() - fontStep >= minimumFontHeight)
            fitted = fitted.withHeight (fitted.getHeight() - fontStep);

        // Smaller still only where a piece would otherwise be cut.
        if (const auto widest = widestPiece (text, fitted); widest > area.getWidth() && widest > 0.0f)
            fitted = fitted.withHeight (fitted.getHeight() * area.getWidth() / widest);

        return fitted;
    }
}
