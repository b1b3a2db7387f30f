#pragma once

/** The UI scale a scaled dialog copies when it is built: the controller's
    configured size, or 1.0 when there is no controller (tools, tests). */
float getDialogGuiScale() noexcept;
