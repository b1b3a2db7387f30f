/*
 * Shows a browser of preset files beside the unit's preset slots and turns drags, drops and the
 * Delete key into work. Unit rows dropped on the tree become a backup queue, unit rows put in the
 * trash become a reset queue, and files put in the trash are deleted at once. Work for the unit
 * goes through mQueue, with mStepIndex and mStepReady set along with it. After files are deleted,
 * saveTreeState keeps the tree's look, and treeDuties then refreshes the tree and puts that look
 * back over several calls.
 */
#include "screens/vanta/VantaPresetManager.h"

#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "screens/ManagerScreens.h"
#include "device/TransferQueues.h"
#include "files/FolderListing.h"
#include "files/LoadedPreset.h"
#include "files/RegularFile.h"
#include "ui/CorvaneAlertWindow.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/DialogRunner.h"
#include "ui/UiResources.h"
#include "ui/VeldmarkMessageWindow.h"
#include "ui/WindowTraces.h"

bool VantaPresetManager::PresetFileFilter::isFileSuitable (const juce::File& file) const
{
    const auto extension = file.getFileExtension();
    return (extension == ".cvn" || extension == ".pzr" || extension == ".preset") && RegularFile::isListable (file);
}

void VantaPresetManager::EditorModalComponentManager::modalStateFinished (int result)
{
    // With no screen left, the result is dropped.
    if (screen != nullptr)
        screen->modalDialogFinished (callbackId, result);
}

VantaPresetManager::VantaPresetManager()
    : mController (MainTraitement::getInstance())
{
    setName ("VantaPresetManager");
    mTreeState = std::make_unique<juce::XmlElement> ("preset_file_tree_state");
    // The file has to load before anything is sent: a failed load ends the expression, and the
    // slot is left alone.
    sendPresetFile = [] (const juce::File& file, int slot) { return loadPresetFile (file) && sendLoadedPresetToSlot (slot); };
    saveReceivedPreset = [] (const juce::File& file) { return saveCurrentPresetToFile (file, true); };
    showStopMessage = [this] (const juce::String& message)
    {
        WindowTraces::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Warning", message, this);
    };

    if (mController != nullptr)
        mScale = mController->mGuiSize;

    // When a main component is found, its scale replaces the one taken from the controller.
    if (auto* main = findMainComponent (this))
        mScale = main->uiScale;

    mBrowser = ManagerScreens::addPresetBrowser (*this, mController != nullptr ? mController->mPresetFolder : juce::File(),
                                                 &mPresetFilter, this);

    if (auto* t = tree())
        t->setDragAndDropDescription ("DragAndDrop");

    ManagerScreens::addUnitList (*this, mDeviceList, this);
    addChildComponent (mProgressBar);

    ManagerScreens::addQuitButton (*this, mCloseButton, this);
    mCloseButton.setTooltip ("Quit the Preset Manager");
    mCloseButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    auto label = [this] (juce::Label& l, const char* name, const juce::String& text, const char* typeface)
    {
        l.setName (name);
        l.setText (text, juce::dontSendNotification);
        l.setFont (UiResources::getFont (typeface, 18.0f));
        l.setJustificationType (juce::Justification::centred);
        l.setEditable (false);
        // On the dark brushed background black could hardly be read.
        l.setColour (juce::Label::textColourId, juce::Colours::white);
        l.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (l);
    };
    label (mTotalProgressLabel, "Total progress label", "Total Progress", UiResources::regularTypeface);
    mTotalProgressLabel.setJustificationType (juce::Justification::centredLeft);
    mTotalProgressLabel.setVisible (false);
    label (mLeftTitle, "Local Veldmark presets", "Local Veldmark presets", UiResources::regularTypeface);
    label (mFileCount, "Num local cabs selected label", "Selected files: 0", UiResources::regularTypeface);
    label (mDeviceLabel, "Corvane device label", mController != nullptr ? mController->getDeviceTitle() : juce::String(),
           UiResources::boldTypeface);

    auto image = [this] (juce::ImageComponent& c, const char* name, const char* resource)
    {
        c.setName (name);
        c.setImage (UiResources::getImage (resource));
        addAndMakeVisible (c);
    };
    image (mLcdImage, "LCD Image Comp", "lcd_png");
    image (mDragDropImage, "Drag Drop Image Comp", "dragdrop3_png");
    image (mTrashImage, "Trash Image Comp", "trash_png");

    // The hint is written on the LCD picture, so it comes after it.
    label (mAction, "Action", {}, UiResources::boldTypeface);
    mAction.setColour (juce::Label::textColourId, juce::Colours::white);
    mAction.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    mAction.setMinimumHorizontalScale (0.85f);

    // The true asks for the events of nested children as well. mouseDrag and mouseUp depend on it,
    // since a drag of unit rows starts in the list and not on this component.
    addMouseListener (this, true);
    setLookAndFeel (&getCorvaneLookAndFeel());
    // Setting the size runs resized(), which reaches into the browser through tree(), so the
    // browser has to exist by now.
    setSize (juce::roundToInt (baseWidth * mScale), juce::roundToInt (baseHeight * mScale));
    mScaleTaken = mScale;
    buildDeviceList();
    startTimer (tickMs);
}

