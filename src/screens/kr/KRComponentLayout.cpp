// Where the editor's controls sit at each UI scale, what it paints over its
// background, its pictures and labels, and the whole-editor visibility pass.
#include "screens/kr/KRComponent.h"

#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "device/MainTraitement.h"
#include "device/NameTables.h"
#include "files/Utf8Text.h"
#include "screens/kr/KRPanelCaptions.h"
#include "ui/CaptionedButtons.h"
#include "ui/CorvaneComboBox.h"
#include "ui/CorvaneDrawableButton.h"
#include "ui/CorvaneHideComponent.h"
#include "ui/CorvaneImagesButton.h"
#include "ui/CorvaneSlider.h"
#include "ui/CorvaneVUMeter.h"
#include "ui/UiResources.h"

namespace
{
    // Pictures are looked up by resource name on each call, in paint() too. A name with no picture
    // behind it shows up, if at all, as an invalid image, which is why updateBackground() tests
    // isValid() before it trusts the size.
    juce::Image picture (const char* name)
    {
        return UiResources::getImage (name);
    }

    // One row per UI scale, for art that is drawn at its own size. labelPosition is therefore
    // already in final pixels and must not go through scaled(): the full-size 152, 12 becomes 114,
    // 9 at 0.75 and 76, 6 at 0.5.
    struct ScalePictures
    {
        float scale;
        const char* background;
        const char* kr404Label;
        const char* orrelLabel;
        juce::Point<int> labelPosition;
        const char* guitarEq;
        const char* bassEq;
    };

    const ScalePictures scalePictures[] = {
        { 1.0f,  "backgroundkr404_normal_png", "corvane_kr404_label_xl_png", "corvane_orrel_label_xl_png", { 152, 12 }, "guitar_eq_xl_png", "bass_eq_xl_png" },
        { 0.75f, "backgroundkr404_75_png",     "corvane_kr404_label_m_png",  "corvane_orrel_label_m_png",  { 114, 9 },  "guitar_eq_m_png",  "bass_eq_m_png" },
        { 0.5f,  "backgroundkr404_50_png",     "corvane_kr404_label_s_png",  "corvane_orrel_label_s_png",  { 76, 6 },   "guitar_eq_s_png",  "bass_eq_s_png" },
    };

    // The exact float comparison holds because 1, 0.75 and 0.5 have exact binary forms. A scale
    // outside the table gives null, and both callers handle that: updateBackground() falls back to
    // the half-size background and paint() leaves the labels out.
    const ScalePictures* findScalePictures (float scale)
    {
        for (const auto& p : scalePictures)
            if (p.scale == scale)
                return &p;

        return nullptr;
    }

    // Indexed by microphone kind. The array has no entry past 3, so resized() and setMicPicture()
    // clamp the kind to 0..3 before they index it.
    const char* const micPictures[] = { "mic_cond1_png", "mic_dyn1_png", "mic_ribb1_png", "mic_def2_png" };
    // Indexed by power amp model, 0 to 7; setPowerAmpPicture() checks against that same count of
    // 8, so a longer list needs both changed.
    const char* const powerAmpPictures[] = { "poweramp_6l6_png", "poweramp_el34_png", "poweramp_el84_png", "poweramp_kt88_png",
                                             "poweramp_2_6l6_png", "poweramp_2_el34_png", "poweramp_2_el84_png", "poweramp_2_kt88_png" };

    // Frames of the two instance bars in full-size units, indexed by instance number: the first
    // belongs to A, the second to B.
    const juce::Rectangle<int> instanceAreas[] = { { 128, 728, 728, 80 }, { 1044, 728, 728, 80 } };

    // The caller must make sure that offset + length lies within the record, as nothing is checked
    // here. Trailing white space is trimmed, so a field of blanks comes out empty and the callers'
    // isNotEmpty() and isEmpty() tests treat it as no name.
    juce::String recordName (const uint8_t* bytes, int offset, int length)
    {
        return Utf8Text::fromField (bytes + offset, (size_t) length).trimEnd();
    }
}

