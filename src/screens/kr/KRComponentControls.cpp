// The editor's controls: created once, in their z-order, each loaded from the
// mirror without notification, then the first visibility pass.
#include "screens/kr/KRComponent.h"

#include "screens/kr/KRDisplayTables.h"
#include "screens/kr/KRPanelCaptions.h"

#include "device/MainTraitement.h"
#include "device/NameTables.h"
#include "device/ParameterTables.h"
#include "ui/CaptionedButtons.h"
#include "ui/CorvaneComboBox.h"
#include "ui/CorvaneDrawableButton.h"
#include "ui/CorvaneHideComponent.h"
#include "ui/CorvaneImagesButton.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/CorvaneSlider.h"
#include "ui/CorvaneVUMeter.h"
#include "ui/UiResources.h"
#include "web/StoreSession.h"

#include <map>

namespace
{
    juce::Image picture (const juce::String& name)
    {
        return UiResources::getImage (name.toRawUTF8());
    }

    // Puts "_pushed" before the ending: "onofflnk_on_png" becomes "onofflnk_on_pushed_png". A name
    // without "_png" is kept whole and gets the new ending added.
    juce::Image pushedPicture (const juce::String& name)
    {
        return picture (name.upToLastOccurrenceOf ("_png", false, false) + "_pushed_png");
    }

    // The position in each list is the state value. Here 2 is the link state; miking and EQ have
    // more than one "on" mode, so their link state is 3.
    const juce::StringArray onOffLink { "onofflnk_off_png", "onofflnk_on_png", "onofflnk_lnk_png" };
    const juce::StringArray mikingOnOffLink { "onofflnk_off_png", "onofflnk_on_png", "onofflnk_on_png",
                                              "onofflnk_lnk_png", "onofflnk_on_png", "onofflnk_on_png" };
    const juce::StringArray eqOnOffLink { "onofflnk_off_png", "onofflnk_on_png", "onofflnk_on_png", "onofflnk_lnk_png" };

    // Builds the same order of states for a strip button from the stem of its picture names: "cmp"
    // with 3 states gives cmp_off_png, cmp_on_png and cmp_lnk_png.
    juce::StringArray stripPictures (const juce::String& stem, int numStates)
    {
        const auto off = stem + "_off_png", on = stem + "_on_png", link = stem + "_lnk_png";

        if (numStates == 6)
            return { off, on, on, link, on, on };

        if (numStates == 4)
            return { off, on, on, link };

        return { off, on, link };
    }

    /** The mixer strip's, chain switches', section switches' and compare switch's captions:
        their pictures carry no letters. */
    juce::String captionOf (const juce::String& buttonName)
    {
        // The keys must match the component names passed to addTwoState and addMultiState. A name
        // that isn't listed gives an empty caption, and those methods then create the plain button
        // class.
        static const std::map<juce::String, const char*> captions {
            { "Amp A", "AMP" }, { "Amp B", "AMP" }, { "Miking A", "MIC" }, { "Miking B", "MIC" },
            { "Solo A", "SOLO" }, { "Solo B", "SOLO" }, { "LC A", "CUT" }, { "LC B", "CUT" },
            { "EQ A", "EQ" }, { "EQ B", "EQ" }, { "Exc A", "EXC" }, { "Exc B", "EXC" },
            { "Comp A", "COMP" }, { "Comp B", "COMP" }, { "Mute A", "MUTE" }, { "Mute B", "MUTE" },
            { "Spkr Mic OnOff", "SPKR" }, { "Post FX OnOff", "FX" }, { "Compare", "CMP" },
            { "Power Amp OnOff", "ON" }, { "Miking OnOff", "ON" }, { "LowCut OnOff", "ON" },
            { "EQ OnOff", "ON" }, { "Exciter OnOff", "ON" }, { "Comp OnOff", "ON" },
        };

        const auto found = captions.find (buttonName);
        return found != captions.end() ? juce::String (found->second) : juce::String();
    }

    const char* ledPicture (int index)
    {
        return index == 0 ? "led_red_on_png" : index < 5 ? "led_orange_on_png" : "led_green_on_png";
    }
}

