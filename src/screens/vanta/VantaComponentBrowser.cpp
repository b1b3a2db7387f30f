// The cabinet browser: which cabinet the unit plays, the selector's tree menu,
// the cabinet pane with its pictures and microphones, search and loading.

#include "screens/vanta/VantaComponent.h"

#include "app/ShellState.h"
#include "device/Log.h"
#include "device/MainTraitement.h"
#include "device/NameTables.h"
#include "resources/EmbeddedResources.h"
#include "screens/vanta/CabinetLoading.h"
#include "screens/vanta/CabinetPictures.h"
#include "screens/vanta/EditorCart.h"
#include "screens/vanta/VantaPictures.h"
#include "ui/EmbeddedArt.h"

namespace
{
    // Item ids in the selector count up from 1 through the displayed entries and then the
    // favourites, so this id stays distinct only while those two lists together hold fewer than
    // 5000 entries.
    constexpr int folderEntryId = 5000;
    // Microphone entries have ids 1 to 8, one more than their index in the table; fillMicMenu
    // relies on that when it turns parameter 13 into a selection.
    constexpr int numMics = 8;

    /** A menu item marked by where the entry lies: the computer, the store, or nothing for the unit. */
    void addWithLocationIcon (juce::CorvPopupMenu& menu, int id, const CabinetInfo& entry, bool ticked)
    {
        if (entry.source == CabinetInfo::sourceComputer)
            menu.addItemWithIcon (id, entry.name, true, ticked, EmbeddedArt::findImage ("computer2_png"));
        else if (entry.source == CabinetInfo::sourceOnline)
            menu.addItemWithIcon (id, entry.name, true, ticked, EmbeddedArt::findImage ("charriot_png"));
        else
            menu.addItem (id, entry.name, true, ticked);
    }

    // Compares by name, type and source rather than by position, since list positions change with
    // each filter pass. The bank counts only for user impulses, where two banks may hold the same
    // name.
    bool sameEntry (const CabinetInfo& a, const CabinetInfo& b, bool compareBank)
    {
        return a.name == b.name && a.type == b.type && a.source == b.source && (! compareBank || a.bank == b.bank);
    }
}

