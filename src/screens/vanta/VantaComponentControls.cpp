// The editor's children: creation in stacking order, the binding of every control
// to its unit parameter, and the section covers that follow the toggles.

#include "screens/vanta/VantaComponent.h"

#include "device/MainTraitement.h"
#include "device/ParameterTables.h"
#include "screens/vanta/EditorCart.h"
#include "screens/vanta/VantaPictures.h"
#include "ui/CaptionedButtons.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/EmbeddedArt.h"
#include "ui/UiResources.h"
#include "web/StoreSession.h"

namespace
{
    // Decides how bindParameterControls sets up a control. The numbers in knob28 and knob36 are
    // the widths of the knob's text box.
    enum class Kind { none, toggle, knob28, knob36, mute };

    // This table has to agree with the class created for each number in createControls, because
    // bindParameterControls casts according to it. Selectors such as 1, 13, 26 and 38 give none
    // and are set up where they are created.
    Kind kindOf (int number)
    {
        switch (number)
        {
            case 0: case 5: case 6: case 7: case 16: case 17: case 18: case 25: return Kind::toggle;
            case 2: case 3: case 4: case 14: case 15: case 19: case 20: case 21:
            case 22: case 23: case 27:                                           return Kind::knob28;
            case 24: case 35:                                                    return Kind::knob36;
            case 36:                                                             return Kind::mute;
            default:                                                             return Kind::none;
        }
    }

    // The alpha byte is 0, so a selector filled with this colour lets the background show through.
    const juce::Colour transparentWhite (0x00ffffff);
    const juce::Colour lightGrey (0xffd3d3d3);
    const juce::Colour grey (0xff808080);
    const juce::Colour textGrey (0xff909090);
    const juce::Colour whiteSmoke (0xfff5f5f5);
    // One value for every section cover, so that switched-off sections look equally dim.
    constexpr float coverOpacity = 0.5f;
    // 100 ms a frame makes ten frames a second.
    constexpr int waitIconFrameMs = 100;

    juce::Image img (const char* name) { return EmbeddedArt::findImage (name); }

    // juce::Image objects share their pixels when copied, so the fading is done on a deep copy;
    // otherwise the normal picture would fade too. An alpha of 255 becomes 204. An invalid image
    // is handed back untouched.
    juce::Image fadedCopy (const juce::Image& image)
    {
        if (! image.isValid())
            return image;

        auto copy = image.createCopy();
        copy.multiplyAllAlphas (0.8f);
        return copy;
    }

    // The common look of the selectors. A caller that wants another colour must set it afterwards,
    // as the room selector does with its arrow.
    void styleSelector (juce::ComboBox& box)
    {
        box.setJustificationType (juce::Justification::centredLeft);
        box.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        box.setColour (juce::ComboBox::backgroundColourId, transparentWhite);
        box.setColour (juce::ComboBox::buttonColourId, lightGrey);
        box.setColour (juce::ComboBox::textColourId, juce::Colours::white);
        box.setColour (juce::ComboBox::outlineColourId, juce::Colours::white);
        box.setColour (juce::ComboBox::arrowColourId, juce::Colours::black);
    }

    // The box comes back empty and without a listener; the caller adds both.
    std::unique_ptr<CorvaneComboBox> makeSelector (const juce::String& name)
    {
        auto box = std::make_unique<CorvaneComboBox> (name, false, nullptr, false);
        styleSelector (*box);
        return box;
    }

    // Many labels start with empty text and are later found by their name, so the name matters
    // more than the first text.
    std::unique_ptr<juce::Label> makeLabel (const juce::String& name, const juce::String& text, juce::Colour colour,
                                            juce::Justification justification, const char* typeface)
    {
        auto label = std::make_unique<juce::Label> (name, text);
        label->setColour (juce::Label::textColourId, colour);
        label->setJustificationType (justification);
        label->setFont (UiResources::getFont (typeface, 18.0f));
        return label;
    }