//==============================================================================
CorvaneSlider* KRComponent::addKnob (std::unique_ptr<CorvaneSlider>& member, const juce::String& name, int number,
                                     int selector, bool withNumParam)
{
    // Creates a knob, owned by the member, and returns a plain pointer for further setup. The
    // number doubles as the row of the parameter table, which supplies range, default and unit, so
    // it must be a valid index.
    member = std::make_unique<CorvaneSlider> (name, number);
    auto& s = *member;
    const auto& row = kr404ParameterTable[(size_t) number];
    const bool wideBox = number == 35 || number == 36;
    s.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    s.setTextBoxStyle (juce::Slider::TextBoxBelow, false, wideBox ? 36 : 28, 10);
    s.setColour (juce::Slider::thumbColourId, juce::Colour (0xffffffff));
    s.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0x7fffffff));
    s.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
    s.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x66000000));
    s.setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0xff000000));
    s.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff000000));
    // The range has to be in place before the value is loaded: a juce::Slider clamps its value to
    // its range, and loadSliderValue counts from the minimum.
    s.setRange (row.minimum, row.maximum, row.interval);
    s.setDefaultValue (row.defaultValue);
    s.setTextValueSuffix (row.unit);

    // The strip's knobs pass false: each stays with one instance, so it gets no number property
    // and no entry in sliderRows, which both belong to knobs of the current instance.
    if (withNumParam)
        s.getProperties().set (CorvaneEditorComponent::parameterNumberProperty, number);

    s.addListener (this);
    addAndMakeVisible (s);
    loadSliderValue (s, number, selector);

    // The row holds a bare pointer to the knob. Creating the same knob a second time would destroy
    // the first one and leave its row dangling.
    if (withNumParam)
        sliderRows.push_back ({ number, &s });

    return &s;
}

// A knob whose minimum is -12 shows 3 when the reported value is 15. No notification is sent, so
// loading a knob doesn't go out again as an edit through sliderValueChanged.
void KRComponent::loadSliderValue (CorvaneSlider& slider, int number, int selector)
{
    // The unit's values are unsigned and count from the knob's minimum.
    slider.setValue (slider.getMinimum() + shown (number, selector, false), juce::dontSendNotification);
}

// The caption table decides the class: a listed name gets a button made with its caption. Each
// added button goes on top of the ones before it, so the order of the calls is the z-order.
CorvaneDrawableButton* KRComponent::addTwoState (std::unique_ptr<CorvaneDrawableButton>& member, const juce::String& name)
{
    if (const auto caption = captionOf (name); caption.isNotEmpty())
        member = std::make_unique<CaptionedDrawableButton> (name, caption);
    else
        member = std::make_unique<CorvaneDrawableButton> (name);

    member->addListener (this);
    addAndMakeVisible (*member);
    return member.get();
}

// Creates a button whose value is a state from 0 to numStates - 1. The pictures cover all states,
// while the cycle lists those a click can reach: miking has 6 states, but instance A's cycle is 0
// and 1.
CorvaneImagesButton* KRComponent::addMultiState (std::unique_ptr<CorvaneImagesButton>& member, const juce::String& name,
                                                 int numStates, const juce::StringArray& pictures,
                                                 const juce::Array<int>& cycle, int number, int selector)
{
    if (const auto caption = captionOf (name); caption.isNotEmpty())
        member = std::make_unique<CaptionedImagesButton> (name, caption);
    else
        member = std::make_unique<CorvaneImagesButton> (name);

    auto& b = *member;
    b.setName (name);
    b.setNumStates (numStates);

    for (int state = 0; state < numStates; ++state)
    {
        // This name is the picture's and hides the button's. It is compared with onOffLink[2]
        // below, so only the chain's section switches change their caption; the strip buttons use
        // link pictures of their own.
        const auto& name = pictures[state];
        const bool samePressed = name.startsWith ("switch_");
        b.setStateImages (state, picture (name), picture (name), samePressed ? picture (name) : pushedPicture (name));

        // A section switch says LINK while it follows the other instance.
        if (auto* captioned = dynamic_cast<CaptionedImagesButton*> (&b); captioned != nullptr && name == onOffLink[2])
            captioned->setStateCaption (state, "LINK");
    }

    b.setCycleStates (cycle);
    const int value = (int) shown (number, selector, false);
    // A value outside the states is shown as state 0: with 3 states, 2 is taken as it is and 5
    // gives 0.
    b.setValue (juce::isPositiveAndBelow (value, numStates) ? value : 0, juce::dontSendNotification);
    b.addListener (this);
    addAndMakeVisible (b);
    return &b;
}

CorvaneComboBox* KRComponent::addCombo (std::unique_ptr<CorvaneComboBox>& member, const juce::String& name,
                                        bool folderMode, juce::PopupParam* param)
{
    member = std::make_unique<CorvaneComboBox> (name, folderMode, param, false);
    auto& c = *member;
    c.setEditableText (false);
    c.setJustificationType (juce::Justification::centredLeft);
    c.setTextWhenNothingSelected ({});
    c.setTextWhenNoChoicesAvailable ("(no choices)");
    c.addListener (this);
    addAndMakeVisible (c);
    return &c;
}