//==============================================================================
juce::String KRComponent::cabinetNameOfSlot (int slot) const
{
    // Slot numbers come straight from raw() and can be -1. An empty name is the answer for those,
    // which getCabAndMicLabels() turns into "Not found".
    if (! juce::isPositiveAndBelow (slot, MainTraitement::numKRCabinetSlots))
        return {};

    // The name takes up bytes 3 to 60 of the slot's record.
    return recordName (mController->getKRCabinetSlot (slot).bytes.data(), 3, 58);
}

int KRComponent::bassFlagOfSlot (int slot) const
{
    if (! juce::isPositiveAndBelow (slot, MainTraitement::numKRCabinetSlots))
        return 0;

    // The byte is returned as it stands, not reduced to 0 or 1. updateSaveState() stores it as the
    // cabinet type, where 0 lights the guitar button and 1 the bass button; a slot out of range
    // reads as 0, so as guitar.
    return mController->getKRCabinetSlot (slot).bytes[63];
}

// The editor takes its size from the background picture. Since resized() calls this, a changed
// size makes JUCE call resized() again from inside setSize(); the nested pass asks for the same
// size, which triggers no further call, so the recursion ends there.
void KRComponent::updateBackground()
{
    const auto* p = findScalePictures (mScale);
    mBackground = picture (p != nullptr ? p->background : "backgroundkr404_50_png");

    if (mBackground.isValid())
        setSize (mBackground.getWidth(), mBackground.getHeight());
    else
        setSize (scaled (1900), scaled (855));
}

