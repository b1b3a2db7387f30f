/*
 * Shows the connected unit's settings and sends the user's changes to it. The constructor builds
 * the rows once, fillForModel() fills and shows those the model has, and resized() places them by
 * family. A timer copies mirrored parameters into the controls without notification, while a
 * change by the user goes the other way, from the listener methods to the USB write thread.
 * SetupItems supplies the captions, list entries and parameter numbers; a negative number means
 * that the model lacks the row.
 */
#include "screens/SetupComponent.h"

#include "app/ShellState.h"
#include "device/MainTraitement.h"
#include "device/ProductType.h"
#include "device/ParameterMirror.h"
#include "ui/CorvaneComboBox.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/UiResources.h"
#include "usb/USBThread.h"

using Row = SetupItems::Row;

namespace
{
    constexpr int controlWidth = 300;
    constexpr int controlHeight = 32;
    constexpr int captionOverhang = 6;
    constexpr int quitWidth = 60, quitHeight = 26;
    constexpr int quitMinimumWidth = 60, quitMinimumHeight = 26;
    constexpr int rowSpacing = 50;
    constexpr int temperatureIndex = 20;
    const juce::Colour labelColour (0xffdcdcdc);   // legible on the dark panels
    // The casts pick the constructor with an 8-bit alpha; 127 of 255 leaves the frames about half
    // transparent.
    const juce::Colour frameColour ((uint8_t) 127, (uint8_t) 127, (uint8_t) 127, (uint8_t) 127);

    // Unscoped, so that the values can index sectionCaptions and frames directly. Their order must
    // match sectionNames in the constructor.
    enum Section { systemSection, audioSection, midiSection };

    bool isKRFamily (int productType) { return productType == 1 || productType == 6; }

    MainTraitement* controller() { return MainTraitement::getInstance(); }

    int mirrorValue (int parameter) { return getParameter (parameter, 0).value; }

    // One place in the KR-404 family's two-column layout.
    struct Slot
    {
        // Counted from 0 at the top. Row 0 holds a section caption in both columns, and so does
        // row 7 on the left.
        int row;
        bool right;
    };
}

SetupComponent::SetupComponent()
{
    setName ("Setup Component");

    // Read before anything is laid out, since fillForModel() already sizes the component by
    // mScale.
    if (auto* c = controller())
        mScale = c->mGuiSize;

    auto& lookAndFeel = CorvaneLookAndFeel::getInstance();
    setLookAndFeel (&lookAndFeel);

    const char* sectionNames[] = { "System", "Audio", "MIDI" };

    for (size_t i = 0; i < sectionCaptions.size(); ++i)
        sectionCaptions[i] = makeLabel (sectionNames[i]);

    auto makeInfoRow = [this] (InfoRow& row, const char* caption)
    {
        row.caption = makeLabel (caption);
        row.value = makeLabel ({});
        // The row owns the label. The bare pointer is a shortcut for the timer and the layout and
        // is valid as long as the row keeps that label.
        return row.value.get();
    };

    deviceIdValue = makeInfoRow (deviceId, "Device ID");
    serialValue = makeInfoRow (serial, "Serial number");
    firmwareValue = makeInfoRow (firmware, "Firmware version");
    temperatureValue = makeInfoRow (temperature, "Temperature");

    for (int i = 0; i < SetupItems::numRows; ++i)
    {
        auto& setting = settings[(size_t) i];
        setting.caption = makeLabel (SetupItems::getCaption ((Row) i));

        // Brightness is set by a slider, so its list pointer stays null; other methods recognise
        // the row by that.
        if ((Row) i == Row::brightness)
            continue;

        setting.list = std::make_unique<CorvaneComboBox> (juce::String(), false, nullptr, false);
        setting.list->setLookAndFeel (&lookAndFeel);
        setting.list->addListener (this);
        addAndMakeVisible (*setting.list);
    }

    brightnessSlider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    // Whole steps, so the cast to int in sliderValueChanged() loses nothing.
    brightnessSlider->setRange (0.0, 100.0, 1.0);
    brightnessSlider->setPopupMenuEnabled (false);
    brightnessSlider->addListener (this);
    addAndMakeVisible (*brightnessSlider);

    quitButton = std::make_unique<CaptionedImageButton>();
    quitButton->setName ("Quit Button");
    // The word written as text, as tall as the screen's values: the picture has no letters.
    quitButton->setCaption ("QUIT");
    quitButton->setAboveLampStrip (false);
    const auto quitImage = UiResources::getImage ("btn_quit_png");
    const auto quitPressedImage = UiResources::getImage ("btn_quit_pressed_png");
    quitButton->setImages (false, true, true,
                           quitImage, 1.0f, {}, quitImage, 1.0f, {}, quitPressedImage, 1.0f, {});
    quitButton->setTooltip ("Quit the Setup Manager");
    quitButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    quitButton->addListener (this);
    addAndMakeVisible (*quitButton);

    // The MIDI lists are the same on every model.
    const auto type = controller() != nullptr ? controller()->mProductType.load() : 0;

    // fillForModel() leaves these three lists out, so they are filled here.
    for (auto row : { Row::midiCC, Row::midiPC, Row::midiChannel })
        fillList (row, type);

    // Needs all the controls in place, because it sets their visibility and its setSize() leads to
    // resized(). The timer starts after it, so the first refresh finds productType set.
    fillForModel();
    startTimer (refreshPeriodMs);
}

