/*
 * Stores the current sound either in a slot of the connected unit or in a preset file. The
 * constructor reads the model, the slot names and the current slot from the shared controller and
 * fills the controls from them. The target button then switches mSaveToUnit, and
 * showTargetControls shows or hides the slot and name controls to match. OK leads to saveToUnit,
 * which sends the unit a chain of messages and waits after each step, or to saveToFile, which asks
 * for a path and writes there. Return and Escape in the name field go through the same two
 * buttons.
 */
#include "ui/SavePresetComp.h"

#include "device/Log.h"
#include "device/MainTraitement.h"
#include "device/Notifier.h"
#include "device/ParameterMirror.h"
#include "files/LoadedPreset.h"
#include "files/PresetSendSteps.h"
#include "files/TwoInstancePreset.h"
#include "ui/UiResources.h"
#include "usb/ReportCodec.h"
#include "usb/USBThread.h"

namespace
{
    // Lower-case letters may be typed, although saveToUnit turns the name into upper case before
    // it stores or sends it.
    constexpr const char* allowedNameCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ 1234567890";
    constexpr int krNameLength = 13;
    constexpr int vantaNameLength = 32;
    constexpr int vantaSlots = 128;
    constexpr int krSlots = 100;
    // One past the last real Vanta slot: the list covers 0 to 127, so 128 can never be picked
    // there.
    constexpr int vantaWorkingSlot = 128;
    constexpr int vantaCurrentPresetParameter = 38;
    constexpr int vantaSourcePresetParameter = 39;
    constexpr int krCurrentPresetParameter = 93;
    constexpr int fontHeight = 18;
    constexpr int pauseShortMs = 5;
    constexpr int pauseLongMs = 10;
    constexpr const char* chooserTitle = "save the preset as";
    constexpr const char* presetPattern = "*.cvn";

    MainTraitement* controller() { return MainTraitement::getInstance(); }

    // Gives 0 when there is no controller.
    int productType()
    {
        auto* c = controller();
        return c != nullptr ? c->mProductType.load() : 0;
    }

    // An empty string for a slot outside the name table or without a controller, so a row of the
    // slot list then shows its number alone.
    juce::String presetName (int slot)
    {
        auto* c = controller();
        return (c != nullptr && slot >= 0 && slot < MainTraitement::numPresetNames) ? c->getPresetName (slot) : juce::String();
    }
}

// 5 gives "05", 12 gives "12" and 100 gives "100": numbers are padded to two digits, not three.
juce::String formatSlotNumber (int n)
{
    return (n < 10 ? "0" : "") + juce::String (n);
}