    // The first state is set silently and the caller adds the listener afterwards, so building the
    // editor does not start a filter run.
    std::unique_ptr<juce::ToggleButton> makeFilterToggle (const juce::String& name, bool on)
    {
        auto toggle = std::make_unique<juce::ToggleButton> (name);
        toggle->setColour (juce::ToggleButton::tickColourId, lightGrey);
        toggle->setColour (juce::ToggleButton::textColourId, juce::Colours::white);
        toggle->setToggleState (on, juce::dontSendNotification);
        toggle->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        return toggle;
    }
}

// Puts a child on top of those added before it and keeps it in mChildren, which owns it. The
// returned pointer is only for use and must not be deleted. With visible false the child is
// attached but stays hidden until other code shows it.
template <typename T>
T* VantaComponent::add (std::unique_ptr<T> component, bool visible)
{
    auto* raw = component.get();

    if (visible)
        addAndMakeVisible (raw);
    else
        addChildComponent (raw);

    mChildren.push_back (std::move (component));
    return raw;
}

// Like add, but the control is owned by the parameter array at its number, where
// getParameterControl and bindParameterControls look for it. The number must be a valid index, and
// each number can hold one control: a second would destroy the first.
template <typename T>
T* VantaComponent::addBound (int number, std::unique_ptr<T> control)
{
    auto* raw = control.get();
    addAndMakeVisible (raw);
    mParameterControls[(size_t) number] = std::move (control);
    return raw;
}

std::unique_ptr<CorvaneDrawableButton> VantaComponent::makeButton (const juce::String& name, const char* normal,
                                                                   const char* over, const char* down,
                                                                   const juce::String& tooltip)
{
    auto button = EditorCart::makeButton (name);
    const auto up = img (normal);
    // Without a picture for the mouse-over state, a slightly faded copy of the normal one is used.
    button->setImages (up, over != nullptr ? img (over) : fadedCopy (up), img (down));
    button->setTooltip (tooltip);
    button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button->addListener (this);

    // These change their state only through their handlers.
    for (const char* pushButton : { "Convert", "Load", "View cart Button", "Vendory check out Button",
                                    "info Button", "info back Button" })
        if (name == pushButton)
            button->setClickingTogglesState (false);

    return button;
}