// Coordinates below are full-size units that the helpers multiply by mScale. The scale must
// therefore be settled first, then the fonts and the editor's size, and the children last.
void KRComponent::resized()
{
    // The main component's scale once the editor is its view; the setting before that.
    if (auto* main = findMainComponent (this))
        mScale = main->uiScale;
    else
        mScale = mController->mGuiSize;

    mFont2.setHeight (18.0f * mScale);
    mFont1.setHeight (40.0f * mScale);
    mFont3.setHeight (15.0f * mScale);
    mFont4.setHeight (18.0f * mScale);
    updateBackground();

    // The value boxes are two pixels taller, and their font two smaller, than a font of 22 in a
    // box of 20 would be: that lost the tops of the values ("0dB" read "UdB") at the smaller scales.
    auto smallKnob = [this] (CorvaneSlider* s, int x, int y) { setSliderBoundsScaled (s, x, y, 68, 104, 56, 22, 68, 20); };
    auto largeKnob = [this] (CorvaneSlider* s, int x, int y) { setSliderBoundsScaled (s, x, y, 86, 116, 72, 22, 82, 20); };
    // The button's real class picks the placing helper. A null pointer or a button of neither
    // class fails both casts and is passed over, so a new kind of button added here would silently
    // keep its old bounds.
    auto image = [this] (juce::Button* b, int x, int y)
    {
        if (auto* images = dynamic_cast<CorvaneImagesButton*> (b))
            setImagesButtonBounds (images, x, y);
        else if (auto* drawable = dynamic_cast<juce::DrawableButton*> (b))
            setZoomedImageBounds (drawable, x, y, 1.0f);
    };
    // Covers get a position here and nothing more; whether one shows is decided elsewhere, as in
    // updateSaveState(). Their rectangles have to follow the controls beneath them when a section
    // moves.
    auto cover = [this] (Cover c, int x, int y, int w, int h) { setBoundsScaled (getCover (c), x, y, w, h); };

    // Left column
    image (compare.get(), 118, 104);
    image (presetTarget.get(), 118, 184);
    image (saveButton.get(), 120, 260);
    setBoundsScaled (presetCombo.get(), 104, 222, 136, 20);
    setBoundsScaled (savePanel.get(), 82, 82, 180, 222);
    setChildScaleAndBounds (inputMeters[0].get(), 133, 362, 28, 204);
    setChildScaleAndBounds (inputMeters[1].get(), 184, 362, 28, 204);
    largeKnob (inputVolume.get(), 130, 580);

    // Power amp
    image (powerAmpOnOff.get(), 295, 104);
    smallKnob (powerAmpVolume.get(), 283, 208);
    smallKnob (presence.get(), 283, 306);
    smallKnob (depth.get(), 283, 404);
    image (pentode.get(), 306, 519);
    cover (powerAmpCover, 270, 84, 96, 612);
    // Lies inside the power amp cover, from y 292 to 388 out of 84 to 696, so the presence knob at
    // y 306 can be covered while its neighbours stay in view.
    cover (presenceCover, 270, 292, 96, 96);

    // Choices
    const auto ampPicture = picture ("poweramp_6l6_png");
    // The first model's picture sets the size for all the models, at 85 percent.
    // setPowerAmpPicture() later swaps the image without touching the bounds.
    setBoundsScaled (pwAmpMenu.get(), 420, 124, juce::roundToInt (ampPicture.getWidth() * 0.85f),
                     juce::roundToInt (ampPicture.getHeight() * 0.85f));
    setBoundsScaled (powerAmpModels.get(), 394, 250, 168, 22);
    image (arrows[0].get(), 392, 174);
    image (arrows[1].get(), 546, 174);
    image (guitarSelect.get(), 396, 286);
    image (bassSelect.get(), 464, 286);
    image (userSelect.get(), 518, 286);
    image (arrows[2].get(), 392, 382);
    image (arrows[3].get(), 546, 382);
    setBoundsScaled (cabBox.get(), 394, 460, 168, 22);
    setLabelBoundsScaled (cabPreviewLabel.get(), 394, 460, 168, 22, 22);
    // The picture box is sized from the current instance's first microphone, whichever one is
    // selected, and setMicPicture() leaves these bounds alone. The clamp keeps the kind within
    // micPictures.
    const int firstKind = juce::jlimit (0, 3, mController->mMicrophoneTable.at (mCurrentInstance, 0).kind);
    setImageBoundsScaled (micMenu.get(), 412, 510, picture (micPictures[firstKind]));
    image (arrows[4].get(), 392, 562);
    image (arrows[5].get(), 546, 562);
    setBoundsScaled (micBox.get(), 394, 640, 168, 22);

    // Miking
    setMicPositionerBounds (micPositioner.get(), 622, 122, 521, 405);
    setLabelBoundsScaled (quickPreviewLabel.get(), 606, 122, 551, 200, 36);
    setLabelBoundsScaled (linkLabel.get(), 606, 122, 551, 200, 36);
    setLabelBoundsScaled (userNameLabel.get(), 606, 272, 551, 200, 32);
    image (mikingOnOff.get(), 660, 554);
    smallKnob (distance.get(), 602, 600);
    smallKnob (center.get(), 702, 600);
    smallKnob (tilmix.get(), 902, 600);
    smallKnob (overload.get(), 1000, 600);
    smallKnob (dryWet.get(), 1098, 600);
    image (frontBack.get(), 824, 610);
    cover (mikingCover, 590, 584, 586, 110);
    // Covers the left part of the miking strip, x 590 to 875, which takes in the distance and
    // center knobs but leaves tilmix at 902 free. updateSaveState() shows it when the cabinet type
    // is neither 0 nor 1.
    cover (microphoneCover, 590, 584, 285, 110);
    cover (overloadCover, 984, 584, 100, 110);

    // Low cut, EQ, exciter, compressor
    image (lowCutOnOff.get(), 1214, 104);
    smallKnob (lowCutFreq.get(), 1203, 208);
    cover (lowCutCover, 1190, 84, 94, 612);
    image (eqOnOff.get(), 1320, 104);
    image (eqCurve.get(), 1316, 164);

    // Five rows shared with the compressor column, which repeats these y values for its own knobs;
    // change both to keep the columns level.
    const int rowY[] = { 208, 306, 404, 503, 601 };

    for (int band = 0; band < 5; ++band)
        smallKnob (eqGain[(size_t) band].get(), 1309, rowY[band]);

    cover (eqCover, 1294, 84, 96, 612);
    image (exciterOnOff.get(), 1425, 104);
    smallKnob (exciterGain.get(), 1414, 208);
    smallKnob (exciterFreq.get(), 1414, 306);
    cover (exciterCover, 1400, 84, 94, 612);
    image (compOnOff.get(), 1545, 104);
    smallKnob (compThreshold.get(), 1519, 208);
    smallKnob (compRatio.get(), 1519, 306);
    smallKnob (compAttack.get(), 1519, 404);
    smallKnob (compRelease.get(), 1519, 503);
    smallKnob (compMakeUp.get(), 1519, 601);
    setChildScaleAndBounds (compMeter.get(), 1589, 211, 28, 210);
    cover (compressorCover, 1505, 84, 124, 612);

    // Right column
    setChildScaleAndBounds (outputMeters[0].get(), 1689, 362, 28, 204);
    setChildScaleAndBounds (outputMeters[1].get(), 1740, 362, 28, 204);
    largeKnob (outputVolume.get(), 1686, 580);
    image (vendory.get(), 1647, 231);
    image (previewSwitch.get(), 1705, 124);
    image (previewSend.get(), 1667, 167);
    setImageComponentBounds (onlineComponent.get(), 1637, 3);
    // Spans x 1186 to 1631, so this one cover reaches over the low cut, EQ, exciter and compressor
    // columns together.
    cover (spareCover1, 1186, 84, 445, 612);
    cover (spareCover2, 1638, 84, 179, 218);

    // Instance bars and the chain switches between them
    image (ampA.get(), 396, 735);
    image (mikingA.get(), 504, 735);
    image (soloA.get(), 612, 735);
    image (lcA.get(), 396, 763);
    image (eqA.get(), 448, 763);
    image (excA.get(), 504, 763);
    image (compA.get(), 556, 763);
    image (muteA.get(), 612, 763);
    smallKnob (panL.get(), 676, 726);
    smallKnob (outputVolumeL.get(), 775, 726);
    setLabelBoundsScaled (cabLabelA.get(), 176, 746, 178, 24, 20);
    setLabelBoundsScaled (micLabelA.get(), 176, 768, 178, 24, 20);
    image (spkrMic.get(), 900, 736);
    image (postFx.get(), 900, 768);
    // Bar B repeats bar A 916 to 918 units further right: the frame goes from 128 to 1044, the amp
    // button from 396 to 1313, the pan knob from 676 to 1594. Move a control in one bar and its
    // twin has to move too.
    image (ampB.get(), 1313, 735);
    image (mikingB.get(), 1421, 735);
    image (soloB.get(), 1529, 735);
    image (lcB.get(), 1313, 763);
    image (eqB.get(), 1365, 763);
    image (excB.get(), 1421, 763);
    image (compB.get(), 1473, 763);
    image (muteB.get(), 1529, 763);
    smallKnob (panR.get(), 1594, 726);
    smallKnob (outputVolumeR.get(), 1693, 726);
    setLabelBoundsScaled (cabLabelB.get(), 1092, 746, 178, 24, 20);
    setLabelBoundsScaled (micLabelB.get(), 1092, 768, 178, 24, 20);

    mPanelCaptions.layOut (*this, KRPanelCaptions::textHeight);

    // The mixer's captions are as tall as the editor's smallest text, a selector's, at every scale.
    for (auto* child : getChildren())
    {
        // The test is by class over the direct children, so a captioned button added to the editor
        // gets this height without being listed here.
        if (auto* images = dynamic_cast<CaptionedImagesButton*> (child))
            images->setCaptionHeight (KRPanelCaptions::textHeight * mScale);
        else if (auto* twoState = dynamic_cast<CaptionedDrawableButton*> (child))
            twoState->setCaptionHeight (KRPanelCaptions::textHeight * mScale);
    }

    // The cabinet picture is missing from the placements above because its position and size
    // depend on what it shows. This call sets both, and needs the new mScale.
    updateCabPicture();
}

