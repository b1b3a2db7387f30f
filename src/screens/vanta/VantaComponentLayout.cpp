// Where every child sits at scale 1 (the artwork's pixels) and what the editor
// paints itself: the background, the model label and the equaliser label.

#include "screens/vanta/VantaComponent.h"

#include "device/MainTraitement.h"
#include "screens/vanta/EditorCart.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/CaptionedButtons.h"
#include "ui/EmbeddedArt.h"
#include "ui/UiResources.h"

namespace
{
    // Artwork pixels at scale 1. The knob helper in resized() hands this size to
    // setSliderBoundsScaled, so changing it here changes the knobs placed through that helper, but
    // not the larger one for parameter 35, which has its own numbers.
    constexpr int knobWidth = 68, knobHeight = 104;
    // The value box, shown while the pointer is over a knob, lies over the dial's foot: the
    // knob's caption below it has the room to be as tall as the editor's other small text.
    constexpr int knobBoxWidth = 56, knobBoxHeight = 20, knobBoxTop = 60, knobFont = 22;
    // A share of the amp picture's natural size, applied and rounded before the editor's scale
    // comes in.
    constexpr float ampPictureZoom = 0.72f;
    // The header keeps its picture's full width but gets only this share of its height, cut down
    // to a whole pixel: a picture 57 high gives 39, not 40.
    constexpr float headerHeightRatio = 0.7f;
    constexpr float waitIconZoom = 0.3f;

    /** A label of the editor drawn at its own size, per exact scale; empty at any other scale. */
    struct ScaledLabel
    {
        // Null means there is no label for the scale, and drawLabel() then paints nothing.
        const char* picture = nullptr;
        int x = 0, y = 0;
    };

    // The comparisons with == are exact because 1, 0.75 and 0.5 are all exact in binary; a scale
    // such as 0.8 gets the empty label. The positions are final pixels, already reduced, and must
    // not be scaled again: 100 at full size is 75 at three quarters.
    ScaledLabel modelLabel (float scale, bool dxr)
    {
        if (scale == 1.0f)  return { dxr ? "corvane_dxr_label_xl_png" : "corvane_vanta_label_xl_png", 100, 14 };
        if (scale == 0.75f) return { dxr ? "corvane_dxr_label_m_png" : "corvane_vanta_label_m_png", 75, 11 };
        if (scale == 0.5f)  return { dxr ? "corvane_dxr_label_s_png" : "corvane_vanta_label_s_png", 50, 7 };
        return {};
    }

    // Final pixels here too, 1232 becoming 924 and 616. The halves were not rounded by one rule:
    // 112.5 stands as 112 here, while 10.5 stands as 11 for the model label. Computing these
    // positions from the full-size ones would therefore shift a label by a pixel.
    ScaledLabel eqLabel (float scale, bool bass)
    {
        if (scale == 1.0f)  return { bass ? "bass_eq_xl_png" : "guitar_eq_xl_png", 1232, 150 };
        if (scale == 0.75f) return { bass ? "bass_eq_m_png" : "guitar_eq_m_png", 924, 112 };
        if (scale == 0.5f)  return { bass ? "bass_eq_s_png" : "guitar_eq_s_png", 616, 75 };
        return {};
    }

    // The editor's smallest text, its filters' and search labels', and the knobs' and sections'
    // captions at that height, under their knobs' value boxes, over the meters and above the
    // sections' switches, clear of the picture's foot.
    constexpr float smallTextHeight = 18.0f;
    // The editor height serves to keep the lowest captions inside the picture, see
    // layOutKnobCaptions().
    constexpr int captionBoxHeight = 17, editorHeight = 701;

    // The top left corner and width of a caption in artwork pixels; the height is the same for all
    // of them.
    struct KnobCaption { const char* text; int x, y, width; };

