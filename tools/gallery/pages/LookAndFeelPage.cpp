// The look and feel's own drawing: buttons, toggles, combo boxes, labels,
// text editors, a rotary knob, scroll bars, popup menu rows and a tooltip.

#include "gallery/GalleryRegistry.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/ResizableEditor.h"

namespace
{
    /** Rows of a popup menu and a tooltip, drawn straight through the look and feel. */
    class MenuAndTooltipSample : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override
        {
            auto& lf = getCorvaneLookAndFeel();
            // The height is shared out in eighths: three full rows, a separator of half a row and,
            // from the fifth eighth on, the tooltip. At a height of 460 a row is 57 high and the
            // tooltip starts at 228.
            const int rowHeight = getHeight() / 8;
            const juce::Colour menuBackground (0xFFEFEFEF);
            g.fillAll (menuBackground);

            // The five flags say, in order, whether the item is a separator, active, highlighted,
            // ticked and the owner of a sub-menu. Each call below changes some of them to show
            // another kind of row.
            lf.drawPopupMenuItem (g, { 0, 0, getWidth(), rowHeight }, false, true, false, false, false,
                                  "Plain item", {}, nullptr, nullptr);
            lf.drawPopupMenuItem (g, { 0, rowHeight, getWidth(), rowHeight }, false, true, true, true, false,
                                  "Highlighted, ticked", "Ctrl+T", nullptr, nullptr);
            lf.drawPopupMenuItem (g, { 0, rowHeight * 2, getWidth(), rowHeight }, false, false, false, false, true,
                                  "Inactive with sub-menu", {}, nullptr, nullptr);
            // A separator has no text and gets only half the height of a row.
            lf.drawPopupMenuItem (g, { 0, rowHeight * 3, getWidth(), rowHeight / 2 }, true, true, false, false, false,
                                  {}, {}, nullptr, nullptr);