VantaPresetManager::~VantaPresetManager()
{
    // Stopped first, so that no tick works on a screen that is being taken down.
    stopTimer();

    // A queue cut short, the unit gone or the screen left, still says what the unit did: the
    // program takes the screen away once the unit has gone, before the timer may have seen it.
    // Nothing is said to a program that is closing.
    if (! mQueue.isEmpty() && ! isQuitting())
        stopQueue (linkIsUp() ? "The Preset Manager closed before its work was done."
                              : "The connection to your Corvane device was lost.");

    if (mWelcomeWindow != nullptr)
    {
        // Closed first, so that its callback never reaches a screen that is gone.
        mWelcomeWindow->exitModalState (-1);
        mWelcomeWindow.reset();
    }

    mDeviceList.removeKeyListener (this);
    removeMouseListener (this);
    // JUCE wants a component to let go of its look and feel before either of them is destroyed.
    setLookAndFeel (nullptr);
}

juce::FileTreeComponent* VantaPresetManager::tree() const
{
    // Null when the browser shows its files in something other than a tree, which is why the
    // callers test the result. mBrowser itself must be set.
    return dynamic_cast<juce::FileTreeComponent*> (mBrowser->getDisplayComponent());
}

// Rebuilds the list from what the controller holds. Each slot gets a row and counts as used, even
// one with an empty name, so row index and slot number are the same here.
void VantaPresetManager::buildDeviceList()
{
    mDeviceList.mRows.clear();
    mDeviceList.mUsedSlots = 0;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        ListBoxItem row;
        row.name = mController != nullptr ? mController->getPresetName (slot) : juce::String();
        row.kind = ListBoxItem::kindUnitPreset;
        row.slot = slot;
        row.iconIndex = mController != nullptr ? (int) mController->mPresetArcadeFlags[(size_t) slot].load() : 0;
        mDeviceList.mRows.add (row);
        ++mDeviceList.mUsedSlots;
    }

    mDeviceList.mTargetRows.clear();
    mDeviceList.updateContent();
    mDeviceList.repaint();
}

void VantaPresetManager::setDeviceListEnabled (bool enabled)
{
    mDeviceList.setEnabled (enabled);
}

void VantaPresetManager::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    const auto background = UiResources::getImage ("background_empty_wide_png");
    g.drawImage (background, 0, 0, juce::roundToInt (background.getWidth() * mScale),
                 juce::roundToInt (background.getHeight() * mScale), 0, 0, background.getWidth(), background.getHeight());
    // The white panel lies behind the browser: it shares the browser's left edge at 146 but starts
    // 28 units below its top, at 244 against 216.
    const juce::Rectangle<int> panel (scaled (146), scaled (244), scaled (441), scaled (342));
    g.setColour (juce::Colours::white);
    g.fillRect (panel);
    g.setColour (juce::Colours::black);
    g.drawRect (panel, 1);
    g.setColour (juce::Colours::white);
    g.setFont (UiResources::getFont (UiResources::boldItalicTypeface, 36.0f * mScale));
    g.drawSingleLineText ("PRESET MANAGER", juce::roundToInt (120 * mScale), juce::roundToInt (120 * mScale));
}