juce::Label* KRComponent::addLabel (std::unique_ptr<juce::Label>& member, const juce::String& name, const juce::String& text)
{
    member = std::make_unique<juce::Label> (name, text);
    addAndMakeVisible (*member);
    return member.get();
}

// A cover is created hidden, and the first state pass decides whether it shows. Where they
// overlap, it lies over the controls added before it and under those added after it.
void KRComponent::addCover (Cover c)
{
    covers[(size_t) c] = std::make_unique<CorvaneHideComponent> (juce::Colour (0xff808080), 0.5f);
    covers[(size_t) c]->setName ("cover " + juce::String ((int) c));
    addChildComponent (*covers[(size_t) c]);
}

// Chooses the pictures by the button's properties, or by pointer for saveButton and presetTarget.
// Properties and members must therefore be set before the call; a button that matches nothing
// keeps the look it has.
void KRComponent::setButtonSkin (juce::Button* button)
{
    auto* b = dynamic_cast<CorvaneDrawableButton*> (button);

    if (b == nullptr)
        return;

    auto four = [b] (const char* off, const char* on, const char* offDown, const char* onDown)
    {
        b->setToggleImages (picture (off), picture (on), picture (offDown), picture (onDown));
    };

    const auto& props = b->getProperties();
    const auto* numParam = props.getVarPointer (CorvaneEditorComponent::parameterNumberProperty);
    // Without the -1, a button that has no number would read as parameter 0 and get the speaker
    // and microphone switch's pictures.
    const int number = numParam != nullptr ? (int) *numParam : -1;

    if (number == 0)                         four ("spkrmic_off_png", "spkrmic_on_png", "spkrmic_off_pushed_png", "spkrmic_on_pushed_png");
    else if (number == 6 || number == 13)    b->setOnOffImages (picture ("switch_v_down3_png"), picture ("switch_v_up3_png"));
    else if (number == 17)                   four ("postfx_off_png", "postfx_on_png", "postfx_off_pushed_png", "postfx_on_pushed_png");
    else if (number == 20 || number == 7)    b->setOnOffImages (picture ("switch_h_left3_png"), picture ("switch_h_right3_png"));
    else if ((int) props["Compare"] == 1)    four ("compare_off_png", "compare_on_png", "compare_off_pushed_png", "compare_pushed_png");
    else if (b == saveButton.get())          four ("save1_png", "save1_png", "save2_png", "save2_png");
    else if (props.contains ("CabType"))
    {
        static const char* const names[3][2] = { { "menu_guitar_off_png", "menu_guitar_png" },
                                                 { "menu_bass_off_png", "menu_bass_png" },
                                                 { "menu_user_off_png", "menu_user_png" } };
        const int t = juce::jlimit (0, 2, (int) props["CabType"]);
        b->setOnOffImages (picture (names[t][0]), picture (names[t][1]));
    }
    else if (b == presetTarget.get())        four ("button_computer_png", "button_corvane_png", "button_computer_pressed_png", "button_corvane_pressed_png");
    else if ((int) props["mQuickPreviewSendButton"] == 1)
        four ("btnsendpreview_png", "btnsendpreview_png", "btnsendpreview_pressed_png", "btnsendpreview_pressed_png");
}

//==============================================================================
void KRComponent::createControls()
{
    setBufferedToImage (true);
    // Set before the controls are created, because it chooses between the A and B click cycles of
    // the section switches. Anything but 0 counts as instance B.
    mCurrentInstance = mController->mCurrentInstance.load() != 0 ? 1 : 0;
    mLoggedOutPicture = picture ("online1_png");
    mLoggedInPicture = picture ("online2_png");

    // 1-2. Input and preset bar
    auto* input = addKnob (inputVolume, "input volume", 35, currentInstance);

    if (mController->mProductType.load() == 6)
    {
        // Product type 6 replaces the table's range with 0 to 20. The value must be loaded again
        // afterwards, as the first load was counted from the old minimum and clamped to the old
        // range.
        input->setRange (0.0, 20.0, 1.0);
        input->setDefaultValue (0.0);
        loadSliderValue (*input, 35, currentInstance);
    }

    // These calls set the z-order. The state pass has to stay last, because it uses controls made
    // in the steps before it, such as distance, frontBack and micLabelA.
    createPresetBar();
    createPowerAmp();
    createCabinetAndMiking();
    createSections();
    createMixerStrip();
    mPanelCaptions.add (*this, KRPanelCaptions::editor());

    setLookAndFeel (&getCorvaneLookAndFeel());
    runInitialStatePass();
}