// Painted from back to front, beneath the child components. The black fill shows wherever the
// background picture is absent or does not reach.
void KRComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    g.drawImageAt (mBackground, 0, 0);

    const auto* p = findScalePictures (mScale);
    // Read once, so that the test and the choice of label below agree even if the value changes
    // during painting. Models other than 1 and 6 get no label.
    const int model = mController->mProductType.load();

    // Model and EQ labels exist in one size per scale: drawn at their own size.
    if (p != nullptr && (model == 1 || model == 6))
        g.drawImageAt (picture (model == 6 ? p->orrelLabel : p->kr404Label), p->labelPosition.x, p->labelPosition.y);

    const auto chooser = picture ("ecran_selection_wo_vanta_png");
    g.drawImage (chooser, juce::Rectangle<int> (scaled (382), scaled (106), scaled (chooser.getWidth()), scaled (chooser.getHeight())).toFloat());

    // Cabinet types other than 0 and 1 have no microphone positioner on screen, since
    // updateSaveState() hides it for them. The room picture fills that place, starting at 624, 122
    // next to the positioner's own 622, 122.
    if (mCabTypeShown != 0 && mCabTypeShown != 1)
    {
        const auto room = picture ("room_fume4_png");
        g.drawImage (room, juce::Rectangle<int> (scaled (624), scaled (122), scaled (room.getWidth()), scaled (room.getHeight())).toFloat());
    }

    // The picture is already made for this scale, but its position is in full-size units, so the
    // position is scaled and the size is not. A curve value of exactly 2 picks the bass label;
    // other values get the guitar one.
    if (p != nullptr)
        g.drawImageAt (picture (eqCurve->getValue() == 2.0 ? p->bassEq : p->guitarEq), scaled (1304), scaled (148));

    for (int i = 0; i < 2; ++i)
    {
        const auto& a = instanceAreas[i];
        // Red marks the instance being edited. Corner radius and line width are scaled as floats,
        // for example 15.75 and 1.5 at half size.
        g.setColour (juce::Colour (i == mCurrentInstance ? 0xffff0000 : 0xff000000));
        g.drawRoundedRectangle (juce::Rectangle<int> (scaled (a.getX()), scaled (a.getY()), scaled (a.getWidth()), scaled (a.getHeight())).toFloat(),
                                31.5f * mScale, 3.0f * mScale);
    }
}

