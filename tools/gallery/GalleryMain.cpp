// Renders every gallery page at each UI scale into PNG files:
//     corvane-gallery <output folder> [page name ...]

#include "gallery/GalleryRegistry.h"
#include "ui/CorvaneLookAndFeel.h"

#include <array>
#include <iostream>

namespace
{
    constexpr std::array<float, 3> uiScales { 0.5f, 0.75f, 1.0f };

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        // FileOutputStream opens an existing file at its end, so without this a new picture would
        // be appended to the old one.
        file.deleteFile();
        juce::FileOutputStream stream (file);

        if (! stream.openedOk())
            return false;

        juce::PNGImageFormat png;
        return png.writeImageToStream (image, stream);
    }

    // Returns how many pictures failed, counting each page at each scale; a failure is reported
    // and the rest are still rendered. An empty wanted list means every page.
    int renderPages (const juce::File& folder, const juce::StringArray& wanted)
    {
        auto& lookAndFeel = CorvaneLookAndFeel::getInstance();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        int failures = 0;

        for (const auto& page : GalleryRegistry::getPages())
        {
            if (! wanted.isEmpty() && ! wanted.contains (page.name))
                continue;

            for (const float scale : uiScales)
            {
                // Set before the page is built, so that whatever reads it while building or
                // painting finds the same scale that build is given.
                lookAndFeel.uiScale = scale;
                auto component = page.build (scale);

                if (component == nullptr || component->getWidth() <= 0 || component->getHeight() <= 0)
                {
                    std::cerr << "page " << page.name << " built nothing at scale " << scale << "\n";
                    ++failures;
                    continue;
                }

                // The page is already laid out at its scale, so the snapshot is taken at 1;
                // passing the scale here would apply it twice.
                const auto image = component->createComponentSnapshot (component->getLocalBounds(), true, 1.0f);
                const auto file = folder.getChildFile (page.name + "-" + juce::String (juce::roundToInt (scale * 100.0f))
                                                       + ".png");

                if (! writePng (image, file))
                {
                    std::cerr << "cannot write " << file.getFullPathName() << "\n";
                    ++failures;
                    continue;
                }

                std::cout << file.getFullPathName() << "\n";
            }
        }

        // Taken off as the default before it is deleted, so that JUCE is not left pointing at a
        // dead object.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        CorvaneLookAndFeel::deleteInstance();
        return failures;
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: corvane-gallery <output folder> [page name ...]\n";
        return 2;
    }

    // A relative folder is resolved against the current directory, and an absolute path is taken
    // as it is.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    juce::StringArray wanted;

    for (int i = 2; i < argc; ++i)
        wanted.add (argv[i]);

    int failures = 0;
    {
        // The inner block shuts JUCE down before main returns, and after renderPages has let go of
        // its components and look-and-feel.
        juce::ScopedJuceInitialiser_GUI juce;
        failures = renderPages (folder, wanted);
    }

    return failures == 0 ? 0 : 1;
}
