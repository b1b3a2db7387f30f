// The arcade editor's children in drawing order, their binding to the unit's
// parameters, and where each lies at scale 1.

#include "screens/vanta/VantaArcadeComponent.h"

#include "device/MainTraitement.h"
#include "screens/vanta/EditorCart.h"
#include "screens/vanta/VantaPictures.h"
#include "ui/BackgroundSlider.h"
#include "ui/CorvaneEditorComponent.h"
#include "ui/CorvaneTextLabel.h"
#include "ui/EmbeddedArt.h"
#include "ui/PowerAmpSlider.h"
#include "ui/UiResources.h"
#include "web/StoreSession.h"

namespace
{
    // White with an alpha of 0: used as a background colour it paints nothing, so the artwork
    // behind a label, selector or text field stays visible.
    const juce::Colour transparentWhite (0x00ffffff);
    const juce::Colour lightGrey (0xffd3d3d3);
    const juce::Colour grey (0xff808080);
    const juce::Colour textGrey (0xff909090);
    const juce::Colour whiteSmoke (0xfff5f5f5);

    // The index is the room's value in parameter 26. The order must match
    // VantaPictures::roomNames, because createControls walks both tables with the same index: a
    // swap here would show one room's picture under another room's name.
    constexpr const char* roomPictures[VantaPictures::numRooms] = {
        "studio_a_png", "studio_b_png", "basement_png", "loft_png", "hall_a_png", "hall_b_png", "crypt_png", "cathedral_png"
    };
    // Loaded index by index into mMicStandImages. Entries 1 and 3 share one picture, so two
    // different stand types look the same on the screen.
    constexpr const char* standPictures[4] = { "cond_png", "dyn_2_png", "rib_png", "dyn_2_png" };
    // Positions at scale 1, indexed by the arrow's number. Even numbers point left and odd ones
    // right, and each pair shares a height: 0 and 1 at the top, 2 and 3 at 557, 4 and 5 at 673.
    constexpr int arrowX[6] = { 466, 715, 295, 673, 353, 511 };
    constexpr int arrowY[6] = { -3, -3, 557, 557, 673, 673 };
    // Keeps the name 3 pixels clear of both arrows: the left one ends at 295 + 50 = 345 and the
    // label starts at 348, then 348 + 322 = 670 stops short of the right one at 673. Moving arrow
    // 2 or 3 means changing these as well.
    constexpr int cabHoverLabelX = 348, cabHoverLabelWidth = 322;

    juce::Image img (const char* name) { return EmbeddedArt::findImage (name); }

    juce::Image fadedCopy (const juce::Image& image)
    {
        if (! image.isValid())
            return image;

        // A juce::Image shares its pixels between copies of the handle, so fading the argument
        // directly would also fade the normal picture of the button. The deep copy keeps the two
        // apart.
        auto copy = image.createCopy();
        copy.multiplyAllAlphas (0.8f);
        return copy;
    }

    void styleSelector (juce::ComboBox& box)
    {
        box.setEditableText (false);
        box.setJustificationType (juce::Justification::centredLeft);
        box.setTextWhenNothingSelected ({});
        box.setTextWhenNoChoicesAvailable ("(no choices)");
        box.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        box.setColour (juce::ComboBox::backgroundColourId, transparentWhite);
        box.setColour (juce::ComboBox::buttonColourId, lightGrey);
        box.setColour (juce::ComboBox::textColourId, juce::Colours::white);
        box.setColour (juce::ComboBox::outlineColourId, juce::Colours::white);
        box.setColour (juce::ComboBox::arrowColourId, juce::Colours::black);
    }

    std::unique_ptr<juce::Label> makeLabel (const juce::String& name, juce::Colour colour, juce::Justification where,
                                            const juce::String& text = {})
    {
        auto label = std::make_unique<juce::Label> (name, text);
        label->setColour (juce::Label::textColourId, colour);
        label->setColour (juce::Label::backgroundColourId, transparentWhite);
        label->setJustificationType (where);
        label->setFont (UiResources::getFont (UiResources::regularTypeface, 18.0f));
        return label;
    }

    // A null picture gives an empty component that draws nothing until an image is set, as for the
    // fly-case rows and the two cabinet pictures. With opaque set, JUCE skips painting what lies
    // behind, so the picture must fill its whole area.
    std::unique_ptr<juce::ImageComponent> makePicture (const juce::String& name, const char* picture, bool opaque = false)
    {
        auto component = std::make_unique<juce::ImageComponent> (name);

        if (picture != nullptr)
            component->setImage (img (picture), juce::RectanglePlacement::centred);

        component->setOpaque (opaque);
        return component;
    }

    std::unique_ptr<juce::ToggleButton> makeFilterToggle (const juce::String& name, bool on)
    {
        auto toggle = std::make_unique<juce::ToggleButton> (name);
        toggle->setColour (juce::TextButton::buttonColourId, lightGrey);
        toggle->setColour (juce::ToggleButton::textColourId, juce::Colours::white);
        toggle->setColour (0x1000206, juce::Colours::white);
        toggle->setToggleState (on, juce::dontSendNotification);
        toggle->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        return toggle;
    }
}

