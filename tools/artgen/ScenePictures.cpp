/*
 * Paints still pictures such as panels, plates, rooms, tubes, microphones, cabinets and meter
 * faces. paintScene, at the end, compares the picture's style with a chain of names and hands the
 * area to one helper, or draws a short style in place; for a style it lacks it returns false,
 * which lets the caller try another family. The helpers share no state of their own, but they
 * leave their colour, fill and font set in the Graphics, so each piece sets its own before it
 * draws. Some sizes scale with the area, while others are fixed pixel distances that suit one
 * picture size.
 */
#include "Look.h"
#include "Painters.h"

namespace
{
    // A lone "-" gives an empty string, and "HALL_A" gives "HALL A". Code that treats the caption
    // as a keyword or number reads picture.caption directly instead.
    juce::String captionText (const PictureSpec& picture)
    {
        return picture.caption == "-" ? juce::String() : picture.caption.replaceCharacter ('_', ' ');
    }

    juce::uint32 seedOf (const PictureSpec& picture)
    {
        // The seed depends on the name alone, so a picture keeps its seed from build to build and
        // renaming it changes the seed. A negative hash wraps to a large unsigned value.
        return (juce::uint32) picture.name.hashCode();
    }

    void panel (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> a)
    {
        look::brushedPanel (g, a, seedOf (picture));
        look::bevel (g, a, 0.0f, false);
        // The screw radius follows the width within limits: 600 pixels give 5, 300 would give 2.5
        // and is raised to 4, 1200 would give 10 and is cut to 9.
        auto r = juce::jlimit (4.0f, 9.0f, a.getWidth() / 120.0f);

        // Each screw sits 2.5 radii inwards from its corner on both axes; the comparison with the
        // centre picks the sign. With a radius of 5 that is 12.5 pixels from either edge.
        for (auto c : { a.getTopLeft(), a.getTopRight(), a.getBottomLeft(), a.getBottomRight() })
            look::screw (g, c + juce::Point<float> (c.x > a.getCentreX() ? -2.5f * r : 2.5f * r, c.y > a.getCentreY() ? -2.5f * r : 2.5f * r), r);

        // An engraved title in the lower right corner, faint enough to sit behind controls.
        auto title = a.reduced (6.0f * r).removeFromBottom (a.getHeight() * 0.08f);
        // The title band is 8% of the full panel height, so a panel 500 high gets letters 40 high.
        g.setFont (look::font (title.getHeight()));
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.drawText (captionText (picture), title, juce::Justification::bottomRight);
    }

    // The base of a plate, also used by amp as its background. A caption of "-" leaves out the
    // title band.
    void plate (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> a)
    {
        // A plate 30 high gets corners of 6; from 50 up they stay at 10.
        auto corner = juce::jmin (10.0f, a.getHeight() * 0.2f);
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (a, corner);
        // The face is one pixel smaller on each side, which leaves the black fill visible as an
        // outline.
        auto inner = a.reduced (1.0f);
        g.setGradientFill ({ juce::Colour (0xff2b2d31), 0.0f, inner.getY(), juce::Colour (0xff17181b), 0.0f, inner.getBottom(), false });
        g.fillRoundedRectangle (inner, corner);
        look::bevel (g, inner, corner, false);
        auto text = captionText (picture);

        if (text.isNotEmpty())
        {
            // The band is 16% of the height, held between 14 and 30: a plate 100 high gets 16, one
            // 200 high gets 30. It is narrowed by the corner radius so that the text starts clear
            // of the rounding.
            auto band = inner.removeFromTop (juce::jlimit (14.0f, 30.0f, a.getHeight() * 0.16f)).reduced (corner, 0.0f);
            look::caption (g, text, band, look::accent, band.getHeight() * 0.7f, juce::Justification::centredLeft);
        }
    }

    void banner (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> a)
    {
        look::brushedPanel (g, a, seedOf (picture), 1.15f);
        g.setColour (look::accent);
        // removeFromBottom also shrinks the area, so the caption below is measured without the
        // accent line. A banner 60 high leaves 57, which gives a margin of 14.25 and letters just
        // under 24 high.
        g.fillRect (a.removeFromBottom (3.0f));
        look::caption (g, captionText (picture), a.reduced (a.getHeight() * 0.25f), look::text, a.getHeight() * 0.42f, juce::Justification::centredLeft);
    }

