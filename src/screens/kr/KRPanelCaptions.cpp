#include "screens/kr/KRPanelCaptions.h"

#include <vector>

namespace
{
    using Place = PanelCaptions::Place;

    // A small knob's dial ends 75 below its top and a large one's 90: a caption's box starts
    // just below, clear of the next knob's dial 98 further down. Titles sit between a section's
    // top edge and its switch; boxes are wider than the knobs, for the longer names.
    const Place sharedPlaces[] = {
        { "PRESET", 96, 86, 160 },      { "POWER AMP", 270, 86, 96 },   { "PREVIEW", 1638, 86, 179 },
        { "VOLUME", 269, 285, 96 },     { "PRESENCE", 269, 383, 96 },   { "DEPTH", 269, 481, 96 },
        { "PENTODE", 268, 561, 96 },
        { "IN", 127, 342, 40 },         { "IN", 178, 342, 40 },
        { "OUT", 1683, 342, 40 },       { "OUT", 1734, 342, 40 },
        { "INPUT", 125, 672, 96 },      { "OUTPUT", 1681, 672, 96 },
    };

    // The miking row, as the editor has it; the store moves it right.
    const Place mikingPlaces[] = {
        { "MIKING", 592, 557, 66 },     { "FRONT/BACK", 776, 590, 116 },
        { "DISTANCE", 588, 677, 96 },   { "CENTER", 688, 677, 96 },     { "TILMIX", 888, 677, 96 },
        { "OVERLOAD", 986, 677, 96 },   { "DRY/WET", 1084, 677, 96 },
    };

    constexpr int storeMikingShift = 450;

    const Place editorOnlyPlaces[] = {
        { "LOW CUT", 1190, 86, 94 },    { "EQ", 1294, 86, 96 },         { "EXCITER", 1400, 86, 94 },
        { "COMP", 1505, 86, 124 },
        { "FREQ", 1189, 285, 96 },
        { "BAND 1", 1295, 285, 96 },    { "BAND 2", 1295, 383, 96 },    { "BAND 3", 1295, 481, 96 },
        { "BAND 4", 1295, 580, 96 },    { "BAND 5", 1295, 678, 96 },
        { "GAIN", 1400, 285, 96 },      { "FREQ", 1400, 383, 96 },
        // The compressor's meter stands right of its two upper knobs: their names keep left of it.
        { "THRESHOLD", 1505, 285, 82 }, { "RATIO", 1505, 383, 96 },     { "ATTACK", 1505, 481, 96 },
        { "RELEASE", 1505, 580, 96 },   { "MAKE-UP", 1505, 678, 96 },
        { "GR", 1583, 190, 40 },
        // Under the mixer bars' frames.
        { "PAN", 662, 811, 96 },        { "LEVEL", 761, 811, 96 },
        { "PAN", 1580, 811, 96 },       { "LEVEL", 1679, 811, 96 },
    };

    std::vector<Place> combined (int mikingShift, std::span<const Place> own)
    {
        std::vector<Place> places (std::begin (sharedPlaces), std::end (sharedPlaces));

        for (auto p : mikingPlaces)
        {
            p.x += mikingShift;
            places.push_back (p);
        }

        places.insert (places.end(), own.begin(), own.end());
        return places;
    }
}

std::span<const PanelCaptions::Place> KRPanelCaptions::editor()
{
    static const auto places = combined (0, editorOnlyPlaces);
    return places;
}

std::span<const PanelCaptions::Place> KRPanelCaptions::store()
{
    static const auto places = combined (storeMikingShift, {});
    return places;
}
