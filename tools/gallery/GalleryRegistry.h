#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** One page of the widget gallery: builds its components, laid out at a UI scale. */
struct GalleryPage
{
    juce::String name;
    std::function<std::unique_ptr<juce::Component> (float scale)> build;
};

/** The pages, each registered by its own file in gallery/pages/:
        static const bool registered = GalleryRegistry::add ("name", &buildPage); */
class GalleryRegistry
{
public:
    static bool add (const juce::String& name, std::function<std::unique_ptr<juce::Component> (float)> build);

    /** Every page, ordered by name. */
    static std::vector<GalleryPage> getPages();
};