    void logo (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> a)
    {
        // Takes a square off the left end and leaves the rest in the area for the word. A logo 200
        // by 50 gets a mark of 40 inside a square of 50, with 150 pixels left over.
        auto mark = a.removeFromLeft (a.getHeight()).reduced (a.getHeight() * 0.1f);
        g.setColour (look::accent);
        g.fillRoundedRectangle (mark, mark.getHeight() * 0.2f);
        g.setColour (look::panelBottom);
        g.setFont (look::font (mark.getHeight() * 0.75f));
        // The caption is used as it stands here, without captionText; its first character fills
        // the mark.
        g.drawText (picture.caption.substring (0, 1), mark, juce::Justification::centred);

        // A caption of one letter is complete with the mark alone.
        if (picture.caption.length() > 1)
            look::caption (g, picture.caption, a.reduced (a.getHeight() * 0.1f, 0.0f), look::text, a.getHeight() * 0.5f, juce::Justification::centredLeft);
    }

    void flycase (juce::Graphics& g, juce::Rectangle<float> a)
    {
        g.setColour (juce::Colour (0xff121212));
        g.fillRoundedRectangle (a, 12.0f);
        g.setColour (juce::Colour (0xff9ca1a8));
        // The line is centred on its path, so 6 pixels drawn 3 pixels inside the edge cover
        // exactly the outer 6 pixels.
        g.drawRoundedRectangle (a.reduced (3.0f), 10.0f, 6.0f);

        for (auto c : { a.getTopLeft(), a.getTopRight(), a.getBottomLeft(), a.getBottomRight() })
        {
            // Each 40 pixel corner piece is centred 18 pixels inwards, so it overhangs the edges
            // by 2 pixels. The clip set by renderPicture cuts that part off.
            auto corner = juce::Rectangle<float> (40.0f, 40.0f).withCentre (c + juce::Point<float> (c.x > a.getCentreX() ? -18.0f : 18.0f, c.y > a.getCentreY() ? -18.0f : 18.0f));
            g.setGradientFill ({ juce::Colour (0xffd7dbe0), corner.getX(), corner.getY(), juce::Colour (0xff6f747a), corner.getRight(), corner.getBottom(), false });
            g.fillRoundedRectangle (corner, 6.0f);
            look::screw (g, corner.getCentre(), 5.0f);
        }
    }