//==============================================================================
void KRComponent::setPowerAmpPicture (int model)
{
    // A model out of range clears the picture, unlike setMicPicture(), which clamps to the nearest
    // kind and so still shows something.
    pwAmpMenu->setImage (juce::isPositiveAndBelow (model, 8) ? picture (powerAmpPictures[model]) : juce::Image());
}

void KRComponent::setMicPicture (int kind)
{
    micMenu->setImage (picture (micPictures[juce::jlimit (0, 3, kind)]));
}

// Chooses the image from the listed cabinet type, then places cabMenu to fit it. Types 0 and 1
// take their image from the positioner and also look at the combo box, so both must be up to date
// before this runs; updateSaveState() calls in that order.
void KRComponent::updateCabPicture()
{
    juce::Image image;
    juce::Point<int> position;
    bool exchange = false;

    switch (mListedCabType)
    {
        case 0: case 1:
            image = micPositioner->getThumbnailImage();

            // An empty list or an invalid thumbnail drops through to the "no file" picture below,
            // as the break inside this block is then not reached.
            if (cabBox->getNumItems() > 0 && image.isValid())
            {
                position = { 410, 324 };
                // A thumbnail of exactly 144 by 136 gets bounds of 136 by 144. Other sizes keep
                // their own width and height.
                exchange = image.getWidth() == 144 && image.getHeight() == 136;
                break;
            }

            image = picture ("nofile2_png");
            position = { 412, 354 };
            break;
        case 2:
            image = picture ("kur_user4_png");
            position = { 426, 328 };
            break;
        case 3: case 4: case 5:
            image = picture ("kur_wav4_png");
            position = { 426, 328 };
            break;
        default:
            image = picture ("nofile2_png");
            position = { 412, 354 };
            break;
    }

    cabMenu->setImage (image);
    const int w = exchange ? image.getHeight() : image.getWidth();
    const int h = exchange ? image.getWidth() : image.getHeight();
    setBoundsScaled (cabMenu.get(), position.x, position.y, w, h);
}

