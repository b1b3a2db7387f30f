// Editor sliders with their value boxes: a percent table, a plain dB range,
// one decimal with a threshold, and a linear slider.

#include "gallery/GalleryRegistry.h"
#include "ui/CorvaneSlider.h"
#include "ui/ResizableEditor.h"

#include <array>
#include <cmath>

namespace
{
    // The table is built on the first call and then lives until the program ends, so a raw pointer
    // to its data stays valid for any slider that is given one.
    const std::array<double, CorvaneSlider::tableSize>& percentTable()
    {
        static const auto table = []
        {
            std::array<double, CorvaneSlider::tableSize> t {};

            // Position 127 becomes 100 and the rest is rounded to whole numbers. Position 64 gives
            // 50.39, stored as 50, and position 1 gives 0.79, stored as 1.
            for (int i = 0; i < CorvaneSlider::tableSize; ++i)
                t[(size_t) i] = std::round (i * 100.0 / 127.0);

            return t;
        }();

        return table;
    }

    class EditorControlsPage : public juce::Component, private ResizableEditor
    {
    public:
        explicit EditorControlsPage (float scale)
        {
            mScale = scale;

            mPercent.setValueTable (percentTable().data());
            // The slider itself moves over the positions 0 to 127, which are the indices of the
            // table and not percentages. The value 64 set below therefore falls on the entry that
            // holds 50.
            mPercent.setRange (0.0, 127.0, 1.0);
            mPercent.setTextValueSuffix (" %");
            mPercent.setValue (64.0, juce::dontSendNotification);

            mVolume.setRange (-95.0, 12.0, 1.0);
            mVolume.setTextValueSuffix (" dB");
            mVolume.setValue (-6.0, juce::dontSendNotification);

            mFine.setRange (0.0, 20.0, 0.1);
            // The value set below, 9.5, lies just under the 10 given here, and the range runs on
            // to 20 on the other side of it.
            mFine.setDecimals (1, 10);
            mFine.setTextValueSuffix (" ms");
            mFine.setValue (9.5, juce::dontSendNotification);

            mLinear.setSliderStyle (juce::Slider::LinearHorizontal);
            // Values snap to steps of 2 counted from -100, so an odd value would be moved. The 40
            // below is exactly 70 steps up.
            mLinear.setRange (-100.0, 100.0, 2.0);
            mLinear.setValue (40.0, juce::dontSendNotification);

            int x = 20;

            // Only the three knobs go through this loop. The linear slider is left out because the
            // loop would overwrite its style with the rotary one. The knobs land at x = 20, 200
            // and 380, each 160 wide with a gap of 20.
            for (auto* slider : { &mPercent, &mVolume, &mFine })
            {
                slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
                slider->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xFFFFB000));
                slider->setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
                slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
                slider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xFF3A3D42));
                addAndMakeVisible (slider);
                setSliderBoundsScaled (slider, x, 20, 160, 200, 120, 30, 170, 22);
                slider->setValueBoxShown (true);
                x += 180;
            }

            addAndMakeVisible (mLinear);
            mLinear.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
            mLinear.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xFF3A3D42));
            // The width of 520 ends at x = 540, level with the right edge of the third knob.
            setSliderBoundsScaled (&mLinear, 20, 240, 520, 80, 120, 30, 46, 22);
            mLinear.setValueBoxShown (true);

            setSize (scaled (580), scaled (340));
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xFF2B2D31));
        }

    private:
        CorvaneSlider mPercent { "Presence", 3 };
        CorvaneSlider mVolume { "Output Vol", 36 };
        CorvaneSlider mFine { "Attack", 32 };
        CorvaneSlider mLinear { "Pan", 37 };
    };

    // Nothing in this code reads the variable. Initialising it is what puts the page in the
    // registry under this name.
    const bool registered = GalleryRegistry::add ("editor-controls", [] (float scale)
    {
        return std::unique_ptr<juce::Component> (std::make_unique<EditorControlsPage> (scale));
    });
}