    /** A room in perspective: back wall, side walls, floor and ceiling, tinted per room. */
    void room (juce::Graphics& g, int index, juce::Rectangle<float> a, bool withName)
    {
        // The two tables run in parallel with nine entries each. A new room needs an entry in
        // both, and the upper limit 8 raised in both jlimit calls; an index out of range takes the
        // nearest end.
        static const juce::uint32 tints[] = { 0xff6b4a34, 0xff35506b, 0xff4d4d4a, 0xff7a5a3a, 0xff5a3a2e, 0xff2e3f5a, 0xff3a3440, 0xff5c5446, 0xff303236 };
        static const char* names[] = { "STUDIO A", "STUDIO B", "BASEMENT", "LOFT", "HALL A", "HALL B", "CRYPT", "CATHEDRAL", "REVERB OFF" };
        auto tint = juce::Colour (tints[juce::jlimit (0, 8, index)]);
        // The back wall is moved up so that more floor than ceiling shows. In a picture 1000 by
        // 500 it is 480 by 280 and starts at (260, 80), leaving 80 rows of ceiling and 140 of
        // floor.
        auto back = a.reduced (a.getWidth() * 0.26f, a.getHeight() * 0.22f).translated (0.0f, -a.getHeight() * 0.06f);

        // Fills a four-sided face with a linear gradient from f to t. The points must follow the
        // outline in order, or the shape would cross itself.
        auto quad = [&] (juce::Point<float> p1, juce::Point<float> p2, juce::Point<float> p3, juce::Point<float> p4, juce::Colour from, juce::Colour to, juce::Point<float> f, juce::Point<float> t)
        {
            juce::Path p;
            p.startNewSubPath (p1); p.lineTo (p2); p.lineTo (p3); p.lineTo (p4); p.closeSubPath();
            g.setGradientFill ({ from, f.x, f.y, to, t.x, t.y, false });
            g.fillPath (p);
        };

        // Ceiling, floor, left wall, right wall. Each runs from the picture's corners to those of
        // the back wall, so the faces meet without gaps. Ceiling and side walls get darker towards
        // the viewer, the floor towards the back, which gives the depth.
        quad (a.getTopLeft(), a.getTopRight(), back.getTopRight(), back.getTopLeft(), tint.darker (1.6f), tint.darker (0.9f), a.getTopLeft(), back.getTopLeft());
        quad (a.getBottomLeft(), a.getBottomRight(), back.getBottomRight(), back.getBottomLeft(), tint.darker (0.2f), tint.darker (1.0f), a.getBottomLeft(), back.getBottomLeft());
        quad (a.getTopLeft(), back.getTopLeft(), back.getBottomLeft(), a.getBottomLeft(), tint.darker (1.2f), tint.darker (0.5f), a.getTopLeft(), back.getTopLeft());
        quad (a.getTopRight(), back.getTopRight(), back.getBottomRight(), a.getBottomRight(), tint.darker (1.2f), tint.darker (0.5f), a.getTopRight(), back.getTopRight());
        g.setGradientFill ({ tint.brighter (0.3f), back.getCentreX(), back.getY(), tint.darker (0.4f), back.getCentreX(), back.getBottom(), false });
        g.fillRect (back);

        // Soft light from the ceiling onto the back wall.
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.22f), back.getCentreX(), back.getY(), juce::Colours::transparentWhite,
                             back.getCentreX(), back.getY() + back.getHeight() * 0.8f, true });
        // The gradient is radial, centred on the middle of the wall's top edge, and reaches full
        // transparency at 80% of the wall's height. This second fill therefore only lightens the
        // tint already there.
        g.fillRect (back);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.drawRect (back, 1.0f);

        if (withName)
        {
            g.setFont (look::font (back.getHeight() * 0.08f));
            g.setColour (juce::Colours::white.withAlpha (0.25f));
            g.drawText (names[juce::jlimit (0, 8, index)], back.reduced (back.getHeight() * 0.05f), juce::Justification::topLeft);
        }
    }

    /** A tube in its socket: glass, plate, heater glow. */
    void tube (juce::Graphics& g, juce::Rectangle<float> a, float glow)
    {
        // The glass takes the upper 85%. The socket starts 2 pixels above its lower end and is
        // drawn first, so no gap opens between them: at a height of 100 the glass ends at 85 and
        // the socket starts at 83.
        auto glass = a.withTrimmedBottom (a.getHeight() * 0.15f);
        g.setColour (juce::Colour (0xff202226));
        g.fillRoundedRectangle (a.withTop (glass.getBottom() - 2.0f), 3.0f);
        g.setGradientFill ({ juce::Colour (0x55c8d4e0), glass.getX(), 0.0f, juce::Colour (0x22c8d4e0), glass.getRight(), 0.0f, false });
        g.fillRoundedRectangle (glass, glass.getWidth() * 0.45f);
        auto plate = glass.reduced (glass.getWidth() * 0.28f, glass.getHeight() * 0.25f);
        g.setColour (juce::Colour (0xff55585e));
        g.fillRect (plate);

        if (glow > 0.0f)
        {
            auto c = plate.getCentre();
            // The glow scales the opacity, so it belongs between 0 and 1. The light fades out at
            // 0.6 of the glass width, while the ellipse reaches 0.7 to either side, so its edge
            // does not show there: 30 against 35 pixels for a glass 50 wide.
            g.setGradientFill ({ look::ledOrange.withAlpha (0.85f * glow), c.x, c.y, look::ledOrange.withAlpha (0.0f), c.x + glass.getWidth() * 0.6f, c.y, true });
            g.fillEllipse (glass.expanded (glass.getWidth() * 0.2f));
        }

        // The outline comes last so that the glow does not cover it.
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.drawRoundedRectangle (glass, glass.getWidth() * 0.45f, 1.0f);
    }

    void amp (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> a)
    {
        // The spec made here has "-" as its caption, so the plate stays without a title; amp
        // writes the caption itself below the tubes.
        plate (g, { "", 0, 0, 1, "plate", "-" }, a);
        auto inner = a.reduced (a.getWidth() * 0.1f);
        auto label = inner.removeFromBottom (inner.getHeight() * 0.22f);
        // A caption starting with "PP" gets two tubes, any other gets one.
        bool pushPull = picture.caption.startsWith ("PP");
        int count = pushPull ? 2 : 1;
        // A tube is a third of the inner width, and a pair stands 0.6 of a tube to either side of
        // the centre. With 90 pixels each tube is 30 wide, centred 18 from the middle, which
        // leaves 6 pixels between them.
        auto w = inner.getWidth() / 3.0f;

        for (int i = 0; i < count; ++i)
            tube (g, juce::Rectangle<float> (w, inner.getHeight()).withCentre ({ inner.getCentreX() + (count == 1 ? 0.0f : (i == 0 ? -w * 0.6f : w * 0.6f)), inner.getCentreY() }), 0.8f);

        look::caption (g, captionText (picture), label, look::accent, label.getHeight() * 0.8f);
    }

    void microphone (juce::Graphics& g, int kind, juce::Rectangle<float> a)
    {
        // Sizes are fractions of the shorter side, so a microphone keeps its proportions in an
        // oblong area.
        auto s = juce::jmin (a.getWidth(), a.getHeight());
        auto c = a.getCentre();
        // Sets a fill that runs from light to dark across the given rectangle. It draws nothing
        // itself, so it must be called just before the shape it is meant for.
        auto metal = [&] (juce::Rectangle<float> r)
        {
            g.setGradientFill ({ juce::Colour (0xffdfe3e8), r.getX(), 0.0f, juce::Colour (0xff5c6066), r.getRight(), 0.0f, false });
        };

        if (kind == 0)   // large-diaphragm condenser
        {
            auto body = juce::Rectangle<float> (s * 0.34f, s * 0.8f).withCentre (c);
            metal (body);
            g.fillRoundedRectangle (body, s * 0.17f);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            // Grille lines over the upper part of the body, 3.5% of the size apart, so 7 pixels at
            // a size of 200. The cast puts each on a whole pixel row.
            for (float y = body.getY() + s * 0.06f; y < body.getY() + s * 0.34f; y += s * 0.035f)
                g.drawHorizontalLine ((int) y, body.getX() + s * 0.03f, body.getRight() - s * 0.03f);
        }
        else if (kind == 1)   // dynamic
        {
            auto body = juce::Rectangle<float> (s * 0.18f, s * 0.78f).withCentre (c.translated (0.0f, s * 0.05f));
            g.setColour (juce::Colour (0xff26282c));
            g.fillRoundedRectangle (body, s * 0.06f);
            // The head is centred just below the body's top and drawn over it. At a size of 100 it
            // reaches 8 pixels above the body and 18 down over it.
            auto head = juce::Rectangle<float> (s * 0.24f, s * 0.26f).withCentre ({ c.x, body.getY() + s * 0.05f });
            metal (head);
            g.fillRoundedRectangle (head, s * 0.08f);
        }
        else if (kind == 2)   // ribbon
        {
            auto body = juce::Rectangle<float> (s * 0.42f, s * 0.62f).withCentre (c);
            metal (body);
            g.fillRoundedRectangle (body, s * 0.06f);
            g.setColour (juce::Colour (0xff2a2c30));
            g.fillRoundedRectangle (body.reduced (s * 0.05f), s * 0.04f);
            g.setColour (look::accent.withAlpha (0.8f));
            // The strip is inset 7% at top and bottom, so it stays inside the dark window, which
            // is inset by 5%.
            g.fillRect (body.getCentreX() - s * 0.01f, body.getY() + s * 0.07f, s * 0.02f, body.getHeight() - s * 0.14f);
        }
        else   // generic pencil microphone
        {
            auto body = juce::Rectangle<float> (s * 0.16f, s * 0.7f).withCentre (c);
            metal (body);
            g.fillRoundedRectangle (body, s * 0.05f);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillRect (body.withHeight (s * 0.14f));
        }
    }

    void stand (juce::Graphics& g, int kind, juce::Rectangle<float> a)
    {
        auto base = juce::Point<float> (a.getCentreX(), a.getBottom() - 10.0f);
        g.setColour (juce::Colour (0xff1a1b1e));
        // The legs spread from a point 40 pixels above the base. Their 120 pixel reach is fixed
        // and does not follow the picture's width.
        for (float dx : { -120.0f, 120.0f, 0.0f })
            g.drawLine (base.x, base.y - 40.0f, base.x + dx, base.y, 6.0f);
        g.setGradientFill ({ juce::Colour (0xff8d9298), base.x - 4, 0.0f, juce::Colour (0xff3c3f44), base.x + 4, 0.0f, false });
        g.fillRect (base.x - 4.0f, a.getY() + a.getHeight() * 0.45f, 8.0f, a.getHeight() * 0.45f);

        // Kinds from 3 up show the bare stand. The microphone's square is half the picture's
        // height and centred at 30%, so it spans 5% to 55% and overlaps the mast's top at 45%,
        // which it is drawn over.
        if (kind < 3)
            microphone (g, kind, juce::Rectangle<float> (a.getHeight() * 0.5f, a.getHeight() * 0.5f).withCentre ({ base.x, a.getY() + a.getHeight() * 0.3f }));
    }

    void cabinet (juce::Graphics& g, bool back, juce::Rectangle<float> a)
    {
        auto box = a.reduced (a.getWidth() * 0.06f);
        g.setColour (juce::Colour (0xff101012));
        g.fillRoundedRectangle (box, box.getWidth() * 0.04f);
        auto cloth = box.reduced (box.getWidth() * 0.06f);

        if (back)
        {
            g.setColour (juce::Colour (0xff3a2c20));
            // removeFromTop cuts this strip off the cloth, so the fill below covers only the
            // remaining 65%.
            g.fillRect (cloth.removeFromTop (cloth.getHeight() * 0.35f));
            g.setColour (juce::Colour (0xff0a0a0a));
            g.fillRect (cloth);
            return;
        }

        g.setGradientFill ({ juce::Colour (0xff3b3f36), cloth.getX(), cloth.getY(), juce::Colour (0xff23251f), cloth.getRight(), cloth.getBottom(), false });
        g.fillRect (cloth);
        auto r = cloth.getWidth() * 0.2f;

        for (int i = 0; i < 4; ++i)
        {
            // i % 2 picks the column and i / 2 the row: 0 is top left, 1 top right, 2 bottom left,
            // 3 bottom right. On a cloth 100 by 100 the centres lie 24 from the middle with a
            // radius of 20, so neighbours are 8 apart.
            auto centre = cloth.getCentre() + juce::Point<float> ((i % 2 ? 1.0f : -1.0f) * cloth.getWidth() * 0.24f, (i / 2 ? 1.0f : -1.0f) * cloth.getHeight() * 0.24f);
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.fillEllipse (centre.x - r, centre.y - r, 2 * r, 2 * r);
        }
    }

    // The microphone positioner's pictures follow its default geometry: a cabinet 208 picture
    // pixels high ending on row 265, its speaker centred on (120, 200) in front and (220, 200)
    // behind; the drag area's corners at that geometry; a stand whose mast stands on column 125.
    void defaultCabinet (juce::Graphics& g, bool back, juce::Rectangle<float> a)
    {
        const auto speaker = a.getTopLeft() + juce::Point<float> (back ? 220.0f : 120.0f, 200.0f);
        // The box is placed from the speaker, 100 pixels to either side: columns 20 to 220 in
        // front and 120 to 320 behind. Rows 57 to 265 are the same for both views.
        const auto box = juce::Rectangle<float> (speaker.x - 100.0f, a.getY() + 57.0f, 200.0f, 208.0f);
        g.setColour (juce::Colour (0xff101012));
        g.fillRoundedRectangle (box, 8.0f);
        auto inner = box.reduced (10.0f);

        if (back)
        {
            g.setColour (juce::Colour (0xff3a2c20));
            // The inside starts at row 67, so the board ends at row 127, and the speaker, rows 172
            // to 228, lies wholly in the dark opening below it.
            g.fillRect (inner.removeFromTop (60.0f));
            g.setColour (juce::Colour (0xff0a0a0a));
            g.fillRect (inner);
            g.setColour (juce::Colour (0xff5c6066));
            g.fillEllipse (juce::Rectangle<float> (56.0f, 56.0f).withCentre (speaker));
            return;
        }

        auto controls = inner.removeFromTop (50.0f);
        g.setColour (juce::Colour (0xff2b2d31));
        g.fillRect (controls);
        g.setColour (look::accent);
        // Five knobs 12 wide, 30 apart: the first starts at 16 and the last ends at 148, within
        // the 180 pixel strip.
        for (int i = 0; i < 5; ++i)
            g.fillEllipse (controls.getX() + 16.0f + 30.0f * (float) i, controls.getCentreY() - 6.0f, 12.0f, 12.0f);
        g.setGradientFill ({ juce::Colour (0xff3b3f36), inner.getX(), inner.getY(), juce::Colour (0xff23251f), inner.getRight(), inner.getBottom(), false });
        g.fillRect (inner);
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillEllipse (juce::Rectangle<float> (150.0f, 150.0f).withCentre (speaker));
        // The small disc lies over the large one, and their shades add up: 0.4 and then 0.6 of
        // black let through only 0.24 of the cloth's brightness.
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillEllipse (juce::Rectangle<float> (40.0f, 40.0f).withCentre (speaker));
    }

    void dragArea (juce::Graphics& g, juce::Rectangle<float> a)
    {
        juce::Path trapezoid;
        // The corners are (302, 280), (356, 280), (356, 368) and (70, 368) from the area's top
        // left: an upright right side, 54 pixels along the top and 286 along the bottom. They are
        // pixel positions and do not scale, so they have to change together with the positioner's
        // geometry.
        trapezoid.addQuadrilateral (a.getX() + 302.0f, a.getY() + 280.0f, a.getX() + 356.0f, a.getY() + 280.0f,
                                    a.getX() + 356.0f, a.getY() + 368.0f, a.getX() + 70.0f, a.getY() + 368.0f);
        g.setColour (look::accent.withAlpha (0.12f));
        g.fillPath (trapezoid);
        g.setColour (look::accent.withAlpha (0.55f));
        g.strokePath (trapezoid, juce::PathStrokeType (1.5f));
    }

    void micStand (juce::Graphics& g, juce::Rectangle<float> a)
    {
        const auto mast = a.getX() + 125.0f;
        // Sets a gradient centred on x; its width should match the shape filled next, or the
        // shading would not span it.
        auto metal = [&] (float x, float width)
        {
            g.setGradientFill ({ juce::Colour (0xff8d9298), x - width / 2.0f, 0.0f, juce::Colour (0xff3c3f44), x + width / 2.0f, 0.0f, false });
        };

        // Rows 0-62: the clip under the microphone; row 63: the mast alone, stretched to height.
        metal (mast, 20.0f);
        g.fillRoundedRectangle (mast - 10.0f, a.getY() + 48.0f, 20.0f, 10.0f, 3.0f);
        metal (mast, 6.0f);
        // The mast covers rows 56 to 88. It overlaps the clip, which ends at row 58, and runs on
        // behind the hub. The hub's ellipse starts at row 67, which leaves row 63 to the mast
        // alone; anything else drawn on that row would be stretched along with it.
        g.fillRect (mast - 3.0f, a.getY() + 56.0f, 6.0f, 32.0f);

        // Rows 64 on: the hub and the three legs on the floor.
        const auto hub = juce::Point<float> (mast, a.getY() + 72.0f);
        g.setColour (juce::Colour (0xff1a1b1e));
        for (float foot : { -80.0f, 80.0f, 0.0f })
            g.drawLine (hub.x, hub.y, hub.x + foot, a.getBottom() - 2.0f, 5.0f);
        // Drawn after the legs to cover the point where they meet.
        g.fillEllipse (juce::Rectangle<float> (14.0f, 10.0f).withCentre (hub));
    }

    void lcd (juce::Graphics& g, juce::Rectangle<float> a)
    {
        g.setColour (juce::Colour (0xff0b0c0d));
        g.fillRoundedRectangle (a, 4.0f);
        auto glass = a.reduced (3.0f);
        g.setGradientFill ({ juce::Colour (0xff1d3a44), glass.getX(), glass.getY(), juce::Colour (0xff0f2229), glass.getX(), glass.getBottom(), false });
        g.fillRoundedRectangle (glass, 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        // A faint reflection over the upper 40% of the glass.
        g.fillRect (glass.withHeight (glass.getHeight() * 0.4f));
    }

    void fileIcon (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> a)
    {
        // Replaces the area first, so the sheet, fold and caption below are measured within the
        // part the icon may use.
        a = fileIconArea (picture, a);
        auto sheet = a.reduced (a.getWidth() * 0.18f, a.getHeight() * 0.1f);
        juce::Path p;
        // The fold cuts the upper right corner by the same length on both axes: a sheet 100 wide
        // loses the triangle from 72 across to 28 down.
        auto fold = sheet.getWidth() * 0.28f;
        p.startNewSubPath (sheet.getTopLeft());
        p.lineTo (sheet.getRight() - fold, sheet.getY());
        p.lineTo (sheet.getRight(), sheet.getY() + fold);
        p.lineTo (sheet.getBottomRight());
        p.lineTo (sheet.getBottomLeft());
        p.closeSubPath();
        // "EMPTY" is still written on the icon, but on a dark sheet and in dim letters.
        bool empty = picture.caption == "EMPTY";
        g.setColour (empty ? juce::Colour (0xff3a3c40) : juce::Colour (0xffd9dde2));
        g.fillPath (p);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.strokePath (p, juce::PathStrokeType (1.5f));
        look::caption (g, captionText (picture), sheet.withTrimmedTop (sheet.getHeight() * 0.55f), empty ? look::dimText : look::accent.darker (0.3f), sheet.getHeight() * 0.16f);
    }

    void meterFace (juce::Graphics& g, bool on, juce::Rectangle<float> a)
    {
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (a, 6.0f);
        auto face = a.reduced (4.0f);
        g.setGradientFill ({ on ? juce::Colour (0xfff2dfae) : juce::Colour (0xff5b5546), face.getCentreX(), face.getY(),
                             on ? juce::Colour (0xffc9a865) : juce::Colour (0xff34302a), face.getCentreX(), face.getBottom(), false });
        g.fillRoundedRectangle (face, 4.0f);
        // The pivot lies below the face, which flattens the scale's arc. For a face 100 high it is
        // at row 125 with a radius of 95, so the middle mark runs from row 30 to about 41, just
        // above the "VU" at row 45.
        auto pivot = juce::Point<float> (face.getCentreX(), face.getBottom() + face.getHeight() * 0.25f);
        auto radius = face.getHeight() * 0.95f;

        for (int i = 0; i <= 10; ++i)
        {
            // Eleven marks, 0.16 radians apart, from -0.8 to 0.8; mark 5 is at 0.
            auto angle = juce::jmap ((float) i, 0.0f, 10.0f, -0.8f, 0.8f);
            // Angle 0 points straight up, as y grows downwards, and positive angles lean to the
            // right.
            auto dir = juce::Point<float> (std::sin (angle), -std::cos (angle));
            // The last three marks, 8 to 10, are red; below, marks 0, 5 and 10 are drawn thicker.
            g.setColour (i >= 8 ? look::ledRed : juce::Colour (0xff2a2418));
            g.drawLine ({ pivot + dir * radius * 0.88f, pivot + dir * radius }, i % 5 == 0 ? 2.0f : 1.0f);
        }

        g.setColour (juce::Colour (0xff2a2418));
        g.setFont (look::font (face.getHeight() * 0.18f));
        g.drawText ("VU", face.withTrimmedTop (face.getHeight() * 0.45f), juce::Justification::centredTop);
    }
}