void KRComponent::createPresetBar()
{
    addCombo (presetCombo, "Preset Combo Box", true, mPresetPopupParam.get());
    // The property is set first, since setButtonSkin recognises the compare button by it.
    addTwoState (compare, "Compare")->getProperties().set ("Compare", 1);
    setButtonSkin (compare.get());
    addTwoState (presetTarget, "Preset Target Button");
    setButtonSkin (presetTarget.get());
    // Set without notification: the click handler would load the current preset file when the
    // toggle goes to 0.
    presetTarget->setToggleState (mController->mPresetDeviceMode.load() != 0, juce::dontSendNotification);
    addTwoState (saveButton, "Save Button");
    setButtonSkin (saveButton.get());
    refreshPresetCombo (juce::dontSendNotification);

    onlineComponent = std::make_unique<juce::ImageComponent> ("Online Component");
    onlineComponent->setImage (gStoreLoggedIn.load() != 0 ? mLoggedInPicture : mLoggedOutPicture);
    addAndMakeVisible (*onlineComponent);

    for (auto& meter : inputMeters)
    {
        meter = std::make_unique<CorvaneVUMeter> (CorvaneVUMeter::signalMeter, 10);
        meter->setLayout (20, 0);

        for (int i = 0; i < 10; ++i)
            meter->setLedImage (i, picture (ledPicture (i)));

        addAndMakeVisible (*meter);
    }
}

void KRComponent::createPowerAmp()
{
    addKnob (powerAmpVolume, "power amp volume", 3, currentInstance);
    addKnob (presence, "Power Amp Presence", 4, currentInstance);
    addKnob (depth, "Power Amp Depth", 5, currentInstance);
    addTwoState (pentode, "Power Amp Pentode Switch")->getProperties().set (CorvaneEditorComponent::parameterNumberProperty, 6);
    setButtonSkin (pentode.get());
    pentode->setValue (shown (6, currentInstance, false) > 0 ? 1.0 : 0.0, juce::dontSendNotification);

    addCombo (powerAmpModels, "Power Amp Models", false, nullptr);

    // The leading :: picks the table of model names; without it the name means the combo, a member
    // of this class. Ids are model + 1, because JUCE keeps id 0 for "nothing selected".
    for (int m = 0; m < (int) ::powerAmpModels.size(); ++m)
        powerAmpModels->addItem (::powerAmpModels[(size_t) m].name, m + 1);

    const int model = (int) shown (2, currentInstance, false);

    // Model 2 selects id 3, and a model above 7 ends at id 8. A negative one selects nothing, and
    // setPowerAmpPicture then receives -1.
    if (model >= 0)
        powerAmpModels->setSelectedId (juce::jmin (8, model + 1), juce::dontSendNotification);

    pwAmpMenu = std::make_unique<juce::ImageComponent> ("pwAmpMenuComponent");
    pwAmpMenu->addMouseListener (this, false);
    addAndMakeVisible (*pwAmpMenu);
    setPowerAmpPicture (powerAmpModels->getSelectedId() - 1);

    // Both covers come before the on/off switch, so the switch lies above them and can still be
    // clicked while the section is covered.
    addCover (powerAmpCover);
    addCover (presenceCover);
    addMultiState (powerAmpOnOff, "Power Amp OnOff", 3, onOffLink, mCurrentInstance != 0 ? mSectionStatesB : mSectionStatesA,
                   1, currentInstance);
}

