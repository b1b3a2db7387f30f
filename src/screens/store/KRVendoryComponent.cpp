// The KR family's store screen: construction, its children, layout and painting, and the
// store steps that differ from the Vanta family's. The mini editor is in KRVendoryEditor.cpp.

#include "screens/store/KRVendoryComponent.h"

#include "app/ShellState.h"
#include "device/MainTraitement.h"
#include "screens/kr/KRPanelCaptions.h"
#include "screens/store/StoreMiniEditorParts.h"
#include "screens/store/StoreServices.h"
#include "screens/vanta/VantaPictures.h"
#include "ui/CorvaneEditorComponent.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/EmbeddedArt.h"
#include "ui/UiResources.h"
#include "ui/VeldmarkMessageWindow.h"
#include "usb/USBThread.h"

using namespace StoreMiniEditorParts;

namespace
{
    const juce::Colour grey (0xff808080);
    constexpr float veilOpacity = 0.5f;

    juce::Image img (const char* name) { return EmbeddedArt::findImage (name); }

    // A knob's parameter number, name, range and unscaled position. The wide flag in the range
    // makes resized() use the larger slider and value box.
    struct KnobRow
    {
        int number;
        const char* name;
        KnobRange range;
        int x, y;
    };

    // createControls() picks rows by index (0, 1 to 3, 4 and 5, 6 to 8, 9) so that other controls
    // fall between them in the child order; a row moved here lands in another group. Numbers must
    // stay unique, because knob() returns the first match.
    const KnobRow knobRows[] = {
        { 35, "input volume", { -95, 12, 0, "dB", true }, 130, 580 },
        { 3, "power amp volume", { 0, 30, 10, "dB", false }, 283, 208 },
        { 4, "Power Amp Presence", { 0, 100, 50, "%", false }, 283, 306 },
        { 5, "Power Amp Depth", { 0, 100, 50, "%", false }, 283, 404 },
        { 11, "Distance Slider", { 0, 100, 0, "%", false }, 1052, 600 },
        { 12, "Center Slider", { 0, 100, 0, "%", false }, 1152, 600 },
        { 14, "Tilmix Slider", { 0, 127, 0, "%", false }, 1352, 600 },
        { 15, "Overload Slider", { 0, 127, 15, "%", false }, 1450, 600 },
        { 16, "DryWet Slider", { 0, 127, 127, "%", false }, 1548, 600 },
        { 36, "output volume", { -95, 12, 0, "dB", true }, 1686, 580 },
    };

    /** Device 0..127 shown as 0..100, halves up. */
    const double* displayTable()
    {
        // Built once and kept until the program ends, so the pointer given to the sliders stays
        // valid. Value 15 gives 11.81 + 0.5, floored to 12; 64 gives 50 and 127 gives 100.
        static const auto table = []
        {
            std::array<double, 128> t {};

            for (int i = 0; i < 128; ++i)
                t[(size_t) i] = std::floor (i * 100.0 / 127.0 + 0.5);

            return t;
        }();

        return table.data();
    }
}

KRVendoryComponent::EditorModalComponentManager::EditorModalComponentManager (KRVendoryComponent* screen, int dialogId)
    : mScreen (screen), mDialogId (dialogId)
{
}

// Hands the result on together with the dialog's id, which lets welcomeClosed() tell which dialog
// it belongs to.
void KRVendoryComponent::EditorModalComponentManager::modalStateFinished (int result)
{
    if (mScreen != nullptr)
        mScreen->welcomeClosed (mDialogId, result);
}

