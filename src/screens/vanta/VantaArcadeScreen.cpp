// The arcade editor's room background, the current cabinet with its picture and
// microphones, the cabinet box's tree menu, and the loading of a chosen cabinet.

#include "screens/vanta/VantaArcadeComponent.h"

#include "app/ShellState.h"
#include "device/MainTraitement.h"
#include "screens/vanta/CabinetLoading.h"
#include "screens/vanta/CabinetPictures.h"
#include "screens/vanta/EditorCart.h"
#include "ui/EmbeddedArt.h"
#include "ui/MicPositioner.h"

namespace
{
    constexpr int numMics = 8;

    // Computer and store cabinets get an icon and anything else is a plain row. The dark flag only
    // picks the artwork: fillCabinetMenu passes true for its category menus and false for the
    // favourites.
    void addWithLocationIcon (juce::CorvPopupMenu& menu, int id, const CabinetInfo& entry, bool ticked, bool dark)
    {
        if (entry.source == CabinetInfo::sourceComputer)
            menu.addItemWithIcon (id, entry.name, true, ticked, EmbeddedArt::findImage (dark ? "computer2_png" : "computer2_neg_png"));
        else if (entry.source == CabinetInfo::sourceOnline)
            menu.addItemWithIcon (id, entry.name, true, ticked, EmbeddedArt::findImage (dark ? "charriot_png" : "charriot_neg_png"));
        else
            menu.addItem (id, entry.name, true, ticked);
    }
}

// Two stacked image components take turns. The one out of sight receives mBackgroundImage and
// fades in while the other fades out, then the index flips. Callers must store the new room
// picture in mBackgroundImage first.
void VantaArcadeComponent::crossFadeBackground()
{
    auto& visible = mBackgrounds[mVisibleBackground];
    auto& hidden = mBackgrounds[1 - mVisibleBackground];
    hidden.setImage (mBackgroundImage, juce::RectanglePlacement::stretchToFit);
    // A fade may still be running when the room changes again. Passing false drops it where it
    // stands instead of jumping to its end state, so the new fade starts from what is on screen.
    mAnimator.cancelAnimation (&visible, false);
    mAnimator.cancelAnimation (&hidden, false);
    hidden.setAlpha (0.0f);
    hidden.setVisible (true);
    mAnimator.animateComponent (&visible, visible.getBounds(), 0.0f, fadeMs, false, 0.0, 0.0);
    mAnimator.animateComponent (&hidden, visible.getBounds(), 1.0f, fadeMs, false, 0.0, 0.0);
    mVisibleBackground = 1 - mVisibleBackground;
}

// Brings mCabinetInfos[0] in line with the unit. In mode 0 the slot in parameter 8 decides; in
// mode 6 the current cabinet is looked up by name among the unit's own. In other modes nothing
// changes.
void VantaArcadeComponent::resolveCurrentCabinet()
{
    if (mController == nullptr)
        return;

    auto& current = mController->mCabinetInfos[0];
    const bool done = mLists.passDone;

    if (mSimulationMode == 0)
    {
        const int slot = peekParameter (8);
        const CabinetInfo* found = nullptr;

        // The merged list counts only once a browser pass is done. Until then, or when the slot
        // has no filled entry in it, the controller's own slot record is used below.
        if (done)
            for (const auto& entry : mLists.merged)
                if (entry.source == CabinetInfo::sourceUnit && entry.flag == 1 && entry.unitIndex == slot)
                {
                    found = &entry;
                    break;
                }

        if (found != nullptr)
        {
            current = *found;
        }
        else if (juce::isPositiveAndBelow (slot, MainTraitement::numVantaCabinetSlots))
        {
            // The slot record is completed here with its index and category number. indexOf gives
            // -1 for an unknown category, which fillCabinetMenu leaves without a tick. A slot out
            // of range leaves the current cabinet as it was.
            current = CabinetInfo::fromCabinetSlot (mController->getVantaCabinetSlot (slot));
            current.unitIndex = slot;
            current.sizeCode = mLists.categories.indexOf (current.sizeName);
        }

        // The fly case row is matched by name alone and the first match wins. If the cabinet is
        // not in the displayed list, the index keeps its old value.
        for (int i = 0; i < mLists.displayed.size(); ++i)
        {
            if (mLists.displayed.getReference (i).name == current.name)
            {
                mCurrentListIndex = i;
                refreshFlyCaseRows (cabinets);
                break;
            }
        }
    }
    else if (mSimulationMode == 6 && done)
    {
        for (const auto& entry : mLists.merged)
        {
            if (entry.source == CabinetInfo::sourceUnit && entry.flag == 1 && entry.name == current.name)
            {
                // A computer cabinet that is also in the unit is played from the unit.
                current = entry;
                // The local mode changes before parameter 7 is sent, so a later report of 0
                // matches it and refreshParameter does nothing more for it.
                mSimulationMode = 0;
                sendParameter (7, 0);
                sendParameter (8, entry.unitIndex);
                break;
            }
        }
    }
}

