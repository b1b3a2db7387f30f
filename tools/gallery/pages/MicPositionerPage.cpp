// Microphone positioner: the default cabinet from the front with the dynamic microphone
// near the speaker, and from the back with a condenser pulled back and to the side.

#include "gallery/GalleryRegistry.h"
#include "ui/MicPositioner.h"
#include "ui/ResizableEditor.h"

namespace
{
    // Shows two microphone positioners next to each other, both loaded with the same cabinet
    // record but set to opposite views and different microphone places. The constructor stores the
    // scale, loads the cabinet, applies the settings of each side and only then lays both out in
    // scaled units. The page paints a lighter panel behind each of them.
    constexpr int positionerWidth = 523;
    constexpr int positionerHeight = 405;

    class MicPositionerPage : public juce::Component, private ResizableEditor
    {
    public:
        explicit MicPositionerPage (float scale)
        {
            mScale = scale;
            CabinetRecord cabinet;
            cabinet.name = "Default Cabinet";

            for (auto* positioner : { &mFront, &mBack })
            {
                addAndMakeVisible (positioner);
                positioner->loadCabinet (cabinet);
            }

            mFront.setPositionPercent (30);
            mFront.setDistancePercent (20);
            mBack.setBackView (1);
            mBack.setMicImageIndex (0);
            mBack.setPositionPercent (100);
            mBack.setDistancePercent (100);

            setMicPositionerBounds (&mFront, 10, 10, positionerWidth, positionerHeight);
            // The second positioner starts at 20 + 523 = 543, ten units after the first one ends
            // at 533. It ends at 1066, and the page width of 30 + 2 * 523 = 1076 leaves ten more.
            setMicPositionerBounds (&mBack, 20 + positionerWidth, 10, positionerWidth, positionerHeight);
            setSize (scaled (30 + 2 * positionerWidth), scaled (20 + positionerHeight));
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xFF1E1F22));
            g.setColour (juce::Colour (0xFF2A2C30));

            // A parent paints before its children, so these panels show wherever a positioner
            // leaves its area unpainted.
            for (auto* positioner : { &mFront, &mBack })
                g.fillRect (positioner->getBounds());
        }

    private:
        MicPositioner mFront, mBack;
    };

    std::unique_ptr<juce::Component> buildPage (float scale)
    {
        return std::make_unique<MicPositionerPage> (scale);
    }

    const bool registered = GalleryRegistry::add ("mic-positioner", &buildPage);
}