// Works out from the mode in mLastSimuMode which cabinet plays and writes it to mCabinetInfos[0],
// which the pane and menu methods read. Mode 0 reads the slot from parameter 8, and modes 1 to 4
// mean user banks 0 to 3 with the slot in parameter 9 + bank: mode 3 is bank 2, read from
// parameter 11. Modes 5 and 6 look for the current name among the unit's entries and do nothing
// until a pass has ended.
void VantaComponent::resolveCurrentCabinet()
{
    if (mController == nullptr)
        return;

    auto& current = mController->mCabinetInfos[0];
    // The merged list is consulted only once a pass is complete. Before that, modes 0 to 4 build
    // the entry from the controller's slot tables, so the pane has something to show at once.
    const bool done = mLists.passDone;
    auto findMerged = [this] (auto&& test) -> const CabinetInfo*
    {
        for (const auto& entry : mLists.merged)
            if (test (entry))
                return &entry;

        return nullptr;
    };

    if (mLastSimuMode == 0)
    {
        const int slot = peekParameter (8);
        const auto* found = done ? findMerged ([slot] (const CabinetInfo& e)
                                               { return e.source == CabinetInfo::sourceUnit && e.flag == 1 && e.unitIndex == slot; })
                                 : nullptr;

        if (found != nullptr)
        {
            current = *found;
        }
        else if (juce::isPositiveAndBelow (slot, MainTraitement::numVantaCabinetSlots))
        {
            // Without a merged entry the slot itself supplies the data. The size code is the
            // position of the size name in the categories, the same index fillCabinetMenu uses to
            // pick a submenu. A slot outside the table leaves the current entry as it was.
            current = CabinetInfo::fromCabinetSlot (mController->getVantaCabinetSlot (slot));
            current.unitIndex = slot;
            current.sizeCode = mLists.categories.indexOf (current.sizeName);
        }
    }
    else if (mLastSimuMode >= 1 && mLastSimuMode <= 4)
    {
        const int bank = mLastSimuMode - 1;
        const int slot = peekParameter (9 + bank);
        const auto* found = done ? findMerged ([bank, slot] (const CabinetInfo& e)
                                               { return e.source == CabinetInfo::sourceUnit && e.flag == 0
                                                        && e.bank == bank && e.unitIndex == slot; })
                                 : nullptr;

        if (found != nullptr)
        {
            current = *found;
        }
        else
        {
            // Starts from a blank entry so that nothing of the former cabinet remains. If the slot
            // is out of range or has no name, the name stays empty, which updateCabinetInfo turns
            // into "Impulse not found!".
            current = CabinetInfo();
            current.flag = 0;
            current.source = CabinetInfo::sourceUnit;
            current.type = 2;
            current.bank = bank;
            current.unitIndex = slot;

            if (juce::isPositiveAndBelow (slot, MainTraitement::numUserSlotsPerBank))
                current.name = mController->getUserImpulseSlot (bank, slot).getName();
        }
    }
    else if (mLastSimuMode == 5 && done)
    {
        // The unit's entries are compared without a file extension: "Room.4x12.wav" becomes
        // "Room.4x12", because only the part after the last dot is cut off.
        const auto stem = current.name.containsChar ('.') ? current.name.upToLastOccurrenceOf (".", false, false) : current.name;

        if (const auto* found = findMerged ([&stem] (const CabinetInfo& e)
                                            { return e.source == CabinetInfo::sourceUnit && e.flag == 0 && e.name == stem; }))
        {
            current = *found;

            if (juce::isPositiveAndBelow (current.bank, 4))
            {
                // The inverse of the mapping above: an entry in bank 2 at index 7 sends 3 to
                // parameter 7 and 7 to parameter 11. A bank outside 0 to 3 sends nothing, as 9 +
                // bank would then address an unrelated parameter.
                sendParameter (7, current.bank + 1);
                sendParameter (9 + current.bank, current.unitIndex);
            }
        }
        // Modes 5 and 6 return here or below without the search for the displayed position, so
        // mCurrentCabinetIndex keeps its value.
        return;
    }
    else if (mLastSimuMode == 6 && done)
    {
        const auto name = current.name;

        if (const auto* found = findMerged ([&name] (const CabinetInfo& e)
                                            { return e.source == CabinetInfo::sourceUnit && e.flag == 1 && e.name == name; }))
        {
            current = *found;
            // The cabinet is now an ordinary unit slot, so the mode is switched to 0 here as well
            // as on the unit; with that mode, the next call reads the slot from parameter 8.
            mLastSimuMode = 0;
            sendParameter (7, 0);
            sendParameter (8, current.unitIndex);
        }
        return;
    }
    else
    {
        return;
    }

    // Finds the entry's position by name alone and stops at the first match. When the filter hides
    // the cabinet, the old index stays, so mCurrentCabinetIndex need not point at the cabinet that
    // plays.
    for (int i = 0; i < mLists.displayed.size(); ++i)
    {
        if (mLists.displayed.getReference (i).name == current.name)
        {
            mCurrentCabinetIndex = i;
            break;
        }
    }
}