void VantaArcadeComponent::updateCabinetLabels()
{
    if (mController == nullptr)
        return;

    const auto cab = mController->mCabinetInfos[0];
    dynamic_cast<juce::Label*> (findChild ("Search Label"))
        ->setText (juce::String (mLists.displayed.size()) + " available items", juce::dontSendNotification);

    // Remembers the last filled cabinet that did not come from the store. previewDownloadFailed
    // hands it on together with the current one, so a store cabinet must not overwrite it here.
    if (cab.source != CabinetInfo::sourceOnline && cab.flag == 1 && cab.name.isNotEmpty())
        mPlayedBeforePreview = cab;

    if (cab.flag != 1)
        return;

    auto* quick = dynamic_cast<juce::Label*> (findChild ("QuickPreview"));
    auto* load = findChild ("Load");
    auto* cart = dynamic_cast<juce::Button*> (findChild ("Add Remove cart Button"));
    quick->setText (cab.name, juce::dontSendNotification);
    quick->setVisible (cab.source != CabinetInfo::sourceUnit);
    load->setVisible (cab.source == CabinetInfo::sourceComputer);
    cart->setVisible (cab.source == CabinetInfo::sourceOnline);

    if (cab.source == CabinetInfo::sourceOnline)
        EditorCart::showToggle (*cart, cab.storeValue);

    setMicControlsVisible (true);

    // A store cabinet's picture and microphones are shown only when the controller's preview
    // carries the same name. Until then the previous picture stays up.
    if (cab.source != CabinetInfo::sourceOnline || mController->getPreviewCabinetName() == cab.name)
    {
        updateCabinetPicture (false);
        loadMicNames();
    }
}