bool paintScene (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> a)
{
    const auto& s = picture.style;
    // Only the room, microphone and stand styles use this number. A caption that does not start
    // with a number gives 0, the first kind.
    auto index = picture.caption.getIntValue();

    // Styles match exactly, including case. Of those drawn in place, "white" fills the whole clip
    // region, which renderPicture has cut to the frame. "mask" darkens only the outer 15% at top
    // and bottom, 60 rows each in a picture 400 high, and leaves the middle transparent.
    if (s == "panel")            panel (g, picture, a);
    else if (s == "rack")        { panel (g, picture, a); look::caption (g, captionText (picture), a.reduced (16.0f, 6.0f).removeFromTop (20.0f), look::dimText, 15.0f, juce::Justification::centredLeft); }
    else if (s == "plate")       plate (g, picture, a);
    else if (s == "grey")        { g.setGradientFill ({ juce::Colour (0xffe9eaec), 0, 0, juce::Colour (0xffc9cbcf), 0, a.getBottom(), false }); g.fillRect (a); }
    else if (s == "white")       g.fillAll (juce::Colours::white);
    else if (s == "banner")      banner (g, picture, a);
    else if (s == "foot")        { look::brushedPanel (g, a, seedOf (picture), 0.8f); g.setColour (look::accent); g.fillRect (a.removeFromTop (2.0f)); }
    else if (s == "logo")        logo (g, picture, a);
    else if (s == "separator")   { // the screens lay the filter headings over it: the rule runs along its top edge, above them
                                   // A dark row directly above a light one reads as a groove.
                                   g.setColour (juce::Colours::black.withAlpha (0.7f)); g.fillRect (a.getX(), a.getY(), a.getWidth(), 1.0f); g.setColour (juce::Colours::white.withAlpha (0.15f)); g.fillRect (a.getX(), a.getY() + 1.0f, a.getWidth(), 1.0f); }
    else if (s == "flycase")     flycase (g, a);
    else if (s == "mask")        { g.setGradientFill ({ juce::Colours::black.withAlpha (0.85f), 0, a.getY(), juce::Colours::transparentBlack, 0, a.getY() + a.getHeight() * 0.15f, false }); g.fillRect (a.withHeight (a.getHeight() * 0.15f)); g.setGradientFill ({ juce::Colours::transparentBlack, 0, a.getBottom() - a.getHeight() * 0.15f, juce::Colours::black.withAlpha (0.85f), 0, a.getBottom(), false }); g.fillRect (a.withTop (a.getBottom() - a.getHeight() * 0.15f)); }
    else if (s == "smoke")       { for (int i = 0; i < 6; ++i) { auto c = a.getRelativePoint (0.15f + 0.14f * (float) i, 0.6f - 0.05f * (float) (i % 3)); g.setGradientFill ({ juce::Colours::white.withAlpha (0.12f), c.x, c.y, juce::Colours::transparentWhite, c.x + a.getWidth() * 0.15f, c.y, true }); g.fillEllipse (juce::Rectangle<float> (a.getWidth() * 0.3f, a.getHeight() * 0.3f).withCentre (c)); } }
    else if (s == "screw")       look::screw (g, a.getCentre(), a.getWidth() * 0.42f);
    else if (s == "room")        room (g, index, a, true);
    else if (s == "roomview")    room (g, index, a, false);
    else if (s == "amp")         amp (g, picture, a);
    else if (s == "mic")         microphone (g, index, a);
    else if (s == "stand")       stand (g, index, a);
    else if (s == "cab")         cabinet (g, picture.caption == "back", a);
    else if (s == "cabdefault")  defaultCabinet (g, picture.caption == "back", a);
    else if (s == "trapeze")     dragArea (g, a);
    else if (s == "micstand")    micStand (g, a);
    else if (s == "lcd")         lcd (g, a);
    else if (s == "file")        fileIcon (g, picture, a);
    else if (s == "meterface")   meterFace (g, picture.caption == "on", a);
    else if (s == "knobcover")   { g.setColour (juce::Colours::black.withAlpha (0.7f)); g.fillEllipse (a.reduced (2.0f)); g.setColour (look::dimText); g.fillRect (a.getCentreX() - a.getWidth() * 0.2f, a.getCentreY() - 1.5f, a.getWidth() * 0.4f, 3.0f); }
    else if (s == "scrollbar")   { g.setColour (juce::Colour (0xff6a6e74)); g.fillRoundedRectangle (a.reduced (2.0f), a.getWidth() * 0.4f); look::bevel (g, a.reduced (2.0f), a.getWidth() * 0.4f, false); }
    else return false;

    // Reached once a style has been drawn, and tells renderPicture not to try the next family.
    return true;
}
