// The arcade knobs drawn from filmstrips: three background sliders (one with a
// reversed ring) and the power amp knob with its level strips.

#include "gallery/GalleryArt.h"
#include "gallery/GalleryRegistry.h"
#include "ui/BackgroundSlider.h"
#include "ui/PowerAmpSlider.h"
#include "ui/ResizableEditor.h"

namespace
{
    // These sizes and frame counts go both to the functions that draw the strips and to the
    // sliders that cut them into frames. Change them here and not at a single call, or a slider
    // would cut its strip in the wrong places.
    constexpr int knobFrames = 45;
    constexpr int knobSize = 100;
    constexpr int ringSize = 140;
    constexpr int powerKnobFrames = 31;
    constexpr int powerRingFrames = 16;
    constexpr int levelFrames = 15;
    constexpr int numLevels = 5;

    class FilmstripSlidersPage : public juce::Component, private ResizableEditor
    {
    public:
        explicit FilmstripSlidersPage (float scale)
        {
            mScale = scale;
            // One knob strip and one ring strip serve all three sliders. A juce::Image is a
            // counted reference to its pixels, so passing it on does not copy the picture.
            const auto knob = GalleryArt::knobFilmstrip (knobFrames, knobSize);
            const auto ring = GalleryArt::ringFilmstrip (knobFrames, ringSize, juce::Colour (0xFF4FC3F7));
            const std::array<double, 3> values { 10.0, 22.0, 40.0 };

            for (int i = 0; i < 3; ++i)
            {
                auto& slider = mKnobs[(size_t) i];
                slider.setFilmstrip (knob, knobFrames, true);
                // The last argument is true for the first slider alone, which makes it the one
                // with the reversed ring.
                slider.setOverlayFilmstrip (ring, knobFrames, true, i == 0);
                // The knob is 100 wide and the ring 140, so an offset of 20 on both axes centres
                // the knob in the ring. A change of either size needs a new offset.
                slider.setFilmstripPosition (20, 20);
                slider.setOverlayPosition (0, 0);
                slider.setValue (values[(size_t) i], juce::dontSendNotification);
                addAndMakeVisible (slider);
                // The sliders start at x = 20, 180 and 340. The last one ends at 480, clear of the
                // power amp knob at 500.
                setBoundsScaled (&slider, 20 + 160 * i, 20, ringSize, ringSize);
            }

            std::array<juce::Image, numLevels> levels;

            // The hue falls by 0.075 per level, from 0.3 through 0.225, 0.15 and 0.075 to 0, so
            // the strips run from green to red.
            for (int i = 0; i < numLevels; ++i)
                levels[(size_t) i] = GalleryArt::ringFilmstrip (levelFrames, ringSize,
                                                                juce::Colour::fromHSV (0.3f - 0.075f * (float) i, 0.9f, 0.9f, 1.0f), false);

            mPowerAmp.setBackgroundImage (GalleryArt::plate (juce::Colour (0xFF3A3A3A), 180, 180, "POWER"), 0, 0);
            // The lamp is 14 wide and ends at 174 on a plate of 180, which leaves the same margin
            // of 6 at the right as at the top.
            mPowerAmp.setActiveImage (GalleryArt::led (juce::Colour (0xFFFF3030), 14, 14), 160, 6);
            // The offsets of the three layers keep them concentric on the plate of 180: (180 -
            // 100) / 2 = 40 for the knob, (180 - 124) / 2 = 28 for the ring and (180 - 140) / 2 =
            // 20 for the level strips.
            mPowerAmp.setFilmstrip (GalleryArt::knobFilmstrip (powerKnobFrames, knobSize), powerKnobFrames, 40, 40);
            mPowerAmp.setOverlayFilmstrip (GalleryArt::ringFilmstrip (powerRingFrames, ringSize - 16, juce::Colour (0xA0FFFFFF)),
                                           powerRingFrames, 28, 28);
            mPowerAmp.setLevelImages (numLevels, levels.data(), levelFrames, 20, 20);
            mPowerAmp.setValue (20.0, juce::dontSendNotification);
            mPowerAmp.setLevel (0.75f);
            addAndMakeVisible (mPowerAmp);
            setBoundsScaled (&mPowerAmp, 500, 0, 180, 180);

            setSize (scaled (700), scaled (200));
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xFF1E1F22));
        }

    private:
        std::array<BackgroundSlider, 3> mKnobs { BackgroundSlider ("Distance Slider"), BackgroundSlider ("Tone Slider"),
                                                 BackgroundSlider ("Contour Slider") };
        PowerAmpSlider mPowerAmp { "Power Amp Slider" };
    };

    // Initialising this variable registers the page, so the page needs no call from anywhere else.
    const bool registered = GalleryRegistry::add ("filmstrip-sliders", [] (float scale)
    {
        return std::unique_ptr<juce::Component> (std::make_unique<FilmstripSlidersPage> (scale));
    });
}