SetupComponent::~SetupComponent()
{
    // Stopped first, so that no refresh runs during the teardown.
    stopTimer();

    for (auto& setting : settings)
        if (setting.list != nullptr)
            setting.list->setLookAndFeel (nullptr);

    setLookAndFeel (nullptr);
    background = {};
}

std::unique_ptr<juce::Label> SetupComponent::makeLabel (const juce::String& text)
{
    auto label = std::make_unique<juce::Label> ("new label", text);
    // Only a starting size: resized() replaces it with a font scaled by mScale.
    label->setFont (UiResources::getFont (UiResources::regularTypeface, 26.0f));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
    // A long text is squeezed to 60 % of its width at most before it is cut short.
    label->setMinimumHorizontalScale (0.6f);
    label->setColour (juce::Label::textColourId, labelColour);
    addAndMakeVisible (*label);
    return label;
}

juce::ComboBox* SetupComponent::getComboBox (Row row) const
{
    // Null for the brightness row.
    return settings[(size_t) row].list.get();
}

void SetupComponent::setRowVisible (Row row, bool visible)
{
    auto& setting = settings[(size_t) row];
    setting.caption->setVisible (visible);

    if (setting.list != nullptr)
        setting.list->setVisible (visible);
    else
        brightnessSlider->setVisible (visible);
}

void SetupComponent::setInfoRowVisible (InfoRow& row, bool visible)
{
    row.caption->setVisible (visible);
    row.value->setVisible (visible);
}

void SetupComponent::fillList (Row row, int type)
{
    auto* list = getComboBox (row);

    if (list == nullptr)
        return;

    // A notified clear could reach comboBoxChanged() with nothing selected, which is id 0, and
    // send -1 to the unit.
    list->clear (juce::dontSendNotification);

    for (const auto& item : SetupItems::getItems (row, type))
        list->addItem (item.text, item.id);
}

void SetupComponent::fillForModel()
{
    // Kept in the member because the timer, the listeners and the layout go by this type, not by
    // the controller's current one.
    productType = controller() != nullptr ? controller()->mProductType.load() : 0;

    for (int i = 0; i < SetupItems::numRows; ++i)
    {
        const auto row = (Row) i;

        const bool midi = row == Row::midiCC || row == Row::midiPC || row == Row::midiChannel;
        // This pass hides the rows other than the MIDI ones that the model has. The pass below
        // shows the rest for the two families only, so another model keeps the MIDI settings at
        // most.
        setRowVisible (row, midi && SetupItems::getParameter (row, productType) >= 0);
    }

    setInfoRowVisible (temperature, false);

    const bool kr = isKRFamily (productType);
    setInfoRowVisible (deviceId, kr);

    for (auto& caption : sectionCaptions)
        caption->setVisible (kr);

    if (isVantaFamily (productType) || kr)
    {
        for (int i = 0; i < SetupItems::numRows; ++i)
        {
            const auto row = (Row) i;

            if (row == Row::midiCC || row == Row::midiPC || row == Row::midiChannel)
                continue;

            if (SetupItems::getParameter (row, productType) < 0)
                continue;

            fillList (row, productType);
            setRowVisible (row, true);
        }

        // Type 6 belongs to the same family but gets no temperature row, and layOutKR404() closes
        // the gap.
        setInfoRowVisible (temperature, productType == 1);
        background = UiResources::getImage (kr ? "background_empty_wide_png" : "background_empty_grey2_png");
    }

    // The picture sets the size: one 1000 pixels wide at scale 0.5 makes the component 500 wide.
    // Without a picture the size is left alone.
    if (background.isValid())
        setSize ((int) ((float) background.getWidth() * mScale), (int) ((float) background.getHeight() * mScale));
}