//==============================================================================
KRVendoryComponent::KRVendoryComponent()
    : StoreScreen (StoreLayout::kr())
{
    setName ("KRVendoryComponent");
    // The scale comes first: createControls() chooses the background by it and ends in a layout
    // that uses it. Without a controller the screen is full size.
    mScale = mController != nullptr ? mController->mGuiSize : 1.0f;
    getCorvaneLookAndFeel().uiScale = mScale;
    readMicNames (-1);
    createControls();
    updatePresetMenu (juce::dontSendNotification);

    for (auto* c : std::initializer_list<juce::Component*> { mEmptyCartButton.get(), mCheckOutButton.get(),
                                                             mDiscountHelpButton.get(), mCartList.get(), mCategoryList.get(),
                                                             mCabList.get(), mPreviewTitle.get(), mPreviewDescription.get(),
                                                             mCartDiscount.get(), mCartTotal.get() })
        c->setVisible (true);

    updateAddPackButton();

    // Listening starts before the flag is read. The other way round, work ending between the two
    // steps would be noticed by neither.
    getInternetInfosThread().addListener (this);

    if (getInternetInfosThread().mDone.load())
        handleStoreInfos();

    addKeyListener (this);
    startTimer (0, timerPeriodMs);

    // The unit reports its set-up again: both instances, its names and levels.
    if (auto* writer = findUsbWriteThread())
        for (uint8_t code : { 10, 11, 26, 22, 23, 24 })
            writer->sendMessage (1, &code);

    showWelcome();
}

KRVendoryComponent::~KRVendoryComponent()
{
    stopTimer (0);
    removeKeyListener (this);

    if (mMicPositioner != nullptr)
        mMicPositioner->removeListener (this);
}

// Searches the knobs made so far. The result is null for parameters shown by other controls and
// before createControls() has added the knob.
CorvaneSlider* KRVendoryComponent::knob (int number) const
{
    for (const auto& k : mKnobs)
        if (k->getParameterNumber() == number)
            return k.get();

    return nullptr;
}

// Parameters with a switch, menu or multi-state button are listed; the rest go to knob(), which
// may return null. Parameter 7 gives the miking button, although the preview switch carries the
// same number in its properties.
juce::Component* KRVendoryComponent::findByParameter (int number) const
{
    switch (number)
    {
        case 1:  return mPowerAmpOnOff.get();
        case 2:  return mModels.get();
        case 6:  return mPentode.get();
        case 7:  return mMikingOnOff.get();
        case 10: return mMicBox.get();
        case 13: return mFrontBack.get();
        default: return knob (number);
    }
}