// Builds the whole editor. Children added later lie on top, so the order matters: a section's
// controls come first, then its cover, then its on/off switch, which must stay clickable above the
// cover. Starting values are applied at the end, once the controls they touch exist.
void VantaComponent::createControls()
{
    // JUCE then draws the editor from a cached image and renders again only the areas marked for
    // repaint.
    setBufferedToImage (true);
    auto& lookAndFeel = getCorvaneLookAndFeel();
    lookAndFeel.setColour (juce::TooltipWindow::backgroundColourId, whiteSmoke.withAlpha ((juce::uint8) 180));

    // Bound like a parameter, although its handler also deals with preset files and the folder
    // entry.
    auto* preset = addBound (38, std::make_unique<SubMenuComboBox> ("Preset Combo Box"));
    preset->addListener (this);
    styleSelector (*preset);

    auto* convert = add (makeButton ("Convert", "arcade_2_off_up_png", nullptr, "arcade_2_off_down_png",
                                     "Convert to arcade preset"));
    auto* save = add (makeButton ("Save Button", "save_simu_up_png", nullptr, "save_simu_down_png", "Save current preset"));
    juce::ignoreUnused (convert, save);

    mOfflineImage = img ("online1_png");
    mOnlineImage = img ("online2_png");
    auto online = std::make_unique<juce::ImageComponent> ("Online Component");
    // Starts with the offline picture; both pictures are kept in members so that they can be
    // swapped later.
    online->setImage (mOfflineImage);
    add (std::move (online));

    for (auto& meter : mInputMeters)
        meter = std::make_unique<CorvaneVUMeter> (CorvaneVUMeter::signalMeter, 10);

    for (auto& meter : mOutputMeters)
        meter = std::make_unique<CorvaneVUMeter> (CorvaneVUMeter::signalMeter, 10);

    // Shared by both sets of meters, which are added at different points and so sit at different
    // depths of the stack.
    auto setUpMeter = [this] (CorvaneVUMeter& meter)
    {
        meter.setLayout (20, 0);

        // LED 0 is red, 1 to 4 are orange and 5 to 9 are green.
        for (int i = 0; i < 10; ++i)
            meter.setLedImage (i, img (i == 0 ? "led_red_on_png" : i < 5 ? "led_orange_on_png" : "led_green_on_png"));

        addAndMakeVisible (meter);
    };

    for (auto& meter : mInputMeters)
        setUpMeter (*meter);

    addBound (2, std::make_unique<CorvaneSlider> ("power amp volume", 2));
    addBound (3, std::make_unique<CorvaneSlider> ("Power Amp Presence", 3));
    addBound (4, std::make_unique<CorvaneSlider> ("Power Amp Depth", 4));
    addBound (5, std::make_unique<CorvaneDrawableButton> ("Power Amp Pentode Switch"));

    auto* models = addBound (1, makeSelector ("Power Amp Models"));

    // Item ids are the model number plus 1, as 0 means no selection in JUCE; comboBoxChanged takes
    // the 1 off again.
    for (int i = 0; i < VantaPictures::numPowerAmpModels; ++i)
        models->addItem (VantaPictures::powerAmpNames[i], i + 1);

    models->addListener (this);

    auto ampPicture = std::make_unique<juce::ImageComponent> ("pwAmpMenuComponent");
    // Lets the editor receive clicks made on the picture. The picture takes no part in the
    // parameter binding.
    ampPicture->addMouseListener (this, false);
    add (std::move (ampPicture));

    // Both covers are created hidden; applySectionStates decides at the end which of them to show.
    mPowerAmpCover = std::make_unique<CorvaneHideComponent> (grey, coverOpacity);
    mPresenceCover = std::make_unique<CorvaneHideComponent> (grey, coverOpacity);
    addChildComponent (*mPowerAmpCover);
    addChildComponent (*mPresenceCover);

    // Added after the covers on purpose: beneath them, the section could not be switched on again.
    addBound (0, std::make_unique<CorvaneDrawableButton> ("Power Amp OnOff"));

    mMicPositioner = std::make_unique<MicPositioner>();
    mMicPositioner->setName ("MicPositioner");
    mMicPositioner->addListener (this);
    addAndMakeVisible (*mMicPositioner);

    auto cabPicture = std::make_unique<juce::ImageComponent> ("cabMenuComponent");
    cabPicture->setImagePlacement (juce::RectanglePlacement::centred);
    cabPicture->addMouseListener (this, false);
    add (std::move (cabPicture));

    // Kept in its own member and given no parameter number, because choosing a cabinet takes more
    // than sending one value: it goes through selectCabinetByIndex.
    mCabBox = std::make_unique<CabMenuComboBox> ("Cab Box", *this);
    styleSelector (*mCabBox);
    mCabBox->addListener (this);
    mCabBox->addMouseListener (this, false);
    addAndMakeVisible (*mCabBox);

    auto micPicture = std::make_unique<juce::ImageComponent> ("micMenuComponent");
    micPicture->setImagePlacement (juce::RectanglePlacement::centred);
    micPicture->addMouseListener (this, false);
    add (std::move (micPicture));

    addBound (13, makeSelector ("Mic Box"))->addListener (this);

    // Six arrows in three pairs, the even ones pointing left. They share one name, so
    // buttonClicked tells them apart by comparing pointers with mArrows.
    for (int i = 0; i < 6; ++i)
    {
        auto arrow = std::make_unique<CorvaneDrawableButton> ("Arrows");
        const auto picture = img (i % 2 == 0 ? "button_left_png" : "button_right_png");
        arrow->setOnOffImages (picture, picture);
        // This is not the parameter number property, so arrows never reach the generic parameter
        // step in buttonClicked.
        arrow->getProperties().set ("Arrow", i);
        arrow->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        arrow->addListener (this);
        // mArrows only points at the arrow; mChildren owns it.
        mArrows[(size_t) i] = add (std::move (arrow));
    }

    auto room = std::make_unique<juce::ImageComponent> ("Room Image");
    room->setImage (img ("room_fume4_png"));
    add (std::move (room), false);
    auto userName = makeLabel ("UserName", {}, juce::Colours::white, juce::Justification::centred, UiResources::boldTypeface);
    // Long names are squeezed to no less than 85 percent of their width before the text is
    // shortened.
    userName->setMinimumHorizontalScale (0.85f);
    add (std::move (userName), false);

    addBound (14, std::make_unique<CorvaneSlider> ("Distance Slider", 14));
    addBound (15, std::make_unique<CorvaneSlider> ("Center Slider", 15));
    addBound (16, std::make_unique<CorvaneDrawableButton> ("FrontBack Switch"));

    add (std::make_unique<HeaderComponent> ("Header Component"));
    add (makeLabel ("Cab Name Label", {}, juce::Colours::white, juce::Justification::topLeft, UiResources::boldTypeface));
    add (makeLabel ("Cab Type and Size Label", {}, juce::Colours::white, juce::Justification::topLeft, UiResources::boldTypeface));
    add (std::make_unique<juce::ImageComponent> ("Cab Icon Image"));

    add (makeButton ("Load", "load_up_png", "load_up_survol_png", "load_down_png", "Transfer to your Corvane device"));
    auto cart = makeButton ("Add Remove cart Button", "cart_add_up_png", "cart_add_survol_png", "cart_add_down_png", "Add to cart");
    // makeButton supplies pictures for one state only. This button has two, so a full set for
    // "add" and for "remove" replaces them, and a click is allowed to flip the state.
    cart->setAllImages (img ("cart_add_up_png"), img ("cart_add_survol_png"), img ("cart_add_down_png"),
                        img ("cart_min_up_png"), img ("cart_min_survol_png"), img ("cart_min_down_png"));
    cart->setClickingTogglesState (true);
    add (std::move (cart));
    // Starts hidden, like the view cart button below; both are handed to EditorCart when the cart
    // button is clicked.
    add (makeButton ("Vendory check out Button", "cart_check_up_png", "cart_check_survol_png", "cart_check_down_png",
                     "Vendory check out"), false);
    add (makeButton ("View cart Button", "cart_view_up_png", "cart_view_survol_png", "cart_view_down_png", "View cart"), false);
    auto favourite = makeButton ("Add Remove Fav Button", "fav_off_up_png", "fav_off_up_survol_png", "fav_off_down_png",
                                 "Add to favorites");
    // The second row holds the pictures for a cabinet that is a favourite. buttonClicked changes
    // the tooltip to match.
    favourite->setAllImages (img ("fav_off_up_png"), img ("fav_off_up_survol_png"), img ("fav_off_down_png"),
                             img ("fav_up_png"), img ("fav_up_survol_png"), img ("fav_down_png"));
    favourite->setClickingTogglesState (true);
    add (std::move (favourite));

    auto separator = std::make_unique<juce::ImageComponent> ("filter separation image");
    separator->setImage (img ("separator_simu_png"));
    add (std::move (separator));
    // The browser column is dark metal: its captions read white, as in the arcade.
    add (makeLabel ("filter type Label", "Type", juce::Colours::white, juce::Justification::centredLeft, UiResources::regularTypeface));
    add (makeLabel ("filter location Label", "Location", juce::Colours::white, juce::Justification::centredLeft,
                    UiResources::regularTypeface));

    auto& filter = getGlobalFilterThread();
    auto search = std::make_unique<juce::TextEditor> ("Search Field");
    search->setMultiLine (false, true);
    search->setReturnKeyStartsNewLine (false);
    search->setScrollbarsShown (true);
    search->setPopupMenuEnabled (true);
    search->setTextToShowWhenEmpty ("Search (Ctrl + F)", grey);
    search->setFont (mSearchFont);
    // The browser's search is shared with the arcade's fly case and kept across runs: the
    // field shows whatever filter is in force.
    search->setText (filter.getFilterText(), false);
    // Added after the stored text is in place, so filling the field is not mistaken for typing.
    search->addListener (this);
    // Must be read before the next line: add takes the field over, and search is empty afterwards.
    const bool hasSearchText = search->getText().isNotEmpty();
    add (std::move (search));
    add (makeLabel ("Search Label", {}, juce::Colours::white, juce::Justification::centredLeft, UiResources::regularTypeface));
    auto clear = std::make_unique<CorvaneDrawableButton> ("clear Button");
    // With text in the field the button offers to remove it, otherwise it shows the loupe. The
    // clear branch of buttonClicked puts the loupe back.
    const auto clearPicture = img (hasSearchText ? "remove_line4_2_png" : "loupe_grey_png");
    clear->setOnOffImages (clearPicture, clearPicture);
    clear->addListener (this);
    add (std::move (clear));

    auto waitIcon = std::make_unique<CorvaneAnimImage> ("Wait Icon", false);
    waitIcon->setImage (img ("loading_circlelist6_png"), 31);
    // The animation timer runs from here on although the icon is hidden, so it only has to be made
    // visible when needed.
    waitIcon->startTimer (waitIconFrameMs);
    add (std::move (waitIcon), false);

    const char* instruments[] = { "Guitar", "Bass", "User" };
    const char* locations[] = { "Corvane", "Computer", "Online" };

    // The position in the name array is also the filter number, matching the 0, 1 and 2 that
    // buttonClicked passes for these names.
    for (int i = 0; i < 3; ++i)
        add (makeFilterToggle (instruments[i], filter.getInstrumentFilter (i)))->addListener (this);

    for (int i = 0; i < 3; ++i)
    {
        const bool answered = gInternetReachable.load() != 0;
        // Online is ticked only if the filter wants it and the internet has been reached. The
        // stored filter setting is not changed by this.
        auto* toggle = add (makeFilterToggle (locations[i], i == 2 ? answered && filter.getSourceFilter (2)
                                                                    : filter.getSourceFilter (i)));
        toggle->addListener (this);

        // With no connection a click does not flip the tick, but it still reaches buttonClicked,
        // which calls showInternetError.
        if (i == 2)
            toggle->setClickingTogglesState (answered);

        if (i == 2 && ! answered)
            toggle->setColour (juce::ToggleButton::textColourId, grey);
    }

    auto* infoButton = add (makeButton ("info Button", "infos_up_png", "infos_survol_png", "infos_down_png", "More cab info..."));
    juce::ignoreUnused (infoButton);

    // Placement and miking have a cover each because they follow different rules; see
    // applySectionStates. Switch 6 is added after both so that it stays in reach.
    mMicPlacementCover = std::make_unique<CorvaneHideComponent> (grey, coverOpacity);
    mMikingCover = std::make_unique<CorvaneHideComponent> (grey, coverOpacity);
    addAndMakeVisible (*mMicPlacementCover);
    addChildComponent (*mMikingCover);
    addBound (6, std::make_unique<CorvaneDrawableButton> ("Miking OnOff"));

    addBound (27, std::make_unique<CorvaneSlider> ("Reverb Dry Wet Slider", 27));
    auto* rooms = addBound (26, makeSelector ("Reverb type ComboBox"));

    for (int i = 0; i < VantaPictures::numRooms; ++i)
        rooms->addItem (VantaPictures::roomNames[i], i + 1);

    // Replaces the black arrow set by styleSelector, so it has to come after makeSelector.
    rooms->setColour (juce::ComboBox::arrowColourId, juce::Colours::white);
    rooms->addListener (this);

    mReverbCover = std::make_unique<CorvaneHideComponent> (grey, coverOpacity);
    addChildComponent (*mReverbCover);
    // Above the reverb cover, for the same reason as the power amp switch.
    addBound (25, std::make_unique<CorvaneDrawableButton> ("Reverb OnOff"));

    // Components do not own their effects in JUCE, so the editor holds both glows as members.
    mGlowWhite = std::make_unique<juce::GlowEffect>();
    mGlowWhite->setGlowProperties (5.0f, juce::Colours::white);
    mGlowBlack = std::make_unique<juce::GlowEffect>();
    mGlowBlack->setGlowProperties (3.0f, juce::Colours::black);

    // The details pane starts closed. Its parts are found by these names when buttonClicked opens
    // and closes it.
    auto details = std::make_unique<juce::ImageComponent> ("Cab details background image");
    details->setImage (img ("description_screen_v2_2_png"));
    // The true also passes on mouse events from components nested in this one.
    details->addMouseListener (this, true);
    add (std::move (details), false);
    auto detailsPicture = std::make_unique<juce::ImageComponent> ("Cab details cab image");
    // Keeps the cabinet standing on the lower edge, centred from side to side, whatever the shape
    // of its picture.
    detailsPicture->setImagePlacement (juce::RectanglePlacement::xMid | juce::RectanglePlacement::yBottom);
    add (std::move (detailsPicture), false);
    add (makeButton ("info back Button", "infos_up_png", "infos_survol_png", "infos_down_png", "Go back to the cabinet list"), false);
    auto description = std::make_unique<CorvaneTextLabel> ("Cab Description");
    description->setColour (juce::TextEditor::textColourId, textGrey);
    description->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    add (std::move (description), false);
    add (makeLabel ("Preview Title", {}, juce::Colours::white, juce::Justification::centred, UiResources::boldTypeface), false);
    add (makeLabel ("Studio Name", {}, juce::Colours::white, juce::Justification::centred, UiResources::regularTypeface), false);
    auto* wait = add (makeLabel ("Wait label", {}, whiteSmoke, juce::Justification::centred, UiResources::boldTypeface), false);
    // The label keeps a plain pointer to the effect, so mGlowBlack must live as long as the label
    // is drawn.
    wait->setComponentEffect (mGlowBlack.get());

    // Five gains on consecutive parameters: band 0 is "EQ Gain 1" on 19, band 4 is "EQ Gain 5" on
    // 23.
    for (int band = 0; band < 5; ++band)
        addBound (19 + band, std::make_unique<CorvaneSlider> ("EQ Gain " + juce::String (band + 1), 19 + band));

    // Lies under the EQ cover with the gains, whereas the on/off switch 17 is added above it.
    addBound (18, std::make_unique<CorvaneDrawableButton> ("Guitar Bass EQ Switch"));
    mEqCover = std::make_unique<CorvaneHideComponent> (grey, coverOpacity);
    addChildComponent (*mEqCover);
    addBound (17, std::make_unique<CorvaneDrawableButton> ("EQ OnOff"));

    for (auto& meter : mOutputMeters)
        setUpMeter (*meter);

    addBound (24, std::make_unique<CorvaneSlider> ("output volume", 24));
    auto* mute = addBound (36, std::make_unique<CaptionedDrawableButton> ("Mute", "MUTE"));
    // Has to be called here, since bindParameterControls does not choose pictures for mute. The
    // parameter number is not set yet, so the button is recognised by its name.
    setToggleImages (mute);
    mute->addListener (this);

    auto vendory = std::make_unique<CorvaneDrawableButton> ("Vendory Button");
    // Both states share the same pictures, so the store button looks the same whether toggled or
    // not.
    vendory->setToggleImages (img ("vendory_off_png"), img ("vendory_off_png"),
                              img ("vendory_off_pushed_png"), img ("vendory_off_pushed_png"));
    vendory->setTooltip ("Open 'La Vendory' store");
    vendory->setClickingTogglesState (true);
    vendory->setToggleState (mController != nullptr && mController->mStoreModeOn.load() != 0, juce::dontSendNotification);
    vendory->addListener (this);
    add (std::move (vendory));

    addBound (35, std::make_unique<CorvaneSlider> ("setup output volume", 35));

    // Parameter value 3 selects item 4, and anything above 7 is held at item 8. No notification is
    // sent, so showing the unit's value does not send it back.
    models->setSelectedId (juce::jmin (peekParameter (1) + 1, 8), juce::dontSendNotification);
    setPowerAmpPicture (models->getSelectedId());
    rooms->setSelectedId (juce::jmin (peekParameter (26) + 1, 8), juce::dontSendNotification);

    // With no item selected the id is 0, and the picture index would be -1.
    if (rooms->getSelectedId() > 0)
        mMicPositioner->setRoomImage (img (VantaPictures::roomPictures[rooms->getSelectedId() - 1]));

    // The order counts: binding gives toggles and knobs the unit's values, and applySectionStates
    // then reads those controls to place covers and pictures.
    bindParameterControls();
    applySectionStates();

    addKnobCaptions();
    setLookAndFeel (&lookAndFeel);
    setSizeFromBackground();
    fillPresetMenu (0);
}

