// Level meters: a signal column, a reduction column, the coarse row of the
// arcade screen and the needle meter with its clip indicator.

#include "gallery/GalleryArt.h"
#include "gallery/GalleryRegistry.h"
#include "ui/CorvaneRotaryVuMeter.h"
#include "ui/CorvaneVUMeter.h"
#include "ui/ResizableEditor.h"

namespace
{
    // Puts four meters at fixed levels on one page so that their lit state can be seen without any
    // audio. The constructor stores the UI scale first, then gives each meter its images, spacing
    // and level, and finally sets the bounds through the scaling helpers of ResizableEditor. The
    // two columns prefer the program's own LED images and carry drawn ones as the alternative,
    // while the row uses drawn ones alone.
    constexpr int columnLeds = 10;
    constexpr int columnSpacing = 20;
    constexpr int rowLeds = 6;
    constexpr int rowSpacing = 14;
    constexpr int needleFrames = 50;

    // Counts from index 0: 0 and 1 are red, 2 and 3 yellow, the rest green. The row of six
    // therefore gets two of each colour, the column of ten gets six green ones.
    juce::Colour ledColour (int index)
    {
        return index < 2 ? juce::Colour (0xFFFF3B30) : index < 4 ? juce::Colour (0xFFFFCC00) : juce::Colour (0xFF34C759);
    }

    // Uses the same limits as ledColour(), so that a drawn LED has the colour of the image it
    // stands in for. Change both together.
    const char* ledResource (int index)
    {
        return index < 2 ? "led_red_on_png" : index < 4 ? "led_orange_on_png" : "led_green_on_png";
    }

    class MetersPage : public juce::Component, private ResizableEditor
    {
    public:
        explicit MetersPage (float scale)
        {
            // Has to come before the bounds and scaled() calls below, which work from it.
            mScale = scale;

            for (int i = 0; i < columnLeds; ++i)
            {
                mSignal.setLedImage (i, GalleryArt::resourceOr (ledResource (i), GalleryArt::led (ledColour (i), 30, 16)));
                mReduction.setLedImage (i, GalleryArt::resourceOr ("led_comp_on_png",
                                                                   GalleryArt::led (juce::Colour (0xFFFF9500), 30, 16)));
            }

            for (int i = 0; i < rowLeds; ++i)
                mCoarse.setLedImage (i, GalleryArt::led (ledColour (i), 12, 24));

            mSignal.setLayout (columnSpacing, 0);
            mReduction.setLayout (columnSpacing, 0);
            mCoarse.setLayout (rowSpacing, 3);

            mSignal.setLevel (9);
            mReduction.setLevel (9);
            mCoarse.setLevelDb (0.2f);

            mNeedle.setRange (0.1f, 1.0f, 2, 1);
            // The same frame count goes to the drawing and to the meter; if they differed, the
            // meter would cut the strip at the wrong places.
            mNeedle.setNeedleImage (GalleryArt::needleFilmstrip (needleFrames, 200, 120), needleFrames);
            mNeedle.setClipLedImage (GalleryArt::resourceOr ("led_red_on_png", GalleryArt::led (juce::Colour (0xFFFF3B30), 20, 20)));
            mNeedle.setClipShown (true);
            mNeedle.setLevel (0.7f);

            for (auto* c : std::initializer_list<juce::Component*> { &mSignal, &mReduction, &mCoarse, &mNeedle })
                addAndMakeVisible (c);

            // The column is as high as its LEDs need: 10 * 20 = 200 units, ending at 220 and
            // leaving 20 below in a page 240 high.
            setChildScaleAndBounds (&mSignal, 20, 20, 30, columnLeds * columnSpacing);
            setChildScaleAndBounds (&mReduction, 80, 20, 30, columnLeds * columnSpacing);
            setChildScaleAndBounds (&mCoarse, 140, 20, rowLeds * rowSpacing, 24);
            setBoundsScaled (&mNeedle, 260, 20, 200, 120);

            setSize (scaled (480), scaled (240));
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xFF1E1F22));
        }

    private:
        CorvaneVUMeter mSignal { CorvaneVUMeter::signalMeter, columnLeds };
        CorvaneVUMeter mReduction { CorvaneVUMeter::reductionMeter, columnLeds };
        CorvaneVUMeter mCoarse { CorvaneVUMeter::coarseSignalMeter, rowLeds };
        CorvaneRotaryVuMeter mNeedle { "Output Vu Meter" };
    };

    const bool registered = GalleryRegistry::add ("meters", [] (float scale)
    {
        return std::unique_ptr<juce::Component> (std::make_unique<MetersPage> (scale));
    });
}
