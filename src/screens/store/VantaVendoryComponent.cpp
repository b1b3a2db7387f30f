// The Vanta family's store screen: construction, its children in stacking order, the layout
// and the painting. The mini editor's reactions and the timer are in VantaVendoryEditor.cpp.

#include "screens/store/VantaVendoryComponent.h"

#include "device/MainTraitement.h"
#include "screens/store/StoreMiniEditorParts.h"
#include "screens/store/StoreServices.h"
#include "screens/vanta/VantaPictures.h"
#include "ui/CorvaneEditorComponent.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/DialogRunner.h"
#include "ui/EmbeddedArt.h"
#include "ui/UiResources.h"
#include "ui/VeldmarkMessageWindow.h"

using namespace StoreMiniEditorParts;

namespace
{
    const juce::Colour grey (0xff808080);
    const juce::Colour lightGrey (0xffd3d3d3);
    constexpr float veilOpacity = 0.5f;

    juce::Image img (const char* name) { return EmbeddedArt::findImage (name); }

    // One row per dial: the parameter number, the component name and the range. The number is also
    // the index into mParameterControls, so it must stay below numParameterControls.
    struct KnobRow
    {
        int number;
        const char* name;
        KnobRange range;
    };

    // createControls builds its dials from these rows and resized reads the wide flag from them.
    // The two rows with the flag set, 24 and 35, get the larger cell in placeKnob. A new dial
    // needs a row here, a knob() call and a placeKnob() call.
    const KnobRow knobRows[] = {
        { 2, "power amp volume", { 0, 30, 10, "dB", false } },
        { 3, "Power Amp Presence", { 0, 100, 50, "%", false } },
        { 4, "Power Amp Depth", { 0, 100, 50, "%", false } },
        { 14, "Distance Slider", { 0, 100, 0, "%", false } },
        { 15, "Center Slider", { 0, 100, 0, "%", false } },
        { 24, "output volume", { -95, 0, 0, "dB", true } },
        { 35, "setup output volume", { -95, 12, 0, "dB", true } },
    };

    // The captions, as tall as the screen's search and filter text: each knob's name under its
    // dial, each switch's and meter's name beside it, the sections' titles above their switches.
    constexpr float captionHeight = 18.0f;

    // Positions are in pixels of the unscaled background and are matched by hand to those in
    // resized. The first IN caption starts at 127 and is 40 wide, so its centre is 147, the same
    // as the meter at 133 with width 28. Moving a control means moving its caption too.
    const PanelCaptions::Place captionPlaces[] = {
        { "PRESET", 96, 86, 160 },      { "POWER AMP", 267, 86, 151 },  { "MIKING", 438, 86, 196 },
        { "VOLUME", 296, 372, 96 },     { "PRESENCE", 296, 470, 96 },   { "DEPTH", 296, 568, 96 },
        { "PENTODE", 295, 648, 96 },
        { "FRONT/BACK", 1126, 580, 116 }, { "DISTANCE", 1295, 678, 96 }, { "CENTER", 1392, 678, 96 },
        { "IN", 127, 342, 40 },         { "IN", 178, 342, 40 },
        { "OUTPUT", 1741, 300, 96 },
        { "OUT", 1716, 343, 40 },       { "OUT", 1767, 343, 40 },
        { "SETUP LEVEL", 1701, 673, 120 },
    };

    // Returns a reference into the static table. A number without a row gets the first row's
    // range, so the caller has no null case to handle.
    const KnobRange& rangeOf (int number)
    {
        for (const auto& row : knobRows)
            if (row.number == number)
                return row.range;

        return knobRows[0].range;
    }

    std::unique_ptr<juce::ToggleButton> makeFilterToggle (const juce::String& name, bool on, juce::Button::Listener* listener)
    {
        auto toggle = std::make_unique<juce::ToggleButton> (name);
        toggle->setColour (juce::ToggleButton::tickColourId, lightGrey);
        toggle->setColour (juce::ToggleButton::tickDisabledColourId, lightGrey);
        toggle->setColour (juce::ToggleButton::textColourId, juce::Colours::white);
        // The state is set quietly and before the listener is added, so building a toggle does not
        // count as the user changing a filter.
        toggle->setToggleState (on, juce::dontSendNotification);
        toggle->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        toggle->addListener (listener);
        return toggle;
    }
}

