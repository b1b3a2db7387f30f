/*
 * Draws one frame of an animated control picture with JUCE graphics calls. paintStripFrame turns
 * the frame index into a position from 0 to 1, then picks a painter by the style text; the painter
 * maps that position to an angle, a number of lit dots, a colour mix or an opacity. The spinner
 * takes the raw frame and frame count instead, because its motion wraps round and has no end stop.
 * The painters here keep no state between frames, so a frame's look depends only on its arguments.
 */
#include "Look.h"
#include "Painters.h"

namespace
{
    // The two ends mirror each other, so position 0.5 points straight up. The travel is 4.8
    // radians, about 275 degrees, which leaves a gap at the bottom. knob and dotArc share the
    // limits, so a pointer and a dot ring at the same position agree.
    constexpr float startAngle = -2.4f;   // knob travel, radians from 12 o'clock
    constexpr float endAngle = 2.4f;

    // Divides by frames - 1 so that the last frame lands exactly on 1: five frames give 0, 0.25,
    // 0.5, 0.75 and 1. A single frame would divide by zero and gets 0 instead.
    float positionOf (int frame, int frames)
    {
        return frames > 1 ? (float) frame / (float) (frames - 1) : 0.0f;
    }

    void knob (juce::Graphics& g, const juce::String& finish, juce::Rectangle<float> a, float position)
    {
        auto c = a.getCentre();
        // The 2 pixel margin makes room for the shadow, which is the same circle moved down by 2.
        auto r = juce::jmin (a.getWidth(), a.getHeight()) * 0.5f - 2.0f;
        // The finish only selects colours; a text other than "gold" or "black" gets the silver
        // cap.
        auto cap = finish == "gold" ? juce::Colour (0xffd8b25a) : finish == "black" ? juce::Colour (0xff3a3c40) : juce::Colour (0xffc9cdd3);

        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillEllipse (c.x - r, c.y - r + 2.0f, 2 * r, 2 * r);
        g.setGradientFill ({ juce::Colour (0xff2c2e32), c.x, c.y - r, juce::Colour (0xff0f1012), c.x, c.y + r, false });
        g.fillEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
        auto inner = r * 0.72f;
        g.setGradientFill ({ cap.brighter (0.5f), c.x - inner * 0.5f, c.y - inner * 0.6f, cap.darker (0.8f), c.x + inner, c.y + inner, true });
        g.fillEllipse (c.x - inner, c.y - inner, 2 * inner, 2 * inner);

        auto angle = startAngle + position * (endAngle - startAngle);
        // Screen y grows downwards, hence the minus: angle 0 gives (0, -1), straight up, and
        // larger angles turn clockwise.
        auto dir = juce::Point<float> (std::sin (angle), -std::cos (angle));
        // The dark pointer would hardly show on the black cap, so that finish uses the accent
        // colour.
        g.setColour (finish == "black" ? look::accent : juce::Colour (0xff141414));
        // The cap ends at 0.72 of the radius, so the pointer runs over its edge onto the dark rim.
        g.drawLine ({ c + dir * r * 0.25f, c + dir * r * 0.92f }, juce::jmax (2.0f, r * 0.1f));
    }

    // Needs at least two dots, since the spacing divides by dots - 1.
    void dotArc (juce::Graphics& g, juce::Rectangle<float> a, float position, juce::Colour colour, int dots)
    {
        auto c = a.getCentre();
        // The dots are 7 pixels wide, so an inset of 4 keeps their outer halves inside the area.
        auto r = juce::jmin (a.getWidth() * 0.5f, a.getHeight() * 0.5f) - 4.0f;
        auto lit = juce::roundToInt (position * (float) (dots - 1));

        for (int i = 0; i < dots; ++i)
        {
            auto angle = startAngle + (endAngle - startAngle) * (float) i / (float) (dots - 1);
            auto p = c + juce::Point<float> (std::sin (angle), -std::cos (angle)) * r;
            // At position 0 the index lit is 0 as well, which would light the first dot; the
            // second test keeps the whole ring dark. With 11 dots, position 0.5 gives lit = 5 and
            // lights six dots, 0 to 5.
            look::led (g, juce::Rectangle<float> (7.0f, 7.0f).withCentre (p), colour, i <= lit && position > 0.0f);
        }
    }