// Adds a child and takes ownership of it. JUCE's child list holds plain pointers, so mChildren is
// what keeps the component alive. A null parent means the screen itself. The order of the calls is
// the stacking order among children of the same parent, the latest on top.
template <typename T>
T* VantaArcadeComponent::add (std::unique_ptr<T> component, bool visible, juce::Component* parent)
{
    auto* raw = component.get();
    auto* into = parent != nullptr ? parent : this;

    if (visible)
        into->addAndMakeVisible (raw);
    else
        into->addChildComponent (raw);

    // The move comes last because it empties the argument. The raw pointer stays good when the
    // vector grows, since only the owning pointers are relocated and not the components they point
    // to.
    mChildren.push_back (std::move (component));
    return raw;
}

// The counterpart of add for controls tied to a unit parameter: mParameterControls owns them, with
// the parameter number as index. The number must lie between 0 and 49 and be used once, because a
// second control under it would destroy the first and leave its raw pointers dangling.
template <typename T>
T* VantaArcadeComponent::addBound (int number, std::unique_ptr<T> control)
{
    auto* raw = control.get();
    addAndMakeVisible (raw);
    mParameterControls[(size_t) number] = std::move (control);
    return raw;
}

CorvaneDrawableButton* VantaArcadeComponent::addButton (const juce::String& name, const char* normal, const char* over,
                                                        const char* down, const juce::String& tooltip, bool push,
                                                        bool visible, juce::Component* parent)
{
    auto button = EditorCart::makeButton (name);
    const auto up = img (normal);
    // Without a picture for the pointer being over the button, the normal one at 80% of its
    // opacity serves instead.
    button->setImages (up, over != nullptr ? img (over) : fadedCopy (up), img (down));
    button->setTooltip (tooltip);
    button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // A push button only reports its click and keeps its state. The others, such as the favourite,
    // info and cart buttons, flip their toggle state on each click before the listener hears of
    // it.
    button->setClickingTogglesState (! push);
    button->addListener (this);
    return add (std::move (button), visible, parent);
}