// Builds the children in their stacking order, each one above those added before it, and fills
// them from the current parameters. The veils therefore come after the controls they cover.
// Visibility and size are settled at the end, when the controls they touch exist.
void KRVendoryComponent::createControls()
{
    uint8_t changed = 0;
    auto value = [this, &changed] (int number) { return getParameter (number, changed, false, selectorScreen); };
    mInstanceB = mController != nullptr && mController->mCurrentInstance.load() != 0;
    const bool orrel = mController != nullptr && mController->mProductType.load() == 6;

    auto addKnob = [this, &value, orrel] (const KnobRow& row)
    {
        auto range = row.range;

        // Product type 6 has an input range of 0 to 20 dB in place of -95 to 12. Only the local
        // copy changes; resized() still reads the wide flag from the table.
        if (row.number == 35 && orrel)
            range = { 0, 20, 0, "dB", true };

        auto slider = makeKnob (row.name, row.number, range, value (row.number), this);

        // Knobs 14 to 16 run from 0 to 127 but are labelled in per cent, so the table translates
        // their values; knobs 11 and 12 already run from 0 to 100.
        if (row.number >= 14 && row.number <= 16)
            slider->setValueTable (displayTable());

        // Added before the move below, which leaves slider empty.
        addAndMakeVisible (*slider);
        mKnobs.push_back (std::move (slider));
    };

    mPanelCaptions.add (*this, KRPanelCaptions::store());
    addKnob (knobRows[0]);

    mPresetBox = std::make_unique<CorvaneComboBox> ("Preset Combo Box", true, nullptr, false);
    mPresetBox->setEditableText (false);
    mPresetBox->setJustificationType (juce::Justification::centredLeft);
    mPresetBox->setTextWhenNoChoicesAvailable ("(no choices)");
    mPresetBox->getProperties().set ("MenuPreset", 1);
    addAndMakeVisible (*mPresetBox);

    // The compare and section switches' pictures carry no letters: their captions are text.
    mCompare = std::make_unique<CaptionedDrawableButton> ("Compare", "CMP");
    mCompare->setButtonText ({});
    mCompare->setToggleImages (img ("compare_off_png"), img ("compare_on_png"), img ("compare_off_pushed_png"), img ("compare_pushed_png"));
    mCompare->addListener (this);
    mCompare->getProperties().set ("Compare", 1);
    addAndMakeVisible (*mCompare);
    mPresetTarget = makeToggle ("Preset Target Button", "button_computer_png", "button_corvane_png",
                                "button_computer_pressed_png", "button_corvane_pressed_png", this);
    // Set silently, so that building the screen does not count as a click and run the listener's
    // code.
    mPresetTarget->setToggleState (mController != nullptr && mController->mPresetDeviceMode.load() != 0, juce::dontSendNotification);
    addAndMakeVisible (*mPresetTarget);
    mSaveButton = makeToggle ("Save Button", "save1_png", "save1_png", "save2_png", "save2_png", this);
    addAndMakeVisible (*mSaveButton);

    mOfflineImage = img ("online1_png");
    mOnlineImage = img ("online2_png");
    mOnline = std::make_unique<juce::ImageComponent> ("Online Component");
    mOnline->setImage (StoreServices::loggedIn() ? mOnlineImage : mOfflineImage);
    addAndMakeVisible (*mOnline);

    for (size_t i = 0; i < 2; ++i)
    {
        mMeters[i] = makeMeter();
        addAndMakeVisible (*mMeters[i]);
    }

    for (size_t i = 1; i <= 3; ++i)
        addKnob (knobRows[i]);

    mPentode = makeToggle ("Power Amp Pentode Switch", "switch_v_down3_png", "switch_v_up3_png", nullptr, nullptr, this);
    mPentode->getProperties().set (CorvaneEditorComponent::parameterNumberProperty, 6);
    mPentode->setToggleState (value (6) > 0.5f, juce::dontSendNotification);
    addAndMakeVisible (*mPentode);

    mModels = makeSelector ("Power Amp Models", this);

    for (int i = 0; i < VantaPictures::numPowerAmpModels; ++i)
        mModels->addItem (VantaPictures::powerAmpNames[i], i + 1);

    mModels->getProperties().set (CorvaneEditorComponent::parameterNumberProperty, 2);
    // Model values count from 0 but item ids from 1, because a ComboBox keeps id 0 for no
    // selection. Value 3 selects id 4, value 9 is held at id 8, and -1 becomes 0 and selects
    // nothing.
    const int modelId = juce::jmin ((int) value (2) + 1, 8);
    mModels->setSelectedId (juce::jmax (0, modelId), juce::dontSendNotification);
    addAndMakeVisible (*mModels);
    mAmpPicture = std::make_unique<juce::ImageComponent> ("pwAmpMenuComponent");
    mAmpPicture->setImage (powerAmpPicture (modelId));
    // The picture passes its mouse events on to this screen; false leaves out events from nested
    // children.
    mAmpPicture->addMouseListener (this, false);
    addAndMakeVisible (*mAmpPicture);

    // The large veil covers the power amp column, x 270 to 366. It is added before the on/off
    // button at 295, 104, which thus stays above the veil and can still be clicked to switch the
    // amp back on.
    mLargeVeil = std::make_unique<CorvaneHideComponent> (grey, veilOpacity);
    mSmallVeil = std::make_unique<CorvaneHideComponent> (grey, veilOpacity);
    addChildComponent (*mLargeVeil);
    addChildComponent (*mSmallVeil);

    auto makeStates = [this] (const juce::String& name, std::initializer_list<int> onStates, int linkedState, int numStates)
    {
        auto button = std::make_unique<CaptionedImagesButton> (name, "ON");
        button->setNumStates (numStates);

        for (int state = 0; state < numStates; ++state)
        {
            const bool on = std::find (onStates.begin(), onStates.end(), state) != onStates.end();
            // The linked state is tested first, then the on states; everything else looks off. For
            // the miking button, state 3 is linked, 1, 2, 4 and 5 are on and 0 is off.
            const char* picture = state == linkedState ? "onofflnk_lnk_png" : on ? "onofflnk_on_png" : "onofflnk_off_png";
            const char* pressed = state == linkedState ? "onofflnk_lnk_pushed_png" : on ? "onofflnk_on_pushed_png" : "onofflnk_off_pushed_png";
            button->setStateImages (state, img (picture), img (picture), img (pressed));
        }

        button->setStateCaption (linkedState, "LINK");

        // The cycle holds just on and off; the linked state comes in through setValue() from the
        // parameter.
        button->setCycleStates ({ 1, 0 });
        button->addListener (this);
        addAndMakeVisible (*button);
        return button;
    };

    mPowerAmpOnOff = makeStates ("Power Amp OnOff", { 1 }, 2, 3);
    // A negative value counts as state 0, off.
    mPowerAmpOnOff->setValue (juce::jmax (0.0f, value (1)), juce::dontSendNotification);

    mMicPositioner = std::make_unique<MicPositioner>();
    mMicPositioner->addListener (this);
    addAndMakeVisible (*mMicPositioner);
    mCabPicture = std::make_unique<juce::ImageComponent> ("cabMenuComponent");
    addAndMakeVisible (*mCabPicture);
    mCabPreviewLabel = std::make_unique<juce::Label> ("Cab Preview Label", "No cab");
    mCabPreviewLabel->setColour (juce::Label::textColourId, juce::Colours::black);
    mCabPreviewLabel->setColour (juce::Label::backgroundColourId, juce::Colours::white);
    mCabPreviewLabel->setMinimumHorizontalScale (0.6f);   // long names with their size squeeze, not "..."
    addChildComponent (*mCabPreviewLabel);
    mMicPicture = std::make_unique<juce::ImageComponent> ("micMenuComponent");
    mMicPicture->addMouseListener (this, false);
    addAndMakeVisible (*mMicPicture);
    mMicBox = makeSelector ("Mic Box", this);
    mMicBox->getProperties().set (CorvaneEditorComponent::parameterNumberProperty, 10);
    addAndMakeVisible (*mMicBox);
    updateMicMenu (true);

    for (size_t i = 0; i < mArrows.size(); ++i)
    {
        auto arrow = std::make_unique<CorvaneDrawableButton> ("Arrows");
        // Even arrows point left and odd ones right: 0 and 1 stand by the power amp picture, 2 and
        // 3 by the cabinet. They share a name and a listener, so the property carries the index
        // that tells them apart.
        const auto picture = img (i % 2 == 0 ? "button_left_png" : "button_right_png");
        arrow->setImages (picture, picture, picture);
        arrow->setClickingTogglesState (false);
        arrow->getProperties().set ("Arrow", (int) i);
        arrow->addListener (this);
        addAndMakeVisible (*arrow);
        mArrows[i] = std::move (arrow);
    }

    addKnob (knobRows[4]);
    addKnob (knobRows[5]);
    mFrontBack = makeToggle ("FrontBack Switch", "switch_v_down3_png", "switch_v_up3_png", nullptr, nullptr, this);
    mFrontBack->getProperties().set (CorvaneEditorComponent::parameterNumberProperty, 13);
    mFrontBack->setToggleState (value (13) > 0.5f, juce::dontSendNotification);
    addAndMakeVisible (*mFrontBack);

    for (size_t i = 6; i <= 8; ++i)
        addKnob (knobRows[i]);

    mMikingOnOff = makeStates ("Miking OnOff", { 1, 2, 4, 5 }, 3, 6);
    mMikingOnOff->setValue (juce::jmax (0.0f, value (7)), juce::dontSendNotification);

    // The miking veil spans x 1040 to 1626, over the knobs from 11 to 16 and the front/back
    // switch, so it is added after them. The fourth veil covers just the place of knob 15. The
    // output knob at 1686 lies outside both.
    mMikingVeil = std::make_unique<CorvaneHideComponent> (grey, veilOpacity);
    mFourthVeil = std::make_unique<CorvaneHideComponent> (grey, veilOpacity);
    addChildComponent (*mMikingVeil);
    addChildComponent (*mFourthVeil);
    addKnob (knobRows[9]);

    mVendoryButton = makeToggle ("Vendory Button", "vendory_on_png", "vendory_on_pushed_png", nullptr, nullptr, this);
    mVendoryButton->setClickingTogglesState (false);
    addAndMakeVisible (*mVendoryButton);

    mPreviewSwitch = makeToggle ("Preview Switch", "switch_h_left3_png", "switch_h_right3_png", nullptr, nullptr, this);
    mPreviewSwitch->getProperties().set (CorvaneEditorComponent::parameterNumberProperty, 7);
    addAndMakeVisible (*mPreviewSwitch);
    mPreviewSend = makeToggle ("Preview Send Button", "btnsendpreview_png", "btnsendpreview_png",
                               "btnsendpreview_pressed_png", "btnsendpreview_pressed_png", this);
    mPreviewSend->getProperties().set ("mQuickPreviewSendButton", 1);
    addAndMakeVisible (*mPreviewSend);

    for (size_t i = 2; i < 4; ++i)
    {
        mMeters[i] = makeMeter();
        addAndMakeVisible (*mMeters[i]);
    }

    setLookAndFeel (&getCorvaneLookAndFeel());
    createStorePage();
    mSelectionFrame = img ("ecran_selection_wo_vanta_png");

    // Adding 0.5 before the cast rounds to the nearest per cent, as the cast alone cuts off: 49.6
    // becomes 50.
    if (auto* distance = knob (11))
        mMicPositioner->setDistancePercent ((int) (distance->getValue() + 0.5));

    if (auto* centre = knob (12))
        mMicPositioner->setPositionPercent ((int) (centre->getValue() + 0.5));

    // The sense turns round here: with the switch on, parameter 13 above 0.5, the back view is
    // off.
    mMicPositioner->setBackView (mFrontBack->getToggleState() ? 0 : 1);
    applyPowerAmpState ((int) value (1));

    const int miking = (int) value (7);
    mRememberedSimulationMode = miking;
    const bool mikingOn = miking != 0;
    mMikingVeil->setVisible (! mikingOn);

    // refreshView() below sets the cabinet picture and arrows 2 and 3 once more, the arrows by
    // whether there is a preview cabinet, so its answer is the one that holds for them.
    for (auto* c : std::initializer_list<juce::Component*> { mCabPicture.get(), mMicPositioner.get(), mMicPicture.get(),
                                                             mArrows[2].get(), mArrows[3].get(), mMicBox.get() })
        c->setVisible (mikingOn);

    for (auto* c : std::initializer_list<juce::Component*> { mPresetTarget.get(), mSaveButton.get(), mPresetBox.get(),
                                                             mPreviewSend.get(), mPreviewSwitch.get(), mCompare.get() })
        c->setEnabled (false);

    refreshView();
    // 1.0 and 0.75 are exact in a float, so == works for a scale set to those values; any other
    // scale takes the 50 per cent picture.
    mBackground = img (mScale == 1.0f ? "backgroundkr404_vendory_png"
                       : mScale == 0.75f ? "backgroundkr404_vendory_75_png" : "backgroundkr404_vendory_50_png");
    // The picture's size is the window's size. A change of size makes JUCE call resized(), which
    // uses children without null checks, so this has to stay last.
    setSize (mBackground.getWidth(), mBackground.getHeight());
}