//==============================================================================
void SetupComponent::setTextIfDifferent (juce::Label& label, const juce::String& text)
{
    if (label.getText() != text)
        label.setText (text, juce::dontSendNotification);
}

void SetupComponent::refreshList (Row row, int type)
{
    auto* list = getComboBox (row);
    const auto parameter = SetupItems::getParameter (row, type);

    // Turns away the brightness row, which has no list, and rows that the model lacks.
    if (list == nullptr || parameter < 0)
        return;

    // JUCE keeps id 0 for no selection, so entry ids are the value plus one: value 3 selects id 4.
    const auto id = mirrorValue (parameter) + 1;

    // With a notification, the value just read from the mirror would go back to the unit as if the
    // user had chosen it.
    if (list->getSelectedId() != id)
        list->setSelectedId (id, juce::dontSendNotification);
}

void SetupComponent::timerCallback()
{
    auto* c = controller();

    if (c == nullptr)
        return;

    // The scale can change while the screen is open. The look and feel gets it first, and
    // resized() is called by hand because nothing has changed the bounds yet.
    if (c->mGuiSize != mScale)
    {
        mScale = c->mGuiSize;
        CorvaneLookAndFeel::getInstance().uiScale = mScale;
        resized();
    }

    setTextIfDifferent (*serialValue, c->getSerial());
    setTextIfDifferent (*firmwareValue, SetupItems::formatFirmwareVersion (c->mFirmwareVersion[2].load(),
                                                                           c->mFirmwareVersion[3].load()));

    if (isVantaFamily (productType) || isKRFamily (productType))
    {
        if (isKRFamily (productType))
        {
            setTextIfDifferent (*deviceIdValue, c->getDeviceName());
            setTextIfDifferent (*temperatureValue, SetupItems::formatTemperature (getIntTableValue (temperatureIndex)));
        }

        for (auto row : SetupItems::getRefreshOrder (productType))
            refreshList (row, productType);
    }

    if (! isKRFamily (productType))
        return;

    // Brightness is used as it stands, without the shift by one that the lists need.
    const auto brightness = (double) mirrorValue (SetupItems::getParameter (Row::brightness, productType));

    if (brightnessSlider->getValue() != brightness)
        brightnessSlider->setValue (brightness, juce::dontSendNotification);

    // The input choice decides whether the output list can be used; load compensation also depends
    // on the model and on parameter 91. The values come from the mirror, so the locks follow its
    // state and not what the lists show.
    const auto input = mirrorValue (SetupItems::getParameter (Row::input, productType));
    const auto loadbox = mirrorValue (91);
    const auto outputEnabled = SetupItems::isOutputEnabled (input);
    const auto compensationEnabled = SetupItems::isLoadCompensationEnabled (productType, input, loadbox);

    // No null test is needed, as only the brightness row lacks a list.
    if (auto* output = getComboBox (Row::output); output->isEnabled() != outputEnabled)
        output->setEnabled (outputEnabled);

    if (auto* compensation = getComboBox (Row::loadCompensation); compensation->isEnabled() != compensationEnabled)
        compensation->setEnabled (compensationEnabled);
}

//==============================================================================
void SetupComponent::comboBoxChanged (juce::ComboBox* comboBox)
{
    for (int i = 0; i < SetupItems::numRows; ++i)
    {
        // The row is found by the identity of its list.
        if (settings[(size_t) i].list.get() != comboBox)
            continue;

        const auto parameter = SetupItems::getParameter ((Row) i, productType);

        // Takes off the one that refreshList() adds, so id 4 is sent as 3.
        if (parameter >= 0)
            getUsbWriteThread (false)->setParameter (parameter, comboBox->getSelectedId() - 1);

        return;
    }
}

void SetupComponent::sliderValueChanged (juce::Slider* slider)
{
    // The family test takes the place of the check for a negative number made in
    // comboBoxChanged().
    if (slider == brightnessSlider.get() && isKRFamily (productType))
        getUsbWriteThread (false)->setParameter (SetupItems::getParameter (Row::brightness, productType),
                                                 (int) slider->getValue());
}

void SetupComponent::buttonClicked (juce::Button* button)
{
    if (button != quitButton.get())
        return;

    // The component neither hides nor deletes itself; it shows the overlay and withdraws the
    // request.
    showOverlay();
    ShellState::setupManagerRequested = false;
}