// Goes through the parameter array, marks each control with its number, and gives it the range,
// look and current value of its kind. Values are set without notification, so binding sends
// nothing to the unit.
void VantaComponent::bindParameterControls()
{
    for (int n = 0; n < numParameterControls; ++n)
    {
        auto* control = mParameterControls[(size_t) n].get();

        if (control == nullptr)
            continue;

        // buttonClicked and setToggleImages both read this number. It must be set before
        // setToggleImages is called below, which would otherwise return without giving the button
        // any picture.
        control->getProperties().set (CorvaneEditorComponent::parameterNumberProperty, n);
        const auto kind = kindOf (n);

        if (kind == Kind::knob28 || kind == Kind::knob36)
        {
            auto* slider = dynamic_cast<CorvaneSlider*> (control);
            // The table is indexed by parameter number, so its rows must keep that order.
            const auto& row = vantaParameterTable[(size_t) n];
            slider->setRange (row.minimum, row.maximum, 1.0);
            slider->setDefaultValue (row.defaultValue);
            slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
            slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, kind == Kind::knob28 ? 28 : 36, 10);
            slider->setTextValueSuffix (juce::String (" ") + row.unit);
            slider->setColour (juce::Slider::thumbColourId, juce::Colours::white);
            slider->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0x7fffffff));
            slider->setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
            slider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x66000000));
            slider->setColour (juce::Slider::textBoxHighlightColourId, juce::Colours::black);
            slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::black);
            // The unit counts from 0 and the knob shows real values, so the row's minimum is
            // added: with a minimum of -12, a unit value of 15 shows as 3. This must follow
            // setRange, because a JUCE slider clips its value to the current range.
            slider->setValue (peekParameter (n) + row.minimum, juce::dontSendNotification);
            slider->addListener (this);
        }
        else if (kind == Kind::toggle)
        {
            auto* button = dynamic_cast<CorvaneDrawableButton*> (control);
            // Any value above 0 counts as on.
            button->setValue (peekParameter (n) > 0 ? 1.0 : 0.0, juce::dontSendNotification);
            button->setButtonText ({});
            button->setClickingTogglesState (true);
            button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
            setToggleImages (button);
            button->addListener (this);
        }
        else if (kind == Kind::mute)
        {
            auto* button = dynamic_cast<juce::Button*> (control);
            button->setClickingTogglesState (true);
            button->setToggleState (peekParameter (36) > 0, juce::dontSendNotification);
            // Remembers the mute state now on screen, taken from the button after it was set.
            mMuteShown = button->getToggleState();
        }
    }
}

