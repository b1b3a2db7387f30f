#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

/** What a component draws of a text, as a reader sees it: every glyph drawn is recorded with
    its place and read back as its character; glyphs on one baseline make a line, left to right.
    Blanks are not drawn, so the lines hold none. Only the characters of the text are read back
    (any other is '?'). */
struct DrawnText
{
    juce::StringArray lines;
    /** Where ink lies, in the component's coordinates (empty when nothing is drawn). */
    juce::Rectangle<float> inkBounds;
    /** The smallest font height drawn. */
    float smallestFont = 0.0f;

    static DrawnText of (juce::Component& component, const juce::String& text)
    {
        struct Glyph
        {
            int number;
            float x, y;
            juce::Font font;
        };

        class Recorder : public juce::LowLevelGraphicsSoftwareRenderer
        {
        public:
            using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

            void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
            {
                glyphs.push_back ({ glyphNumber, t.getTranslationX(), t.getTranslationY(), getFont() });
                juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
            }

            std::vector<Glyph> glyphs;
        };

        juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
        Recorder recorder (image);

        {
            juce::Graphics g (recorder);
            component.paintEntireComponent (g, true);
        }

        // Each typeface's glyph of each character of the text.
        std::set<juce::Typeface*> typefaces;
        std::map<std::pair<juce::Typeface*, int>, juce::juce_wchar> characters;

        for (const auto& glyph : recorder.glyphs)
        {
            auto* typeface = glyph.font.getTypefacePtr().get();

            if (typeface == nullptr || ! typefaces.insert (typeface).second)
                continue;

            for (auto p = text.getCharPointer(); ! p.isEmpty();)
            {
                const auto c = p.getAndAdvance();
                juce::Array<int> numbers;
                juce::Array<float> offsets;
                typeface->getGlyphPositions (juce::String::charToString (c), numbers, offsets);

                if (numbers.size() == 1)
                    characters.emplace (std::make_pair (typeface, numbers[0]), c);
            }
        }

        auto sorted = recorder.glyphs;
        std::stable_sort (sorted.begin(), sorted.end(), [] (const Glyph& a, const Glyph& b)
        {
            return std::abs (a.y - b.y) > 0.5f ? a.y < b.y : a.x < b.x;
        });

        DrawnText drawn;
        float lineY = -1.0e9f;

        for (const auto& glyph : sorted)
        {
            if (std::abs (glyph.y - lineY) > 0.5f)
            {
                drawn.lines.add ({});
                lineY = glyph.y;
            }

            const auto found = characters.find ({ glyph.font.getTypefacePtr().get(), glyph.number });
            const auto c = found != characters.end() ? found->second : (juce::juce_wchar) '?';
            drawn.lines.getReference (drawn.lines.size() - 1) += c;

            const juce::Rectangle<float> ink (glyph.x, glyph.y - glyph.font.getAscent(),
                                              glyph.font.getStringWidthFloat (juce::String::charToString (c)),
                                              glyph.font.getHeight());
            drawn.inkBounds = drawn.inkBounds.isEmpty() ? ink : drawn.inkBounds.getUnion (ink);
            drawn.smallestFont = drawn.smallestFont == 0.0f ? glyph.font.getHeight()
                                                            : juce::jmin (drawn.smallestFont, glyph.font.getHeight());
        }

        return drawn;
    }
};