// Builds the screen in one pass, from the back to the front. Steps that call findChild need the
// named child to exist already, and the binding loop at the end needs every bound control with its
// range set, so new controls belong before that loop.
void VantaArcadeComponent::createControls()
{
    // JUCE keeps the rendered screen, children included, as an image and redraws only the areas
    // marked as changed, which matters with this many layered pictures.
    setBufferedToImage (true);

    for (auto& background : mBackgrounds)
    {
        // The two backgrounds are members of the class, so they bypass add and its ownership list.
        // Being added first, they lie under everything else.
        addChildComponent (background);
        // The background covers the screen and receives the mouse in its place. Listening to it
        // brings those events back to the screen's own mouse handlers.
        background.addMouseListener (this, false);
    }

    mLookAndFeel.setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    mLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colours::black);
    mLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (65, 19, 133));
    mLookAndFeel.setColour (juce::TooltipWindow::backgroundColourId, whiteSmoke.withAlpha ((juce::uint8) 0x7f));

    addButton ("Vendory Button", "vendory_off_up_png", "vendory_off_survol_png", "vendory_off_down_png",
               "Open 'La Vendory' store", true, true);
    updateStoreButtonImages();

    // The preset block
    add (makePicture ("Preset block image", "block_preset_png"), true);
    // The caption fills the block up to the selector: a label's usual side insets do not shrink
    // with the scale and would leave "PRESET" no room at S.
    add (makeLabel ("Preset block label", juce::Colours::white, juce::Justification::topLeft, "PRESET"), true)
        ->setBorderSize ({ 1, 0, 1, 0 });
    mPresetBox = addBound (38, std::make_unique<SubMenuComboBox> ("Preset Combo Box"));
    styleSelector (*mPresetBox);
    mPresetBox->addListener (this);
    addButton ("Convert", "simulation_haut_off_png", nullptr, "simulation_bas_off_png",
               "Convert to simulation preset", true, true);
    addButton ("Save Button", "save_haut_off_png", nullptr, "save_bas_off_png", "Save current preset", true, true);
    mCloseButton = addButton ("Close Rack Button", "close_png", "close_survol_png", "close_down_png", "Close rack", true, false);
    mRoomButton = addButton ("Change Room Button", "change_room_png", "change_room_png", "change_room_down_png", {}, true, true);
    // Undoes the pointing hand that addButton has just set, so it must follow that call.
    mRoomButton->setMouseCursor (juce::MouseCursor::NormalCursor);
    // The button reports to the screen twice: its click arrives through buttonClicked, while
    // pointer moves over it or its children arrive through the mouse handlers.
    mRoomButton->addMouseListener (this, true);

    // The reverb room
    add (makeLabel ("Reverb type label", juce::Colours::white, juce::Justification::centred), true);
    mRoomBox = addBound (26, std::make_unique<CorvaneComboBox> ("Reverb type ComboBox", false, nullptr, false));
    styleSelector (*mRoomBox);
    mRoomBox->addListener (this);

    for (int i = 0; i < VantaPictures::numRooms; ++i)
    {
        // Item ids start at 1 because JUCE uses 0 for "nothing selected". The id is therefore the
        // parameter value plus one.
        mRoomBox->addItem (VantaPictures::roomNames[i], i + 1);
        mRoomImages[(size_t) i] = img (roomPictures[i]);
    }

    // A negative value means there is no room to show: the selector stays unselected and
    // mBackgroundImage stays empty. Value 2 selects id 3 and takes name and picture 2, and a value
    // beyond the last room is held at the last one, so the table lookups stay in range.
    if (const int room = peekParameter (26); room >= 0)
    {
        const int id = juce::jmin (room + 1, VantaPictures::numRooms);
        mRoomBox->setSelectedId (id, juce::dontSendNotification);
        dynamic_cast<juce::Label*> (findChild ("Reverb type label"))->setText (VantaPictures::roomNames[id - 1],
                                                                               juce::dontSendNotification);
        mBackgroundImage = mRoomImages[(size_t) id - 1];
    }

    for (auto& background : mBackgrounds)
        background.setImage (mBackgroundImage, juce::RectanglePlacement::stretchToFit);

    // Both backgrounds hold the same picture at first, but only the one mVisibleBackground points
    // at is shown. The other stays hidden, ready for a cross-fade.
    mBackgrounds[mVisibleBackground].setVisible (true);

    // The fly case
    add (makePicture ("Fly case Image Component", "flycase_empty_png"), true);
    // Parent of all the mic, room and cabinet rows: they move with it, are clipped to it and
    // vanish when it is hidden. Their coordinates count from its top left corner and not from the
    // screen's.
    mFlyCaseEmpty = add (makePicture ("Fly case empty Image Component", "cache_fly_png", true), false);
    mFlyCaseInfos = add (makePicture ("Fly case infos Image Component", "description_cab_png", true), false);
    auto title = makeLabel ("Info cab title label", juce::Colours::white, juce::Justification::centred);
    auto studio = makeLabel ("Info cab studio label", textGrey, juce::Justification::centred);
    // Children of the details panel are created visible, because hiding or showing the panel
    // already does the same for them.
    add (std::move (title), true, mFlyCaseInfos);
    add (std::move (studio), true, mFlyCaseInfos);
    auto description = std::make_unique<CorvaneTextLabel> ("Info description label");
    description->setFont (UiResources::getFont (UiResources::regularTypeface, 24.0f));
    description->setColour (juce::TextEditor::textColourId, textGrey);
    description->setColour (juce::TextEditor::backgroundColourId, transparentWhite);
    add (std::move (description), true, mFlyCaseInfos);
    auto* back = addButton ("Info back button", "back_png", "back_png", "back_png", "Go back to the cabinet list",
                            true, true, mFlyCaseInfos);
    back->setOnOffImages (img ("back_png"), img ("back_png"));
    // Added after the empty case and the details panel, so it is drawn over both. The rows are
    // created later but still lie under it, since they are children of the empty case. The up and
    // down buttons follow it and stay on top.
    mFlyCaseMask = add (makePicture ("Fly case masque Image Component", "masque_fly_png"), false);
    // The mask lies over the rows, so without this it would take the clicks meant for their info
    // and favourite buttons.
    mFlyCaseMask->setInterceptsMouseClicks (false, false);
    mUpButton = addButton ("Fly case up button", "up_png", "up_survol_png", "up_clic_png", {}, true, false);
    mDownButton = addButton ("Fly case down button", "down_png", "down_survol_png", "down_clic_png", {}, true, false);

    // The cabinet
    for (auto& picture : mCabPictures)
    {
        picture = add (makePicture ("cabMenuComponent", nullptr), true);
        // Anchoring at the bottom centre makes cabinets of different heights stand on the same
        // floor line when one picture replaces another.
        picture->setImagePlacement (juce::RectanglePlacement::xMid | juce::RectanglePlacement::yBottom);
        picture->addMouseListener (this, false);
    }

    // A bare component paints nothing but still receives the mouse, which gives the cabinet a
    // fixed sensitive area whatever the size of its picture. It has to come after the two pictures
    // to lie above them, and before the arrows so that they remain clickable.
    mCabZone = add (std::make_unique<juce::Component> ("cab zone button"), true);
    mCabZone->addMouseListener (this, false);
    mCabBox = addBound (8, std::make_unique<SubMenuComboBox> ("Cab Box"));
    styleSelector (*mCabBox);
    mCabBox->addListener (this);

    // The microphone
    add (makePicture ("mic cab label image component", "cab_mic_label_png"), true);
    mMicStand = add (makePicture ("mic and stand menu Component", standPictures[0]), true);
    mMicStand->addMouseListener (this, false);
    mMicZone = add (std::make_unique<juce::Component> ("mic zone button"), true);
    mMicZone->addMouseListener (this, false);

    for (int t = 0; t < 4; ++t)
        mMicStandImages[(size_t) t] = img (standPictures[t]);

    mMicBox = addBound (13, std::make_unique<CorvaneComboBox> ("Mic Box", false, nullptr, false));
    styleSelector (*mMicBox);
    mMicBox->addListener (this);

    // The unit returns to its cabinet memory from a user impulse.
    mSimulationMode = peekParameter (7);

    // Values 1 to 5 are put back to 0 both here and in the unit, so the two agree. Any other
    // value, including a negative one, is kept as read and nothing is sent.
    if (mSimulationMode >= 1 && mSimulationMode <= 5)
    {
        mSimulationMode = 0;
        sendParameter (7, 0);
    }

    for (int a = 0; a < 6; ++a)
    {
        const bool left = a % 2 == 0;
        mArrows[(size_t) a] = addButton ("Arrows", left ? "nav_left_png" : "nav_right_png",
                                         left ? "nav_survol_left_png" : "nav_survol_right_png",
                                         left ? "nav_clic_left_png" : "nav_clic_right_png", {}, true, true);
        mArrows[(size_t) a]->setButtonText ({});
        // All six arrows share one name, so this property is what tells them apart once a click
        // arrives.
        mArrows[(size_t) a]->getProperties().set ("Arrow", a);

        // The last pair flanks the microphone zone, which runs from 406 to 510, and lies inside
        // the cabinet zone. An arrow takes the mouse from the zone under it, so the screen listens
        // to these two as well to keep following the pointer.
        if (a >= 4)
            mArrows[(size_t) a]->addMouseListener (this, false);
    }

    auto quick = makeLabel ("QuickPreview", juce::Colours::white, juce::Justification::centredTop);
    quick->setFont (UiResources::getFont (UiResources::boldTypeface, 24.0f));
    add (std::move (quick), false);
    mLightGlow.setGlowProperties (5.0f, juce::Colours::white);
    mDarkGlow.setGlowProperties (3.0f, juce::Colours::black);

    for (auto* hover : { &mCabHoverLabel, &mMicHoverLabel })
    {
        hover->setColour (juce::Label::textColourId, juce::Colours::white);
        hover->setJustificationType (juce::Justification::centredTop);
        // JUCE stores only a pointer to the effect, so the glow has to be a member and not a local
        // variable.
        hover->setComponentEffect (&mDarkGlow);
        // The cabinet's name appears inside the zone that the pointer is over. If the label took
        // the mouse, the pointer would count as having left that zone as soon as the name showed.
        hover->setInterceptsMouseClicks (false, false);
        addChildComponent (hover);
    }

    // The rack
    add (makePicture ("Input Vu Meter Image", "rack_input_png"), true);
    auto input = std::make_unique<CorvaneVUMeter> (1, 6);

    for (int i = 0; i < 6; ++i)
        input->setLedImage (i, inputLedImage (i));

    input->setLayout (14, 3);
    mInputMeter = add (std::move (input), true);
    add (makePicture ("Output level Image", "rack_level_png"), true);
    add (makePicture ("Output vu meter Image", "ecran_on_png"), true);

    mPowerAmp = addBound (29, std::make_unique<PowerAmpSlider> ("Power Amp Slider"));
    mPowerAmp->setBackgroundImage (img ("socle_png"), 0, 162);
    mPowerAmp->setActiveImage (img ("led_p_amp_on_png"), 39, 174);
    mPowerAmp->setFilmstrip (img ("p_amp_png"), 31, 148, 174);
    mPowerAmp->setOverlayFilmstrip (img ("tubes_cold_hot_16_png"), 16, 63, 15);
    const juce::Image halos[] = { img ("halo_20_png"), img ("halo_40_png"), img ("halo_60_png"),
                                  img ("halo_80_png"), img ("halo_100_png") };
    // The count must equal the number of pictures in the array above, since a plain array does not
    // carry its length along.
    mPowerAmp->setLevelImages (5, halos, 15, 63, 15);

    struct Knob { int number; const char* name; const char* background; const char* second; int secondFrames;
                  bool inverted; const char* main; int frames; };
    // The frame counts describe how many steps are stacked in each strip. The knob calls in
    // resized divide the second strip's height by the same 45, 45 and 41, so a redrawn strip needs
    // its count changed in both places.
    const Knob knobs[] = {
        { 30, "Distance Slider", "rack_distance_png", "distance2_png", 45, true, "distance_png", 45 },
        { 31, "Tone Slider", nullptr, "rack_tone_png", 45, false, "tone_png", 45 },
        { 32, "Contour Slider", nullptr, "rack_contour_png", 41, true, "contour_png", 41 },
    };

    for (const auto& k : knobs)
    {
        auto* slider = addBound (k.number, std::make_unique<BackgroundSlider> (k.name));

        if (k.background != nullptr)
            slider->setBackgroundImage (img (k.background));

        slider->setOverlayFilmstrip (img (k.second), k.secondFrames, true, k.inverted);
        slider->setFilmstrip (img (k.main), k.frames, true);
    }

    add (makePicture ("Screw Image", "screws_png"), true);
    auto needle = std::make_unique<CorvaneRotaryVuMeter> ("Output Vu Meter");
    // The strip holds 50 needle positions; resized divides its height by the same 50 to get the
    // meter's height.
    needle->setNeedleImage (img ("vu_png"), 50);
    needle->setClipLedImage (img ("led_input_red_png"));
    needle->setRange (0.1f, 1.0f, 2, 1);
    mOutputMeter = add (std::move (needle), true);

    auto* level = addBound (33, std::make_unique<BackgroundSlider> ("output volume"));
    level->setFilmstrip (img ("level_ouput_png"), 108, true);
    // An interval of 0 means no snapping to steps. The range must be set before the binding loop,
    // which counts from the slider's minimum and whose values JUCE limits to the range.
    level->setRange (0.0, 95.0, 0.0);
    auto mute = std::make_unique<CorvaneDrawableButton> ("Mute");
    mute->setOnOffImages (img ("switch_led_level_on_png"), img ("switch_led_level_off_png"));
    mute->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    mute->addListener (this);
    mMuteButton = addBound (36, std::move (mute));
    auto* setupLevel = addBound (35, std::make_unique<BackgroundSlider> ("setup output volume"));
    setupLevel->setFilmstrip (img ("level_ouput_png"), 108, true);
    // From 0 to 107 in whole steps makes 108 positions, as many as the strip has frames.
    setupLevel->setRange (0.0, 107.0, 1.0);

    // The cabinet actions
    addButton ("Load", "load_up_png", "load_up_survol_png", "load_down_png", "Transfer to your Corvane device", true, false);
    auto* cart = addButton ("Add Remove cart Button", "cart_add_up_png", "cart_add_survol_png", "cart_add_down_png",
                            "Add to cart", false, false);
    cart->setAllImages (img ("cart_add_up_png"), img ("cart_add_survol_png"), img ("cart_add_down_png"),
                        img ("cart_min_up_png"), img ("cart_min_survol_png"), img ("cart_min_down_png"));
    cart->setToggleState (false, juce::dontSendNotification);
    addButton ("Vendory check out Button", "cart_check_up_png", "cart_check_survol_png", "cart_check_down_png",
               "Vendory check out", true, false);
    addButton ("View cart Button", "cart_view_up_png", "cart_view_survol_png", "cart_view_down_png", "View cart", true, false);
    // Passes the two buttons found by name, so it can only run once both have been added.
    EditorCart::showCartButtons (findChild ("View cart Button"), findChild ("Vendory check out Button"));

    // The search group
    auto wait = makeLabel ("Wait label", whiteSmoke, juce::Justification::centred);
    wait->setComponentEffect (&mDarkGlow);
    add (std::move (wait), false);

    // The filter settings live in this shared thread object and not in the screen. The search
    // field and the toggles below therefore start from whatever was last set there.
    auto& filter = getGlobalFilterThread();
    // Each part of the search block is created hidden and listed in mSearchGroup, so that the
    // block can be faded as one. A part left off the list would have to be shown and hidden
    // separately.
    mSearchGroup.add (add (makePicture ("Search Image", "block_cab_search_png"), false));
    auto search = std::make_unique<juce::TextEditor> ("Search Field");
    search->setMultiLine (false, true);
    search->setReturnKeyStartsNewLine (false);
    search->setScrollbarsShown (true);
    search->setCaretVisible (true);
    search->setPopupMenuEnabled (true);
    search->setColour (juce::TextEditor::backgroundColourId, transparentWhite);

    for (int id : std::initializer_list<int> { juce::TextEditor::textColourId, juce::TextEditor::highlightColourId, juce::TextEditor::outlineColourId,
                     juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId,
                     juce::CaretComponent::caretColourId })
        search->setColour (id, juce::Colours::white);

    // The selection is painted white by the loop above, so selected text needs black to stay
    // readable.
    search->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    search->setTextToShowWhenEmpty ("Search (Ctrl + F)", grey);
    mSearchField = add (std::move (search), false);
    mSearchField->setText (filter.getFilterText(), true);
    // Attached after the text is set, so that restoring the stored filter text is not reported
    // back as something the user typed.
    mSearchField->addListener (this);
    mSearchGroup.add (mSearchField);
    mSearchGroup.add (add (makeLabel ("Search Label", juce::Colours::white, juce::Justification::centredLeft), false));
    mSearchGroup.add (add (makeLabel ("filter type Label", juce::Colours::white, juce::Justification::centredLeft, "Type"), false));
    mSearchGroup.add (add (makeLabel ("filter location Label", juce::Colours::white, juce::Justification::centredLeft,
                                      "Location"), false));
    mSearchGroup.add (add (makePicture ("filter separation image", "separator_arcade_png"), false));
    mSearchGroup.add (addButton ("clear Button", "loupe_grey_png", "loupe_grey_png", "loupe_grey_png", {}, false, false));
    // The spinner's frames lie one below the other.
    auto icon = std::make_unique<CorvaneAnimImage> ("Wait Icon", false);
    icon->setImage (img ("loading_circlelist6_png"), 31);
    icon->startTimer (100);
    mSearchGroup.add (add (std::move (icon), false));

    // Read once into a local so that the toggle's state and its ability to be clicked agree, even
    // if the flag changes meanwhile.
    const bool reachable = gInternetReachable.load() != 0;
    const std::pair<const char*, bool> toggles[] = {
        { "Guitar", filter.getInstrumentFilter (0) }, { "Bass", filter.getInstrumentFilter (1) },
        { "Corvane", filter.getSourceFilter (0) }, { "Computer", filter.getSourceFilter (1) },
        { "Online", reachable && filter.getSourceFilter (2) },
    };

    for (const auto& [name, on] : toggles)
    {
        auto* toggle = add (makeFilterToggle (name, on), false);
        toggle->addListener (this);
        mSearchGroup.add (toggle);

        // Without a connection the Online toggle is shown off and a click does not turn it on. The
        // stored source filter itself is left as it was.
        if (juce::String (name) == "Online")
            toggle->setClickingTogglesState (reachable);
    }

    // The fly case's rows, children of the empty case
    for (int i = 0; i < numRows; ++i)
    {
        auto& row = mMicRows[(size_t) i];
        row.picture = add (makePicture ("Flycase Mic Image " + juce::String (i), nullptr), false, mFlyCaseEmpty);
        row.label = add (makeLabel ("Flycase Mic Label " + juce::String (i), juce::Colours::white,
                                    juce::Justification::centredLeft), false, mFlyCaseEmpty);
        mMicGroup.add (row.picture);
        mMicGroup.add (row.label);
    }

    for (int i = 0; i < numRows; ++i)
    {
        auto& row = mRoomRows[(size_t) i];
        row.picture = add (makePicture ("Flycase Room Image " + juce::String (i), nullptr), false, mFlyCaseEmpty);
        row.label = add (makeLabel ("Flycase Room Label " + juce::String (i), juce::Colours::white,
                                    juce::Justification::centredLeft), false, mFlyCaseEmpty);
        mRoomGroup.add (row.picture);
        mRoomGroup.add (row.label);
    }

    for (int i = 0; i < numRows; ++i)
    {
        const auto n = juce::String (i);
        auto& row = mCabRows[(size_t) i];
        row.picture = add (makePicture ("Flycase Cab Image " + n, nullptr), false, mFlyCaseEmpty);
        row.label = add (makeLabel ("Flycase Cab Label " + n, juce::Colours::white, juce::Justification::centredLeft),
                         false, mFlyCaseEmpty);
        row.instrument = add (makeLabel ("Flycase Cab Instrument Label " + n, grey, juce::Justification::centredLeft),
                              false, mFlyCaseEmpty);
        row.type = add (makeLabel ("Flycase Cab Type Label " + n, grey, juce::Justification::centredLeft),
                        false, mFlyCaseEmpty);
        // The columns are narrow at the smaller scales: their texts take the whole width, the
        // name aligned with them.
        for (auto* text : { row.label, row.instrument, row.type })
            text->setBorderSize ({ 1, 0, 1, 0 });

        row.info = addButton ("Flycase Info Button " + n, "infos_up_png", "infos_survol_png", "infos_down_png",
                              "More cab info...", false, false, mFlyCaseEmpty);
        row.favourite = addButton ("Flycase Add Remove Fav Button " + n, "fav_off_up_png", "fav_off_up_survol_png",
                                   "fav_off_down_png", "Add to favorites", false, false, mFlyCaseEmpty);
        row.favourite->setAllImages (img ("fav_off_up_png"), img ("fav_off_up_survol_png"), img ("fav_off_down_png"),
                                     img ("fav_up_png"), img ("fav_up_survol_png"), img ("fav_down_png"));
    }

    // This group is ordered by kind, five entries at a time: pictures, names, info buttons,
    // favourites, instruments, types. Row 2's name is thus at index 5 + 2 = 7, whereas the mic and
    // room groups alternate picture and name, which puts it at 5.
    for (int i = 0; i < numRows; ++i)
        mCabGroup.addArray (juce::Array<juce::Component*> { mCabRows[(size_t) i].picture });
    for (int i = 0; i < numRows; ++i)
        mCabGroup.add (mCabRows[(size_t) i].label);
    for (int i = 0; i < numRows; ++i)
        mCabGroup.add (mCabRows[(size_t) i].info);
    for (int i = 0; i < numRows; ++i)
        mCabGroup.add (mCabRows[(size_t) i].favourite);
    for (int i = 0; i < numRows; ++i)
        mCabGroup.add (mCabRows[(size_t) i].instrument);
    for (int i = 0; i < numRows; ++i)
        mCabGroup.add (mCabRows[(size_t) i].type);

    // The close, up and down buttons belong to all three groups, so whichever list is open brings
    // them along. The pointers are copied here, so the buttons must have been created before this
    // point.
    for (auto* group : { &mMicGroup, &mRoomGroup, &mCabGroup })
    {
        group->add (mCloseButton);
        group->add (mUpButton);
        group->add (mDownButton);
    }

    // Binding: every control knows its parameter; the knobs and mute start from the mirror.
    for (int n = 0; n < numParameterControls; ++n)
    {
        auto* control = mParameterControls[(size_t) n].get();

        if (control == nullptr)
            continue;

        // Stores the number on the control itself, so a listener that is handed only the control
        // can read which parameter it stands for.
        control->getProperties().set (CorvaneEditorComponent::parameterNumberProperty, n);

        if (auto* slider = dynamic_cast<juce::Slider*> (control))
        {
            const int value = peekParameter (n);

            // The unit's value counts from the slider's minimum. With the output volume's range of
            // 0 to 95, a value of 40 sets position 40, and a negative value leaves the slider
            // where it is.
            if (value >= 0)
                slider->setValue (slider->getMinimum() + value, juce::dontSendNotification);

            // Set silently first and listened to afterwards, so that showing the unit's values
            // does not send them back to it as edits.
            slider->addListener (this);
        }
    }

    const bool muted = peekParameter (36) != 0;   // not reported yet counts as muted
    mMuteButton->setToggleState (muted, juce::dontSendNotification);
    // The meter's screen was created lit; this swaps in the dark picture when the output starts
    // muted, to match the button.
    dynamic_cast<juce::ImageComponent*> (findChild ("Output vu meter Image"))
        ->setImage (img (muted ? "ecran_off_png" : "ecran_on_png"));

    fillPresetMenu();
    updateClearButton();
}