//==============================================================================
void SetupComponent::placeQuitButton (int x, int y)
{
    // Below full scale the button keeps the size its picture's word can be read at.
    quitButton->setBounds (sc (x), sc (y), juce::jmax (sc (quitWidth), quitMinimumWidth),
                           juce::jmax (sc (quitHeight), quitMinimumHeight));
    // The caption follows the scale up to the button's height: at scale 0.5 it is 13 pixels high,
    // while the button stays at its minimum of 26.
    quitButton->setCaptionHeight (juce::jmin (26.0f * mScale, (float) quitButton->getHeight()));
}

// Takes x unscaled but y already in pixels, because layOutVanta() adds up scaled rows.
void SetupComponent::place (juce::Component* component, int x, int y)
{
    component->setBounds (sc (x), y, sc (controlWidth), sc (controlHeight));
}

void SetupComponent::resized()
{
    const auto captionFont = UiResources::getFont (UiResources::regularTypeface, 30.0f * mScale).boldened();
    const auto labelFont = UiResources::getFont (UiResources::regularTypeface, 26.0f * mScale);

    for (auto& caption : sectionCaptions)
        caption->setFont (captionFont);

    for (auto* row : { &deviceId, &serial, &firmware, &temperature })
    {
        row->caption->setFont (labelFont);
        row->value->setFont (labelFont);
    }

    for (auto& setting : settings)
        setting.caption->setFont (labelFont);

    // A change of size calls resized() again from here. The nested call asks for the same size,
    // which JUCE ignores, so the recursion ends there.
    if (background.isValid())
        setSize ((int) ((float) background.getWidth() * mScale), (int) ((float) background.getHeight() * mScale));

    if (isVantaFamily (productType))
        layOutVanta (productType);
    else if (isKRFamily (productType))
        layOutKR404 (productType);
}

void SetupComponent::layOutVanta (int type)
{
    // These pointers are borrowed from the members for this call. The order of the list is the
    // order on the screen.
    std::vector<std::pair<juce::Label*, juce::Component*>> rows {
        { serial.caption.get(), serialValue }, { firmware.caption.get(), firmwareValue },
    };

    auto addSetting = [this, &rows] (Row row)
    {
        auto& setting = settings[(size_t) row];
        rows.push_back ({ setting.caption.get(), setting.list.get() });
    };

    for (auto row : { Row::midiCC, Row::midiPC, Row::midiChannel })
        addSetting (row);

    // Type 3 comes to seven rows, the other types to nine.
    if (type == 3)
    {
        addSetting (Row::spdifFreq);
        addSetting (Row::vantaOutput);
    }
    else
    {
        for (auto row : { Row::switchA, Row::switchAHold, Row::switchB, Row::switchBHold })
            addSetting (row);
    }

    // The shorter column of type 3 starts 20 units lower. At scale 1 its row 3 lies at 168 + 3 *
    // 50 = 318.
    const auto firstY = sc (type == 3 ? 168 : 148);

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto y = firstY + (int) i * sc (rowSpacing);
        place (rows[i].first, 160, y);
        place (rows[i].second, 450, y);
        // place() made the caption 300 wide, but the control starts 290 to its right; 284 leaves a
        // gap of 6.
        rows[i].first->setSize (sc (284), rows[i].first->getHeight());
    }

    placeQuitButton (800, 110);

    // This layout has no section frames, and paint() skips empty ones.
    for (auto& frame : frames)
        frame = {};
}