VantaVendoryComponent::EditorModalComponentManager::EditorModalComponentManager (VantaVendoryComponent* screen, int dialogId)
    : mScreen (screen), mDialogId (dialogId)
{
}

// JUCE calls this when the dialog closes. The id given at construction goes along with the result,
// so the screen can tell which dialog ended.
void VantaVendoryComponent::EditorModalComponentManager::modalStateFinished (int result)
{
    if (mScreen != nullptr)
        mScreen->welcomeClosed (mDialogId, result);
}

//==============================================================================
VantaVendoryComponent::VantaVendoryComponent()
    : StoreScreen (StoreLayout::vanta())
{
    setName ("VantaVendoryComponent");
    // The scale has to be known before createControls runs, because that ends by setting the
    // screen's size from it. Without a controller the screen is drawn at full size.
    mScale = mController != nullptr ? mController->mGuiSize : 1.0f;
    getCorvaneLookAndFeel().uiScale = mScale;

    // Every visit starts without a preview on show; the name stays, so the last preview still counts.
    if (mController != nullptr)
        mController->mCabinetInfos[1].reset();

    createControls();
    // An opaque component promises to fill its whole area in paint; JUCE then skips painting what
    // lies behind it.
    setOpaque (true);
    // The weak reference the filter thread's callback copies is made here, on the message thread.
    juce::Component::SafePointer<VantaVendoryComponent> weakReferenceMade (this);
    // The listeners are added after createControls, so a callback finds the child components in
    // place.
    getInternetInfosThread().addListener (this);
    getGlobalFilterThread().addListener (this);
    mCatalogueFinished = false;
    mFilterFinished = false;

    // A catalogue thread that finished before this screen began to listen has already sent its
    // notice, so its result is picked up directly here.
    if (getInternetInfosThread().mDone.load())
        updateLoginState();

    startTimer (timerPeriodMs);
}

VantaVendoryComponent::~VantaVendoryComponent()
{
    // The timer stops first, so no tick can reach controls that are being taken down.
    stopTimer();
    getGlobalFilterThread().removeListener (this);

    if (mMicPositioner != nullptr)
        mMicPositioner->removeListener (this);

    // The controls go while the rest of the screen still exists, since they hold it as their
    // listener. Each one leaves its parent in its own destructor.
    for (auto& control : mParameterControls)
        control.reset();
}

// Gives null for a negative number, for one past the array and for a slot that was not filled. A
// dynamic_cast of that null is null again, which is why most callers can cast first and test once.
juce::Component* VantaVendoryComponent::getParameterControl (int number) const
{
    return juce::isPositiveAndBelow (number, numParameterControls) ? mParameterControls[(size_t) number].get() : nullptr;
}