            // A tooltip as its window would be: sized by the look and feel, and drawn into that size only.
            const juce::String tip ("A tooltip in the program's typeface");
            // Only the size of the result is wanted. The position would follow the mouse point
            // passed in, so it is replaced by a place below the menu rows.
            const auto tooltipArea = lf.getTooltipBounds (tip, { 0, 0 }, getLocalBounds())
                                         .withPosition (0, rowHeight * 4);
            // Restores the clip region and the origin when paint returns.
            juce::Graphics::ScopedSaveState state (g);
            // The clip has to come before the origin is moved, because the area is given in the
            // coordinates of this component. After the move the same numbers would cut out the
            // wrong place.
            g.reduceClipRegion (tooltipArea);
            g.setOrigin (tooltipArea.getPosition());
            lf.drawTooltip (g, tip, tooltipArea.getWidth(), tooltipArea.getHeight());
        }
    };

    // Gives the viewport something to scroll, with numbered rows that show how far it has moved.
    class ContentOfLines : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xFFDDDDDD));
            g.setColour (juce::Colours::black);

            // A new row every 20 pixels: the height of 600 set by the page gives the rows 0 to 29.
            for (int y = 0; y < getHeight(); y += 20)
                g.drawText ("Row " + juce::String (y / 20), 4, y, getWidth() - 8, 20, juce::Justification::centredLeft);
        }
    };

    // All controls but the menu sample and the scrolled content are plain JUCE components, so what
    // the page shows of them is the drawing of the look and feel in use.
    class LookAndFeelPage : public juce::Component, private ResizableEditor
    {
    public:
        explicit LookAndFeelPage (float scale)
        {
            mScale = scale;

            mTextButton.setButtonText ("Text button");
            mToggle.setButtonText ("Toggle button");
            mToggle.setToggleState (true, juce::dontSendNotification);
            mDontShow.setButtonText ("Don't Show again");
            // The first item gets id 1 and the others follow, so the selection below is Studio A.
            mCombo.addItemList ({ "Studio A", "Studio B", "Basement" }, 1);
            mCombo.setSelectedId (1, juce::dontSendNotification);
            mPresetCombo.addItemList ({ "01 Clean", "02 Crunch" }, 1);
            // Ids start at 1 here too, so id 2 is the second item, 02 Crunch.
            mPresetCombo.setSelectedId (2, juce::dontSendNotification);
            mLabel.setText ("A label whose text wraps when it is too long", juce::dontSendNotification);
            mCabLabel.setText ("Cab Label: a text on one line, cut at the edges of the label", juce::dontSendNotification);
            mEditor.setText ("Text editor");
            mSearch.setText ("Search Field");
            mKnob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            // Without a text box the whole of the slider's area is left for the knob.
            mKnob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            mKnob.setRange (0.0, 100.0, 1.0);
            mKnob.setValue (65.0, juce::dontSendNotification);
            // The program's screens give their knobs their own colours; the library's blue is no part of its look.
            mKnob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xFFE0E0E0));
            mKnob.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xFF8A8C92));
            // The false keeps the viewport from deleting the content, which is a member of this
            // page and would otherwise be destroyed twice.
            mViewport.setViewedComponent (&mContent, false);
            mViewport.setScrollBarsShown (true, true);
            // At scale 1 the view is 220 by 280, so content of 600 by 600 is too large in both
            // directions and both scroll bars have something to do. This size is not scaled.
            mContent.setSize (600, 600);

            // Both labels get white text to stand out from the dark page, and a grey outline that
            // shows where each one ends.
            for (auto* label : { &mLabel, &mCabLabel })
            {
                label->setColour (juce::Label::textColourId, juce::Colours::white);
                label->setColour (juce::Label::outlineColourId, juce::Colours::grey);
            }

            for (auto* c : std::initializer_list<juce::Component*> { &mTextButton, &mToggle, &mDontShow, &mCombo,
                                                                    &mPresetCombo, &mLabel, &mCabLabel, &mEditor,
                                                                    &mSearch, &mKnob, &mViewport, &mMenu })
                addAndMakeVisible (c);

            setBoundsScaled (&mTextButton, 20, 20, 200, 44);
            setBoundsScaled (&mToggle, 20, 80, 300, 44);
            setBoundsScaled (&mDontShow, 20, 130, 300, 30);
            setBoundsScaled (&mCombo, 20, 180, 260, 36);
            setBoundsScaled (&mPresetCombo, 20, 230, 260, 36);
            // This label is 60 high so that its long text has room to wrap. The next one has the
            // same width but is only 30 high, for a single line.
            setLabelBoundsScaled (&mLabel, 20, 280, 260, 60, 22);
            setLabelBoundsScaled (&mCabLabel, 20, 350, 260, 30, 22);
            setTextEditorBoundsScaled (&mEditor, 20, 400, 260, 36, 22);
            setTextEditorBoundsScaled (&mSearch, 20, 450, 260, 36, 22);
            setBoundsScaled (&mKnob, 340, 20, 160, 160);
            setBoundsScaled (&mViewport, 340, 200, 220, 280);
            // The sample divides this height into eighths for its rows, so a lower box would make
            // all its rows lower.
            setBoundsScaled (&mMenu, 580, 20, 360, 460);
            // The sample ends at x = 940, so the width of 960 leaves a margin of 20.
            setSize (scaled (960), scaled (520));
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xFF2B2D31));
        }

    private:
        juce::TextButton mTextButton;
        juce::ToggleButton mToggle;
        juce::ToggleButton mDontShow { "Don't Show again" };
        // The string is the component's name and is not shown on the screen; the visible items are
        // added in the constructor. The same holds for the names of the labels and text editors
        // below.
        juce::ComboBox mCombo { "Room" };
        juce::ComboBox mPresetCombo { "device preset list" };
        juce::Label mLabel { "Description" };
        juce::Label mCabLabel { "Cab Label A" };
        juce::TextEditor mEditor { "Name" };
        juce::TextEditor mSearch { "Search Field" };
        juce::Slider mKnob { "Knob" };
        juce::Viewport mViewport;
        ContentOfLines mContent;
        MenuAndTooltipSample mMenu;
    };

    // The initialiser does the registering, and the page itself is built only when the registry
    // calls the lambda with a scale.
    const bool registered = GalleryRegistry::add ("look-and-feel", [] (float scale)
    {
        // Converted to the base class here, since the lambda would otherwise return a pointer to
        // LookAndFeelPage.
        return std::unique_ptr<juce::Component> (std::make_unique<LookAndFeelPage> (scale));
    });
}