// Rebuilds the box's flat item list and its tree together. Displayed cabinets take the ids 1 to nA
// and favourites follow: with 40 displayed cabinets, the third favourite (j = 2) gets id 43.
void VantaArcadeComponent::fillCabinetMenu()
{
    if (mCabBox == nullptr || mController == nullptr)
        return;

    const auto current = mController->mCabinetInfos[0];

    if (current.name.isEmpty())
        return;

    // Before the browser's first pass the box still names what the unit plays.
    if (mLists.categories.isEmpty())
    {
        if (mCabBox->getNumItems() == 0)
            mCabBox->setText (current.name, juce::dontSendNotification);

        return;
    }

    const int numCategories = mLists.categories.size();

    // The category menus are members kept between calls. They are made anew only when the number
    // of categories changes; otherwise they are just emptied.
    if (numCategories != mCategoryMenuCount)
    {
        mGuitarCategoryMenus.clear();
        mBassCategoryMenus.clear();

        for (int c = 0; c < numCategories; ++c)
        {
            mGuitarCategoryMenus.add (new juce::CorvPopupMenu());
            mBassCategoryMenus.add (new juce::CorvPopupMenu());
        }

        mCategoryMenuCount = numCategories;
    }

    for (int c = 0; c < numCategories; ++c)
    {
        mGuitarCategoryMenus[c]->clear();
        mBassCategoryMenus[c]->clear();
    }

    const int nA = mLists.displayed.size();
    // Must be read before clear() drops the selection. An id above nA means the choice was made
    // among the favourites, and then the tick goes there and not to the same cabinet in the
    // category menus.
    const bool favouriteTicked = mCabBox->getSelectedId() != 0 && mCabBox->getSelectedId() > nA;
    int selectedId = 0;
    mCabBox->clear (juce::dontSendNotification);

    for (int i = 0; i < nA; ++i)
    {
        const auto& entry = mLists.displayed.getReference (i);
        const int id = i + 1;

        // A skipped entry still uses up its id, because ids follow the position in the displayed
        // list. That keeps id - 1 usable as a list index.
        if (entry.type != 0 && entry.type != 1)
            continue;

        const bool ticked = ! favouriteTicked && entry.name == current.name && entry.type == current.type
                            && entry.source == current.source;

        if (ticked)
            selectedId = id;

        // An entry whose category number is out of range, such as -1, is left out of both the box
        // and the tree.
        if (juce::isPositiveAndBelow (entry.sizeCode, numCategories))
        {
            mCabBox->addItem (entry.name, id);
            auto& menus = entry.type == 0 ? mGuitarCategoryMenus : mBassCategoryMenus;
            addWithLocationIcon (*menus[entry.sizeCode], id, entry, ticked, true);
        }
    }

    juce::CorvPopupMenu root;
    const char* instrumentNames[] = { "Guitar", "Bass" };

    for (int t = 0; t < 2; ++t)
    {
        auto& menus = t == 0 ? mGuitarCategoryMenus : mBassCategoryMenus;
        juce::CorvPopupMenu instrumentMenu;
        // filled keeps the last category that has rows, which is the right one to use when count
        // ends at 1.
        int filled = -1, count = 0;

        for (int c = 0; c < numCategories; ++c)
        {
            if (menus[c]->getNumItems() == 0)
                continue;

            menus[c]->setOwnerComboBox (mCabBox);
            instrumentMenu.addSubMenu (mLists.categories[c], *menus[c], true, {},
                                       ! favouriteTicked && c == current.sizeCode && t == current.type);
            filled = c;
            ++count;
        }

        auto* toggle = dynamic_cast<juce::Button*> (findChild (instrumentNames[t]));

        // An instrument whose toggle is off loses its branch of the tree, though its cabinets were
        // already added to the box's flat list above.
        if (count == 0 || toggle == nullptr || ! toggle->getToggleState())
            continue;

        const bool ticked = ! favouriteTicked && t == current.type;

        // A single category stands directly under the instrument's name.
        if (count == 1)
            root.addSubMenu (instrumentNames[t], *menus[filled], true, {}, ticked);
        else
            root.addSubMenu (instrumentNames[t], instrumentMenu, true, {}, ticked);
    }

    juce::CorvPopupMenu favourites;

    for (int j = 0; j < mLists.favourites.size(); ++j)
    {
        const auto& entry = mLists.favourites.getReference (j);
        const int id = nA + j + 1;
        const bool ticked = favouriteTicked && entry.name == current.name && entry.flag2 != 0;
        mCabBox->addItem (entry.name, id);

        if (ticked)
            selectedId = id;

        addWithLocationIcon (favourites, id, entry, ticked, false);
    }

    if (favourites.getNumItems() > 0)
        root.addSubMenu ("Favorites", favourites, true, {}, favouriteTicked);

    const juce::CorvPopupMenu* shown = &root;

    // With a single branch left, its contents are shown directly and the user is spared one level.
    // If that item has no submenu, the root itself is shown.
    if (root.getNumItems() == 1)
        if (auto* only = root.getItemSubMenu (0))
            shown = only;

    mCabBox->setPopupMenu (*shown);

    // A computer file with flag 0 is shown by its file name instead of its cabinet name.
    const auto text = current.flag == 0 && current.source == CabinetInfo::sourceComputer ? current.file.getFileName()
                                                                                         : current.name;

    // getItemText takes a row position, not an id, and the two agree only if no entry was skipped
    // above. The text check catches a mismatch, and the name is then set as text instead.
    if (selectedId > 0 && mCabBox->getItemText (selectedId - 1) == text)
        mCabBox->selectItemId (selectedId, juce::dontSendNotification);
    else
        mCabBox->setText (text, juce::dontSendNotification);
}

// Decodes the front picture, works out its scale and place from the record's geometry, then hands
// it to showCabinetPicture. Without a record or a readable picture, the one on screen stays.
void VantaArcadeComponent::updateCabinetPicture (bool force)
{
    if (mController == nullptr)
        return;

    CabinetRecord record;

    if (! CabinetPictures::recordFor (mController->mCabinetInfos[0], *mController, record))
        return;

    const auto front = juce::ImageFileFormat::loadFrom (record.pictureF.getData(), record.pictureF.getSize());

    if (! front.isValid())
        return;

    enum { height, heightCm, offsetY };
    const auto& geometry = record.geometry;
    const float unitHeight = geometry[height] > 0 ? (float) geometry[height] : (float) MicPositioner::defaultGeometry[height];
    // The scale makes the given height come out at three layout units per heightCm. With height
    // 600 and heightCm 50 it is 50 / 600 * 3 = 0.25, so a picture 600 pixels high is drawn 150
    // high. A height of zero or less falls back to the default geometry.
    mPictureScale = (float) geometry[heightCm] / unitHeight * 3.0f;
    // Continuing with scale 0.25: an offsetY of 100 puts the top at 692 - 25 = 667, and a picture
    // 800 wide starts at 510 - 400 * 0.25 = 410, so it is centred on 510.
    mPictureTop = juce::roundToInt (692.0f - mPictureScale * (float) geometry[offsetY]);
    mPictureLeft = (int) (510.0f - (float) (front.getWidth() / 2) * mPictureScale);
    auto* visible = mCabPictures[(size_t) mVisibleCabPicture];
    auto* spare = mCabPictures[(size_t) (1 - mVisibleCabPicture)];
    const int w = juce::roundToInt ((float) front.getWidth() * mPictureScale);
    const int h = juce::roundToInt ((float) front.getHeight() * mPictureScale);

    // The component on screen is moved only the first time, while it has no width, or when forced.
    // Otherwise the old picture would jump to the new one's bounds before the swap.
    if (visible->getWidth() == 0 || force)
        setBoundsScaled (visible, mPictureLeft, mPictureTop, w, h);

    setBoundsScaled (spare, mPictureLeft, mPictureTop, w, h);
    showCabinetPicture (front);
}

