#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The screen of a view index for a model family: models 1 and 6 are the
    KR-404 family, 3 and 4 the Vanta family. Null where the family has no such
    view (view 6 of the KR-404 family, indexes outside 0-7). View 0 is the
    idle view, built with an empty name. */
std::unique_ptr<juce::Component> createViewScreen (bool vantaFamily, int index);