// Fills the pane from mCabinetInfos[0], so resolveCurrentCabinet or a load has to have set that
// entry first. Entries with flag 1 get a picture, microphones and a description; the others from
// the unit or the computer get the user picture and a name. The children named here must already
// exist, since most lookups are used without a null check.
void VantaComponent::updateCabinetInfo()
{
    if (mController == nullptr)
        return;

    const auto cab = mController->mCabinetInfos[0];
    auto label = [this] (const char* name) { return dynamic_cast<juce::Label*> (findChild (name)); };

    // Store entries are left out, so during a preview this still holds the last named cabinet from
    // the unit or the computer. previewDownloadFailed goes back to it.
    if (cab.source != CabinetInfo::sourceOnline && cab.name.isNotEmpty())
        mPlayedBeforePreview = cab;

    auto show = [this] (const char* name, bool visible) { findChild (name)->setVisible (visible); };

    label ("Search Label")->setText (juce::String (mLists.displayed.size()) + " available items", juce::dontSendNotification);

    auto* favourite = dynamic_cast<juce::Button*> (findChild ("Add Remove Fav Button"));
    favourite->setToggleState (cab.flag2 != 0, juce::dontSendNotification);
    favourite->setTooltip (cab.flag2 != 0 ? "Remove from favorites" : "Add to favorites");

    label ("Cab Name Label")->setVisible (true);
    label ("Cab Name Label")->setText (cab.name, juce::dontSendNotification);

    if (auto* frontBack = getParameterControl (16))
        frontBack->setEnabled (cab.flag == 1);

    // Only an empty selector is filled here; otherwise its text is left to fillCabinetMenu, which
    // also knows the item ids.
    if (mCabBox->getText().isEmpty())
        mCabBox->setText (cab.name, juce::dontSendNotification);

    const juce::String typeText = cab.type == 0 ? "Guitar " + cab.sizeName
                                : cab.type == 1 ? "Bass " + cab.sizeName
                                : cab.type == 2 ? juce::String ("User ") : juce::String();
    label ("Cab Type and Size Label")->setText (typeText, juce::dontSendNotification);

    auto* icon = dynamic_cast<juce::ImageComponent*> (findChild ("Cab Icon Image"));

    // The source decides between the cart toggle, the Load button or neither. A store entry whose
    // flag is not 1 matches no branch and leaves the buttons and the icon as they were.
    if (cab.source == CabinetInfo::sourceOnline && cab.flag == 1)
    {
        show ("Load", false);
        show ("Add Remove cart Button", true);
        icon->setImage (EmbeddedArt::findImage ("charriot_neg_png"));
        EditorCart::showToggle (*dynamic_cast<juce::Button*> (findChild ("Add Remove cart Button")), cab.storeValue);
    }
    else if (cab.source == CabinetInfo::sourceComputer)
    {
        show ("Load", true);
        show ("Add Remove cart Button", false);
        icon->setImage (EmbeddedArt::findImage ("computer2_neg_png"));
    }
    else if (cab.source == CabinetInfo::sourceUnit)
    {
        show ("Load", false);
        show ("Add Remove cart Button", false);
        icon->setImage ({});
    }

    if (cab.source == CabinetInfo::sourceUnit || cab.source == CabinetInfo::sourceComputer
        || (cab.source == CabinetInfo::sourceOnline && cab.flag == 1))
        EditorCart::showCartButtons (findChild ("View cart Button"), findChild ("Vendory check out Button"));

    if (cab.flag == 1)
    {
        // A store cabinet's picture and microphones are shown only once the preview the controller
        // holds carries its name. Without this test the pane would show the microphones of
        // whichever preview came before it.
        if (cab.source != CabinetInfo::sourceOnline || mController->getPreviewCabinetName() == cab.name)
        {
            updateCabinetPicture();
            loadMicNames();
        }

        // For these cabinets the microphone area is covered only while parameter 6 is 0; for user
        // impulses, below, it is covered whatever that parameter says.
        mMicPlacementCover->setVisible (peekParameter (6) == 0);
        show ("Room Image", false);
        show ("UserName", false);
        setMicControlsVisible (true);
        auto* info = dynamic_cast<juce::Button*> (findChild ("info Button"));
        info->setVisible (! info->getToggleState());
        dynamic_cast<juce::TextEditor*> (findChild ("Cab Description"))->setText (cab.text, false);
        label ("Preview Title")->setText (cab.name, juce::dontSendNotification);

        // An entry without picture data sets a null image, which removes the picture of the
        // previous cabinet.
        if (auto* picture = dynamic_cast<juce::ImageComponent*> (findChild ("Cab details cab image")))
            picture->setImage (cab.picture.isEmpty() ? juce::Image()
                                                     : juce::ImageFileFormat::loadFrom (cab.picture.getData(), cab.picture.getSize()));

        label ("Studio Name")->setText (cab.text2.isNotEmpty() ? "by " + cab.text2 : juce::String(), juce::dontSendNotification);
    }
    else if (cab.source == CabinetInfo::sourceUnit || cab.source == CabinetInfo::sourceComputer)
    {
        mMicPlacementCover->setVisible (true);
        show ("UserName", true);
        show ("Room Image", true);
        setMicControlsVisible (false);

        if (auto* picture = dynamic_cast<juce::ImageComponent*> (findChild ("cabMenuComponent")))
            picture->setImage (EmbeddedArt::findImage ("kur_user4_png"));

        // An empty name on the unit means that the slot holds no impulse. A computer file with an
        // empty name just shows the empty text.
        const bool missing = cab.name.isEmpty() && cab.source == CabinetInfo::sourceUnit;
        label ("UserName")->setText (missing ? "Impulse not found!" : cab.name, juce::dontSendNotification);
        show ("info Button", false);
    }
}