void SetupComponent::layOutKR404 (int type)
{
    const bool orrel = type == 6;
    // Scaled once and then multiplied, so that rounding can't make the rows uneven.
    const auto rowHeight = sc (rowSpacing);
    const auto midiShift = scf (10);

    auto rowY = [this, rowHeight] (int row) { return sc (128) + row * rowHeight; };

    auto placePair = [&] (juce::Component* caption, juce::Component* control, Slot slot)
    {
        // The right column repeats the left one 640 units further on. Captions start at 140 and
        // controls at 400, so a caption 254 wide ends 6 units before its control.
        const auto columnX = slot.right ? sc (640) : 0;
        auto y = rowY (slot.row);

        // These are the MIDI rows. The shift parts them from the System frame, which for type 1
        // ends exactly at row 7: at scale 1 that row moves from 478 to 488.
        if (! slot.right && slot.row >= 7)
            y = (int) ((float) y + midiShift);

        // A caption beside a control ends where the control begins, so a long one narrows instead of hiding under it.
        if (caption != nullptr)
            caption->setBounds (columnX + sc (140), y, control != nullptr ? sc (254) : sc (controlWidth), sc (controlHeight));

        if (control != nullptr)
            control->setBounds (columnX + sc (400), y, sc (controlWidth), sc (controlHeight));
    };

    auto placeSetting = [&] (Row row, Slot slot)
    {
        auto& setting = settings[(size_t) row];
        // The cast is needed because list and slider pointers have no common type for the
        // conditional operator.
        juce::Component* control = setting.list != nullptr ? static_cast<juce::Component*> (setting.list.get())
                                                           : brightnessSlider.get();
        placePair (setting.caption.get(), control, slot);
    };

    placePair (sectionCaptions[systemSection].get(), nullptr, { 0, false });
    placePair (sectionCaptions[audioSection].get(), nullptr, { 0, true });
    placePair (sectionCaptions[midiSection].get(), nullptr, { 7, false });

    // The bold captions' descenders reach below a row's box: each caption's box grows by
    // a few pixels above and below, its text staying where the row puts it.
    for (auto& caption : sectionCaptions)
        caption->setBounds (caption->getBounds().expanded (0, sc (captionOverhang)));
    placePair (deviceId.caption.get(), deviceIdValue, { 1, false });
    placePair (serial.caption.get(), serialValue, { 2, false });
    placePair (firmware.caption.get(), firmwareValue, { 3, false });

    // Without a temperature row, type 6 has brightness and fan control one row higher. The MIDI
    // rows also come in another order, and row 4 on the right holds a different setting.
    if (orrel)
    {
        placeSetting (Row::brightness, { 4, false });
        placeSetting (Row::fanControl, { 5, false });
        placeSetting (Row::midiCC, { 8, false });
        placeSetting (Row::midiPC, { 9, false });
        placeSetting (Row::midiChannel, { 10, false });
        placeSetting (Row::loadboxMode, { 4, true });
    }
    else
    {
        placePair (temperature.caption.get(), temperatureValue, { 4, false });
        placeSetting (Row::brightness, { 5, false });
        placeSetting (Row::fanControl, { 6, false });
        placeSetting (Row::midiChannel, { 8, false });
        placeSetting (Row::midiCC, { 9, false });
        placeSetting (Row::midiPC, { 10, false });
        placeSetting (Row::inputGainMode, { 4, true });
    }

    // Apart from row 4, the right column is the same for both types.
    placeSetting (Row::input, { 1, true });
    placeSetting (Row::output, { 2, true });
    placeSetting (Row::sga, { 3, true });
    placeSetting (Row::loadCompensation, { 5, true });
    placeSetting (Row::latencyMode, { 6, true });
    placeSetting (Row::sync, { 7, true });
    placeSetting (Row::outputFreq, { 8, true });

    // The frame runs from 120 to 710, which is 20 units left of the captions and 10 past the end
    // of the controls at 700.
    const auto frameX = scf (120);
    const auto frameWidth = scf (590);
    // Heights count whole rows with the section caption: System has seven, or six without the
    // temperature, Audio nine (0 to 8) and MIDI four (7 to 10). The MIDI frame moves by the same
    // shift as its rows, so a row added to a section needs its count changed here.
    frames[systemSection] = { frameX, (float) rowY (0), frameWidth, (float) ((orrel ? 6 : 7) * rowHeight) };
    frames[audioSection] = { frameX + (float) sc (640), (float) rowY (0), frameWidth, (float) (9 * rowHeight) };
    frames[midiSection] = { frameX, (float) rowY (7) + midiShift, frameWidth, (float) (4 * rowHeight) };

    placeQuitButton (1390, 100);
}

void SetupComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);

    // Drawn at the size that setSize() was given, so the picture fills the component.
    if (background.isValid())
        g.drawImage (background, 0, 0, (int) ((float) background.getWidth() * mScale),
                     (int) ((float) background.getHeight() * mScale),
                     0, 0, background.getWidth(), background.getHeight());

    g.setColour (juce::Colours::white);
    g.setFont (UiResources::getFont (UiResources::boldItalicTypeface, 36.0f * mScale));
    // The second coordinate is the text's baseline, so the title stands above 120 and clears the
    // rows, which start at 128 or lower.
    g.drawSingleLineText ("SETUP MANAGER", sc (120), sc (120));

    g.setColour (frameColour);

    for (const auto& frame : frames)
        if (! frame.isEmpty())
            g.drawRect (frame, 0.5f);
}
