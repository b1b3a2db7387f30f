#pragma once

/** s(v): an unscaled pixel value times the UI scale, formed in single precision
    and rounded to the nearest integer, halves to the even neighbour. */
int scaleCoordinate (int value, float scale) noexcept;

/** The UI scale of the configured window size: the controller's setting, or the
    look and feel's scale when no controller exists (tools, tests). */
float getConfiguredGuiScale() noexcept;
