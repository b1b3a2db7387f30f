/*
 * Gives prompts their layout scale: the controller's mGuiSize, raised when below the minimum (0.5
 * becomes 0.75, 1.25 stays).
 */
#include "ui/DialogScale.h"

#include "device/MainTraitement.h"

#include <algorithm>

float dialogScaleFor (float uiScale) noexcept
{
    return std::max (uiScale, minimumDialogScale);
}

float getDialogGuiScale() noexcept
{
    if (auto* controller = MainTraitement::getInstance())
        return dialogScaleFor (controller->mGuiSize);

    return 1.0f;
}