// Needs a controller and a current entry. When no record can be made for that entry, the
// positioner and the picture both keep what they showed.
void VantaComponent::updateCabinetPicture()
{
    CabinetRecord record;

    if (! CabinetPictures::recordFor (mController->mCabinetInfos[0], *mController, record))
        return;

    // The positioner has to receive the record first, because the thumbnail set below is taken
    // from it.
    mMicPositioner->setCabinetInfo (record);

    if (auto* picture = dynamic_cast<juce::ImageComponent*> (findChild ("cabMenuComponent")))
        picture->setImage (mMicPositioner->getThumbnailImage());
}

// Returns false and leaves the microphone menu alone when the cabinet's flag is not 1, when it has
// no name, or when its microphones could not be loaded.
bool VantaComponent::loadMicNames()
{
    const auto& cab = mController->mCabinetInfos[0];

    if (cab.flag != 1 || cab.name.isEmpty())
        return false;

    // A store cabinet's microphones came with its preview, into the table's own block.
    if (cab.source != CabinetInfo::sourceOnline && ! CabinetPictures::loadMicrophones (cab, *mController))
        return false;

    fillMicMenu();
    return true;
}

// Brings the box of parameter 13 in line with the microphone table, then selects the current
// microphone and its picture, without notifying listeners, so that showing a value does not send
// it back as an edit.
void VantaComponent::fillMicMenu()
{
    const auto& cab = mController->mCabinetInfos[0];

    if (cab.flag != 1)
        return;

    auto* box = dynamic_cast<juce::ComboBox*> (getParameterControl (13));
    // Previews have their own block in the table, so reading the wrong block would list the
    // microphones of another cabinet.
    const int block = cab.source == CabinetInfo::sourceOnline ? MicrophoneTable::previewBlock : 0;
    auto& table = mController->mMicrophoneTable;

    // A box with all eight entries only has its texts replaced. With fewer it is rebuilt, leaving
    // out unnamed microphones but keeping the ids tied to the table: if only microphones 0 and 2
    // have names, the items get ids 1 and 3.
    if (box->getNumItems() < numMics)
    {
        box->clear (juce::dontSendNotification);

        for (int i = 0; i < numMics; ++i)
            if (table.at (block, i).name.isNotEmpty())
                box->addItem (table.at (block, i).name, i + 1);
    }
    else
    {
        for (int i = 0; i < numMics; ++i)
            box->changeItemText (i + 1, table.at (block, i).name);
    }

    const int microphone = peekParameter (13);

    if (microphone < 0)
        return;

    // Microphone 3 selects id 4, and a value of 8 or more is held at id 8, which keeps the table
    // index id - 1 within 0 to 7. Negative values have already returned, with the selection
    // unchanged.
    const int id = juce::jmin (microphone + 1, numMics);
    box->setSelectedId (id, juce::dontSendNotification);
    setMicPicture (table.at (block, id - 1).kind);
}