// cabinetText is input as well as output: pass the text now on show. In the preview modes a
// differing name resets the preview wait and hides the overlay, so a caller that passed a fresh
// empty string would cancel the wait on each call.
void KRComponent::getCabAndMicLabels (juce::String& cabinetText, juce::String& microphoneText, int instance)
{
    const int selector = instance != 0 ? instanceB : instanceA;
    const int mode = raw (7, selector);

    auto microphone = [&]
    {
        // The index can be -1 or too large, so it is checked before the table is read, and the
        // error text appears in the label instead.
        const int m = raw (10, selector);
        microphoneText = juce::isPositiveAndBelow (m, 8) ? mController->mMicrophoneTable.at (instance, m).shownName
                                                         : juce::String ("Mic Index Error");
    };

    auto previewName = [&]
    {
        const auto text = mPreviewFile[(size_t) (instance != 0)].getFileNameWithoutExtension() + " Preview";

        // An unchanged name leaves the wait and the overlay alone, which makes repeated calls
        // harmless while a preview is pending.
        if (text != cabinetText)
        {
            mPreviewWaitStart = 0;
            hideOverlay();
            cabinetText = text;
        }
    };

    // Modes 1 and 2 name a stored cabinet or a user impulse, 4 and 5 a preview file. Just 1 and 4
    // come with a microphone name; the others clear it, and modes outside these four clear both
    // texts.
    switch (mode)
    {
        case 1:
        {
            const auto name = cabinetNameOfSlot (raw (8, selector));
            cabinetText = name.isNotEmpty() ? name : juce::String ("Not found");
            microphone();
            break;
        }
        case 2:
        {
            const int slot = raw (9, selector);
            // User impulses are looked up in bank 0. A slot out of range and a slot without a name
            // both end as "Not found".
            const auto name = juce::isPositiveAndBelow (slot, MainTraitement::numUserSlotsPerBank)
                                ? mController->getUserImpulseSlot (0, slot).getName() : juce::String();
            cabinetText = name.isNotEmpty() ? name : juce::String ("Not found");
            microphoneText.clear();
            break;
        }
        case 4:
            previewName();
            microphone();
            break;
        case 5:
            previewName();
            microphoneText.clear();
            break;
        default:
            cabinetText.clear();
            microphoneText.clear();
            break;
    }
}

// Fills the microphone table for both instances from their cabinet records. A selection of -1
// updates the table alone and leaves the combo box as it is.
void KRComponent::readMicNames (int selection)
{
    for (int instance = 0; instance < 2; ++instance)
    {
        // A slot the unit has not reported (-1) or past the table names no microphones.
        const int slot = raw (8, instance != 0 ? instanceB : instanceA);

        // Skipping keeps whatever the table already held for this instance, and the other instance
        // is still read.
        if (! juce::isPositiveAndBelow (slot, MainTraitement::numKRCabinetSlots))
            continue;

        const auto bytes = mController->getKRCabinetSlot (slot).bytes;

        for (int k = 0; k < 8; ++k)
        {
            auto& entry = mController->mMicrophoneTable.at (instance, k);
            // Names are eight fields of 12 bytes from byte 84, so k = 2 starts at 108 and the last
            // ends at 179. The kinds are single bytes just before them, 76 to 83, capped at 3 to
            // suit micPictures.
            entry.name = entry.shownName = recordName (bytes.data(), 84 + 12 * k, 12);
            entry.kind = juce::jmin (3, (int) bytes[(size_t) (76 + k)]);
        }
    }

    if (selection != -1)
        refreshMicCombo (false);
}