// Builds the children from back to front: JUCE draws a later child over an earlier one, and it
// gets the mouse first. Moving a block can therefore bury a control under a veil. The unit's
// values are read as each control is made, and the size is set near the end because that triggers
// the first layout.
void VantaVendoryComponent::createControls()
{
    mPanelCaptions.add (*this, captionPlaces);

    auto bind = [this] (int number, std::unique_ptr<juce::Component> control) -> juce::Component*
    {
        // The number travels with the component as a property, so a shared listener can tell which
        // parameter a control stands for.
        control->getProperties().set (CorvaneEditorComponent::parameterNumberProperty, number);
        addAndMakeVisible (*control);
        // Moving the pointer leaves the component at the same address, so the parent's link to it
        // stays valid. The array is the owner; the parent does not delete its children.
        mParameterControls[(size_t) number] = std::move (control);
        return mParameterControls[(size_t) number].get();
    };

    auto unitValue = [this] (int number)
    {
        // The call needs a variable for its change flag, but the flag is of no interest when a
        // control is first filled.
        uint8_t changed = 0;
        return (double) getParameter (number, changed, false);
    };

    auto knob = [&] (int number)
    {
        for (const auto& row : knobRows)
            if (row.number == number)
                bind (number, makeKnob (row.name, number, row.range, unitValue (number), this));
    };

    auto toggle = [&] (int number, const char* name, const char* off, const char* on, const char* offDown, const char* onDown)
    {
        auto button = makeToggle (name, off, on, offDown, onDown, this);
        // Values above 0.5 count as on. No notification is sent, so showing the unit's state does
        // not come back as a click.
        button->setToggleState (unitValue (number) > 0.5, juce::dontSendNotification);
        bind (number, std::move (button));
    };

    // Left column of the mini editor
    auto preset = std::make_unique<SubMenuComboBox> ("Preset Combo Box");
    preset->setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00ffffff));
    preset->setColour (juce::ComboBox::textColourId, juce::Colours::white);
    preset->setColour (juce::ComboBox::outlineColourId, juce::Colours::white);

    // The name comes from the unit when the preset was loaded there, otherwise from the preset
    // file without its extension. If neither applies, the box stays blank.
    if (mController != nullptr)
    {
        if (mController->mPresetFromUnit.load() != 0)
            preset->setText (mController->getPresetName ((int) unitValue (38)), juce::dontSendNotification);
        else if (mController->mCurrentPresetFile.existsAsFile())
            preset->setText (mController->mCurrentPresetFile.getFileNameWithoutExtension(), juce::dontSendNotification);
    }

    bind (38, std::move (preset));

    mSaveButton = makeToggle ("Save Button", "save1_png", "save2_png", nullptr, nullptr, this);
    addAndMakeVisible (*mSaveButton);

    mOfflineImage = img ("online1_png");
    mOnlineImage = img ("online2_png");
    mOnline = std::make_unique<juce::ImageComponent> ("Online Component");
    // The picture shows the login state at this moment; the size it gets in resized follows
    // whichever picture is set then.
    mOnline->setImage (StoreServices::loggedIn() ? mOnlineImage : mOfflineImage);
    addAndMakeVisible (*mOnline);

    for (size_t i = 0; i < 2; ++i)
    {
        mMeters[i] = makeMeter();
        addAndMakeVisible (*mMeters[i]);
    }

    knob (2);
    knob (3);
    knob (4);
    toggle (5, "Power Amp Pentode Switch", "switch_v_down3_png", "switch_v_up3_png", nullptr, nullptr);

    // The veils come after dials 2 to 4 and switch 5, so they lie over them, and before switch 0,
    // so that the power amp can still be switched on while veiled. They start hidden;
    // applyPowerAmpState decides which one shows.
    mLargeVeil = std::make_unique<CorvaneHideComponent> (grey, veilOpacity);
    mSmallVeil = std::make_unique<CorvaneHideComponent> (grey, veilOpacity);
    addChildComponent (*mLargeVeil);
    addChildComponent (*mSmallVeil);

    toggle (0, "Power Amp OnOff", "on_off_png", "on_on_png", "on_off_pushed_png", "on_pushed_png");

    auto models = makeSelector ("Power Amp Models", this);

    for (int i = 0; i < VantaPictures::numPowerAmpModels; ++i)
        models->addItem (VantaPictures::powerAmpNames[i], i + 1);

    // Parameter values start at 0 and combo box ids at 1, so value 3 selects id 4. Values of 7 and
    // above all end at id 8, and a negative value gives at most 0, which selects nothing.
    const int modelId = juce::jmin ((int) unitValue (1) + 1, 8);
    models->setSelectedId (juce::jmax (0, modelId), juce::dontSendNotification);
    bind (1, std::move (models));

    mAmpPicture = std::make_unique<juce::ImageComponent> ("pwAmpMenuComponent");
    mAmpPicture->setImage (powerAmpPicture (modelId));
    // An ImageComponent has no click callback of its own, so the screen listens to its mouse
    // events. The cabinet and microphone pictures below work the same way.
    mAmpPicture->addMouseListener (this, false);
    addAndMakeVisible (*mAmpPicture);

    mMicPositioner = std::make_unique<MicPositioner>();
    mMicPositioner->addListener (this);
    addAndMakeVisible (*mMicPositioner);

    mCabPicture = std::make_unique<juce::ImageComponent> ("cabMenuComponent");
    mCabPicture->addMouseListener (this, false);
    addAndMakeVisible (*mCabPicture);

    mCabPreviewLabel = std::make_unique<juce::Label> ("Cab Preview Label", "No cab");
    mCabPreviewLabel->setFont (UiResources::getFont (UiResources::regularTypeface, 22.0f));
    mCabPreviewLabel->setColour (juce::Label::textColourId, juce::Colours::black);
    mCabPreviewLabel->setColour (juce::Label::backgroundColourId, juce::Colours::white);
    mCabPreviewLabel->setColour (juce::Label::outlineColourId, getCorvaneLookAndFeel().findColour (juce::ComboBox::outlineColourId));
    mCabPreviewLabel->setJustificationType (juce::Justification::centredLeft);
    mCabPreviewLabel->setMinimumHorizontalScale (0.6f);   // long names with their size squeeze, not "..."
    addChildComponent (*mCabPreviewLabel);

    mMicPicture = std::make_unique<juce::ImageComponent> ("micMenuComponent");
    mMicPicture->addMouseListener (this, false);
    addAndMakeVisible (*mMicPicture);

    bind (13, makeSelector ("Mic Box", this));
    mRememberedSimulationMode = (int) unitValue (7);

    for (size_t i = 0; i < mArrows.size(); ++i)
    {
        auto arrow = std::make_unique<CorvaneDrawableButton> ("Arrows");
        // Even indices point left and odd ones right: 0 and 1 flank the power amp picture, 2 and 3
        // the microphone picture. The index is stored as the "Arrow" property, so one listener can
        // serve them all.
        const auto picture = img (i % 2 == 0 ? "button_left_png" : "button_right_png");
        arrow->setImages (picture, picture, picture);
        arrow->setClickingTogglesState (false);
        // A JUCE button takes its name as its text too, so the text is cleared to leave just the
        // arrow.
        arrow->setButtonText ({});
        arrow->getProperties().set ("Arrow", (int) i);
        arrow->addListener (this);
        addAndMakeVisible (*arrow);
        mArrows[i] = std::move (arrow);
    }

    knob (14);
    knob (15);
    toggle (16, "FrontBack Switch", "switch_h_right3_png", "switch_h_left3_png", nullptr, nullptr);
    toggle (6, "Miking OnOff", "on_off_png", "on_on_png", "on_off_pushed_png", "on_pushed_png");

    for (size_t i = 2; i < 4; ++i)
    {
        mMeters[i] = makeMeter();
        addAndMakeVisible (*mMeters[i]);
    }

    knob (24);

    mMuteButton = makeToggle ("Mute", "mute_off_png", "mute_on_png", "mute_off_pressed_png", "mute_on_pressed_png", this);
    mMuteButton->getProperties().set ("Mute", 1);
    // A click does not flip this button by itself. Its state is set from parameter 36, so the code
    // handling the click has to update it.
    mMuteButton->setClickingTogglesState (false);
    mMuteButton->setToggleState (unitValue (36) >= 1.0, juce::dontSendNotification);
    addAndMakeVisible (*mMuteButton);

    mVendoryButton = std::make_unique<CorvaneDrawableButton> ("Vendory Button");
    // Both toggle states use the lit pictures, as the store is open for as long as this screen
    // exists.
    mVendoryButton->setToggleImages (img ("vendory_on_png"), img ("vendory_on_png"),
                                     img ("vendory_on_pushed_png"), img ("vendory_on_pushed_png"));
    mVendoryButton->setToggleState (true, juce::dontSendNotification);
    mVendoryButton->setClickingTogglesState (false);
    mVendoryButton->setTooltip ("Close 'La Vendory' store");
    mVendoryButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    mVendoryButton->addListener (this);
    addAndMakeVisible (*mVendoryButton);

    knob (35);

    // Search and filters
    auto& filters = getGlobalFilterThread();
    mSearchField = std::make_unique<juce::TextEditor> ("Search Field");
    mSearchField->setMultiLine (false, true);
    mSearchField->setReturnKeyStartsNewLine (false);
    mSearchField->setScrollbarsShown (true);
    mSearchField->setCaretVisible (true);
    mSearchField->setPopupMenuEnabled (true);
    mSearchField->setTextToShowWhenEmpty ("Search (Ctrl + F)", grey);
    mSearchField->setFont (UiResources::getFont (UiResources::regularTypeface, 18.0f));
    mSearchField->addListener (this);
    addAndMakeVisible (*mSearchField);
    // The text left from the last visit is put back without a change message, so restoring it does
    // not start a new filter run.
    mSearchField->setText (filters.getFilterText(), false);

    // Each label joins the screen as soon as it is made, so the order of these calls is also their
    // stacking order.
    auto makeLabel = [this] (const juce::String& name, const juce::String& text)
    {
        auto label = std::make_unique<juce::Label> (name, text);
        label->setFont (mRegularFont);
        // Light on the dark filter panel: black would not read there.
        label->setColour (juce::Label::textColourId, lightGrey);
        label->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (*label);
        return label;
    };

    mSearchLabel = makeLabel ("Search Label", {});
    mSeparator = std::make_unique<juce::ImageComponent> ("filter separation image");
    const auto separator = img ("separator_simu_png");

    if (separator.isValid())
        mSeparator->setImage (separator.getClippedImage ({ 0, 0, separator.getWidth(), juce::jmax (1, separator.getHeight() - 25) }),
                              juce::RectanglePlacement::xMid | juce::RectanglePlacement::yTop);

    addAndMakeVisible (*mSeparator);
    mTypeLabel = makeLabel ("filter type Label", "Type");
    mLocationLabel = makeLabel ("filter location Label", "Location");

    mClearButton = std::make_unique<CorvaneDrawableButton> ("clear Button");
    mClearButton->setClickingTogglesState (false);
    mClearButton->addListener (this);
    addAndMakeVisible (*mClearButton);

    mFilterWaitIcon = std::make_unique<CorvaneAnimImage> ("Wait Icon", false);
    mFilterWaitIcon->setImage (img ("loading_circlelist6_png"), numDownloadFrames);
    addChildComponent (*mFilterWaitIcon);

    const bool reachable = StoreServices::serverReachable();
    mGuitar = makeFilterToggle ("Guitar", filters.getInstrumentFilter (0), this);
    mBass = makeFilterToggle ("Bass", filters.getInstrumentFilter (1), this);
    mComputer = makeFilterToggle ("Corv/Comp", filters.getSourceFilter (1), this);
    // Without a server the toggle shows off and is disabled, while the stored source filter keeps
    // its value for a later visit.
    mOnlineToggle = makeFilterToggle ("Online", reachable && filters.getSourceFilter (2), this);
    mOnlineToggle->setEnabled (reachable);

    for (auto* t : { mGuitar.get(), mBass.get(), mComputer.get(), mOnlineToggle.get() })
        addAndMakeVisible (*t);

    // Microphone editor and power amp state
    if (auto* distance = dynamic_cast<juce::Slider*> (getParameterControl (14)))
        mMicPositioner->setDistancePercent ((int) (distance->getValue() + 0.5));

    if (auto* centre = dynamic_cast<juce::Slider*> (getParameterControl (15)))
        mMicPositioner->setPositionPercent ((int) (centre->getValue() + 0.5));

    if (auto* frontBack = dynamic_cast<juce::Button*> (getParameterControl (16)))
        mMicPositioner->setBackView (frontBack->getToggleState() ? 0 : 1);

    // Runs once the veils, the model box, the amp picture and the arrows exist, because it uses
    // them all without a null check.
    applyPowerAmpState (dynamic_cast<juce::Button*> (getParameterControl (0))->getToggleState());
    mArrows[2]->setVisible (true);
    mArrows[3]->setVisible (true);

    createStorePage();
    mSaveButton->setEnabled (false);
    getParameterControl (38)->setEnabled (false);
    setClearButtonState (mSearchField->getText().isNotEmpty());

    updatePreviewArea();

    // A negative row means that no category is selected, so the view is refreshed directly.
    if (mCategoryList->getSelectedRow() < 0)
        refreshCategoryView();

    showCabinetPage (mPageIndex, false);

    setLookAndFeel (&getCorvaneLookAndFeel());
    mBackground = img ("vendory_mode_v1_2_png");
    // Changing the size makes JUCE call resized, which uses many children without testing them.
    // All of them must exist by now.
    setSize (scaled (mBackground.getWidth()), scaled (mBackground.getHeight()));
    showWelcome();
}

