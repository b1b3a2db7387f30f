#include "ui/DialogScale.h"

#include "device/MainTraitement.h"

float getDialogGuiScale() noexcept
{
    if (auto* controller = MainTraitement::getInstance())
        return controller->mGuiSize;

    return 1.0f;
}
