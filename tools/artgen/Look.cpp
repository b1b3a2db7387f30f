/*
 * Holds the drawing primitives that give the pictures one common look: panels, bevels, screws,
 * lamps, button faces, text and glyphs. They build on each other: buttonFace() finishes with
 * bevel(), and the text functions take their typeface from font(). Each sets the colours it needs
 * on the Graphics and leaves the last one set, so a caller must set its own before drawing
 * further. Sizes mostly follow the area passed in, with lower limits on some strokes so that small
 * pictures stay legible.
 */
#include "Look.h"

namespace look
{
    // Any name not listed, "green" included, gives the green lamp, so a misspelt colour shows as
    // green and not as an error.
    juce::Colour ledColour (const juce::String& name)
    {
        if (name == "red")    return ledRed;
        if (name == "orange") return ledOrange;
        if (name == "yellow") return ledYellow;
        if (name == "amber")  return accent;
        return ledGreen;
    }

    // The one place that names the typeface: captions, capitals and the letters drawn by glyph()
    // all come through here.
    juce::Font font (float height, bool bold)
    {
        return juce::Font ("URW Gothic", height, bold ? juce::Font::bold : juce::Font::plain);
    }

    // The seed fixes the streaks: the same seed and area give the same panel on every run.
    // panelledBackground() passes the hash of the picture's name, so each background keeps its own
    // pattern.
    void brushedPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::uint32 seed, float brightness)
    {
        g.setGradientFill ({ panelTop.withMultipliedBrightness (brightness), area.getX(), area.getY(),
                             panelBottom.withMultipliedBrightness (brightness), area.getX(), area.getBottom(), false });
        g.fillRect (area);

        // Streaks constant along a row keep the compressed picture small.
        juce::Random random ((juce::int64) seed);

        for (float y = area.getY(); y < area.getBottom(); y += 1.0f)
        {
            // One number sets both tint and strength: its side of 0.5 picks white or black, its
            // distance from 0.5 the alpha. 0.8 gives white at 0.021, 0.5 gives nothing, and the
            // limit is 0.035.
            auto v = random.nextFloat();
            g.setColour ((v > 0.5f ? juce::Colours::white : juce::Colours::black).withAlpha (0.035f * std::abs (v - 0.5f) * 2.0f));
            g.fillRect (area.getX(), y, area.getWidth(), 1.0f);
        }
    }

    // Two outlines half a pixel above and below each other make the edge: light on top and dark
    // below looks raised, and swapping them looks sunken. The second is painted over the first
    // where they meet, at the sides.
    void bevel (juce::Graphics& g, juce::Rectangle<float> area, float corner, bool sunken)
    {
        auto light = juce::Colours::white.withAlpha (0.18f);
        auto dark = juce::Colours::black.withAlpha (0.55f);
        g.setColour (sunken ? dark : light);
        g.drawRoundedRectangle (area.reduced (0.5f).translated (0.0f, -0.5f), corner, 1.0f);
        g.setColour (sunken ? light : dark);
        g.drawRoundedRectangle (area.reduced (0.5f).translated (0.0f, 0.5f), corner, 1.0f);
    }

    // c is the centre and r the radius, so the caller must leave r free on every side.
    void screw (juce::Graphics& g, juce::Point<float> c, float r)
    {
        g.setGradientFill ({ juce::Colour (0xffb8bcc2), c.x - r, c.y - r, juce::Colour (0xff4a4d52), c.x + r, c.y + r, false });
        g.fillEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawEllipse (c.x - r, c.y - r, 2 * r, 2 * r, 1.0f);
        juce::Path slot;
        // The slot is built around the origin so that the rotation turns it about its own middle;
        // the move to c has to come after. For r = 10 it is 14 long and 2.4 thick.
        slot.addRectangle (-r * 0.7f, -r * 0.12f, r * 1.4f, r * 0.24f);
        g.fillPath (slot, juce::AffineTransform::rotation (0.6f).translated (c));
    }

    // The radius comes from the width alone, so the area should be square: a wider one would
    // stretch the lamp into an oval.
    void led (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool lit)
    {
        auto c = area.getCentre();
        auto r = area.getWidth() * 0.5f;

        if (lit)
        {
            // The glow fades to the same colour at alpha 0, reaching it at the area's edge. It
            // goes down first because the body covers its middle.
            g.setGradientFill ({ colour.withAlpha (0.55f), c.x, c.y, colour.withAlpha (0.0f), c.x + r, c.y, true });
            g.fillEllipse (area);
        }

        // The body has the same size lit or unlit, so the two pictures of a lamp line up. In an
        // area 20 wide it is 15.6 across, and the rim is left to the glow.
        auto body = area.reduced (r * 0.22f);
        auto core = lit ? colour : colour.withMultipliedBrightness (0.25f).withMultipliedSaturation (0.6f);
        // The radial gradient starts up and left of the middle, which puts the highlight there and
        // makes the lamp look domed.
        g.setGradientFill ({ core.brighter (lit ? 0.9f : 0.2f), body.getX() + body.getWidth() * 0.35f, body.getY() + body.getHeight() * 0.3f,
                             core.darker (0.5f), body.getRight(), body.getBottom(), true });
        g.fillEllipse (body);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawEllipse (body, juce::jmax (0.8f, r * 0.1f));
    }

    // Over and pressed combine: the colours are brightened first and swapped afterwards, so a
    // pressed button under the mouse is both lighter and turned over.
    void buttonFace (juce::Graphics& g, juce::Rectangle<float> area, bool pressed, bool over, float corner)
    {
        auto top = juce::Colour (0xff5a5e65), bottom = juce::Colour (0xff2a2c30);

        if (over)
        {
            top = top.brighter (0.25f);
            bottom = bottom.brighter (0.2f);
        }

        if (pressed)
            std::swap (top, bottom);

        // The black shape fills the whole area and stays visible as an outline around the smaller
        // face. Pressed, the face sinks half a pixel, leaving 1.5 of black above and 0.5 below.
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.fillRoundedRectangle (area, corner);
        auto face = area.reduced (1.0f).translated (0.0f, pressed ? 0.5f : 0.0f);
        g.setGradientFill ({ top, face.getX(), face.getY(), bottom, face.getX(), face.getBottom(), false });
        g.fillRoundedRectangle (face, corner);
        bevel (g, face, corner, pressed);
    }

    // The text stays on one line: if too wide it is squeezed to 70% of its width at the least,
    // then shortened with dots. The dark copy a pixel lower must be drawn first, as it is the
    // shadow.
    void caption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                  juce::Colour colour, float height, juce::Justification justification)
    {
        g.setFont (font (height));
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawFittedText (text, area.translated (0.0f, 1.0f).toNearestInt(), justification, 1, 0.7f);
        g.setColour (colour);
        g.drawFittedText (text, area.toNearestInt(), justification, 1, 0.7f);
    }

    // Scales the letters' outlines to fill the area's height, which caption() cannot do since a
    // font's height includes room above and below the capitals. maxSqueeze is the smallest
    // width-to-height scale allowed: at 0.8 letters may narrow to 80%, and beyond that they get
    // lower too.
    void capitals (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   juce::Colour colour, float maxSqueeze)
    {
        juce::GlyphArrangement glyphs;
        // The size of 100 has no effect on the result, since the scales below are worked out from
        // the measured outline.
        glyphs.addLineOfText (font (100.0f), text, 0.0f, 0.0f);
        juce::Path letters;
        glyphs.createPath (letters);
        const auto ink = letters.getBounds();

        // Empty text or only spaces leave no outline, and the divisions below would be by zero.
        if (ink.isEmpty())
            return;

        // A little clear of the picture's ends, which reach the edge of a narrow column.
        const auto room = area.reduced (area.getWidth() * 0.03f, 0.0f).withTrimmedBottom (1.0f);
        float tall = room.getHeight() / ink.getHeight();
        const float wide = room.getWidth() / ink.getWidth();

        // Take ink 200 x 70 and a room 7 high, so tall is 0.1. A room 17 wide gives wide 0.085,
        // above 0.08: full height, letters at 85% width. A room 15 wide gives 0.075: tall falls to
        // 0.094, which keeps the ratio at 0.8.
        if (wide < tall * maxSqueeze)
            tall = wide / maxSqueeze;

        // Short text is not stretched to fill a wide area: across never exceeds tall.
        const float across = juce::jmin (tall, wide);
        // Scaling works about the origin, so the ink's centre is moved there first and to the
        // middle of the room last.
        const auto placed = juce::AffineTransform::translation (-ink.getCentreX(), -ink.getCentreY())
                                .scaled (across, tall)
                                .translated (room.getCentreX(), room.getCentreY());
        // The row trimmed from the foot of the room takes this shadow, so it stays inside the
        // area.
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillPath (letters, placed.translated (0.0f, 1.0f));
        g.setColour (colour);
        g.fillPath (letters, placed);
    }

    // Draws the named sign in one colour, centred in the area. Measures are mostly shares of s,
    // the shorter side, so a sign keeps its proportions in an oblong area. A kind not listed is
    // written out as text.
    void glyph (juce::Graphics& g, const juce::String& kind, juce::Rectangle<float> a, juce::Colour colour)
    {
        juce::Path p;
        auto c = a.getCentre();
        auto s = juce::jmin (a.getWidth(), a.getHeight());
        // The lower limit matters below 12 pixels: at s = 8 a tenth would be 0.8, and 1.2 is used.
        auto stroke = juce::jmax (1.2f, s * 0.1f);
        g.setColour (colour);

        // Points up at angle 0 and turns clockwise, so half pi points right. It adds to the shared
        // path p, which must still be empty when it is called.
        auto triangle = [&] (float angle)
        {
            p.addTriangle (0.0f, -s * 0.28f, s * 0.3f, s * 0.2f, -s * 0.3f, s * 0.2f);
            g.fillPath (p, juce::AffineTransform::rotation (angle).translated (c));
        };

        if (kind == "up")         triangle (0.0f);
        else if (kind == "down")  triangle (juce::MathConstants<float>::pi);
        else if (kind == "left")  triangle (-juce::MathConstants<float>::halfPi);
        else if (kind == "right") triangle (juce::MathConstants<float>::halfPi);
        else if (kind == "play")  triangle (juce::MathConstants<float>::halfPi);
        else if (kind == "close" || kind == "clear")
        {
            auto r = s * 0.28f;
            p.startNewSubPath (c.x - r, c.y - r); p.lineTo (c.x + r, c.y + r);
            p.startNewSubPath (c.x + r, c.y - r); p.lineTo (c.x - r, c.y + r);
            g.strokePath (p, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        else if (kind == "search")
        {
            auto r = s * 0.26f;
            g.drawEllipse (c.x - r - s * 0.08f, c.y - r - s * 0.08f, 2 * r, 2 * r, stroke);
            // The handle starts just outside the ring; the ring's stroke and the handle's round
            // end close the gap between them.
            p.startNewSubPath (c.x + r * 0.6f, c.y + r * 0.6f); p.lineTo (c.x + s * 0.4f, c.y + s * 0.4f);
            g.strokePath (p, juce::PathStrokeType (stroke * 1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        else if (kind == "star")
        {
            p.addStar (c, 5, s * 0.17f, s * 0.4f, 0.0f);
            g.fillPath (p);
        }
        else if (kind == "trash")
        {
            // The body sits below the centre to leave room for the lid and its handle, both placed
            // upwards from the body's top.
            auto body = juce::Rectangle<float> (s * 0.44f, s * 0.5f).withCentre (c.translated (0.0f, s * 0.08f));
            g.drawRoundedRectangle (body, s * 0.04f, stroke);
            g.fillRoundedRectangle (body.getX() - s * 0.06f, body.getY() - s * 0.1f, body.getWidth() + s * 0.12f, stroke, stroke * 0.5f);
            g.fillRect (c.x - s * 0.08f, body.getY() - s * 0.16f, s * 0.16f, stroke);
            for (int i = -1; i <= 1; ++i)
                g.fillRect (c.x + i * s * 0.12f - stroke * 0.25f, body.getY() + s * 0.08f, stroke * 0.5f, body.getHeight() - s * 0.16f);
        }
        else if (kind == "drop")
        {
            // The box follows the area's own shape, not the square of s. The downward triangle is
            // the arrow's head, and the bar after it overlaps its base to form the shaft.
            auto box = a.reduced (s * 0.12f);
            g.drawRoundedRectangle (box, s * 0.08f, juce::jmax (1.5f, s * 0.025f));
            triangle (juce::MathConstants<float>::pi);
            g.fillRect (c.x - s * 0.06f, c.y - s * 0.34f, s * 0.12f, s * 0.2f);
        }
        else if (kind == "computer")
        {
            auto screen = juce::Rectangle<float> (s * 0.7f, s * 0.46f).withCentre (c.translated (0.0f, -s * 0.1f));
            g.drawRoundedRectangle (screen, 1.0f, stroke);
            g.fillRect (c.x - s * 0.25f, screen.getBottom() + s * 0.12f, s * 0.5f, stroke);
        }
        else if (kind == "unit")
        {
            auto box = juce::Rectangle<float> (s * 0.8f, s * 0.4f).withCentre (c);
            g.drawRoundedRectangle (box, 1.0f, stroke);
            g.fillEllipse (box.getRight() - s * 0.25f, c.y - s * 0.08f, s * 0.16f, s * 0.16f);
        }
        else if (kind == "cart")
        {
            // One open line: handle, sloping post, floor, far side, then the rim back to the post,
            // which closes the basket. The wheels are filled separately below it.
            p.startNewSubPath (c.x - s * 0.4f, c.y - s * 0.3f);
            p.lineTo (c.x - s * 0.26f, c.y - s * 0.3f);
            p.lineTo (c.x - s * 0.16f, c.y + s * 0.14f);
            p.lineTo (c.x + s * 0.3f, c.y + s * 0.14f);
            p.lineTo (c.x + s * 0.38f, c.y - s * 0.18f);
            p.lineTo (c.x - s * 0.22f, c.y - s * 0.18f);
            g.strokePath (p, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            g.fillEllipse (c.x - s * 0.16f, c.y + s * 0.22f, s * 0.14f, s * 0.14f);
            g.fillEllipse (c.x + s * 0.16f, c.y + s * 0.22f, s * 0.14f, s * 0.14f);
        }
        else if (kind == "cloud")
        {
            // Three overlapping ovals form the cloud, so it needs an opaque colour: with a
            // see-through one the overlaps would show.
            g.fillEllipse (c.x - s * 0.36f, c.y - s * 0.02f, s * 0.3f, s * 0.24f);
            g.fillEllipse (c.x - s * 0.16f, c.y - s * 0.2f, s * 0.36f, s * 0.42f);
            g.fillEllipse (c.x + s * 0.06f, c.y - s * 0.06f, s * 0.32f, s * 0.28f);
        }
        else
        {
            // Letters and short words: help "?", info "i", social initials.
            auto text = kind == "help" ? juce::String ("?") : kind == "info" ? juce::String ("i") : kind;
            // Text too wide for the area is cut short here, not squeezed as in caption(), so only
            // short words suit this branch.
            g.setFont (font (s * 0.7f));
            g.drawText (text, a, juce::Justification::centred);
        }
    }
}