// Brings the list into line with the table, rewriting items in place where it can. Item ids are
// index + 1, because JUCE keeps id 0 for "nothing selected"; an unreported microphone of -1 thus
// becomes id 0 and clears the selection.
void KRComponent::refreshMicCombo (bool force)
{
    const int selected = raw (10, currentInstance);

    // Store mode lists the preview block's names instead of the current instance's, and returns
    // before the microphone picture is touched.
    if (isStoreMode())
    {
        for (int i = 0; i < 8; ++i)
        {
            const auto& name = mController->mMicrophoneTable.at (MicrophoneTable::previewBlock, i).name;

            // JUCE does not accept an item with empty text, so a missing name is added as a dash
            // to keep position and id in step.
            if (i >= micBox->getNumItems())
                micBox->addItem (name.isNotEmpty() ? name : juce::String ("-"), i + 1);
            else if (micBox->getItemText (i) != name)
                micBox->changeItemText (i + 1, name);
        }

        micBox->setSelectedId (selected + 1, juce::dontSendNotification);
        repaint();
        return;
    }

    if (micBox->getNumItems() < 8 || force)
    {
        micBox->clear (juce::dontSendNotification);

        for (int i = 0; i < 8; ++i)
        {
            const auto& name = mController->mMicrophoneTable.at (mCurrentInstance, i).name;

            // The fill stops at the first missing name: nothing is selected, and the picture and
            // repaint below are skipped. The box then holds fewer than 8 items, so the next call
            // outside store mode clears it and starts again.
            if (name.isEmpty())
                return;

            micBox->addItem (name, i + 1);
        }

        micBox->setSelectedId (selected + 1, juce::dontSendNotification);
    }
    else
    {
        const int previous = micBox->getSelectedId();

        for (int i = 0; i < 8; ++i)
        {
            const auto& name = mController->mMicrophoneTable.at (mCurrentInstance, i).name;

            // An empty table entry leaves the old text standing, so names that have gone missing
            // do not blank a list already filled.
            if (micBox->getItemText (i) != name && name.isNotEmpty())
                micBox->changeItemText (i + 1, name);
        }

        micBox->setSelectedId (previous, juce::dontSendNotification);
        micBox->setSelectedId (selected + 1, juce::dontSendNotification);
        // The first argument is the microphone index read from raw (10), not the cabinet slot that
        // raw (8) gives.
        micPositioner->selectCabinetSlot (selected, mCurrentInstance);
    }

    // The clamp turns an unreported -1 into 0, so the first microphone's picture is shown until a
    // real selection arrives.
    setMicPicture (mController->mMicrophoneTable.at (mCurrentInstance, juce::jlimit (0, 7, selected)).kind);
    repaint();
}

//==============================================================================
void KRComponent::showMicrophoneControls (bool show)
{
    for (juce::Component* c : { (juce::Component*) micPositioner.get(), (juce::Component*) micMenu.get(),
                                (juce::Component*) micBox.get(), (juce::Component*) arrows[4].get(),
                                (juce::Component*) arrows[5].get() })
        c->setVisible (show);
}

void KRComponent::setCabTypeButtons (int cabType)
{
    // A type of 0, 1 or 2 lights one button and puts out the other two; another type would put out
    // all three. No notification is sent, so showing a state does not act like a click.
    guitarSelect->setToggleState (cabType == 0, juce::dontSendNotification);
    bassSelect->setToggleState (cabType == 1, juce::dontSendNotification);
    userSelect->setToggleState (cabType == 2, juce::dontSendNotification);
}

