#include "ui/UiScale.h"

#include "device/MainTraitement.h"
#include "ui/CorvaneLookAndFeel.h"

#include <juce_core/juce_core.h>

int scaleCoordinate (int value, float scale) noexcept
{
    // roundToInt rounds with the FPU's default mode: halves go to the even neighbour.
    return juce::roundToInt ((float) value * scale);
}

float getConfiguredGuiScale() noexcept
{
    if (auto* controller = MainTraitement::getInstance())
        return controller->mGuiSize;

    return CorvaneLookAndFeel::getInstance().uiScale;
}