// Shows the power amp column for the given switch state. Off hides the model box, its picture and
// its arrows, and lays the large veil over the dials. On reads the model: value 3 hides dial 3 and
// veils its place, value 4 shows the dial. The model is read afresh, so this can be called after a
// model change as well.
void VantaVendoryComponent::applyPowerAmpState (bool on)
{
    uint8_t changed = 0;
    const auto model = getParameter (1, changed, false);
    mLargeVeil->setVisible (! on);
    mAmpPicture->setVisible (on);
    getParameterControl (1)->setVisible (on);
    mArrows[0]->setVisible (on);
    mArrows[1]->setVisible (on);

    if (on)
    {
        getParameterControl (3)->setVisible (model >= 4);
        mSmallVeil->setVisible (model < 4);
    }
    else
    {
        // The large veil already covers this spot; two half-opaque veils on top of each other
        // would look darker there.
        mSmallVeil->setVisible (false);
    }
}

void VantaVendoryComponent::showWelcome()
{
    showWelcomeNotice (StoreMiniEditorParts::welcomeOpening()
                           + "\n\nWhile testing the Veldmark virtual cabinets, the EQ and Reverb are bypassed."
                           + "\n\nHave a nice visit !",
                       new EditorModalComponentManager (this, 0));
}

//==============================================================================
void VantaVendoryComponent::resized()
{
    if (mController != nullptr)
        mScale = mController->mGuiSize;

    // The font heights follow the scale and are set before layoutStorePage runs: at 0.5 the medium
    // font is 20 high and the price font 7.5.
    mMediumFont.setHeight (40.0f * mScale);
    mPriceFont.setHeight (15.0f * mScale);
    mBackground = img ("vendory_mode_v1_2_png");
    // The screen holds itself to the background's scaled size, whatever size it was given. If that
    // changes the size, JUCE calls resized once more from inside this call; there the size already
    // fits, so it goes no deeper.
    setSize (scaled (mBackground.getWidth()), scaled (mBackground.getHeight()));

    setChildScaleAndBounds (mMeters[0].get(), 133, 362, 28, 204);
    setChildScaleAndBounds (mMeters[1].get(), 184, 362, 28, 204);
    setChildScaleAndBounds (mMeters[2].get(), 1722, 363, 28, 204);
    setChildScaleAndBounds (mMeters[3].get(), 1773, 363, 28, 204);
    setBoundsScaled (getParameterControl (38), 104, 208, 136, 20);
    setZoomedImageBounds (mSaveButton.get(), 120, 261, 1.0f);

    auto placeKnob = [this] (int number, int x, int y)
    {
        const bool wide = rangeOf (number).wide;

        // A dial that does not exist, or a control that is not a slider, is skipped.
        if (auto* slider = dynamic_cast<juce::Slider*> (getParameterControl (number)))
        {
            if (wide)
                setSliderBoundsScaled (slider, x, y, 86, 116, 72, 20, 84, 22);
            else
                setSliderBoundsScaled (slider, x, y, 68, 104, 56, 20, 70, 22);
        }
    };

    mPanelCaptions.layOut (*this, captionHeight);
    placeKnob (2, 310, 294);
    placeKnob (3, 310, 392);
    placeKnob (4, 310, 490);
    setZoomedImageBounds (dynamic_cast<juce::DrawableButton*> (getParameterControl (0)), 322, 110, 1.0f);
    setZoomedImageBounds (dynamic_cast<juce::DrawableButton*> (getParameterControl (5)), 333, 605, 1.0f);
    setBoundsScaled (mLargeVeil.get(), 267, 84, 151, 612);
    setBoundsScaled (mSmallVeil.get(), 297, 378, 96, 96);
    setBoundsScaled (getParameterControl (1), 291, 244, 110, 22);
    setZoomedImageBounds (mArrows[0].get(), 274, 184, 1.0f);
    setZoomedImageBounds (mArrows[1].get(), 400, 184, 1.0f);

    // The first model's picture sets the area for all models, so changing the model does not move
    // or resize it. It is shown at 0.72 of its size: 200 pixels become 144 before scaling.
    const auto model1 = powerAmpPicture (1);
    setBoundsScaled (mAmpPicture.get(), 295, 144, juce::roundToInt (model1.getWidth() * 0.72f), juce::roundToInt (model1.getHeight() * 0.72f));
    setZoomedImageBounds (dynamic_cast<juce::DrawableButton*> (getParameterControl (6)), 512, 110, 1.0f);
    setBoundsScaled (getParameterControl (13), 450, 648, 160, 22);
    setZoomedImageBounds (mArrows[2].get(), 448, 574, 1.0f);
    setZoomedImageBounds (mArrows[3].get(), 602, 574, 1.0f);
    setBoundsScaled (mCabPicture.get(), 462, 340, 142, 124);
    setBoundsScaled (mMicPicture.get(), 462, 522, 142, 124);
    setLabelBoundsScaled (mCabPreviewLabel.get(), 450, 466, 160, 22, 22);
    setMicPositionerBounds (mMicPositioner.get(), 1129, 124, 523, 405);
    placeKnob (14, 1309, 600);
    placeKnob (15, 1406, 600);
    setZoomedImageBounds (dynamic_cast<juce::DrawableButton*> (getParameterControl (16)), 1164, 557, 1.0f);

    setTextEditorBoundsScaled (mSearchField.get(), 450, 175, 160, 22, 18);
    setClearButtonState (mSearchField->getText().isNotEmpty());
    setLabelBoundsScaled (mSearchLabel.get(), 480, 210, 168, 22, 18);
    mFilterWaitIcon->setBounds (scaled (460), scaled (210), juce::roundToInt (mFilterWaitIcon->getFrameWidth() * 0.3f * mScale),
                                juce::roundToInt (mFilterWaitIcon->getFrameHeight() * 0.3f * mScale));

    if (const auto& separator = mSeparator->getImage(); separator.isValid())
        setImageBoundsScaled (mSeparator.get(), 444, 234, separator);

    setLabelBoundsScaled (mTypeLabel.get(), 468, 235, 168, 22, 18);
    setLabelBoundsScaled (mLocationLabel.get(), 546, 235, 168, 22, 18);

    for (auto [toggle, x, y] : { std::tuple { mGuitar.get(), 450, 265 }, std::tuple { mBass.get(), 450, 285 },
                                 std::tuple { mComputer.get(), 528, 265 }, std::tuple { mOnlineToggle.get(), 528, 285 } })
    {
        setBoundsScaled (toggle, x, y, 168, 22);
        // The width of 168 is just a start; this call replaces it with the width the text needs.
        toggle->changeWidthToFitText();
    }

    // Fitted in the library's font, the left column's toggles reach the right column's at S:
    // their own text is narrowed to the gap instead.
    for (auto* toggle : { mGuitar.get(), mBass.get() })
        toggle->setSize (juce::jmin (toggle->getWidth(), mComputer->getX() - toggle->getX() - scaled (2)), toggle->getHeight());

    if (const auto& online = mOnline->getImage(); online.isValid())
        setImageBoundsScaled (mOnline.get(), 1688, 3, online);

    setZoomedImageBounds (mMuteButton.get(), 1822, 362, 1.0f);
    placeKnob (24, 1746, 207);
    placeKnob (35, 1718, 580);
    setZoomedImageBounds (mVendoryButton.get(), 1700, 92, 1.0f);

    layoutStorePage();
}

void VantaVendoryComponent::paint (juce::Graphics& g)
{
    // The store goes first, so the logo lies on top of it.
    paintStore (g);

    // The family logo is drawn at its own size, at the three scales that have one.
    const bool dxr = mController != nullptr && mController->mProductType.load() == 4;
    const char* logo = nullptr;
    int x = 0, y = 0;

    // Comparing floats exactly works here because 1.0, 0.75 and 0.5 have exact binary values. The
    // positions are the full-size 100, 14 scaled and rounded: 14 * 0.75 = 10.5 becomes 11. At any
    // other scale logo stays null and none is drawn.
    if (mScale == 1.0f)        { logo = dxr ? "corvane_dxr_label_xl_png" : "corvane_vanta_label_xl_png"; x = 100; y = 14; }
    else if (mScale == 0.75f)  { logo = dxr ? "corvane_dxr_label_m_png" : "corvane_vanta_label_m_png"; x = 75; y = 11; }
    else if (mScale == 0.5f)   { logo = dxr ? "corvane_dxr_label_s_png" : "corvane_vanta_label_s_png"; x = 50; y = 7; }

    if (logo != nullptr)
        if (const auto picture = img (logo); picture.isValid())
            g.drawImageAt (picture, x, y);
}