// Picks the pictures by parameter number; another class of button is ignored. A button with no
// number gets pictures only if it is called Mute.
void VantaComponent::setToggleImages (juce::Button* button)
{
    auto* drawable = dynamic_cast<CorvaneDrawableButton*> (button);

    if (drawable == nullptr)
        return;

    const auto* property = button->getProperties().getVarPointer (CorvaneEditorComponent::parameterNumberProperty);

    if (property == nullptr || (int) *property == 36)
    {
        // The pictures without letters: the editor writes MUTE over them.
        if (button->getName() == "Mute")
            drawable->setToggleImages (img ("mutenew_off_png"), img ("mutenew_on_png"),
                                       img ("mutenew_off_pushed_png"), img ("mutenew_pushed_png"));
        return;
    }

    switch ((int) *property)
    {
        // Parameter 5 is an upright two-way switch, while 7, 16 and 18 are horizontal ones. The
        // remaining numbers get the ordinary on/off pictures with pushed versions.
        case 5:           drawable->setOnOffImages (img ("switch_v_down3_png"), img ("switch_v_up3_png")); break;
        case 7: case 18:  drawable->setOnOffImages (img ("switch_h_left3_png"), img ("switch_h_right3_png")); break;
        // Mirrored against 7 and 18: here off is drawn to the right and on to the left.
        case 16:          drawable->setOnOffImages (img ("switch_h_right3_png"), img ("switch_h_left3_png")); break;
        default:
            drawable->setToggleImages (img ("on_off_png"), img ("on_on_png"), img ("on_off_pushed_png"), img ("on_pushed_png"));
            break;
    }
}