// State 1 shows the model controls, state 0 lays the large veil, and the linked state 2 does
// neither. The arrows, both veils and knob 4 are used unchecked, so they must exist before the
// first call.
void KRVendoryComponent::applyPowerAmpState (int state)
{
    const bool on = state == 1;
    mAmpPicture->setVisible (on);
    mModels->setVisible (on);
    mArrows[0]->setVisible (on);
    mArrows[1]->setVisible (on);
    mLargeVeil->setVisible (state == 0);

    uint8_t changed = 0;
    const float model = getParameter (2, changed, false, selectorScreen);

    if (on)
    {
        // Models below 4 get the small veil in place of knob 4, the presence: value 3 hides the
        // knob, value 4 shows it.
        mSmallVeil->setVisible (model < 4.0f);
        knob (4)->setVisible (model >= 4.0f);
    }
    else
    {
        // At state 0 the large veil already spans this area, y 84 to 696 against 292 to 388.
        mSmallVeil->setVisible (false);
    }
}

void KRVendoryComponent::showWelcome()
{
    showWelcomeNotice (StoreMiniEditorParts::welcomeOpening()
                           + "\n\nThis mode has the following limitations:"
                           + "\n- Low Cut, EQ, Exciter and Compressor effects are inactive."
                           + "\n- You can only test one cabinet and one microphone at a time."
                           + "\n\nHave a nice visit !",
                       new EditorModalComponentManager (this, 0));
}