    // The order matters only in that label i is later placed from row i. A knob's caption shares
    // its centre line: VOLUME spans 300 to 388, centre 344, and its knob starts at 310 and is 68
    // wide, centre 344 as well. Move a knob in resized() and its row here has to move with it.
    const KnobCaption knobCaptions[] = {
        { "VOLUME", 300, 381, 88 },     { "PRESENCE", 300, 479, 88 },   { "DEPTH", 300, 577, 88 },
        { "PENTODE", 300, 648, 88 },
        { "FRONT/BACK", 646, 580, 102 }, { "DISTANCE", 759, 687, 92 },  { "CENTER", 858, 687, 92 },
        { "REVERB", 1094, 556, 62 },    { "DRY/WET", 1103, 687, 88 },
        { "BAND 1", 1222, 295, 88 },    { "BAND 2", 1222, 393, 88 },    { "BAND 3", 1222, 491, 88 },
        { "BAND 4", 1222, 590, 88 },    { "BAND 5", 1222, 687, 88 },
        { "IN", 127, 346, 40 },         { "IN", 178, 346, 40 },
        { "OUTPUT", 1366, 294, 88 },
        { "OUT", 1346, 347, 40 },       { "OUT", 1397, 347, 40 },
        { "SETUP LEVEL", 1336, 685, 110 },
        // The sections' titles, above their ON switches.
        { "POWER AMP", 267, 83, 151 },  { "MIKING", 427, 83, 202 },     { "EQ", 1217, 83, 96 },
    };

    // Draws the picture pixel for pixel, without resampling, which is why each scale has a picture
    // of its own. A name that yields no valid image leaves the background showing.
    void drawLabel (juce::Graphics& g, const ScaledLabel& label)
    {
        if (label.picture == nullptr)
            return;

        if (const auto picture = EmbeddedArt::findImage (label.picture); picture.isValid())
            g.drawImageAt (picture, label.x, label.y);
    }
}

// Creates one label per table row, without bounds; layOutKnobCaptions() gives them their places by
// index. Call it once: a second call would append another set beyond the end of the table, which
// would never be placed.
void VantaComponent::addKnobCaptions()
{
    for (const auto& c : knobCaptions)
    {
        // "IN" and "OUT" each occur twice in the table, so this component name does not single out
        // one label.
        auto label = std::make_unique<juce::Label> (juce::String (c.text) + " caption", c.text);
        label->setFont (UiResources::getFont (UiResources::boldTypeface, smallTextHeight));
        label->setJustificationType (juce::Justification::centred);
        // A label's default border would take room from a box that is only 17 pixels high.
        label->setBorderSize ({});
        // A caption too wide for its box is squeezed to as little as 70 % of its width before it
        // is shortened.
        label->setMinimumHorizontalScale (0.7f);
        label->setColour (juce::Label::textColourId, juce::Colour (0xffc4c7cc));
        // Clicks go through the caption to whatever lies beneath it.
        label->setInterceptsMouseClicks (false, false);
        // Under every control and cover, as the background's own letters were.
        addAndMakeVisible (*label, 0);
        // Adding a child does not hand over ownership; the vector keeps the label alive. Moving
        // the pointer leaves the label itself at the same address.
        mKnobCaptions.push_back (std::move (label));
    }
}

// Stops at the shorter of the two lists, so a resized() that comes before addKnobCaptions() places
// nothing and does no harm.
void VantaComponent::layOutKnobCaptions()
{
    for (size_t i = 0; i < mKnobCaptions.size() && i < std::size (knobCaptions); ++i)
    {
        const auto& c = knobCaptions[i];
        // The lowest top allowed is 701 - 17 - 2 = 682: the rows at 685 and 687 move up to it,
        // while PENTODE at 648 stays where it is.
        setLabelBoundsScaled (mKnobCaptions[i].get(), c.x, juce::jmin (c.y, editorHeight - captionBoxHeight - 2),
                              c.width, captionBoxHeight, (int) smallTextHeight);
    }

    // The mute button draws its own caption, so it has no row in the table. The height is scaled
    // here: 18 becomes 13.5 at 0.75.
    if (auto* mute = dynamic_cast<CaptionedDrawableButton*> (getParameterControl (36)))
        mute->setCaptionHeight (smallTextHeight * mScale);
}