    void tubes (juce::Graphics& g, juce::Rectangle<float> a, float heat)
    {
        for (int i = 0; i < 4; ++i)
        {
            // Each tube gets a quarter of the width less 8 pixels on both sides: an area 200 wide
            // gives columns of 50 and slots of 34.
            auto slot = juce::Rectangle<float> (a.getWidth() / 4.0f, a.getHeight()).translated (a.getX() + i * a.getWidth() / 4.0f, a.getY()).reduced (8.0f, 4.0f);
            auto glass = slot.withTrimmedBottom (slot.getHeight() * 0.12f);
            g.setColour (juce::Colour (0xff202226));
            // The base starts 2 pixels above the lower end of the glass, so no gap shows between
            // them.
            g.fillRoundedRectangle (slot.withTop (glass.getBottom() - 2.0f), 3.0f);
            g.setColour (juce::Colour (0x40c8d4e0));
            g.fillRoundedRectangle (glass, glass.getWidth() * 0.45f);
            auto filament = glass.reduced (glass.getWidth() * 0.3f, glass.getHeight() * 0.3f);
            g.setColour (juce::Colour (0xff55585e).interpolatedWith (look::ledOrange, heat));
            g.fillRect (filament);
            g.setColour (juce::Colours::white.withAlpha (0.35f));
            g.drawRoundedRectangle (glass, glass.getWidth() * 0.45f, 1.0f);
        }
    }

    void halo (juce::Graphics& g, juce::Rectangle<float> a, float strength)
    {
        for (int i = 0; i < 4; ++i)
        {
            // Centres lie in the middle of each quarter, as the tubes do, so both line up when
            // painted over the same area. The radius, a fifth of the width, makes neighbouring
            // glows overlap.
            auto c = juce::Point<float> (a.getX() + (i + 0.5f) * a.getWidth() / 4.0f, a.getCentreY());
            auto r = a.getWidth() / 5.0f;
            g.setGradientFill ({ look::ledOrange.withAlpha (0.6f * strength), c.x, c.y, look::ledOrange.withAlpha (0.0f), c.x + r, c.y, true });
            g.fillEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
        }
    }

    void needle (juce::Graphics& g, juce::Rectangle<float> a, float position)
    {
        auto face = a.reduced (4.0f);
        // The pivot sits below the face by a quarter of its height, so only the outer part of the
        // needle is seen swinging.
        auto pivot = juce::Point<float> (face.getCentreX(), face.getBottom() + face.getHeight() * 0.25f);
        auto angle = -0.8f + 1.6f * position;
        auto dir = juce::Point<float> (std::sin (angle), -std::cos (angle));
        g.saveState();
        // At the ends of the swing the needle's lower end falls about 0.04 of the face height
        // below the face, and the clip cuts it off. The saved state is restored afterwards so the
        // clip doesn't affect later drawing.
        g.reduceClipRegion (face.toNearestInt());
        g.setColour (juce::Colour (0xff1a1410));
        g.drawLine ({ pivot + dir * face.getHeight() * 0.3f, pivot + dir * face.getHeight() * 0.98f }, 1.6f);
        g.restoreState();
    }