void VantaArcadeComponent::fillPresetMenu()
{
    // Does nothing without a controller or before the selector exists, so callers need not check
    // either.
    if (mController != nullptr && mPresetBox != nullptr)
        mPresetMenu.fillPresetMenu (*mPresetBox, *mController);
}

//==============================================================================
void VantaArcadeComponent::setSizeFromBackground()
{
    // The window takes the room picture's size times the scale: a picture of 1200 by 1000 at 0.5
    // would give 600 by 500. Without a picture the current size is kept.
    if (mBackgroundImage.isValid())
        setSize (juce::roundToInt ((float) mBackgroundImage.getWidth() * mScale),
                 juce::roundToInt ((float) mBackgroundImage.getHeight() * mScale));
}

// Lays out the whole screen from coordinates given at scale 1. The scale is taken first because
// the fonts and the size below are multiplied by it.
void VantaArcadeComponent::resized()
{
    if (mController != nullptr)
        mScale = mController->mGuiSize;

    mLookAndFeel.uiScale = mScale;

    for (auto& background : mBackgrounds)
        setImageBoundsScaled (&background, 0, 0, mBackgroundImage);

    mTextFont.setHeight (40.0f * mScale);
    mTitleFont.setHeight (18.0f * mScale);
    mSmallFont.setHeight (15.0f * mScale);
    mLabelFont.setHeight (18.0f * mScale);
    // This can change the size and so call resized again from within. The nested call computes the
    // same size, JUCE ignores a size that has not changed, and the recursion ends there. The outer
    // call then finishes its own layout with the same scale.
    setSizeFromBackground();

    // This helper and the button helper find children by name, so the strings below must match
    // those in createControls exactly. Positions are relative to the child's parent, which for the
    // details panel's children is the panel.
    auto picture = [this] (const char* name, int x, int y)
    {
        setImageComponentBounds (dynamic_cast<juce::ImageComponent*> (findChild (name)), x, y);
    };
    auto button = [this] (const char* name, int x, int y, float zoom = 1.0f)
    {
        setZoomedImageBounds (dynamic_cast<juce::DrawableButton*> (findChild (name)), x, y, zoom);
    };
    auto label = [this] (juce::Component* c, int x, int y, int w, int h, int font)
    {
        setLabelBoundsScaled (dynamic_cast<juce::Label*> (c), x, y, w, h, font);
    };

    picture ("Preset block image", 0, 111);
    label (findChild ("Preset block label"), 8, 153, 94, 30, 30);
    setBoundsScaled (mPresetBox, 103, 150, 118, 20);
    button ("Convert", 98, 193);
    button ("Save Button", 98, 249);
    button ("Vendory Button", 10, 38);
    button ("Change Room Button", 530, 0);
    label (findChild ("Reverb type label"), 569, 46, 96, 22, 22);

    for (int a = 0; a < 6; ++a)
        setZoomedImageBounds (mArrows[(size_t) a], arrowX[a], arrowY[a], 1.0f);

    setBoundsScaled (mCabZone, 334, 316, 351, 466);
    label (findChild ("Wait label"), 360, 316, 300, 466, 40);
    // The cabinet's name lies between its two arrows (295 + 50 and 673), a little clear of each.
    label (&mCabHoverLabel, cabHoverLabelX, 570, cabHoverLabelWidth, 35, 33);
    picture ("mic and stand menu Component", 207, 622);
    setBoundsScaled (mMicZone, 406, 619, 104, 150);
    label (&mMicHoverLabel, 200, 773, 500, 35, 33);
    label (findChild ("QuickPreview"), 334, 280, 351, 30, 24);
    picture ("mic cab label image component", 0, 914);
    setBoundsScaled (mCabBox, 89, 914, 118, 20);
    setBoundsScaled (mMicBox, 89, 950, 118, 20);
    button ("Load", 356, 910, 0.7f);
    // Shares its place with Load, and so would cover it if both were shown. Both are created
    // hidden.
    button ("Add Remove cart Button", 356, 910, 0.7f);
    button ("View cart Button", 436, 910, 0.7f);
    button ("Vendory check out Button", 516, 910, 0.7f);
    EditorCart::setCaptionHeights (*this, mScale);

    picture ("Fly case Image Component", 825, 274);
    // The empty case, its mask and the details panel share one position and must be moved
    // together. The order in which they were created decides which one is on top.
    picture ("Fly case empty Image Component", 877, 327);
    picture ("Fly case masque Image Component", 877, 327);
    picture ("Fly case infos Image Component", 877, 327);
    button ("Fly case up button", 1028, 327);
    button ("Fly case down button", 1028, 907);
    button ("Close Rack Button", 1119, 14);

    setBoundsScaled (mPowerAmp, 861, 5, 372, 364);
    picture ("Input Vu Meter Image", 881, 327);
    picture ("Screw Image", 893, 343);
    setChildScaleAndBounds (mInputMeter, 1093, 342, 120, 29);

    auto knob = [this] (int number, int x, int y, const char* second, int frames, int mainX, int mainY)
    {
        auto* slider = dynamic_cast<BackgroundSlider*> (getParameterControl (number));
        const auto background = number == 30 ? EmbeddedArt::findImage ("rack_distance_png") : juce::Image();
        const auto strip = EmbeddedArt::findImage (second);

        // Distance takes its size from its background picture. Tone and Contour have none and take
        // one frame of their second strip: a strip 4950 high with 45 frames would give 110. If
        // neither picture is available, the bounds stay as they were.
        if (background.isValid())
            setImageBoundsScaled (slider, x, y, background);
        else if (strip.isValid())
            setBoundsScaled (slider, x, y, strip.getWidth(), strip.getHeight() / frames);

        slider->setFilmstripPosition (mainX, mainY);
    };

    // A rack's LED ring is centred 180 pixels in and halfway down its 110: the knobs sit in
    // the middle of their rings, and Distance's knob on the height of its ring beside it.
    knob (31, 881, 390, "rack_tone_png", 45, 142, 17);
    knob (32, 881, 504, "rack_contour_png", 41, 142, 17);
    knob (30, 881, 618, "distance2_png", 45, 80, 17);
    // Tone and Contour are exactly as large as one frame of their second strip, which needs no
    // offset. Distance is as large as its background, so its ring has to be placed within it, to
    // the right of the knob at 80.
    dynamic_cast<BackgroundSlider*> (getParameterControl (30))->setOverlayPosition (189, 17);

    picture ("Output level Image", 881, 732);
    setBoundsScaled (getParameterControl (33), 964, 730, 84, 84);
    picture ("Output vu meter Image", 1054, 780);

    if (const auto needle = EmbeddedArt::findImage ("vu_png"); needle.isValid())
        setBoundsScaled (mOutputMeter, 1054, 780, needle.getWidth(), needle.getHeight() / 50);

    button ("Mute", 915, 803);
    setBoundsScaled (getParameterControl (35), 964, 836, 84, 84);

    picture ("Search Image", 973, 85);
    setTextEditorBoundsScaled (mSearchField, 1034, 105, 168, 22, 18);
    // Removes only the left indent; the top one is read and passed back unchanged.
    mSearchField->setIndents (0, mSearchField->getTopIndent());
    updateClearButton();
    label (findChild ("Search Label"), 1064, 137, 168, 22, 18);

    if (auto* icon = dynamic_cast<CorvaneAnimImage*> (findChild ("Wait Icon")))
        setBoundsScaled (icon, 1044, 137, juce::roundToInt ((float) icon->getFrameWidth() * 0.3f),
                         juce::roundToInt ((float) icon->getFrameHeight() * 0.3f));

    picture ("filter separation image", 1024, 164);
    label (findChild ("filter type Label"), 1033, 168, 168, 22, 18);
    label (findChild ("filter location Label"), 1116, 168, 168, 22, 18);

    const std::tuple<const char*, int, int> toggles[] = { { "Guitar", 1033, 192 }, { "Bass", 1033, 216 },
                                                          { "Corvane", 1118, 192 }, { "Computer", 1118, 216 },
                                                          { "Online", 1118, 240 } };

    for (const auto& [name, x, y] : toggles)
    {
        auto* toggle = dynamic_cast<juce::ToggleButton*> (findChild (name));
        setBoundsScaled (toggle, x, y, 168, 22);
        // The common width of 168 is only a start: from 1033 it would reach 1201 and run over the
        // second column at 1118. JUCE derives the fitted width from the button's height, so the
        // bounds have to be set first.
        toggle->changeWidthToFitText();
    }

    // Inside the details panel
    label (findChild ("Info cab title label"), 60, 114, 234, 72, 42);
    label (findChild ("Info cab studio label"), 60, 174, 234, 40, 28);
    setTextEditorBoundsScaled (dynamic_cast<juce::TextEditor*> (findChild ("Info description label")), 36, 280, 302, 320, 24);
    button ("Info back button", 20, 20);

    layOutRows();
    updateCabinetPicture (true);
    crossFadeBackground();
}

