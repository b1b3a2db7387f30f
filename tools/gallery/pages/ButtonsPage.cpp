// Picture buttons: toggles off and on, a three-state button in each state,
// a progress button, the wait animation and the grey-out overlay.

#include "gallery/GalleryArt.h"
#include "gallery/GalleryRegistry.h"
#include "ui/CorvaneAnimButton.h"
#include "ui/CorvaneAnimImage.h"
#include "ui/CorvaneDrawableButton.h"
#include "ui/CorvaneHideComponent.h"
#include "ui/CorvaneImagesButton.h"
#include "ui/ResizableEditor.h"

namespace
{
    // Both counts are passed twice, once to the function that draws the strip and once to the
    // component that shows it, so the two sides cannot disagree about the number of frames.
    constexpr int waitFrames = 31;
    constexpr int progressFrames = 21;

    // Every control is a member and is set up once in the constructor with fixed values. The base
    // ResizableEditor is private because the page only borrows its placement helpers.
    class ButtonsPage : public juce::Component, private ResizableEditor
    {
    public:
        explicit ButtonsPage (float scale)
        {
            // Set before any of the placement calls below, which are written in unscaled pixels.
            mScale = scale;
            const juce::Colour blue (0xFF3C78D8), amber (0xFFE69138);

            const auto off = GalleryArt::resourceOr ("on_off_png", GalleryArt::buttonFace ("OFF", blue, 120, 50, false, false));
            const auto on = GalleryArt::resourceOr ("on_on_png", GalleryArt::buttonFace ("ON", blue, 120, 50, true, false));
            const auto offDown = GalleryArt::buttonFace ("OFF", blue, 120, 50, false, true);
            const auto onDown = GalleryArt::buttonFace ("ON", blue, 120, 50, true, true);

            // Both toggles get the same four pictures, so only the value set on the second one
            // tells them apart.
            mToggleOff.setToggleImages (off, on, offDown, onDown);
            mToggleOn.setToggleImages (off, on, offDown, onDown);
            mToggleOn.setValue (1.0, juce::dontSendNotification);

            // Button b is left in state b, so the row shows the captions OFF, ON and LINK from
            // left to right.
            for (int b = 0; b < 3; ++b)
            {
                auto& button = mStates[(size_t) b];
                button.setNumStates (3);

                for (int s = 0; s < 3; ++s)
                {
                    const juce::String caption = s == 0 ? "OFF" : s == 1 ? "ON" : "LINK";
                    // The first two pictures of a state are drawn from the same arguments and only
                    // the third differs. The s > 0 argument is false for OFF and true for both ON
                    // and LINK.
                    button.setStateImages (s, GalleryArt::buttonFace (caption, amber, 120, 50, s > 0, false),
                                           GalleryArt::buttonFace (caption, amber, 120, 50, s > 0, false),
                                           GalleryArt::buttonFace (caption, amber, 120, 50, s > 0, true));
                }

                // No notification is sent, as the page only needs the picture of the state and
                // nothing has to react to it.
                button.setValue (b, juce::dontSendNotification);
            }

            mProgressButton.setImage (GalleryArt::progressFilmstrip (progressFrames, 200, 30), progressFrames);
            mProgressButton.setScale (scale);
            // The callback is run once by hand so that the button has done one update from
            // mProgress without waiting for a timer tick.
            mProgressButton.timerCallback();

            mWait.setImage (GalleryArt::resourceOr ("wait_png", GalleryArt::spinnerFilmstrip (waitFrames, 50)), waitFrames);

            // The children are members, so the page adds them without handing over ownership. The
            // overlay is missing here because it becomes a child of the strip further down.
            for (auto* c : std::initializer_list<juce::Component*> { &mToggleOff, &mToggleOn, &mStates[0], &mStates[1],
                                                                    &mStates[2], &mProgressButton, &mWait, &mCovered })
                addAndMakeVisible (c);

            setZoomedImageBounds (&mToggleOff, 20, 20, 1.0f);
            setZoomedImageBounds (&mToggleOn, 160, 20, 1.0f);

            // The buttons start 140 apart, at x = 20, 160 and 300.
            for (int b = 0; b < 3; ++b)
                setImagesButtonBounds (&mStates[(size_t) b], 20 + 140 * b, 90);

            setAnimButtonBounds (&mProgressButton, 20, 160, 1.0f);
            setBoundsScaled (&mWait, 240, 150, 50, 50);
            setBoundsScaled (&mCovered, 20, 220, 400, 80);
            mCovered.addAndMakeVisible (mOverlay);
            // The strip must already have its size, or the overlay would get an empty area. At
            // scale 1 the strip is 400 wide, so the overlay takes x from 200 to 400. The rectangle
            // being cut is a temporary copy, so the strip keeps its full width.
            mOverlay.setBounds (mCovered.getLocalBounds().removeFromRight (mCovered.getWidth() / 2));

            setSize (scaled (460), scaled (320));
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xFF2B2D31));
        }

    private:
        /** A strip of text, half of it greyed out by the overlay. */
        class CoveredStrip : public juce::Component
        {
        public:
            void paint (juce::Graphics& g) override
            {
                g.fillAll (juce::Colour (0xFF4A7A4A));
                g.setColour (juce::Colours::white);
                // The text height follows the strip, so it grows with the scale: a strip 80 high
                // gives a 24 high font.
                g.setFont ((float) getHeight() * 0.3f);
                g.drawText ("Section covered on the right", getLocalBounds(), juce::Justification::centred);
            }
        };

        // The progress button is given the address of this value, so it stays declared before the
        // button. Members are destroyed in reverse order, which keeps the value alive as long as
        // the button.
        double mProgress = 0.5;
        CorvaneDrawableButton mToggleOff { "Toggle off" };
        CorvaneDrawableButton mToggleOn { "Toggle on" };
        std::array<CorvaneImagesButton, 3> mStates { CorvaneImagesButton ("a"), CorvaneImagesButton ("b"),
                                                     CorvaneImagesButton ("c") };
        CorvaneAnimButton mProgressButton { "Progress", &mProgress, true };
        CorvaneAnimImage mWait { "Wait", false };
        CoveredStrip mCovered;
        CorvaneHideComponent mOverlay { juce::Colour (0xFF808080), 0.5f };
    };

    // The variable is there for its initialiser, which enters the page in the registry during
    // static initialisation.
    const bool registered = GalleryRegistry::add ("buttons", [] (float scale)
    {
        // The explicit conversion makes the lambda return a pointer to the base class; otherwise
        // its return type would be deduced as a pointer to ButtonsPage.
        return std::unique_ptr<juce::Component> (std::make_unique<ButtonsPage> (scale));
    });
}