// Rebuilds the selector twice over: as a flat item list, which maps ids to names, and as the tree
// menu the user opens. Both use the same ids, so an entry added to one needs the same id in the
// other. Until the categories are known there is no tree, and an empty selector just shows the
// current name.
void VantaComponent::fillCabinetMenu()
{
    if (mCabBox == nullptr || mLists.categories.isEmpty())
    {
        if (mCabBox != nullptr && mController != nullptr && mCabBox->getNumItems() == 0)
            mCabBox->setText (mController->mCabinetInfos[0].name.isEmpty() ? juce::String ("Impulse not found!")
                                                                            : mController->mCabinetInfos[0].name,
                              juce::dontSendNotification);
        return;
    }

    const auto current = mController->mCabinetInfos[0];
    const int numCategories = mLists.categories.size();
    mCabBox->clear (juce::dontSendNotification);

    // The category menus live on between calls and are recreated only when the number of
    // categories changes. Otherwise they are emptied below, as old entries would carry ids from
    // the previous list.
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

    std::array<juce::CorvPopupMenu, 4> bankMenus;
    int currentId = -1;
    // When the current cabinet is a favourite, the instrument branches get no ticks, and the mark
    // appears under Favorites instead.
    const bool fav = current.flag2 != 0;

    for (int p = 0; p < mLists.displayed.size(); ++p)
    {
        const auto& entry = mLists.displayed.getReference (p);
        // Ids start at 1 because a JUCE combo box keeps 0 for "nothing selected". Position 0 gets
        // id 1, so subtracting 1 gives the index in the displayed list.
        const int k = p + 1;

        if (entry.type == 0 || entry.type == 1)
        {
            mCabBox->addItem (entry.name, k);
            const bool ticked = ! fav && sameEntry (entry, current, false);
            auto& menus = entry.type == 0 ? mGuitarCategoryMenus : mBassCategoryMenus;

            // An entry whose size is not among the categories stays in the flat list, and can be
            // selected there, but appears in no size submenu.
            if (juce::isPositiveAndBelow (entry.sizeCode, numCategories))
            {
                addWithLocationIcon (*menus[entry.sizeCode], k, entry, ticked);
            }

            if (ticked)
                currentId = k;
        }
        else if (entry.type == 2 && entry.source == CabinetInfo::sourceUnit)
        {
            mCabBox->addItem (entry.name, k);
            const bool ticked = ! fav && sameEntry (entry, current, true);

            if (juce::isPositiveAndBelow (entry.bank, 4))
                bankMenus[(size_t) entry.bank].addItem (k, entry.name, true, ticked);

            if (ticked)
                currentId = k;
        }
        else if (entry.type == 2 && entry.source == CabinetInfo::sourceComputer)
        {
            // Computer files enter only the flat list, since their place in the tree comes from
            // the folder menu below. They never set currentId here, so the selector falls back to
            // plain text for them unless they are favourites.
            mCabBox->addItem (entry.file.getFileName(), k);
        }
    }

    // The indexes are the entry types, 0 guitar, 1 bass and 2 user. instrumentNames has to keep
    // that order, as the tick at the end compares the index with current.type.
    std::array<juce::CorvPopupMenu, 3> instrumentMenus;

    for (int i = 0; i < 2; ++i)
    {
        auto& menus = i == 0 ? mGuitarCategoryMenus : mBassCategoryMenus;

        for (int c = 0; c < numCategories; ++c)
        {
            if (menus[c]->getNumItems() == 0)
                continue;

            menus[c]->setOwnerComboBox (mCabBox.get());
            instrumentMenus[(size_t) i].addSubMenu (mLists.categories[c], *menus[c], true, {},
                                                    ! fav && c == current.sizeCode && i == current.type);
        }
    }

    juce::CorvPopupMenu unitMenu;

    for (int b = 0; b < 4; ++b)
        if (bankMenus[(size_t) b].getNumItems() > 0)
            unitMenu.addSubMenu ("Bank " + juce::String (b), bankMenus[(size_t) b], true, {}, ! fav && b == current.bank);

    // The folder menu is created once and given its path tree again on each call. It holds a
    // pointer to mUserImpulsePopupParam, which is declared before it in the class and so is
    // destroyed after it.
    if (mUserImpulseFolderMenu == nullptr)
    {
        mUserImpulseFolderMenu = std::make_unique<juce::CorvPopupMenu>();
        mUserImpulseFolderMenu->createFileLists();
        mUserImpulseFolderMenu->setOwnerComboBox (mCabBox.get());
        mUserImpulseFolderMenu->param = &mUserImpulsePopupParam;
        mUserImpulseFolderMenu->showExtensions = true;
        mUserImpulseFolderMenu->addFilesFromFolder (mController->mUserImpulseFolder, false, {});
    }

    mCabBox->setCurrentEntry (folderEntryId, {});
    mUserImpulseFolderMenu->addPathListTree (mController->mUserImpulseFolder, mLists.userImpulsePaths, current.file,
                                             true, "Select directory...", folderEntryId);

    auto* unitToggle = dynamic_cast<juce::Button*> (findChild ("Corvane"));
    auto* computerToggle = dynamic_cast<juce::Button*> (findChild ("Computer"));
    // Removes a level that would offer a single choice: if only bank 2 has entries, "Corvane"
    // opens directly on them. A lone item without a submenu is kept as it is. The result refers to
    // the argument or a menu inside it, so the argument must live until the result has been used.
    auto onlyOrAll = [] (const juce::CorvPopupMenu& menu) -> const juce::CorvPopupMenu&
    {
        if (menu.getNumItems() == 1)
            if (auto* sub = menu.getItemSubMenu (0))
                return *sub;

        return menu;
    };

    if (unitToggle->getToggleState() && unitMenu.getNumItems() > 0)
        instrumentMenus[2].addSubMenu ("Corvane", onlyOrAll (unitMenu), true, {},
                                       ! fav && current.type == 2 && current.source == CabinetInfo::sourceUnit);

    if (computerToggle->getToggleState() && mUserImpulseFolderMenu->getNumItems() > 0)
        instrumentMenus[2].addSubMenu ("Computer", juce::CorvPopupMenu (*mUserImpulseFolderMenu), true, {},
                                       ! fav && current.type == 2 && current.source == CabinetInfo::sourceComputer);

    juce::CorvPopupMenu root;
    const char* instrumentNames[] = { "Guitar", "Bass", "User" };

    for (int i = 0; i < 3; ++i)
    {
        auto* toggle = dynamic_cast<juce::Button*> (findChild (instrumentNames[i]));
        instrumentMenus[(size_t) i].setOwnerComboBox (mCabBox.get());

        // An instrument appears only if its filter button is on and something is listed under it,
        // which avoids empty submenus.
        if (toggle->getToggleState() && instrumentMenus[(size_t) i].getNumItems() > 0)
            root.addSubMenu (instrumentNames[i], onlyOrAll (instrumentMenus[(size_t) i]), true, {}, ! fav && i == current.type);
    }

    juce::CorvPopupMenu favourites;
    const int n = mLists.displayed.size();

    for (int j = 0; j < mLists.favourites.size(); ++j)
    {
        const auto& entry = mLists.favourites.getReference (j);
        // Favourites continue after the displayed entries: with 120 displayed, the first favourite
        // gets id 121. A cabinet can thus be in both lists under two ids, and for a favourite the
        // one from this range becomes the current id.
        const int id = n + j + 1;
        const bool ticked = entry.name == current.name && entry.flag2 != 0;
        mCabBox->addItem (entry.name, id);

        if (ticked)
            currentId = id;

        addWithLocationIcon (favourites, id, entry, ticked);
    }

    if (favourites.getNumItems() > 0)
        root.addSubMenu ("Favorites", favourites, true, {}, fav);

    // With a single branch left, for instance only Guitar, the selector opens directly on that
    // branch's contents.
    mCabBox->setPopupMenu (onlyOrAll (root));

    // The id is selected only if its item carries the current name; otherwise the name is written
    // as text. The selector therefore names the playing cabinet even when the filter has removed
    // it from the list.
    if (current.name.isEmpty())
        mCabBox->setText ("Impulse not found!", juce::dontSendNotification);
    else if (currentId > 0 && mCabBox->getItemText (mCabBox->indexOfItemId (currentId)) == current.name)
        mCabBox->selectItemId (currentId, juce::dontSendNotification);
    else
        mCabBox->setText (current.name, juce::dontSendNotification);
}

