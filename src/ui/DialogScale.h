#pragma once

/** Below this the picture buttons of a prompt (24 pixels high at full size)
    no longer carry readable captions, so prompts stop shrinking here. */
constexpr float minimumDialogScale = 0.75f;

/** The scale a prompt is laid out at for a UI scale: the UI scale, but never
    below minimumDialogScale. */
float dialogScaleFor (float uiScale) noexcept;

/** The scale a scaled dialog copies when it is built: dialogScaleFor the
    controller's configured size, or 1.0 when there is no controller (tools, tests). */
float getDialogGuiScale() noexcept;