// Models 0 to 3 have no presence control here: the knob is hidden and its place covered. From
// model 4 on the knob is shown and the cover goes.
void VantaComponent::applyPresenceRule (bool powerAmpOn, int model)
{
    // With the power amp off its own cover lies over the section, so the presence cover is taken
    // away instead of being shown as a second one. The knob's visibility is left until the amp is
    // on again.
    if (! powerAmpOn)
    {
        mPresenceCover->setVisible (false);
        return;
    }

    mPresenceCover->setVisible (model < 4);

    if (auto* presence = getParameterControl (3))
        presence->setVisible (model >= 4);
}

// Sets covers and positioner from the current state of the controls, so bindParameterControls must
// have run before. applyParameterButton makes the same changes one switch at a time.
void VantaComponent::applySectionStates()
{
    // A number without a button counts as off, which leaves its section covered.
    auto on = [this] (int n)
    {
        auto* button = dynamic_cast<juce::Button*> (getParameterControl (n));
        return button != nullptr && button->getToggleState();
    };

    const bool reverbOn = on (25);
    mMicPositioner->setRoomShown (reverbOn);
    mReverbCover->setVisible (! reverbOn);
    getParameterControl (26)->setVisible (reverbOn);

    // Adding 0.5 before the cast rounds to the nearest whole percent: 49.6 gives 50, where the
    // cast alone would give 49.
    if (auto* distance = dynamic_cast<juce::Slider*> (getParameterControl (14)))
        mMicPositioner->setDistancePercent ((int) (distance->getValue() + 0.5));

    if (auto* centre = dynamic_cast<juce::Slider*> (getParameterControl (15)))
        mMicPositioner->setPositionPercent ((int) (centre->getValue() + 0.5));

    mMicPositioner->setBackView (! on (16));
    mEqCover->setVisible (! on (17));
    mPowerAmpCover->setVisible (! on (0));

    // Miking is read from the unit's value, not from the button. With miking off both covers are
    // up; with it on, the placement cover still stays unless the cabinet's flag is 1. No
    // controller counts as no such cabinet.
    const bool miking = peekParameter (6) != 0;
    const bool catalogueCabinet = mController != nullptr && mController->mCabinetInfos[0].flag == 1;
    mMicPlacementCover->setVisible (! (catalogueCabinet && miking));
    mMikingCover->setVisible (! miking);
    applyPresenceRule (on (0), peekParameter (1));
}