    void spinner (juce::Graphics& g, juce::Rectangle<float> a, int frame, int frames)
    {
        auto c = a.getCentre();
        auto r = a.getWidth() * 0.36f;
        constexpr int dots = 12;
        // Divides by frames, not frames - 1: the step after the last frame is the first one again,
        // so the loop has no doubled frame.
        auto head = (float) frame / (float) frames * dots;

        for (int i = 0; i < dots; ++i)
        {
            // Distance of this dot behind the head, counted round the ring; adding dots keeps the
            // fmod argument positive. With head 3, dot 3 gives 0 and full opacity, dot 11 gives 4
            // and 0.67, and dot 4 gives 11, which the floor lifts to 0.15.
            auto behind = std::fmod (head - (float) i + dots, (float) dots);
            auto angle = juce::MathConstants<float>::twoPi * (float) i / dots;
            auto p = c + juce::Point<float> (std::sin (angle), -std::cos (angle)) * r;
            g.setColour (look::accent.withAlpha (juce::jmax (0.15f, 1.0f - behind / dots)));
            g.fillEllipse (juce::Rectangle<float> (a.getWidth() * 0.12f, a.getWidth() * 0.12f).withCentre (p));
        }
    }
}

// Returns false, with nothing drawn, when the style is unknown. The caption's role depends on the
// style: cap finish for "knob", colour name for "arc", lettering for "rackarc", and a percentage
// for "halo", where "50" halves the glow.
bool paintStripFrame (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> a, int frame)
{
    const auto& s = picture.style;
    auto position = positionOf (frame, picture.frames);

    if (s == "knob")            knob (g, picture.caption, a, position);
    else if (s == "arc")        dotArc (g, a, position, look::ledColour (picture.caption), 11);
    else if (s == "rackarc")
    {
        // The hash depends only on the name, so all frames of a picture pass the same number.
        look::brushedPanel (g, a, (juce::uint32) picture.name.hashCode());
        look::bevel (g, a, 0.0f, false);
        look::caption (g, picture.caption, a.reduced (16.0f, 6.0f).removeFromTop (20.0f), look::dimText, 15.0f, juce::Justification::centredLeft);
        // The box is 10 wider than tall, so the height sets the radius of the dots.
        dotArc (g, juce::Rectangle<float> (a.getHeight() + 10.0f, a.getHeight()).withCentre ({ a.getX() + 180.0f, a.getCentreY() }), position, look::accent, 11);
    }
    else if (s == "tubes")      tubes (g, a, position);
    else if (s == "halo")       halo (g, a, position * picture.caption.getFloatValue() / 100.0f);
    else if (s == "needle")     needle (g, a, position);
    else if (s == "spinner")    spinner (g, a, frame, picture.frames);
    else if (s == "downloadring")
    {
        // A round download button: the arrow into its tray, the progress as a ring around it.
        // Drawn small in the cabinet rows, so no lettering.
        const auto face = a.reduced (a.getWidth() * 0.08f);
        look::buttonFace (g, face, false, false, face.getWidth() * 0.5f);
        const auto c = face.getCentre();
        const float r = face.getWidth() * 0.5f, w = face.getWidth();

        if (position > 0.0f)
        {
            juce::Path ring;
            // Starts at 12 o'clock and runs clockwise: position 0.25 ends at 3 o'clock. The stroke
            // is 0.1 w wide around a radius of r - 0.06 w, so its outer edge stays 0.01 w inside
            // the face.
            ring.addCentredArc (c.x, c.y, r - w * 0.06f, r - w * 0.06f, 0.0f, 0.0f, juce::MathConstants<float>::twoPi * position, true);
            g.setColour (look::accent);
            g.strokePath (ring, juce::PathStrokeType (w * 0.1f));
        }

        g.setColour (position >= 1.0f ? look::accent : look::text);
        juce::Path arrow;
        arrow.startNewSubPath (c.x, c.y - w * 0.24f);
        arrow.lineTo (c.x, c.y + w * 0.08f);
        arrow.startNewSubPath (c.x - w * 0.14f, c.y - w * 0.06f);
        arrow.lineTo (c.x, c.y + w * 0.08f);
        arrow.lineTo (c.x + w * 0.14f, c.y - w * 0.06f);
        arrow.startNewSubPath (c.x - w * 0.2f, c.y + w * 0.2f);
        arrow.lineTo (c.x + w * 0.2f, c.y + w * 0.2f);
        g.strokePath (arrow, juce::PathStrokeType (w * 0.08f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else return false;

    return true;
}