SavePresetComp::SavePresetComp()
    : mOkButton ("SavePresetComp: OK Button"),
      mCancelButton ("SavePresetComp: Cancel Button"),
      mSaveTargetButton ("SavePresetComp: Save Target Button"),
      mSlotCombo ("Preset Combo Box", false, nullptr, false)
{
    auto* c = controller();
    mScale = c != nullptr ? c->mGuiSize : 1.0f;
    // The panel opens on the target the sound came from: the unit for a preset read from it,
    // otherwise a file.
    mSaveToUnit = c != nullptr && c->mPresetFromUnit.load() != 0;
    mKR404Family = ReportCodec::familyOf (productType()) == ReportCodec::Family::kr404;

    mOkButton.setToggleImages (UiResources::getImage ("button_ok_png"), UiResources::getImage ("button_ok_png"),
                               UiResources::getImage ("button_ok_pressed_png"), UiResources::getImage ("button_ok_pressed_png"));
    mCancelButton.setToggleImages (UiResources::getImage ("button_cancel_png"), UiResources::getImage ("button_cancel_png"),
                                   UiResources::getImage ("button_cancel_pressed_png"), UiResources::getImage ("button_cancel_pressed_png"));
    mSaveTargetButton.setToggleImages (UiResources::getImage ("button_computer_png"), UiResources::getImage ("button_corvane_png"),
                                       UiResources::getImage ("button_computer_pressed_png"), UiResources::getImage ("button_corvane_pressed_png"));

    for (auto* button : { &mOkButton, &mCancelButton, &mSaveTargetButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    mNameEditor.setComponentID ("Rename TextEditor");
    mNameEditor.setName ("Rename TextEditor");
    mNameEditor.setMultiLine (false);
    mNameEditor.setReturnKeyStartsNewLine (false);
    mNameEditor.setReadOnly (false);
    mNameEditor.setScrollbarsShown (false);
    mNameEditor.setCaretVisible (true);
    mNameEditor.setPopupMenuEnabled (true);
    mNameEditor.addListener (this);
    mNameEditor.setInputRestrictions (isKR404Family() ? krNameLength : vantaNameLength, allowedNameCharacters);

    const juce::Font font (UiResources::getTypeface (UiResources::boldTypeface));
    const auto scaledFont = font.withHeight ((float) fontHeight * mScale);
    mNameEditor.setFont (scaledFont);
    mNameEditor.clear();

    mRenameLabel.setName ("rename label");
    mRenameLabel.setText ("RENAME :", juce::dontSendNotification);
    mSaveLabel.setName ("save label");
    mSaveLabel.setText ("SAVE PRESET TO :", juce::dontSendNotification);

    for (auto* label : { &mRenameLabel, &mSaveLabel })
    {
        label->setFont (scaledFont);
        label->setJustificationType (juce::Justification::centred);
        label->setEditable (false, false, false);
        // The panel is dark metal in both families: black captions could hardly be read.
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (label);
    }

    mSlotCombo.setEditableText (false);
    mSlotCombo.setJustificationType (juce::Justification::centredLeft);
    mSlotCombo.setTextWhenNothingSelected ("(Choose a slot)");
    mSlotCombo.setTextWhenNoChoicesAvailable ("(no choices)");
    // Added without being made visible: showTargetControls decides at the end of the constructor
    // whether these three are shown.
    addChildComponent (mSlotCombo);
    addChildComponent (mNameEditor);
    addChildComponent (mRenameLabel);

    const int model = productType();
    const bool vanta = ReportCodec::familyOf (model) == ReportCodec::Family::vanta;
    const bool kr = ReportCodec::familyOf (model) == ReportCodec::Family::kr404;

    // With a model of neither family the list stays empty, no slot is selected, and saving to the
    // unit stops at the missing selection.
    if (vanta || kr)
    {
        const int slots = vanta ? vantaSlots : krSlots;

        for (int n = 0; n < slots; ++n)
        {
            // Vanta slots are shown from 1, KR slots from 0. The item id is n + 1 in both cases,
            // because a combo box uses id 0 for "nothing selected". Slot 4 is thus "05" on a Vanta
            // and "04" on a KR, with id 5 on both; saveToUnit takes the 1 off again.
            const int shown = vanta ? n + 1 : n;
            mSlotCombo.addItem (formatSlotNumber (shown) + " " + presetName (n).trimEnd(), n + 1);
        }

        int current = getParameter (vanta ? vantaCurrentPresetParameter : krCurrentPresetParameter, 0).value;

        // While the working slot is current, the slot it was loaded from is read instead. With a
        // current value of 128 and a source value of 4, id 5 is selected and the name of slot 4 is
        // proposed.
        if (vanta && current == vantaWorkingSlot)
            current = getParameter (vantaSourcePresetParameter, 0).value;

        // Only a slot the list holds is selected and proposes its name.
        if (current >= 0 && current < slots)
        {
            mSlotCombo.setSelectedId (current + 1, juce::sendNotificationAsync);
            mProposedName = presetName (current).trimEnd();
        }
    }

    // For a sound that came from a file, the file's name replaces the slot name proposed above;
    // the slot selection stays as it is.
    if (! mSaveToUnit && c != nullptr)
        mProposedName = c->mCurrentPresetFile.getFileNameWithoutExtension();

    // Set without a notification, so textEditorTextChanged does not run; the call to
    // showTargetControls below brings the OK button in line with this text.
    mNameEditor.setText (mProposedName, juce::dontSendNotification);
    mNameEditor.setSelectAllWhenFocused (true);
    mSaveTargetButton.setToggleState (mSaveToUnit, juce::dontSendNotification);
    showTargetControls();
    // Comes after the children are set up, since the change of size runs resized(), which lays
    // them out. At a scale of 0.75 the panel is 135 by 167 pixels (166.5 is rounded up).
    setSize ((int) std::lround (180.0f * mScale), (int) std::lround (222.0f * mScale));
    mNameEditor.setWantsKeyboardFocus (true);
    // Without its name field (saving to a file) the panel holds the keyboard itself, so that
    // Escape reaches it.
    setWantsKeyboardFocus (true);
}

SavePresetComp::~SavePresetComp()
{
    mNameEditor.removeListener (this);
}

// Brings the controls in line with mSaveToUnit and the name text, so it has to run after either
// changes. OK is disabled only for a save to the unit with an empty name; a file gets its name
// from the chooser.
void SavePresetComp::showTargetControls()
{
    mSlotCombo.setVisible (mSaveToUnit);
    mNameEditor.setVisible (mSaveToUnit);
    mRenameLabel.setVisible (mSaveToUnit);
    mOkButton.setEnabled (! mSaveToUnit || mNameEditor.getText().isNotEmpty());
}

void SavePresetComp::paint (juce::Graphics& g)
{
    const bool kr = isKR404Family();
    // The scale is a float, so it is compared within a small tolerance rather than for equality.
    const bool medium = std::abs (mScale - 0.75f) < 0.001f;
    const bool small = std::abs (mScale - 0.5f) < 0.001f;
    const char* name = kr ? (medium ? "krsavepreset_m_png" : "krsavepreset_png")
                          : (medium ? "vantasavepreset_m_png" : (small ? "vantasavepreset_s_png" : "vantasavepreset_png"));
    const auto image = UiResources::getImage (name);

    if (! image.isValid())
        return;

    juce::Rectangle<int> source = image.getBounds();

    // The two smaller Vanta pictures are not stretched: a part as large as the panel is cut out,
    // starting at the given offset, and drawn pixel for pixel. In the other cases the whole
    // picture is scaled to the panel, as with a KR panel at 0.5, which uses the full-size picture.
    if (! kr && medium)
        source = { 2, 3, getWidth(), getHeight() };
    else if (! kr && small)
        source = { 1, 1, getWidth(), getHeight() };

    g.drawImage (image, 0, 0, getWidth(), getHeight(), source.getX(), source.getY(), source.getWidth(), source.getHeight());
}

void SavePresetComp::resized()
{
    // The scale is read again on each layout, and the last one is kept when there is no
    // controller. The positions below are unscaled; the helpers multiply them.
    if (auto* c = controller())
        mScale = c->mGuiSize;

    setZoomedImageBounds (&mCancelButton, 12, 180, 1.0f);
    setZoomedImageBounds (&mOkButton, 132, 180, 1.0f);
    setZoomedImageBounds (&mSaveTargetButton, 36, 56, 1.0f);
    setLabelBoundsScaled (&mSaveLabel, 20, 34, 144, 26, fontHeight);
    setBoundsScaled (&mSlotCombo, 22, 86, 136, 20);
    setLabelBoundsScaled (&mRenameLabel, 22, 120, 136, 20, fontHeight);
    setTextEditorBoundsScaled (&mNameEditor, 18, 142, 144, 20, fontHeight);
    // Only the left indent is set to zero; the top indent is passed back unchanged.
    mNameEditor.setIndents (0, mNameEditor.getTopIndent());
}

void SavePresetComp::buttonClicked (juce::Button* button)
{
    if (button == &mOkButton)
    {
        if (mSaveToUnit)
            saveToUnit();
        else
            saveToFile();
    }
    else if (button == &mCancelButton)
    {
        setVisible (false);
    }
    else if (button == &mSaveTargetButton)
    {
        mSaveToUnit = mSaveTargetButton.getToggleState();
        showTargetControls();
    }
}

void SavePresetComp::textEditorReturnKeyPressed (juce::TextEditor&)
{
    mOkButton.triggerClick();
}

void SavePresetComp::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    mCancelButton.triggerClick();
}

bool SavePresetComp::keyPressed (const juce::KeyPress& key)
{
    if (! key.isKeyCode (juce::KeyPress::escapeKey))
        return false;

    mCancelButton.triggerClick();
    // Reports Escape as used, so that it does not travel on to the parent; other keys do, through
    // the false above.
    return true;
}

void SavePresetComp::textEditorTextChanged (juce::TextEditor&)
{
    showTargetControls();
}

void SavePresetComp::visibilityChanged()
{
    takeKeyboard();
}

void SavePresetComp::parentHierarchyChanged()
{
    // Made visible before it is added to its screen, the panel comes on screen here.
    takeKeyboard();
}

// Called from both the visibility and the hierarchy hook, because the panel may be shown before or
// after it gets its parent. Whichever call comes too early ends at the isShowing test.
void SavePresetComp::takeKeyboard()
{
    // The name editor takes the keyboard as soon as the panel is on screen.
    if (! isShowing())
        return;

    if (mNameEditor.isVisible())
        mNameEditor.grabKeyboardFocus();
    else
        grabKeyboardFocus();
}

// Writes the name, then the data the family needs, then the presetSaved command. Each step is sent
// only if waitTaken reported success for the one before, so a broken chain never reaches
// presetSaved. A missing slot or an empty name leaves the panel open.
void SavePresetComp::saveToUnit()
{
    const int id = mSlotCombo.getSelectedId();

    if (id == 0)
    {
        mOkButton.setTooltip ("Please choose a slot first");
        return;
    }

    const auto name = mNameEditor.getText().toUpperCase();

    if (name.isEmpty())
        return;

    auto* c = controller();

    if (c == nullptr)
        return;

    const int slot = id - 1;
    c->mPresetSaved = 1;
    c->setPresetName (slot, name);

    constexpr const char* sender = "Save preset";

    if (auto* writer = PresetSendSteps::connectedWriter (sender))
    {
        if (! isKR404Family())
        {
            // The name is queued for the working slot, not the chosen one; the chosen slot travels
            // in the second byte of presetSaved.
            writer->queuePresetName (vantaWorkingSlot, name, vantaNameLength);

            if (PresetSendSteps::waitTaken (*writer, -1, pauseShortMs, sender))
            {
                const uint8_t message[] = { ReportCodec::Command::presetSaved, (uint8_t) slot };
                writer->sendMessage ((int) sizeof (message), message);
                PresetSendSteps::waitTaken (*writer, message[0], 0, sender);
            }
        }
        else
        {
            // All values of both instances are copied before anything is sent, so the blocks and
            // the cabinet names below come from the same reading. The second instance's entries
            // follow the first's, from index parameterCount on.
            std::array<std::array<int, TwoInstanceForm::parameterCount>, 2> blocks {};

            for (int i = 0; i < 2; ++i)
                for (int p = 0; p < TwoInstanceForm::parameterCount; ++p)
                    blocks[(size_t) i][(size_t) p] = getParameterEntry (i * TwoInstanceForm::parameterCount + p).value;

            // The name goes out before the blocks, as it was asked for.
            writer->queuePresetName (slot, name, krNameLength);
            bool ok = PresetSendSteps::waitTaken (*writer, -1, 0, sender);

            if (ok)
            {
                writer->queuePresetBlocks (slot, blocks[0].data(), blocks[1].data());
                ok = PresetSendSteps::waitTaken (*writer, -1, pauseLongMs, sender);
            }

            // Layout: command, slot, instance, then the cabinet name from byte 3. The buffer is
            // reused for both instances, with only byte 2 and the name rewritten.
            uint8_t message[3 + ReportCodec::cabinetNameLength] {};
            message[0] = ReportCodec::Command::presetCabinetName;
            message[1] = (uint8_t) slot;

            for (int instance = 0; instance < 2 && ok; ++instance)
            {
                const auto& p = blocks[(size_t) instance];
                message[2] = (uint8_t) instance;
                PresetSendSteps::copyCabinetName (TwoInstanceForm::unitCabinetName (p[7], p[8], p[9]), message + 3);
                writer->sendMessage ((int) sizeof (message), message);
                ok = PresetSendSteps::waitTaken (*writer, message[0], pauseShortMs, sender);
            }

            if (ok)
            {
                const uint8_t saved[] = { ReportCodec::Command::presetSaved };
                writer->sendMessage (1, saved);
                PresetSendSteps::waitTaken (*writer, saved[0], 0, sender);
            }
        }
    }

    setVisible (false);
}

void SavePresetComp::saveToFile()
{
    auto* c = controller();

    if (c == nullptr)
        return;

    juce::File initial;

    // A sound from the unit has no file yet, so the chooser starts at the proposed name in the
    // current folder: "LEAD" suggests "LEAD.cvn". Text typed into the name field is not used here,
    // as mProposedName is set only in the constructor.
    if (c->mPresetFromUnit.load() == 1)
        initial = mProposedName.isNotEmpty() ? c->mCurrentPresetFolder.getChildFile (mProposedName + ".cvn")
                                             : c->mCurrentPresetFolder;
    else
        initial = c->mCurrentPresetFile.existsAsFile() ? c->mCurrentPresetFile : c->mCurrentPresetFolder;

    auto chosen = getNotifier().chooseFileToSave (chooserTitle, initial, presetPattern);

    if (! chosen.has_value())
    {
        mCancelButton.triggerClick();
        return;
    }

    auto file = *chosen;

    // Only a name without an extension is completed: "Lead" becomes "Lead.cvn", while "Lead.txt"
    // stays as typed.
    if (file.getFileExtension().isEmpty())
        file = file.withFileExtension (".cvn");

    c->mPresetSaved = 1;
    c->mPresetFromUnit = 0;
    c->mCurrentPresetFile = file;
    c->mCurrentPresetFolder = file.getParentDirectory();

    const bool written = isKR404Family() ? savePresetToFile (file, false) : saveCurrentPresetToFile (file, false);

    if (! written)
        getNotifier().showMessage ("Preset", "Cannot write file: " + file.getFullPathName());

    setVisible (false);
}