void KRComponent::createCabinetAndMiking()
{
    const int cabTypes[] = { 0, 1, 2 };
    std::unique_ptr<CorvaneDrawableButton>* cabButtons[] = { &guitarSelect, &bassSelect, &userSelect };
    const char* cabNames[] = { "Guitar Select", "Bass Select", "User Select" };

    for (int t : cabTypes)
    {
        auto* b = addTwoState (*cabButtons[t], cabNames[t]);
        // The CabType value is the type number that onCabTypeClicked receives, and it must be
        // there before setButtonSkin chooses the pictures. The shared radio group lets one of the
        // three be on at a time.
        b->getProperties().set ("CabType", t);
        b->setTriggeredOnMouseDown (true);
        b->setRadioGroupId (2);
        setButtonSkin (b);
    }

    micPositioner = std::make_unique<MicPositioner>();
    micPositioner->addListener (this);
    addAndMakeVisible (*micPositioner);

    const auto interfaceFont = UiResources::getFont (UiResources::regularTypeface, 36.0f);

    for (auto* label : { addLabel (quickPreviewLabel, "QuickPreview", "QuickPreview"), addLabel (linkLabel, "Link", "Link") })
    {
        label->setFont (interfaceFont);
        label->setColour (juce::Label::textColourId, juce::Colour (0xffff0000));
        label->setJustificationType (juce::Justification::centredTop);
        label->setVisible (false);
    }

    addLabel (userNameLabel, "UserName", {});
    userNameLabel->setFont (interfaceFont.withHeight (32.0f * mScale));
    userNameLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    userNameLabel->setJustificationType (juce::Justification::centred);
    userNameLabel->setMinimumHorizontalScale (0.85f);
    userNameLabel->setVisible (false);

    cabMenu = std::make_unique<juce::ImageComponent> ("cabMenuComponent");
    cabMenu->addMouseListener (this, false);
    addAndMakeVisible (*cabMenu);

    addCombo (cabBox, "Cab Box", false, &mUserImpulsePopupParam);
    cabBox->setRootFolder (mController->getUserImpulseFolder());

    addLabel (cabPreviewLabel, "Cab Preview Label", "No cab");
    cabPreviewLabel->setFont (UiResources::getFont (UiResources::regularTypeface, 22.0f));
    cabPreviewLabel->setColour (juce::Label::backgroundColourId, juce::Colours::white);
    cabPreviewLabel->setColour (juce::Label::outlineColourId, findColour (juce::ComboBox::outlineColourId));
    cabPreviewLabel->setColour (juce::Label::textColourId, juce::Colours::black);
    cabPreviewLabel->setJustificationType (juce::Justification::centredLeft);
    cabPreviewLabel->setMinimumHorizontalScale (0.9f);
    cabPreviewLabel->setVisible (false);

    micMenu = std::make_unique<juce::ImageComponent> ("micMenuComponent");
    micMenu->addMouseListener (this, false);
    addAndMakeVisible (*micMenu);

    addCombo (micBox, "Mic Box", false, nullptr);
    refreshMicCombo (true);
    const int microphone = (int) shown (10, currentInstance, false);

    if (microphone >= 0)
    {
        // Parameter 10 counts from 0 and the ids from 1, with 8 as the limit. The positioner gets
        // the microphone's index back as id - 1, although the method it is passed to speaks of a
        // cabinet slot.
        micBox->setSelectedId (juce::jmin (8, microphone + 1), juce::dontSendNotification);
        micPositioner->selectCabinetSlot (micBox->getSelectedId() - 1, mCurrentInstance);
    }

    for (int i = 0; i < 6; ++i)
    {
        // Even arrows point left and odd ones right, the order stepArrow expects. They all have
        // the same name, so a search by name finds the first one only. They don't hold a state:
        // each click is a single step.
        auto* arrow = addTwoState (arrows[(size_t) i], "Arrows");
        const auto image = picture (i % 2 == 0 ? "button_left_png" : "button_right_png");
        arrow->setClickingTogglesState (false);
        arrow->setImages (image, image, image);
    }

    addKnob (distance, "Distance Slider", 11, currentInstance);
    addKnob (center, "Center Slider", 12, currentInstance);
    addTwoState (frontBack, "FrontBack Switch")->getProperties().set (CorvaneEditorComponent::parameterNumberProperty, 13);
    setButtonSkin (frontBack.get());
    frontBack->setValue (shown (13, currentInstance, false) > 0 ? 1.0 : 0.0, juce::dontSendNotification);
    addKnob (tilmix, "Tilmix Slider", 14, currentInstance)->setValueTable (KRDisplayTables::percent().data());
    addKnob (overload, "Overload Slider", 15, currentInstance)->setValueTable (KRDisplayTables::percent().data());
    addKnob (dryWet, "DryWet Slider", 16, currentInstance)->setValueTable (KRDisplayTables::percent().data());
    addMultiState (mikingOnOff, "Miking OnOff", 6, mikingOnOffLink, mCurrentInstance != 0 ? mMikingStatesB : mMikingStatesA,
                   7, currentInstance);
    addCover (mikingCover);
    addCover (microphoneCover);
    addCover (overloadCover);
}