void VantaArcadeComponent::layOutRows()
{
    for (int i = 0; i < numRows; ++i)
    {
        // The rows start at -175, 25, 225, 425 and 625. Row 0 ends at -25, above the top edge of
        // the case, where its parent clips it. Row 4 starts below the down button, which lies at
        // 907 - 327 = 580 in the same coordinates.
        const int y = -175 + 200 * i;

        // Microphones and rooms use identical places, so only one of the two groups should be
        // visible at a time.
        for (auto* rows : { &mMicRows, &mRoomRows })
        {
            auto& row = (*rows)[(size_t) i];
            setBoundsScaled (row.picture, 35, y, 150, 150);
            // As tall as the picture, so the vertically centred text falls level with the
            // picture's middle.
            setLabelBoundsScaled (row.label, 200, y, 150, 150, 20);
        }

        auto& row = mCabRows[(size_t) i];
        setBoundsScaled (row.picture, 35, y, 150, 150);
        // The name stops short of the info button; "Guitar" and the size each keep a column of
        // their own, so neither runs into the other.
        setLabelBoundsScaled (row.label, 180, y, 116, 150, 20);
        // The box keeps the name's height of 150 but starts 20 lower, so its centred text lands 20
        // below the name: at y + 95 instead of y + 75. It ends at 180 + 64 = 244, and the type
        // column runs from 248 to 298, just before the info button at 300.
        setLabelBoundsScaled (row.instrument, 180, y + 20, 64, 150, 20);
        setLabelBoundsScaled (row.type, 248, y + 20, 50, 150, 20);
        setZoomedImageBounds (row.info, 300, y + 20, 1.0f);
        setBoundsScaled (row.favourite, 305, y + 60, 34, 34);
    }
}