// Puts the picture in the spare component and swaps the two. mPictureScale and the spare's bounds
// must already be set, as updateCabinetPicture does, because the hover zone is computed from them.
void VantaArcadeComponent::showCabinetPicture (const juce::Image& picture)
{
    auto* visible = mCabPictures[(size_t) mVisibleCabPicture];
    auto* spare = mCabPictures[(size_t) (1 - mVisibleCabPicture)];

    if ((visible->getImage() == picture && spare->getImage() == picture) || mCabHoverLabel.getWidth() == 0)
        return;

    mCabHoverLabel.setText (mController->mCabinetInfos[0].name, juce::dontSendNotification);
    mAnimator.cancelAnimation (visible, false);
    mAnimator.cancelAnimation (spare, false);
    spare->setImage (picture, juce::RectanglePlacement::xMid | juce::RectanglePlacement::yBottom);

    // The hover zone is the picture's opaque part, on the screen.
    int left = picture.getWidth(), top = picture.getHeight(), right = 0, bottom = 0;
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 0)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    if (right < left)
        left = right = top = bottom = 0;

    mOpaqueArea = { (float) left, (float) top, (float) (right - left), (float) (bottom - top) };
    // Goes from picture pixels to screen pixels. With a picture scale of 0.25 and an interface
    // scale of 2, f is 0.5, so an opaque edge at pixel 40 lies 20 to the right of the component's
    // left side.
    const float f = mPictureScale * mScale;
    const juce::Rectangle<float> zone ((float) left * f + (float) spare->getX(), (float) top * f + (float) spare->getY(),
                                       mOpaqueArea.getWidth() * f, mOpaqueArea.getHeight() * f);

    // A zone that wholly covers the present one takes effect at once. Any other zone is parked in
    // mPendingCabinetZone with its flag raised, and mCabinetZone keeps its value for now.
    if (zone.contains (mCabinetZone))
    {
        mCabinetZone = zone;
        mCabinetZonePending = false;
    }
    else
    {
        mPendingCabinetZone = zone;
        mCabinetZonePending = true;
    }

    // The new picture is shown before the old one is hidden. The index flips last, since the local
    // pointers were taken from its old value.
    spare->setVisible (true);
    visible->setVisible (false);
    mVisibleCabPicture = 1 - mVisibleCabPicture;
}

void VantaArcadeComponent::loadMicNames()
{
    const auto& cab = mController->mCabinetInfos[0];

    if (cab.flag != 1 || cab.name.isEmpty())
        return;

    // A store cabinet's microphones came with its preview, into the table's own block.
    if (cab.source != CabinetInfo::sourceOnline)
        CabinetPictures::loadMicrophones (cab, *mController);

    fillMicMenu (false);
}

// Fills the microphone box from the preview block for a store cabinet and from block 0 otherwise,
// then selects the microphone in parameter 13. Item ids are the table position plus one, so an
// unnamed microphone leaves a gap and does not shift the others.
void VantaArcadeComponent::fillMicMenu (bool force)
{
    const auto& cab = mController->mCabinetInfos[0];

    if (cab.flag != 1)
        return;

    const int block = cab.source == CabinetInfo::sourceOnline ? MicrophoneTable::previewBlock : 0;
    auto& table = mController->mMicrophoneTable;
    const int microphone = peekParameter (13);

    if (block == MicrophoneTable::previewBlock || mMicBox->getNumItems() < numMics || force)
    {
        mMicBox->clear (juce::dontSendNotification);

        for (int i = 0; i < numMics; ++i)
            if (table.at (block, i).name.isNotEmpty())
                mMicBox->addItem (table.at (block, i).name, i + 1);
    }
    else
    {
        // This branch is reached only with all eight items present, so position i and id i + 1
        // mean the same microphone and texts can be changed in place.
        for (int i = 0; i < numMics; ++i)
            if (mMicBox->getItemText (i) != table.at (block, i).name)
                mMicBox->changeItemText (i + 1, table.at (block, i).name);
    }

    if (microphone < 0)
        return;

    // Parameter 13 counts from 0 and ids from 1: a value of 2 selects id 3 and reads table row 2.
    // Values above 7 end at the last microphone.
    const int id = juce::jmin (microphone + 1, numMics);
    mMicBox->setSelectedId (id, juce::dontSendNotification);
    showMicStand (juce::jlimit (0, 3, table.at (block, id - 1).kind));
    repaint();
}