void KRComponent::createSections()
{
    addKnob (lowCutFreq, "LowCut Freq", 19, currentInstance)->setValueTable (KRDisplayTables::release().data());
    addCover (lowCutCover);
    // Instance A's cycle is 0 and 1; only B's contains 2, the link state, so only B can be linked
    // by clicking.
    const auto& sectionStates = mCurrentInstance != 0 ? mSectionStatesB : mSectionStatesA;
    addMultiState (lowCutOnOff, "LowCut OnOff", 3, onOffLink, sectionStates, 18, currentInstance);

    for (int band = 0; band < 5; ++band)
        addKnob (eqGain[(size_t) band], "EQ Gain " + juce::String (band + 1), 21 + band, currentInstance);

    // A left/right switch on the same parameter as the EQ's on/off. Left stands for mode 1 and
    // right for mode 2, and its clicks alternate between the two.
    addMultiState (eqCurve, "Guitar Bass EQ Switch", 4,
                   { "switch_h_left3_png", "switch_h_left3_png", "switch_h_right3_png", "switch_h_right3_png" },
                   mEqCurveStates, 20, currentInstance);
    const int eqMode = (int) shown (20, currentInstance, false);
    // addMultiState has loaded the mode as it is, and mode 3 would show the right-hand picture.
    // Modes other than 1 and 2 are therefore shown as 1.
    eqCurve->setValue (eqMode == 1 || eqMode == 2 ? eqMode : 1, juce::dontSendNotification);
    addCover (eqCover);
    // Added after eqCover, so that it stays above it, whereas the curve switch and the gain knobs
    // lie below.
    addMultiState (eqOnOff, "EQ OnOff", 4, eqOnOffLink, mCurrentInstance != 0 ? mEqStatesB : mEqStatesA, 20, currentInstance);
    // Strip buttons read a fixed instance and ignore which one is being edited. A's cycle stops at
    // off and on; B's adds 3, the EQ's link state.
    addMultiState (eqA, "EQ A", 4, { "eq_off_png", "eq_on_png", "eq_on_png", "eq_lnk_png" }, mEqStatesA, 20, instanceA);
    addMultiState (eqB, "EQ B", 4, { "eq_off_png", "eq_on_png", "eq_on_png", "eq_lnk_png" }, mEqStatesB, 20, instanceB);

    addKnob (exciterGain, "Exciter Gain", 27, currentInstance)->setValueTable (KRDisplayTables::percent().data());
    auto* freq = addKnob (exciterFreq, "Exciter Freq", 28, currentInstance);
    freq->setValueTable (KRDisplayTables::ratio().data());
    freq->setDecimals (1, 0);
    addCover (exciterCover);
    addMultiState (exciterOnOff, "Exciter OnOff", 3, onOffLink, sectionStates, 26, currentInstance);

    addKnob (compThreshold, "Comp Threshold", 30, currentInstance);
    auto* ratio = addKnob (compRatio, "Comp Ratio", 31, currentInstance);
    ratio->setValueTable (KRDisplayTables::ratio().data());
    ratio->setDecimals (1, 0);
    auto* attack = addKnob (compAttack, "Comp Attack", 32, currentInstance);
    attack->setValueTable (KRDisplayTables::attack().data());
    attack->setDecimals (1, 10);
    addKnob (compRelease, "Comp Release", 33, currentInstance)->setValueTable (KRDisplayTables::release().data());
    addKnob (compMakeUp, "Comp MakeUp", 34, currentInstance);

    compMeter = std::make_unique<CorvaneVUMeter> (CorvaneVUMeter::reductionMeter, 10);
    compMeter->setLayout (20, 0);

    for (int i = 0; i < 10; ++i)
        compMeter->setLedImage (i, picture ("led_comp_on_png"));

    addAndMakeVisible (*compMeter);
    addCover (compressorCover);
    addMultiState (compOnOff, "Comp OnOff", 3, onOffLink, sectionStates, 29, currentInstance);

    addKnob (outputVolume, "output volume", 36, currentInstance);

    addTwoState (vendory, "Vendory Button");
    // A click doesn't toggle this button; onStoreButton does the work and may end without entering
    // the store.
    vendory->setClickingTogglesState (false);
    vendory->setImages (picture ("vendory_off_png"), picture ("vendory_off_png"), picture ("vendory_off_pushed_png"));
    // It carries number 7 but stands for preview on or off, not for the mode. Its state isn't
    // loaded here; the end of runInitialStatePass sets it.
    addTwoState (previewSwitch, "Preview Switch")->getProperties().set (CorvaneEditorComponent::parameterNumberProperty, 7);
    setButtonSkin (previewSwitch.get());
    // Both setButtonSkin and buttonClicked know this button by the property and not by its
    // pointer.
    addTwoState (previewSend, "Preview Send Button")->getProperties().set ("mQuickPreviewSendButton", 1);
    setButtonSkin (previewSend.get());
    addCover (spareCover1);
    addCover (spareCover2);

    addTwoState (spkrMic, "Spkr Mic OnOff")->getProperties().set (CorvaneEditorComponent::parameterNumberProperty, 0);
    setButtonSkin (spkrMic.get());
    spkrMic->setValue (shown (0, currentInstance, false) > 0 ? 1.0 : 0.0, juce::dontSendNotification);
    addTwoState (postFx, "Post FX OnOff")->getProperties().set (CorvaneEditorComponent::parameterNumberProperty, 17);
    setButtonSkin (postFx.get());
    postFx->setValue (shown (17, currentInstance, false) > 0 ? 1.0 : 0.0, juce::dontSendNotification);

    for (auto& meter : outputMeters)
    {
        meter = std::make_unique<CorvaneVUMeter> (CorvaneVUMeter::signalMeter, 10);
        meter->setLayout (20, 0);

        for (int i = 0; i < 10; ++i)
            meter->setLedImage (i, picture (ledPicture (i)));

        addAndMakeVisible (*meter);
    }

    const auto labelFont = UiResources::getFont (UiResources::regularTypeface, 10.0f);
    // The names below must keep this order, as the loop pairs them by index. The labels start
    // empty, and mouse clicks on them are passed to the editor as well.
    std::unique_ptr<juce::Label>* instanceLabels[] = { &cabLabelA, &micLabelA, &cabLabelB, &micLabelB };
    const char* labelNames[] = { "Cab Label A", "Mic A label", "Cab Label B", "Mic B label" };

    for (int i = 0; i < 4; ++i)
    {
        auto* label = addLabel (*instanceLabels[i], labelNames[i], {});
        label->setLookAndFeel (&getCorvaneLookAndFeel());
        label->setFont (labelFont);
        label->setColour (juce::Label::backgroundColourId, juce::Colour (0x00ffffff));
        label->setColour (juce::Label::outlineColourId, juce::Colour (0x00ffffff));
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setJustificationType (juce::Justification::centredLeft);
        label->setMinimumHorizontalScale (0.85f);
        label->addMouseListener (this, false);
    }
}