// Each change of the search text starts a filter pass on the shared worker thread. The lists are
// not touched here, because the results arrive later through filterThreadFinished and
// takeFinishedPass.
void VantaComponent::textEditorTextChanged (juce::TextEditor& editor)
{
    if (editor.getName() != "Search Field")
        return;

    auto& filter = getGlobalFilterThread();
    // The text is handed over before the pass is started, so that the new pass can use it.
    filter.setSearchText (editor.getText());
    filter.startFiltering (1);
    auto* clear = dynamic_cast<CorvaneDrawableButton*> (findChild ("clear Button"));
    const bool hasText = editor.getText().isNotEmpty();
    const auto picture = EmbeddedArt::findImage (hasText ? "remove_line4_2_png" : "loupe_grey_png");
    clear->setOnOffImages (picture, picture);

    // The two pictures differ in size, and the offsets keep their centre in place: 591 + 7.5 and
    // 589 + 9.5 both give 598.5 across, and 179 + 7.5 and 177 + 9.5 both give 186.5 down.
    if (hasText)
        setBoundsScaled (clear, 591, 179, 15, 15);
    else
        setBoundsScaled (clear, 589, 177, 19, 19);
}

// A press on the selector during a filter pass rebuilds its menu from the lists as they stand at
// that moment. Without a running pass the menu is left as it was last filled.
void VantaComponent::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == mCabBox.get() && getGlobalFilterThread().isThreadRunning())
        fillCabinetMenu();
}