void VantaPresetManager::resized()
{
    // At least 1, so that a very small scale cannot give rows without height.
    const int rowHeight = juce::jmax (1, scaled (26));

    if (auto* t = tree())
        t->setItemHeight (rowHeight);

    mDeviceList.setRowHeight (rowHeight);
    setBoundsScaled (mBrowser.get(), 146, 216, 448, 368);
    setBoundsScaled (&mDeviceList, 960, 220, 440, 366);
    mDeviceList.getViewport()->setScrollBarThickness (juce::jmax (1, scaled (8)));
    // One scroll step is three quarters of a row in whole pixels: a row of 26 gives 78 / 4 = 19.
    mDeviceList.getViewport()->setSingleStepSizes (juce::jmax (1, rowHeight * 3 / 4), juce::jmax (1, rowHeight * 3 / 4));
    setBoundsScaled (&mCloseButton, 1400, 96, 60, 26);
    // As tall as the screen's smallest text, its file count's.
    mCloseButton.setCaptionHeight (26.0f * mScale);
    setLabelBoundsScaled (&mLeftTitle, 146, 128, 450, 48, 30);
    setLabelBoundsScaled (&mFileCount, 146, 168, 450, 48, 26);
    setLabelBoundsScaled (&mDeviceLabel, 960, 128, 450, 48, 30);
    // The hint fits inside the LCD picture, which spans 680 to 878 across and 224 to 260 down; the
    // label takes 684 to 874 and 230 to 254.
    setLabelBoundsScaled (&mAction, 684, 230, 190, 24, 20);
    // The caption ends before the bar: in this typeface the whole word needs more than the
    // bar's left leaves from 428.
    setLabelBoundsScaled (&mTotalProgressLabel, 384, 632, 180, 48, 24);
    setBoundsScaled (&mProgressBar, 570, 642, 450, 30);
    setBoundsScaled (&mLcdImage, 680, 224, 198, 36);
    setBoundsScaled (&mDragDropImage, 723, 300, 112, 112);
    setBoundsScaled (&mTrashImage, 729, 460, 96, 96);
    // Restores the fixed size for the current scale. JUCE calls resized() again only when the size
    // really changes, so this settles after one more pass at most.
    setSize (juce::roundToInt (baseWidth * mScale), juce::roundToInt (baseHeight * mScale));
}

void VantaPresetManager::buttonClicked (juce::Button* button)
{
    if (button == &mCloseButton)
    {
        showOverlay();
        // Closing only lowers the shared request flag; the screen does not remove itself here.
        ShellState::presetManagerRequested = false;
    }
}

void VantaPresetManager::showWelcomeIfDue()
{
    // The welcome needs a controller, its setting at 1, no earlier showing noted in the
    // controller, and no welcome window already held. Because the note is kept in the controller,
    // building this screen anew does not show the window again.
    if (mController == nullptr || mController->mWelcomePresetManagerShown != 0
        || mController->mShowWelcomePresetManager != 1 || mWelcomeWindow != nullptr)
        return;

    mWelcomeCallback = new EditorModalComponentManager (this, 0);
    mWelcomeWindow = ManagerScreens::showPresetWelcome (*this, mWelcomeCallback);
    mController->mWelcomePresetManagerShown = 1;
}

// Callback id 0 is the one showWelcomeIfDue hands out, and result -1 is what the destructor closes
// the window with. The callback pointer is dropped in each case, before the tests.
void VantaPresetManager::modalDialogFinished (int callbackId, int result)
{
    mWelcomeCallback = nullptr;

    if (callbackId != 0 || result == -1 || mWelcomeWindow == nullptr || mController == nullptr)
        return;

    ManagerScreens::finishWelcome (mWelcomeWindow, mController->mShowWelcomePresetManager);
}

//==============================================================================
void VantaPresetManager::browserRootChanged (const juce::File& newRoot)
{
    if (mController != nullptr)
        mController->mPresetFolder = newRoot;
}

// Rebuilds mTransferItems from the tree's selection. itemDropped calls it too, since
// mTransferItems is shared with the unit's side: confirmErase and queueBackups fill it with unit
// rows.
void VantaPresetManager::selectionChanged()
{
    mTransferItems.clear();
    const auto presetFolder = mController != nullptr ? mController->mPresetFolder : juce::File();

    auto addRow = [this] (const juce::File& f)
    {
        ListBoxItem row;
        row.name = f.getFileNameWithoutExtension();
        row.kind = ListBoxItem::kindUnitPreset;
        row.file = f;
        mTransferItems.add (row);
    };

    for (int i = 0; i < mBrowser->getNumSelectedFiles(); ++i)
    {
        const auto item = mBrowser->getSelectedFile (i);

        // The browser's own root ends the walk instead of being opened up into its files. Items
        // selected before it stay in the list and later ones are not read.
        if (item == presetFolder)
            break;

        if (item.existsAsFile() && mPresetFilter.isFileSuitable (item))
            addRow (item);
        else if (item.isDirectory())
        {
            // A selected folder stands for the preset files found in it, sorted so that their
            // order does not hang on the order of the listing.
            auto files = FolderListing::findChildFiles (item, juce::File::findFiles, "*.preset;*.pzr;*.cvn");
            files.sort();

            for (auto& f : files)
                addRow (f);
        }
    }

    // The drag carries the positions in mTransferItems as text: three files give "0 1 2".
    juce::StringArray indices;

    for (int i = 0; i < mTransferItems.size(); ++i)
        indices.add (juce::String (i));

    if (auto* t = tree())
        t->setDragAndDropDescription (indices.joinIntoString (" "));

    mFileCount.setText ("Selected files: " + juce::String (mTransferItems.size()), juce::dontSendNotification);
}