void KRComponent::createMixerStrip()
{
    // The last argument keeps these knobs out of sliderRows. Parameter 36 also has a knob in the
    // chain, which follows the current instance, while these two stay with A and B.
    addKnob (outputVolumeL, "output volume L", 36, instanceA, false);
    addKnob (outputVolumeR, "output volume R", 36, instanceB, false);
    addKnob (panL, "pan L", 37, instanceA, false);
    addKnob (panR, "pan R", 37, instanceB, false);

    // The picture for on and pressed is passed in full because it breaks the pattern of the
    // others: "mutenew_pushed_png" has no "on" in it.
    auto toggle = [this] (std::unique_ptr<CorvaneDrawableButton>& member, const char* name, const char* stem, const char* onPushed)
    {
        auto* b = addTwoState (member, name);
        const juce::String s (stem);
        b->setToggleImages (picture (s + "_off_png"), picture (s + "_on_png"), picture (s + "_off_pushed_png"), picture (onPushed));
    };

    toggle (muteA, "Mute A", "mutenew", "mutenew_pushed_png");
    toggle (muteB, "Mute B", "mutenew", "mutenew_pushed_png");
    toggle (soloA, "Solo A", "solo", "solo_pushed_png");
    toggle (soloB, "Solo B", "solo", "solo_pushed_png");

    addMultiState (compA, "Comp A", 3, stripPictures ("cmp", 3), mSectionStatesA, 29, instanceA);
    addMultiState (compB, "Comp B", 3, stripPictures ("cmp", 3), mSectionStatesB, 29, instanceB);
    addMultiState (ampA, "Amp A", 3, stripPictures ("poweramp", 3), mSectionStatesA, 1, instanceA);
    addMultiState (ampB, "Amp B", 3, stripPictures ("poweramp", 3), mSectionStatesB, 1, instanceB);
    addMultiState (mikingA, "Miking A", 6, stripPictures ("miking", 6), mMikingStatesA, 7, instanceA);
    addMultiState (mikingB, "Miking B", 6, stripPictures ("miking", 6), mMikingStatesB, 7, instanceB);
    addMultiState (lcA, "LC A", 3, stripPictures ("cut", 3), mSectionStatesA, 18, instanceA);
    addMultiState (lcB, "LC B", 3, stripPictures ("cut", 3), mSectionStatesB, 18, instanceB);
    addMultiState (excA, "Exc A", 3, stripPictures ("exc", 3), mSectionStatesA, 26, instanceA);
    addMultiState (excB, "Exc B", 3, stripPictures ("exc", 3), mSectionStatesB, 26, instanceB);
}