//==============================================================================
void KRVendoryComponent::selectFirstCategory()
{
    refreshCategoryView();
}

// Brings the cabinet area, the category and the page in line with the controller, which is read
// anew on each call.
void KRVendoryComponent::refreshView()
{
    uint8_t changed = 0;
    mCabPicture->setVisible (getParameter (7, changed, false, selectorScreen) != 0.0f);

    const bool hasPreview = mController != nullptr && mController->getPreviewCabinetName().isNotEmpty();
    mCabPreviewLabel->setVisible (hasPreview);
    mArrows[2]->setVisible (hasPreview);
    mArrows[3]->setVisible (hasPreview);

    if (hasPreview)
        loadPreviewCabinet();
    else
        mCabPicture->setImage ({});

    // Only with no row selected, so that a category the user chose survives a refresh.
    if (mCategoryList->getSelectedRow() < 0)
        selectFirstCategory();

    showCabinetPage (mPageIndex, false);
    repaint();
}

//==============================================================================
void KRVendoryComponent::resized()
{
    // Read again, since the size setting may have changed after the last layout.
    if (mController != nullptr)
        mScale = mController->mGuiSize;

    mBackground = img (mScale == 1.0f ? "backgroundkr404_vendory_png"
                       : mScale == 0.75f ? "backgroundkr404_vendory_75_png" : "backgroundkr404_vendory_50_png");
    // JUCE calls resized() again only if the size really changes, so this inner call does not go
    // on for ever. A window given another size is put back to the picture's.
    setSize (mBackground.getWidth(), mBackground.getHeight());

    if (const auto& online = mOnline->getImage(); online.isValid())
        setImageBoundsScaled (mOnline.get(), 1637, 3, online);

    setChildScaleAndBounds (mMeters[0].get(), 133, 362, 28, 204);
    setChildScaleAndBounds (mMeters[1].get(), 184, 362, 28, 204);
    setChildScaleAndBounds (mMeters[2].get(), 1689, 362, 28, 204);
    setChildScaleAndBounds (mMeters[3].get(), 1740, 362, 28, 204);

    // The value boxes are the editor's: tall enough for their font at every scale.
    for (const auto& row : knobRows)
        if (auto* slider = knob (row.number))
        {
            // Wide knobs, 35 and 36, take 86 by 116 with a larger value box, the others 68 by 104,
            // all before scaling.
            if (row.range.wide)
                setSliderBoundsScaled (slider, row.x, row.y, 86, 116, 72, 22, 82, 20);
            else
                setSliderBoundsScaled (slider, row.x, row.y, 68, 104, 56, 22, 68, 20);
        }

    setZoomedImageBounds (mCompare.get(), 118, 104, 1.0f);
    setZoomedImageBounds (mPresetTarget.get(), 118, 184, 1.0f);
    setZoomedImageBounds (mSaveButton.get(), 120, 260, 1.0f);
    setBoundsScaled (mPresetBox.get(), 104, 222, 136, 20);
    setImagesButtonBounds (mPowerAmpOnOff.get(), 295, 104);
    setZoomedImageBounds (mPentode.get(), 306, 519, 1.0f);
    setBoundsScaled (mLargeVeil.get(), 270, 84, 96, 612);
    setBoundsScaled (mSmallVeil.get(), 270, 292, 96, 96);
    setBoundsScaled (mModels.get(), 394, 250, 168, 22);
    setLabelBoundsScaled (mCabPreviewLabel.get(), 394, 460, 168, 22, 22);
    setBoundsScaled (mMicBox.get(), 394, 640, 168, 22);
    setZoomedImageBounds (mArrows[0].get(), 392, 174, 1.0f);
    setZoomedImageBounds (mArrows[1].get(), 546, 174, 1.0f);
    setZoomedImageBounds (mArrows[2].get(), 392, 562, 1.0f);
    setZoomedImageBounds (mArrows[3].get(), 546, 562, 1.0f);

    // Model 1's picture sets the area for every model, so the layout does not shift with the model
    // shown; 0.85 shrinks a 200 pixel width to 170 before the screen scale.
    const auto model1 = powerAmpPicture (1);
    setBoundsScaled (mAmpPicture.get(), 420, 124, juce::roundToInt (model1.getWidth() * 0.85f), juce::roundToInt (model1.getHeight() * 0.85f));

    // An empty image has no size to lay out by, so a fixed 142 by 124 keeps the place until there
    // is a microphone picture.
    if (const auto& mic = mMicPicture->getImage(); mic.isValid())
        setImageBoundsScaled (mMicPicture.get(), 412, 510, mic);
    else
        setBoundsScaled (mMicPicture.get(), 412, 510, 142, 124);

    setBoundsScaled (mMikingVeil.get(), 1040, 584, 586, 110);
    setBoundsScaled (mFourthVeil.get(), 1434, 584, 100, 110);
    setMicPositionerBounds (mMicPositioner.get(), 1072, 122, 521, 405);
    setImagesButtonBounds (mMikingOnOff.get(), 1110, 554);

    // The switches' and panels' captions are as tall as the screen's smallest text at every scale.
    mPanelCaptions.layOut (*this, KRPanelCaptions::textHeight);
    mCompare->setCaptionHeight (KRPanelCaptions::textHeight * mScale);
    mPowerAmpOnOff->setCaptionHeight (KRPanelCaptions::textHeight * mScale);
    mMikingOnOff->setCaptionHeight (KRPanelCaptions::textHeight * mScale);
    setZoomedImageBounds (mFrontBack.get(), 1274, 610, 1.0f);
    setZoomedImageBounds (mVendoryButton.get(), 1647, 231, 1.0f);
    setZoomedImageBounds (mPreviewSwitch.get(), 1705, 124, 1.0f);
    setZoomedImageBounds (mPreviewSend.get(), 1667, 167, 1.0f);
    updatePreviewCabinetInfo();

    layoutStorePage();
}

