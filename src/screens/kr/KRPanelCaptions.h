#pragma once

#include "ui/PanelCaptions.h"

#include <span>

/** Where the KR-404 family's editor and its store's mini editor write their captions, at
    full size: each knob's name under its dial, each section's title above its switch, the
    meters' names above them. */
namespace KRPanelCaptions
{
    /** The height of a selector's text at full size (its 20-pixel box less a pixel above and
        below), the smallest the editors write: their captions, and their switches', are as tall. */
    inline constexpr float textHeight = 18.0f;

    std::span<const PanelCaptions::Place> editor();

    /** The editor's left column, power amp and preview column where the editor has them, and
        its miking row moved right of the store's cabinet page. */
    std::span<const PanelCaptions::Place> store();
}