// The entry is taken by value because updateCabinetInfo may overwrite mPlayedBeforePreview, the
// very entry a caller may have passed in.
bool VantaComponent::loadCabinet (CabinetInfo entry)
{
    // Closes the description before loading an entry with flag 0. The pane then hides the info
    // button for unit and computer entries, so the user could not switch it off afterwards. The
    // notification lets the button's listeners react to the change.
    if (entry.flag == 0)
        if (auto* info = dynamic_cast<juce::Button*> (findChild ("info Button")))
            info->setToggleState (false, juce::sendNotification);

    CabinetLoading::Editor editor { [this] (int n) { return peekParameter (n); },
                                    [this] (int n, int v) { sendParameter (n, v); },
                                    [this] (const juce::String& text) { showWaitText (text); },
                                    mLastSimuMode, true, 0, {} };
    editor.refuseImpulse = [this] (const juce::String& reason)
    {
        showModalMessage ("Warning", "Warning", "This file could not be written to your Corvane device:\n" + reason);
    };

    // Pane and menu are refreshed only after a successful load; a refused or ignored entry leaves
    // both unchanged.
    if (! CabinetLoading::load (entry, editor))
        return false;

    updateCabinetInfo();
    fillCabinetMenu();
    return true;
}

void VantaComponent::previewDownloadFailed()
{
    // Hands over the current and the remembered entry together with the actions needed to go back.
    // In the refresh action the order matters: resolveCurrentCabinet sets mCabinetInfos[0], which
    // the pane and then the menu read.
    CabinetLoading::previewDownloadFailed ({ mController->mCabinetInfos[0], mPlayedBeforePreview, findChild ("Wait label"), mLastSimuMode,
                                             [this] (int n, int v) { sendParameter (n, v); },
                                             [this] (const CabinetInfo& entry) { loadCabinet (entry); },
                                             [this] { resolveCurrentCabinet(); updateCabinetInfo(); fillCabinetMenu(); },
                                             [this] (const juce::String& text) { showModalMessage ("Error", "Error", text); } });
}

// Shows the text until some other code hides the label; without such a label the call does
// nothing.
void VantaComponent::showWaitText (const juce::String& text)
{
    if (auto* wait = dynamic_cast<juce::Label*> (findChild ("Wait label")))
    {
        wait->setText (text, juce::dontSendNotification);
        wait->setVisible (true);
    }
}