void KRVendoryComponent::paint (juce::Graphics& g)
{
    // The store goes first; the badge and the frame are painted over it, and JUCE then draws the
    // child components on top.
    paintStore (g);

    const char* badge = nullptr;
    const bool orrel = mController != nullptr && mController->mProductType.load() == 6;

    // Each of these scales has its own badge, drawn at its natural size with only the position
    // scaled; at another scale no badge is drawn.
    if (mScale == 1.0f)        badge = orrel ? "corvane_orrel_label_xl_png" : "corvane_kr404_label_xl_png";
    else if (mScale == 0.75f)  badge = orrel ? "corvane_orrel_label_m_png" : "corvane_kr404_label_m_png";
    else if (mScale == 0.5f)   badge = orrel ? "corvane_orrel_label_s_png" : "corvane_kr404_label_s_png";

    if (badge != nullptr)
        if (const auto picture = img (badge); picture.isValid())
            g.drawImageAt (picture, scaled (152), scaled (12));

    // One frame picture serves all scales, so its size is scaled as well as its corner: 382, 106
    // becomes 191, 53 at half size.
    if (mSelectionFrame.isValid())
        g.drawImage (mSelectionFrame, scaled (382), scaled (106), scaled (mSelectionFrame.getWidth()),
                     scaled (mSelectionFrame.getHeight()), 0, 0, mSelectionFrame.getWidth(), mSelectionFrame.getHeight());
}