void VantaPresetManager::saveTreeState()
{
    // The first state saved is kept until treeDuties has put it back. A second call in between
    // would record a tree that is only half restored.
    if (mTreeStateSaved)
        return;

    if (auto* t = tree())
    {
        // The scroll position is read and the selection cleared before the state is taken. JUCE
        // writes selected items into the openness state, so rows selected now, perhaps for files
        // just deleted, would otherwise be selected again.
        mTreeScrollY = t->getViewport()->getViewPositionY();
        t->clearSelectedItems();

        if (auto state = t->getOpennessState (true))
            mTreeState = std::move (state);
    }

    mTreeStateSaved = true;
}

// Meant to be called repeatedly. The restore part stands before the refresh part, so a refresh is
// compared with the saved state in a later call at the earliest.
void VantaPresetManager::treeDuties()
{
    auto* t = tree();

    if (mTreeRestorePending && t != nullptr)
    {
        const auto current = t->getOpennessState (true);

        // JUCE lists folders in the background, so rows may still be absent right after a refresh.
        // The state is applied again on each call until the tree reports the same one; only then
        // is the scroll position set and a new save allowed.
        if (current != nullptr && mTreeState != nullptr && current->isEquivalentTo (mTreeState.get(), false))
        {
            mTreeRestorePending = false;
            t->getViewport()->setViewPosition (0, mTreeScrollY);
            mTreeStateSaved = false;
        }
        else if (mTreeState != nullptr)
            t->restoreOpennessState (*mTreeState, true);
    }

    // Waits for a saved state, because refreshing without one would leave nothing to put the open
    // folders back from.
    if (mTreeRefreshRequested && mTreeStateSaved)
    {
        mBrowser->refresh();
        mTreeRestorePending = true;

        if (t != nullptr && mTreeState != nullptr)
            t->restoreOpennessState (*mTreeState, true);

        mTreeRefreshRequested = false;
    }
}

//==============================================================================
int VantaPresetManager::runAlert (const juce::String& title, const juce::String& text, int layout)
{
    CorvaneAlertWindow alert (title, text, layout);
    alert.centreAroundComponent (this, alert.getWidth(), alert.getHeight());
    return DialogRunner::runModal (alert);
}

// Both branches ask first, and only result 0 goes on. On the unit the erase is a queue of resets
// for the selected slots; on the computer it deletes the files in mTransferItems directly, so that
// list must be up to date before the call.
void VantaPresetManager::confirmErase (bool onUnit)
{
    if (onUnit)
    {
        if (runAlert ("Reset preset", "This operation will reset the preset(s) on your Corvane device. Do you want to proceed?", 1) != 0)
            return;

        mQueue.clear();
        mStepIndex = 0;
        // Read before deselectAllRows below, which would leave nothing to queue.
        mTransferItems = mDeviceList.getSelectedElements();
        juce::Array<int> slots;

        for (auto& row : mTransferItems)
            slots.add (row.slot);

        mQueue = TransferQueues::resetPresets (slots);
        mDeviceList.mInsertMode = false;
        mDeviceList.mDropped = false;
        mDeviceList.deselectAllRows();
        // An empty queue, as when no row was selected, must not be stepped.
        mStepReady = ! mQueue.isEmpty();

        if (mStepReady)
            stepQueue();

        return;
    }

    if (runAlert ("Erase preset", "This operation will erase the preset(s) from your hard drive. Do you want to proceed?", 1) != 0)
        return;

    showOverlay();

    for (auto& row : mTransferItems)
        if (row.file.existsAsFile())
            row.file.deleteFile();

    // The saved state and the request go together: treeDuties refreshes only when it finds both.
    saveTreeState();
    mTreeRefreshRequested = true;
    hideOverlay();
}