// Takes the selector's item id, not the parameter value: item 3 uses picture 2. An id of 0 or
// beyond the last model keeps the picture already shown.
void VantaComponent::setPowerAmpPicture (int itemId)
{
    if (auto* picture = dynamic_cast<juce::ImageComponent*> (findChild ("pwAmpMenuComponent")))
        if (juce::isPositiveAndNotGreaterThan (itemId, VantaPictures::numPowerAmpModels) && itemId > 0)
            picture->setImage (img (VantaPictures::powerAmpPictures[itemId - 1]));
}

void VantaComponent::setMicPicture (int kind)
{
    // Four pictures exist, so other kinds are pulled into range before they are used as an index:
    // -1 becomes 0 and 7 becomes 3.
    kind = juce::jlimit (0, 3, kind);
    mMicPositioner->setMicImageIndex (kind);

    if (auto* picture = dynamic_cast<juce::ImageComponent*> (findChild ("micMenuComponent")))
        picture->setImage (img (VantaPictures::micPictures[kind]));
}

// Shows or hides everything that belongs to the microphone together, so that no arrow or picture
// is left behind on its own.
void VantaComponent::setMicControlsVisible (bool visible)
{
    mMicPositioner->setVisible (visible);

    // The casts give the list a single element type. Entries that are null are skipped.
    for (auto* c : { findChild ("micMenuComponent"), (juce::Component*) mArrows[4], (juce::Component*) mArrows[5],
                     getParameterControl (13) })
        if (c != nullptr)
            c->setVisible (visible);
}
