// The read-only description area and the information bubble of list rows.

#include "gallery/GalleryArt.h"
#include "gallery/GalleryRegistry.h"
#include "ui/CorvaneInfoBubbleComp.h"
#include "ui/CorvaneTextLabel.h"
#include "ui/ResizableEditor.h"
#include "ui/UiResources.h"

namespace
{
    // The adjacent literals join into one string. The text area shows all of it, while the bubble
    // takes only the first sentence, so that sentence must make sense by itself.
    const juce::String description (
        "A 4x12 closed-back cabinet recorded with a dynamic microphone close to the cone. "
        "Tight low end, a present upper midrange and a smooth top. "
        "Recorded at the studio in several positions and distances, from the centre of the "
        "cone to its edge, with the back of the cabinet taken as well. "
        "This text is long enough to need the scroll bar of the description area.");

    class TextWidgetsPage : public juce::Component, private ResizableEditor
    {
    public:
        explicit TextWidgetsPage (float scale)
        {
            // The scale is stored first because the setBoundsScaled and scaled calls below take no
            // scale argument of their own.
            mScale = scale;

            mText.setColour (juce::TextEditor::textColourId, juce::Colours::white);
            mText.setFont (UiResources::getFont (UiResources::regularTypeface, 20.0f * scale));
            mText.setText (description, false);
            addAndMakeVisible (mText);
            setBoundsScaled (&mText, 20, 20, 300, 200);

            addAndMakeVisible (mAnchor);

            juce::AttributedString text;
            text.append ("4x12 Closed Back\n", juce::Font (18.0f, juce::Font::bold), juce::Colours::black);
            // Passing true keeps the full stop, so the bubble's text ends with "close to the
            // cone." and the later sentences are dropped.
            text.append (description.upToFirstOccurrenceOf (".", true, false), juce::Font (15.0f), juce::Colours::black);

            mBubble.setImage (GalleryArt::plate (juce::Colour (0xFF6D4C41), 150, 166, "Cabinet"));
            mBubble.setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xF0202124));
            mBubble.setColour (juce::BubbleComponent::outlineColourId, juce::Colour (0xFF808080));
            mBubble.setAllowedPlacement (juce::BubbleComponent::right);
            // Added without being made visible, because the anchor has no bounds yet. The showAt
            // call at the end brings the bubble up.
            addChildComponent (mBubble);
            // The bubble keeps its own size at every scale.
            setSize (scaled (380) + 500, juce::jmax (scaled (260), 240));
            // Centred on the page's height: the bubble, centred on its anchor, stays on the page at every scale.
            mAnchor.setBounds (scaled (340), getHeight() / 2 - scaled (12), scaled (24), scaled (24));
            // Comes after the anchor's setBounds, since the bubble is placed by the anchor. At
            // scale 1 the page is 260 high and the anchor's top is 130 - 12 = 118, so its middle
            // lies at 130.
            mBubble.showAt (&mAnchor, text, 0, true, false);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xFF2B2D31));
        }

    private:
        // Only draws a round "i" and handles no clicks. The page uses it as the component the
        // bubble points at.
        class InfoButton : public juce::Component
        {
        public:
            void paint (juce::Graphics& g) override
            {
                g.setColour (juce::Colour (0xFF4FC3F7));
                g.fillEllipse (getLocalBounds().toFloat());
                g.setColour (juce::Colours::black);
                g.drawText ("i", getLocalBounds(), juce::Justification::centred);
            }
        };

        CorvaneTextLabel mText { "Description" };
        InfoButton mAnchor;
        CorvaneInfoBubbleComp mBubble { 500 };
    };

    // Initialising this constant is what registers the page, so nothing has to call into this
    // namespace. The lambda runs later, once for each page asked for, and hands ownership to the
    // caller.
    const bool registered = GalleryRegistry::add ("text-widgets", [] (float scale)
    {
        return std::unique_ptr<juce::Component> (std::make_unique<TextWidgetsPage> (scale));
    });
}