// Finds the folder under the pointer. Without a tree, or below its last row, the preset folder is
// the answer.
juce::File VantaPresetManager::dropTargetFolder (juce::Point<int> screenPoint) const
{
    const auto fallback = mController != nullptr ? mController->mPresetFolder : juce::File();
    auto* t = tree();

    if (t == nullptr)
        return fallback;

    const auto p = t->getLocalPoint (nullptr, screenPoint);
    auto* item = t->getItemAt (p.y);

    if (item == nullptr)
        return fallback;

    // The row's own File (its identifier string escapes the path's separators): the tree
    // hands it out for a selected row only, so the row is selected for the moment.
    const bool wasSelected = item->isSelected();
    // Other selected rows are left as they are, and no notification is sent, so this brief
    // selection does not rebuild mTransferItems.
    item->setSelected (true, false, juce::dontSendNotification);
    juce::File file;

    // Several rows may be selected, so the index of this one has to be searched for before its
    // file can be asked.
    for (int i = 0; i < t->getNumSelectedItems(); ++i)
        if (t->getSelectedItem (i) == item)
            file = t->getSelectedFile (i);

    item->setSelected (wasSelected, false, juce::dontSendNotification);
    // A drop on a file means the folder it lies in: a drop on Live/Lead.cvn gives Live.
    return file.isDirectory() ? file : file.getParentDirectory();
}

bool VantaPresetManager::isUnitRowDragOverTree (const juce::MouseEvent& e) const
{
    // The drag may have begun on a row component inside the list, so children of the list count as
    // the list. Positions are compared on the screen, because the event may come from another
    // component.
    const bool fromList = e.originalComponent == &mDeviceList || mDeviceList.isParentOf (e.originalComponent);
    return isDragAndDropActive() && fromList && mBrowser->getScreenBounds().contains (e.getScreenPosition());
}

void VantaPresetManager::mouseDrag (const juce::MouseEvent& e)
{
    if (isUnitRowDragOverTree (e))
        mAction.setText ("SAVE", juce::dontSendNotification);
}

void VantaPresetManager::mouseUp (const juce::MouseEvent& e)
{
    // Files picked while the tree is still being put back stay picked: what the user chose
    // now is what the tree is put back to.
    if (auto* t = tree(); t != nullptr && mTreeRestorePending && t->isParentOf (e.originalComponent))
        if (auto state = t->getOpennessState (true))
            mTreeState = std::move (state);

    if (! isUnitRowDragOverTree (e))
        return;

    const auto folder = dropTargetFolder (e.getScreenPosition());

    // Anything that is not an existing folder is ignored, and no queue is built.
    if (folder.isDirectory())
        queueBackups (folder);
}

// Replaces the queue with one that saves the selected slots into the folder. Unlike the reset in
// confirmErase it takes no step itself and only sets mStepReady.
void VantaPresetManager::queueBackups (const juce::File& folder)
{
    mTransferItems = mDeviceList.getSelectedElements();
    juce::Array<int> slots;

    for (auto& row : mTransferItems)
        slots.add (row.slot);

    mQueue = TransferQueues::backupPresets (slots, folder);
    mStepIndex = 0;
    mStepReady = ! mQueue.isEmpty();
    // The answers for all files belong to one run; left set, they would decide name clashes in
    // this one without asking.
    mRenameAll = mReplaceAll = mSkipAll = false;
}

void VantaPresetManager::itemDragMove (const SourceDetails& details)
{
    // The drop position and the picture's bounds are both relative to this screen, so they compare
    // directly. Away from the trash the hint is emptied.
    const auto inTrash = mTrashImage.getBounds().contains (details.localPosition);
    mAction.setText (inTrash ? "ERASE" : juce::String(), juce::dontSendNotification);
}

void VantaPresetManager::itemDropped (const SourceDetails& details)
{
    mQueue.clear();
    mStepIndex = 0;

    if (! mTrashImage.getBounds().contains (details.localPosition))
        return;

    // The source decides what is erased: rows of the unit's list lead to resets, and any other
    // source is taken as the file tree.
    const bool fromUnit = details.sourceComponent.get() == &mDeviceList;

    // Files from the tree: the ones selected there now, not what the transfer list last held.
    if (! fromUnit)
        selectionChanged();

    confirmErase (fromUnit);
}

bool VantaPresetManager::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    // Delete counts only when it comes from the unit's list, and it takes the same confirmed path
    // as the trash. Returning true ends the key's handling here; other keys are passed on.
    if (origin == &mDeviceList && key.getKeyCode() == juce::KeyPress::deleteKey)
    {
        confirmErase (true);
        return true;
    }

    return false;
}