// The background decides the editor's size. A setSize() that changes the size makes JUCE call
// resized(), which calls this again; the nested call finds the size already right and ends there.
// Without a valid picture the size stays as it was.
void VantaComponent::setSizeFromBackground()
{
    mBackground = EmbeddedArt::findImage ("simulation_mode_final_v2_png");

    if (mBackground.isValid())
        setSize (scaled (mBackground.getWidth()), scaled (mBackground.getHeight()));
}

// Can be called directly as well as by JUCE, as timerCallback() does after a change of scale. The
// scale and the fonts come first, since the placing below relies on them.
void VantaComponent::resized()
{
    // The controller's value wins over mScale, so a new scale must be written to mGuiSize before
    // this runs or it is undone here.
    if (mController != nullptr)
        mScale = mController->mGuiSize;

    // Each height starts from its size at scale 1, not from the present height, so repeated calls
    // do not add up.
    mWaitFont = mWaitFont.withHeight (40.0f * mScale);
    mSearchFont = mSearchFont.withHeight (18.0f * mScale);
    mSmallFont = mSmallFont.withHeight (15.0f * mScale);
    mItalicFont = mItalicFont.withHeight (18.0f * mScale);
    setSizeFromBackground();

    // Children are reached by component name or by parameter number. The typed variants give null
    // when the child is missing or of another type.
    auto child = [this] (const char* name) { return findChild (name); };
    auto button = [this] (const char* name) { return dynamic_cast<juce::DrawableButton*> (findChild (name)); };
    auto image = [this] (const char* name) { return dynamic_cast<juce::ImageComponent*> (findChild (name)); };
    auto label = [this] (const char* name) { return dynamic_cast<juce::Label*> (findChild (name)); };
    auto bound = [this] (int n) { return getParameterControl (n); };
    auto boundButton = [this] (int n) { return dynamic_cast<juce::DrawableButton*> (getParameterControl (n)); };
    auto knob = [this] (int n, int x, int y)
    {
        setSliderBoundsScaled (dynamic_cast<juce::Slider*> (getParameterControl (n)), x, y, knobWidth, knobHeight,
                               knobBoxWidth, knobBoxHeight, knobBoxTop, knobFont);
    };

    setChildScaleAndBounds (mInputMeters[0].get(), 133, 362, 28, 204);
    setChildScaleAndBounds (mInputMeters[1].get(), 184, 362, 28, 204);
    setBoundsScaled (mSavePanel.get(), 82, 82, 180, 222);
    setBoundsScaled (bound (38), 108, 158, 128, 20);
    setZoomedImageBounds (button ("Convert"), 112, 220, 1.0f);
    setZoomedImageBounds (button ("Save Button"), 112, 261, 1.0f);

    // Power amp
    setZoomedImageBounds (boundButton (0), 322, 110, 1.0f);
    knob (2, 310, 294);
    knob (3, 310, 392);
    knob (4, 310, 490);
    setZoomedImageBounds (boundButton (5), 333, 605, 1.0f);
    setBoundsScaled (mPowerAmpCover.get(), 267, 84, 151, 612);
    // Ends at 474, so the PRESENCE caption at 479 stays readable while the knob is covered.
    setBoundsScaled (mPresenceCover.get(), 297, 378, 96, 96);
    setBoundsScaled (bound (1), 291, 244, 110, 22);
    setZoomedImageBounds (mArrows[0], 274, 184, 1.0f);
    setZoomedImageBounds (mArrows[1], 400, 184, 1.0f);

    if (const auto amp = EmbeddedArt::findImage ("poweramp_6l6_png"); amp.isValid())
        setBoundsScaled (child ("pwAmpMenuComponent"), 295, 144, juce::roundToInt (ampPictureZoom * (float) amp.getWidth()),
                         juce::roundToInt (ampPictureZoom * (float) amp.getHeight()));

    // Browser column
    auto* search = dynamic_cast<juce::TextEditor*> (child ("Search Field"));
    setTextEditorBoundsScaled (search, 450, 175, 162, 22, 18);
    // setIndents() sets both indents at once; the current top one is passed back so that only the
    // left one becomes 0.
    search->setIndents (0, search->getTopIndent());

    // The button is smaller once there is text to clear, but both sizes share the centre 598.5,
    // 186.5, so it does not seem to jump.
    if (search->getText().isNotEmpty())
        setBoundsScaled (child ("clear Button"), 591, 179, 15, 15);
    else
        setBoundsScaled (child ("clear Button"), 589, 177, 19, 19);

    keepTextBesidePicture (search, child ("clear Button"));

    setLabelBoundsScaled (label ("Search Label"), 476, 210, 162, 22, 18);

    if (auto* wait = dynamic_cast<CorvaneAnimImage*> (child ("Wait Icon")))
        setBoundsScaled (wait, 456, 210, juce::roundToInt (waitIconZoom * (float) wait->getFrameWidth()),
                         juce::roundToInt (waitIconZoom * (float) wait->getFrameHeight()));

    setImageComponentBounds (image ("filter separation image"), 444, 234);
    setLabelBoundsScaled (label ("filter type Label"), 468, 235, 168, 22, 18);
    setLabelBoundsScaled (label ("filter location Label"), 548, 235, 168, 22, 18);
    int row = 0;

    // Rows are 20 apart but 22 high, at 265, 285 and 305, so neighbours overlap by two pixels.
    for (const char* name : { "Guitar", "Bass", "User" })
        setBoundsScaled (child (name), 450, 265 + 20 * row++, 168, 22);

    row = 0;

    for (const char* name : { "Corvane", "Computer", "Online" })
        setBoundsScaled (child (name), 530, 265 + 20 * row++, 168, 22);

    setBoundsScaled (child ("cabMenuComponent"), 462, 340, 142, 124);
    setZoomedImageBounds (mArrows[2], 448, 398, 1.0f);
    setZoomedImageBounds (mArrows[3], 602, 398, 1.0f);
    setBoundsScaled (mCabBox.get(), 450, 466, 162, 22);
    setBoundsScaled (child ("micMenuComponent"), 462, 522, 142, 124);
    setZoomedImageBounds (mArrows[4], 448, 574, 1.0f);
    setZoomedImageBounds (mArrows[5], 602, 574, 1.0f);
    setBoundsScaled (bound (13), 450, 648, 162, 22);
    setBoundsScaled (mMikingCover.get(), 427, 84, 202, 612);
    setZoomedImageBounds (boundButton (6), 512, 110, 1.0f);

    // Cabinet pane
    setMicPositionerBounds (mMicPositioner.get(), 652, 124, 523, 405);

    if (const auto header = EmbeddedArt::findImage ("bandeau_screen_png"); header.isValid())
        setBoundsScaled (child ("Header Component"), 652, 124, header.getWidth(), (int) (headerHeightRatio * (float) header.getHeight()));

    setImageComponentBounds (image ("Cab details background image"), 652, 124);
    // Beside the plate's "DETAILS" caption, not over it.
    setBoundsScaled (child ("info back Button"), 730, 124, 30, 30);
    setImageComponentBounds (image ("Room Image"), 654, 122);
    setBoundsScaled (child ("Cab Icon Image"), 664, 132, 20, 20);
    setLabelBoundsScaled (label ("Cab Name Label"), 694, 129, 130, 40, 24);
    setLabelBoundsScaled (label ("Cab Type and Size Label"), 694, 152, 130, 40, 18);
    setBoundsScaled (child ("Load"), 826, 129, 40, 40);
    // The same spot as "Load": if both are visible, the one in front hides the other.
    setBoundsScaled (child ("Add Remove cart Button"), 826, 129, 40, 40);
    setBoundsScaled (child ("View cart Button"), 906, 129, 40, 40);
    setBoundsScaled (child ("Vendory check out Button"), 986, 129, 40, 40);
    EditorCart::setCaptionHeights (*this, mScale);
    setZoomedImageBounds (button ("info Button"), 1055, 128, 1.0f);
    setZoomedImageBounds (button ("Add Remove Fav Button"), 1110, 133, 1.0f);
    setLabelBoundsScaled (label ("Preview Title"), 848, 120, 330, 53, 45);
    setLabelBoundsScaled (label ("Studio Name"), 848, 158, 330, 53, 25);

    if (auto* description = dynamic_cast<juce::TextEditor*> (child ("Cab Description")))
    {
        setTextEditorBoundsScaled (description, 658, 200, 196, 320, 20);
        description->setIndents (0, description->getTopIndent());
    }

    setBoundsScaled (child ("Cab details cab image"), 852, 184, 326, 346);
    setLabelBoundsScaled (label ("UserName"), 638, 272, 551, 200, 32);

    if (auto* wait = label ("Wait label"))
    {
        // With the details open, the label starts at 854, where the description's 196 pixels from
        // 658 end. Both variants end at 1175.
        const bool details = button ("info Button") != nullptr && button ("info Button")->getToggleState();
        setBoundsScaled (wait, details ? 854 : 654, 450, details ? 321 : 521, 50);
        wait->setFont (mWaitFont);
    }

    // Microphone placement, reverb, equaliser, output
    setBoundsScaled (mMicPlacementCover.get(), 629, 550, 465, 144);
    setZoomedImageBounds (boundButton (16), 677, 557, 1.0f);
    knob (14, 771, 600);
    knob (15, 870, 600);
    setBoundsScaled (bound (26), 1059, 504, 110, 22);
    setBoundsScaled (mReverbCover.get(), 1094, 550, 114, 144);
    setZoomedImageBounds (boundButton (25), 1159, 552, 1.0f);
    knob (27, 1113, 600);
    setBoundsScaled (mEqCover.get(), 1217, 84, 96, 612);
    setZoomedImageBounds (boundButton (17), 1242, 105, 1.0f);
    setZoomedImageBounds (boundButton (18), 1241, 164, 1.0f);

    // The steps are 98, 98, 99 and 98, so the tops are listed rather than computed. The BAND
    // captions follow them 87 pixels lower, 86 for the last.
    constexpr int bandTops[] = { 208, 306, 404, 503, 601 };

    // Bands 0 to 4 are parameters 19 to 23.
    for (int band = 0; band < 5; ++band)
        knob (19 + band, 1232, bandTops[band]);

    setImageComponentBounds (image ("Online Component"), 1318, 3);
    setZoomedImageBounds (button ("Vendory Button"), 1330, 92, 1.0f);
    knob (24, 1376, 207);
    setChildScaleAndBounds (mOutputMeters[0].get(), 1352, 363, 28, 204);
    setChildScaleAndBounds (mOutputMeters[1].get(), 1403, 363, 28, 204);
    setZoomedImageBounds (boundButton (36), 1452, 362, 1.0f);
    layOutKnobCaptions();
    // The lowest knob's value box is two pixels taller and its font two smaller than the
    // others': at 22 in a 20-pixel box the value lost its top at the smaller scales. It ends
    // above its caption.
    setSliderBoundsScaled (dynamic_cast<juce::Slider*> (bound (35)), 1348, 580, 86, 116, 72, 22, 78, knobFont - 2);
}

// Without a controller the answer is no, and the label pictures for the other model are used.
bool VantaComponent::isDXR() const
{
    return mController != nullptr && mController->mProductType.load() == 4;
}

// Names the picture that paint() would draw at the present scale. Where there is none, the null
// name becomes an empty string.
juce::String VantaComponent::getModelLabelPicture() const
{
    return modelLabel (mScale, isDXR()).picture;
}

// The black fill comes first so that the whole area is painted even without a background. The
// background is stretched to the scale, whereas the labels go over it at their own size.
void VantaComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    if (mBackground.isValid())
        g.drawImage (mBackground, 0, 0, scaled (mBackground.getWidth()), scaled (mBackground.getHeight()),
                     0, 0, mBackground.getWidth(), mBackground.getHeight());

    drawLabel (g, modelLabel (mScale, isDXR()));

    // The label follows the button's state at the moment of painting, so whoever toggles parameter
    // 18 has to repaint too. mEqBassShown keeps which of the two was last chosen.
    auto* eqMode = dynamic_cast<juce::Button*> (getParameterControl (18));
    mEqBassShown = eqMode != nullptr && eqMode->getToggleState();
    drawLabel (g, eqLabel (mScale, mEqBassShown));
}