// Brings the whole editor's visibility into line with the current instance. Order matters:
// sections and covers first, then the cabinet type, then the list and pictures built from it, and
// last the controls that depend on that type.
void KRComponent::updateSaveState()
{
    const int mode = raw (7, currentInstance);
    // Modes 0 and 3 have no cabinet to choose, and the section's own switch, read as a float, must
    // be on at 0.5 or above. Otherwise the cabinet selector is hidden.
    const bool active = mode != 3 && mode != 0 && shown (0, currentInstance, false) >= 0.5f;

    for (juce::Component* c : { (juce::Component*) cabMenu.get(), (juce::Component*) cabBox.get(),
                                (juce::Component*) arrows[2].get(), (juce::Component*) arrows[3].get(),
                                (juce::Component*) guitarSelect.get(), (juce::Component*) bassSelect.get(),
                                (juce::Component*) userSelect.get() })
        c->setVisible (active);

    for (juce::Component* c : { (juce::Component*) lowCutOnOff.get(), (juce::Component*) lowCutFreq.get(),
                                (juce::Component*) eqOnOff.get(), (juce::Component*) eqCurve.get(),
                                (juce::Component*) exciterOnOff.get(), (juce::Component*) exciterGain.get(),
                                (juce::Component*) exciterFreq.get(), (juce::Component*) compOnOff.get(),
                                (juce::Component*) compThreshold.get(), (juce::Component*) compRatio.get(),
                                (juce::Component*) compAttack.get(), (juce::Component*) compRelease.get(),
                                (juce::Component*) compMakeUp.get(), (juce::Component*) compMeter.get() })
        c->setVisible (true);

    for (auto& band : eqGain)
        band->setVisible (true);

    applySectionCovers (true);

    for (juce::Component* c : { (juce::Component*) cabLabelA.get(), (juce::Component*) micLabelA.get(),
                                (juce::Component*) cabLabelB.get(), (juce::Component*) micLabelB.get(),
                                (juce::Component*) ampA.get(), (juce::Component*) ampB.get(), (juce::Component*) mikingA.get(),
                                (juce::Component*) mikingB.get(), (juce::Component*) soloA.get(), (juce::Component*) soloB.get(),
                                (juce::Component*) lcA.get(), (juce::Component*) lcB.get(), (juce::Component*) eqA.get(),
                                (juce::Component*) eqB.get(), (juce::Component*) excA.get(), (juce::Component*) excB.get(),
                                (juce::Component*) compA.get(), (juce::Component*) compB.get(), (juce::Component*) muteA.get(),
                                (juce::Component*) muteB.get(), (juce::Component*) postFx.get(), (juce::Component*) spkrMic.get(),
                                (juce::Component*) panL.get(), (juce::Component*) panR.get(),
                                (juce::Component*) outputVolumeL.get(), (juce::Component*) outputVolumeR.get() })
        c->setVisible (true);

    int selection = -1;

    // Mode 1 takes the type from the slot's record, mode 2 is type 2 by definition. Any other mode
    // keeps the type last shown and passes -1 as the selection.
    if (mCabinetModeShown == 1)
    {
        selection = raw (8, currentInstance);
        mCabTypeShown = bassFlagOfSlot (selection);
    }
    else if (mCabinetModeShown == 2)
    {
        mCabTypeShown = 2;
        // User slots are passed on with 200 added, so slot 5 becomes 205 and differs from cabinet
        // slot 5.
        selection = raw (9, currentInstance) + 200;
    }

    // The list and positioner must be refreshed before updateCabPicture(), which reads the item
    // count of one and the thumbnail of the other.
    fillCabCombo (mCabTypeShown, juce::dontSendNotification, selection);
    updateMicPositioner();
    updateCabPicture();
    refreshMicCombo (false);

    // For a type outside 0..2 the three buttons keep their last state instead of all going out.
    if (mCabTypeShown >= 0 && mCabTypeShown <= 2)
        setCabTypeButtons (mCabTypeShown);

    // The microphone controls also follow the section: a switched-off chain shows none.
    const bool cabinet = mCabTypeShown == 0 || mCabTypeShown == 1;
    userNameLabel->setVisible (! cabinet && active);
    // Set after applySectionCovers(), so the cabinet type has the last word on this cover.
    getCover (microphoneCover)->setVisible (! cabinet);
    showMicrophoneControls (cabinet && active);

    const bool previewing = isPreviewCab();
    previewSwitch->setToggleState (previewing, juce::dontSendNotification);
    quickPreviewLabel->setVisible (previewing);

    for (juce::Component* c : { (juce::Component*) saveButton.get(), (juce::Component*) presetTarget.get(),
                                (juce::Component*) presetCombo.get(), (juce::Component*) previewSwitch.get() })
        c->setEnabled (true);

    // Sending needs a preview flagged for the current instance, so this button is left out of the
    // group enabled above.
    previewSend->setEnabled (mPreviewFlag[(size_t) mCurrentInstance] == 1);
    repaint();
}