// The hover label copies the box's text, so the microphone must be selected before this call. The
// type is limited to 0 to 3 here because callers may pass the table's kind as it is.
void VantaArcadeComponent::showMicStand (int type)
{
    mMicHoverLabel.setText (mMicBox->getText(), juce::dontSendNotification);
    auto* stand = dynamic_cast<juce::ImageComponent*> (mMicStand);
    stand->setImage (mMicStandImages[(size_t) juce::jlimit (0, 3, type)], juce::RectanglePlacement::centred);
    stand->setVisible (true);
}

void VantaArcadeComponent::setMicControlsVisible (bool visible)
{
    mMicStand->setVisible (visible);
    mArrows[4]->setVisible (visible);
    mArrows[5]->setVisible (visible);
    mMicBox->setVisible (visible);
}

void VantaArcadeComponent::previewDownloadFailed()
{
    // The refresh callback keeps a fixed order: the current cabinet is resolved first, since the
    // labels and the menu are both drawn from it.
    CabinetLoading::previewDownloadFailed ({ mController->mCabinetInfos[0], mPlayedBeforePreview, findChild ("Wait label"), mSimulationMode,
                                             [this] (int n, int v) { sendParameter (n, v); },
                                             [this] (const CabinetInfo& entry) { loadCabinet (entry); },
                                             [this] { resolveCurrentCabinet(); updateCabinetLabels(); fillCabinetMenu(); },
                                             [this] (const juce::String& text) { showModalMessage ("Error", "Error", text); } });
}

// The text stays until a timer tick finds neither a preview download nor a transfer running, and
// hides the label.
void VantaArcadeComponent::showWaitText (const juce::String& text)
{
    if (auto* wait = dynamic_cast<juce::Label*> (findChild ("Wait label")))
    {
        wait->setText (text, juce::dontSendNotification);
        wait->setVisible (true);
    }
}

// Takes the entry by value because selectCabinet passes mCabinetInfos[0] itself, and the copy
// stays intact if that record is rewritten during loading. When the load is refused, labels and
// menu are left alone.
void VantaArcadeComponent::loadCabinet (CabinetInfo entry)
{
    CabinetLoading::Editor editor { [this] (int n) { return peekParameter (n); },
                                    [this] (int n, int v) { sendParameter (n, v); },
                                    [this] (const juce::String& text) { showWaitText (text); },
                                    mSimulationMode, false /* user impulses */, 50 /* ms after a slot change */, {} };
    editor.afterComputerCabinet = [this]
    {
        for (auto* arrow : mArrows)
            arrow->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    };

    if (! CabinetLoading::load (entry, editor))
        return;

    updateCabinetLabels();
    fillCabinetMenu();
}

// Accepts an index one step beyond either end and wraps it. The chosen entry goes into
// mCabinetInfos[0] before loadCabinet, whose label and menu updates read it from there.
void VantaArcadeComponent::selectCabinet (int index)
{
    const int n = browserSize();

    if (n == 0 || mController == nullptr)
        return;

    // Taken before the index is wrapped, so a step off the end still counts as one step. With 10
    // cabinets, going from 9 to 10 gives -1 and from 9 straight to 0 gives 9; both scroll by -1.
    // Longer jumps do not scroll.
    const int d = mCurrentListIndex - index;

    if (d == 1 || d == 1 - n)
        scrollCabinetRows (1);
    else if (d == -1 || d == n - 1)
        scrollCabinetRows (-1);

    if (index >= n)
    {
        index = 0;
        mCabBox->setSelectedId (1, juce::dontSendNotification);
    }
    else if (index < 0)
    {
        index = n - 1;
        mCabBox->setSelectedId (n, juce::dontSendNotification);
    }

    mCurrentListIndex = index;
    mController->mCabinetInfos[0] = *browserEntry (index);
    loadCabinet (mController->mCabinetInfos[0]);
    refreshFlyCaseRows (cabinets);
}