//==============================================================================
void KRComponent::runInitialStatePass()
{
    // This pass turns the loaded values into visibility. Parameter 0 counts as on from 0.5
    // upwards, and when it is off both the amp and the cabinet controls are hidden.
    const float simuOn = shown (0, currentInstance, false);
    // The amp's menu needs exactly 1: the link state 2 hides it, just as off does.
    const bool ampActive = (int) shown (1, currentInstance, false) == 1 && simuOn >= 0.5f;

    for (juce::Component* c : { (juce::Component*) pwAmpMenu.get(), (juce::Component*) powerAmpModels.get(),
                                (juce::Component*) arrows[0].get(), (juce::Component*) arrows[1].get() })
        c->setVisible (ampActive);

    // Adding 0.5 before the cast rounds to the nearest whole number: 49.6 gives 50 and not 49.
    micPositioner->setDistancePercent ((int) (distance->getValue() + 0.5));
    micPositioner->setPositionPercent ((int) (center->getValue() + 0.5));
    micPositioner->setBackView (! frontBack->getToggleState());

    const int mode = (int) shown (7, currentInstance, false);
    // Modes 1, 2, 4 and 5 count as active; 0 is off and 3 is linked.
    const bool mikingActive = mode != 3 && mode != 0 && simuOn >= 0.5f;

    for (juce::Component* c : { (juce::Component*) arrows[2].get(), (juce::Component*) arrows[3].get(),
                                (juce::Component*) cabBox.get(), (juce::Component*) cabMenu.get() })
        c->setVisible (mikingActive);

    getCover (mikingCover)->setVisible (! mikingActive);
    updateMicPositioner();

    mCabinetModeShown = mode;
    // Stays -1 when the mode names no stored cabinet, as in modes 0, 3 and 4, and fillCabCombo
    // then gets that value.
    int slot = -1;

    if (mode == 1)
    {
        slot = (int) shown (8, currentInstance, false);
        // Mode 1 serves both guitar and bass cabinets, so the type has to come from the flag of
        // the slot.
        mCabTypeShown = bassFlagOfSlot (slot);
    }
    else if (mode == 2)
    {
        mCabTypeShown = 2;
        // User cabinets are selected from 200 upwards: slot 3 becomes 203, as in onCabTypeClicked.
        slot = (int) shown (9, currentInstance, false) + 200;
    }

    setCabTypeButtons (mCabTypeShown);

    for (auto* b : { guitarSelect.get(), bassSelect.get(), userSelect.get() })
        b->setVisible (mikingActive);

    if (mode != 5)
    {
        fillCabCombo (mCabTypeShown, juce::dontSendNotification, slot);
        updateCabPicture();
    }

    // A user cabinet has its name label in place of the microphone controls, while store mode uses
    // the microphone controls whatever the type. The label copies the combo's text, so the combo
    // has to be filled before this point.
    if (mCabTypeShown == 2 && ! isStoreMode())
    {
        showMicrophoneControls (false);
        userNameLabel->setVisible (mikingActive);
        userNameLabel->setText (cabBox->getText(), juce::dontSendNotification);
        micLabelA->setVisible (false);
        micLabelB->setVisible (false);
    }
    else if (mCabTypeShown == 0 || mCabTypeShown == 1 || isStoreMode())
    {
        showMicrophoneControls (mikingActive);
        micPositioner->setVisible (mikingActive);
        userNameLabel->setVisible (false);
        micLabelA->setVisible (mikingActive);
        micLabelB->setVisible (mikingActive);
    }

    const float fx = shown (17, currentInstance, false);
    const int eqMode = (int) shown (20, currentInstance, false);
    // Modes 1 and 2 leave the EQ uncovered if parameter 17 is on; off, linked and a negative value
    // cover it.
    getCover (eqCover)->setVisible (eqMode == 0 || eqMode == 3 || eqMode < 0 || fx < 0.5f);
    // Goes by the state of the switch, so the link state 2 counts as on here; only 0 covers the
    // amp.
    getCover (powerAmpCover)->setVisible (powerAmpOnOff->getValue() == 0.0);
    applyPresenceRule ((int) shown (2, currentInstance, false));

    const std::pair<Cover, int> sections[] = { { lowCutCover, 18 }, { exciterCover, 26 }, { compressorCover, 29 } };

    // For these three, only the value 1 together with parameter 17 uncovers the section, so a
    // linked section (2) is covered.
    for (const auto& [cover, number] : sections)
        getCover (cover)->setVisible (! ((int) shown (number, currentInstance, false) == 1 && fx >= 0.5f));

    updateSaveState();

    // The preview switch follows the unit last: a preview mode shows it on.
    const bool previewing = mode >= 4;
    // Set without notification, since a notified change would run onPreviewSwitch, which sends
    // state requests and, when going on, triggers another click.
    previewSwitch->setToggleState (previewing, juce::dontSendNotification);
    previewSend->setEnabled (previewing);

    updateBackground();
    micPositioner->repaint();
    repaint();
}
