/*
 * Shows the preset manager: the computer's preset files on one side, the unit's slots on the
 * other. The constructor builds the widgets and starts the timer last; selectionChanged turns the
 * browser's selection into mSavedRows, on which erasing works, while a reset replaces those rows
 * with the unit's selected ones and fills mQueue from them. Questions to the user run as modal
 * dialogs, and answers given for all files are remembered between exports. The destructor stops
 * the timer first, then reports unfinished work and closes the welcome window.
 */
#include "screens/kr/KRPresetManager.h"

#include "screens/ManagerScreens.h"
#include "screens/kr/ManagerScreenParts.h"

#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "device/TransferQueues.h"
#include "files/FolderListing.h"
#include "files/RegularFile.h"
#include "files/TwoInstancePreset.h"
#include "ui/CorvaneAlertWindow.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/DialogRunner.h"
#include "ui/ReplaceDialogComponent.h"
#include "ui/UiResources.h"
#include "ui/VeldmarkMessageWindow.h"
#include "ui/WindowTraces.h"

namespace
{
    const juce::Colour lightBlue (173, 216, 230);
    // As tall as the memory manager's: the quit picture carries no letters of its own.
    constexpr float quitCaptionHeight = 26.0f;
}

// Accepts the three preset extensions, and only for files that RegularFile lets be listed.
// selectionChanged uses the same filter for files picked singly.
bool KRPresetManager::PresetFileFilter::isFileSuitable (const juce::File& file) const
{
    const auto extension = file.getFileExtension();
    return (extension == ".cvn" || extension == ".pzr" || extension == ".preset") && RegularFile::isListable (file);
}

// Passes the window's result on together with the code it was created with, and does nothing if
// there is no screen to tell.
void KRPresetManager::EditorModalComponentManager::modalStateFinished (int result)
{
    if (screen != nullptr)
        screen->welcomeFinished (dialogCode, result);
}

KRPresetManager::KRPresetManager()
    : mController (MainTraitement::getInstance())
{
    setName ("KRPresetManager");
    // Loading, saving and the stop message go through replaceable functions, so the screen's logic
    // does not depend on how they are carried out.
    loadPresetFile = [] (const juce::File& file, int slot) { return loadPresetFileToSlot (file, slot); };
    savePreset = [] (const juce::File& file) { return savePresetToFile (file, true); };
    showStopMessage = [this] (const juce::String& message)
    {
        WindowTraces::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Warning", message, this);
    };

    // The main component's scale comes first; the controller's stored size is used only when no
    // main component is found.
    if (auto* main = findMainComponent (this))
        mScale = main->uiScale;
    else if (mController != nullptr)
        mScale = mController->mGuiSize;

    mRegularFont = UiResources::getFont (UiResources::regularTypeface, 26.0f);
    mActionFont = UiResources::getFont ("ericssontf", 20.0f);

    auto image = [this] (juce::ImageComponent& c, const char* name, const char* resource)
    {
        ManagerScreenParts::addImage (*this, c, name, resource);
    };
    image (mLcdImage, "LCD Image Comp", "lcd_png");
    image (mDragDropImage, "Drag Drop Image Comp", "dragdrop3_png");
    image (mTrashImage, "Trash Image Comp", "trash_png");

    auto label = [this] (juce::Label& l, const char* name, const juce::String& text)
    {
        ManagerScreenParts::addLabel (*this, l, name, text);
    };
    label (mLeftTitle, "Local Veldmark presets", "Local Veldmark presets");
    label (mFileCount, "Num local cabs selected label", "Selected files: 0");
    label (mAction, "Action", {});
    ManagerScreenParts::makeActionLabel (mAction);
    label (mTotalProgressLabel, "Total progress label", "Total Progress");
    label (mDeviceLabel, "Corvane device label",
           mController != nullptr ? mController->getDeviceTitle() : juce::String ("Corvane"));

    ManagerScreens::addQuitButton (*this, mCloseButton, this);
    mBrowser = ManagerScreens::addPresetBrowser (*this, mController != nullptr ? mController->mPresetFolder : juce::File(),
                                                 &mFilter, this);
    mBrowser->setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, lightBlue);

    // Without a description the tree starts no drag at all.
    if (auto* tree = dynamic_cast<juce::FileTreeComponent*> (mBrowser->getDisplayComponent()))
        tree->setDragAndDropDescription ("DragAndDrop");

    ManagerScreens::addUnitList (*this, mUnitList, this);

    addAndMakeVisible (mProgressBar);
    mProgressBar.setVisible (false);
    mTotalProgressLabel.setVisible (false);

    // With true, mouse events of all nested children reach this screen as well, not just its own.
    addMouseListener (this, true);
    setLookAndFeel (&getCorvaneLookAndFeel());
    juce::LookAndFeel::setDefaultLookAndFeel (&getCorvaneLookAndFeel());
    // Changing the size calls resized at once, which uses mBrowser and the other children, so this
    // must stay after they are created.
    setSize (juce::roundToInt (baseWidth * mScale), juce::roundToInt (baseHeight * mScale));

    buildDeviceList();
    mQueueIndex = 0;
    startTimer (tickMs);
}

KRPresetManager::~KRPresetManager()
{
    // No tick may run while the members below are being taken down.
    stopTimer();

    // A queue cut short, the unit gone or the screen left, still says what the unit did: the
    // program takes the screen away once the unit has gone, before the timer may have seen it.
    // Nothing is said to a program that is closing.
    if (! mQueue.isEmpty() && ! isQuitting())
        stopQueue (ManagerScreens::linkIsUp() ? "The Preset Manager closed before its work was done."
                                              : "The Corvane device was disconnected.");

    if (mWelcomeWindow != nullptr)
    {
        // Closed first, so that its callback never reaches a screen that is gone.
        mWelcomeWindow->exitModalState (-1);
        mWelcomeWindow.reset();
    }

    mUnitList.removeKeyListener (this);
    removeMouseListener (this);
    // JUCE needs a component to let go of its look-and-feel before it is destroyed.
    setLookAndFeel (nullptr);
}

// Makes one row per slot, so a row's index equals its slot number. Each slot counts as used,
// whether or not it has a name, and without a controller the names are empty.
void KRPresetManager::buildDeviceList()
{
    mUnitList.mRows.clear();
    mUnitList.mUsedSlots = 0;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        ListBoxItem row;
        row.name = mController != nullptr ? mController->getPresetName (slot) : juce::String();
        row.slot = slot;
        mUnitList.mRows.add (row);
        ++mUnitList.mUsedSlots;
    }

    // Target rows refer to the old list and are dropped with it. The explicit repaint is needed
    // because the number of rows is the same after a rebuild, while the names may differ.
    mUnitList.mTargetRows.clear();
    mUnitList.updateContent();
    mUnitList.repaint();
}

void KRPresetManager::paint (juce::Graphics& g)
{
    ManagerScreenParts::paintBackground (g, *this, "PRESET MANAGER");
}

// Places are given at full size and scaled by setBoundsScaled; fonts, row heights and the scroll
// bar follow the same scale, with a minimum of 1 pixel for heights and bar so that a tiny scale
// never gives 0.
void KRPresetManager::resized()
{
    setBoundsScaled (&mLcdImage, 680, 224, 198, 36);
    setBoundsScaled (&mDragDropImage, 723, 300, 112, 112);
    setBoundsScaled (&mTrashImage, 729, 460, 96, 96);

    struct LabelPlace { juce::Label* label; int x, y, w, h; float font; bool action; };
    const LabelPlace labels[] = {
        { &mLeftTitle, 146, 128, 450, 48, 30.0f, false },
        { &mFileCount, 146, 168, 450, 48, 26.0f, false },
        { &mAction, 684, 230, 190, 24, 20.0f, true },
        { &mTotalProgressLabel, 428, 632, 450, 48, 24.0f, false },
        { &mDeviceLabel, 960, 128, 450, 48, 30.0f, false },
    };

    for (auto& l : labels)
    {
        setBoundsScaled (l.label, l.x, l.y, l.w, l.h);
        l.label->setFont ((l.action ? mActionFont : mRegularFont).withHeight (l.font * mScale));
    }

    setBoundsScaled (&mCloseButton, 1400, 96, 60, 26);
    mCloseButton.setCaptionHeight (quitCaptionHeight * mScale);
    setBoundsScaled (mBrowser.get(), 146, 220, 448, 360);
    setBoundsScaled (&mUnitList, 960, 220, 440, 362);
    setBoundsScaled (&mProgressBar, 570, 642, 450, 30);
    mUnitList.setRowHeight (juce::jmax (1, scaled (26)));

    if (auto* tree = dynamic_cast<juce::FileTreeComponent*> (mBrowser->getDisplayComponent()))
        tree->setItemHeight (juce::jmax (1, scaled (26)));

    mUnitList.getViewport()->setSingleStepSizes (scaled (26), scaled (26));
    mUnitList.getViewport()->setScrollBarThickness (juce::jmax (1, juce::roundToInt (0.75f * (float) scaled (26))));
    // Holds the screen to its scaled size whatever size it was given. This calls resized once more
    // at most, since setting an unchanged size does nothing.
    setSize (juce::roundToInt (baseWidth * mScale), juce::roundToInt (baseHeight * mScale));
}

void KRPresetManager::buttonClicked (juce::Button* button)
{
    if (button == &mCloseButton)
    {
        // The screen does not delete itself here: it covers itself with the overlay and withdraws
        // the request that keeps it open.
        showOverlay();
        ShellState::presetManagerRequested = false;
    }
}

// Rebuilds mSavedRows from the browser: a suitable file gives one row, a folder one row for each
// preset file found in it.
void KRPresetManager::selectionChanged()
{
    mSeenBrowserSelection = mBrowser->getNumSelectedFiles();
    mSavedRows.clear();
    const auto presetFolder = mController != nullptr ? mController->mPresetFolder : juce::File();

    for (int i = 0; i < mBrowser->getNumSelectedFiles(); ++i)
    {
        const auto item = mBrowser->getSelectedFile (i);

        // The browser keeps naming a file it had selected after the file is gone.
        if (! item.exists())
            continue;

        // The preset folder itself is not expanded like other folders: the loop ends, keeping the
        // rows gathered so far.
        if (item == presetFolder)
        {
            mFileCount.setText ("Selected files: " + juce::String (mSavedRows.size()), juce::dontSendNotification);
            return;
        }

        auto addRow = [this] (const juce::File& f)
        {
            ListBoxItem row;
            row.name = f.getFileName();
            row.file = f;
            mSavedRows.add (row);
        };

        if (mFilter.isFileSuitable (item))
            addRow (item);
        else if (item.isDirectory())
            for (const auto& file : FolderListing::findChildFiles (item, juce::File::findFiles, "*.preset;*.pzr;*.cvn"))
                addRow (file);
    }

    if (auto* tree = dynamic_cast<juce::FileTreeComponent*> (mBrowser->getDisplayComponent()))
    {
        juce::StringArray indices;

        for (int i = 0; i < mSavedRows.size(); ++i)
            indices.add (juce::String (i));

        // The description lists indices into mSavedRows: three files give "0 1 2". With no rows it
        // falls back to a fixed word, because an empty one would prevent dragging.
        tree->setDragAndDropDescription (indices.isEmpty() ? juce::String ("DragAndDrop") : indices.joinIntoString (" "));
    }

    mFileCount.setText ("Selected files: " + juce::String (mSavedRows.size()), juce::dontSendNotification);
}

void KRPresetManager::browserRootChanged (const juce::File& newRoot)
{
    // The constructor opens the browser at this folder, so the next preset manager starts where
    // this one was left.
    if (mController != nullptr)
        mController->mPresetFolder = newRoot;
}

// The timer rests while the dialog runs its own message loop, or ticks would go on working behind
// the question. It is restarted only if it was running, so a caller that had stopped it finds it
// still stopped.
int KRPresetManager::runAlert (const juce::String& title, const juce::String& text, int layout)
{
    CorvaneAlertWindow alert (title, text, layout);
    alert.centreAroundComponent (this, alert.getWidth(), alert.getHeight());
    const bool wasRunning = isTimerRunning();
    stopTimer();
    const auto result = DialogRunner::runModal (alert);

    if (wasRunning)
        startTimer (tickMs);

    return result;
}

// Mode 0 deletes the selected files from the computer, mode 1 queues a reset of the unit's
// selected slots. In both, any answer but 0 leaves everything as it was.
void KRPresetManager::confirmEraseOrReset (int mode)
{
    if (mode == 0)
    {
        if (runAlert ("Erase preset",
                      "This operation will erase the preset(s) from your hard drive. Do you want to proceed?", 1) != 0)
            return;

        for (auto& row : mSavedRows)
            if (row.file.existsAsFile())
                row.file.deleteFile();

        mBrowser->refresh();
    }
    else if (mode == 1)
    {
        if (runAlert ("Reset preset",
                      "This operation will reset the preset(s) on your Corvane device. Do you want to proceed?", 1) != 0)
            return;

        mQueue.clear();
        // The selection must be copied before deselectAllRows below. From here on mSavedRows holds
        // rows of the unit, not files.
        mSavedRows = mUnitList.getSelectedElements();
        juce::Array<int> slots;

        for (auto& row : mSavedRows)
            slots.add (row.slot);

        mQueue = TransferQueues::resetPresets (slots);
        mUnitList.mInsertMode = false;
        mUnitList.mDropped = false;
        mUnitList.deselectAllRows();
        // No report from the unit comes before the first reset, so the queue is marked ready to
        // start.
        mStepReady = true;
    }
}

// Writes one preset per call. A target that already exists is settled by an earlier answer for all
// files, with renaming checked before skipping and skipping before replacing; only without such an
// answer is the user asked. A name that yields no file writes nothing.
void KRPresetManager::exportPresets (const juce::String& name, const juce::File& folder)
{
    auto file = TransferQueues::presetBackupFile (folder, name);

    if (file == juce::File())
        return;

    if (file.existsAsFile())
    {
        if (mRenameAll)
            file = TransferQueues::firstFreeSibling (file);
        else if (mSkipAll)
            return;
        else if (! mReplaceAll)
        {
            juce::String entered;
            ReplaceDialogComponent dialog (file.getFullPathName(), entered);
            dialog.centreAroundComponent (this, dialog.getWidth(), dialog.getHeight());
            auto r = DialogRunner::runModal (dialog);
            dialog.setVisible (false);
            // Answers above 10 are the same choices made for all files: 12 becomes 2 with forAll
            // set, which renames this file and the later ones that clash.
            const bool forAll = r > 10;

            if (forAll)
                r -= 10;

            // Replacing leaves the path as it is, so the save below writes over the existing file.
            if (r == 1)
                mReplaceAll = mReplaceAll || forAll;
            else if (r == 2)
            {
                // The entered name goes through the same rule as the unit's names.
                const auto renamed = TransferQueues::presetBackupFile (folder, entered);

                // An entered name that is unusable or already taken ends the export without asking
                // again.
                if (renamed == juce::File() || renamed.existsAsFile())
                    return;

                file = renamed;
                // Later clashes then take the first free name without a dialog.
                mRenameAll = mRenameAll || forAll;
            }
            else if (r == 3)
            {
                if (forAll)
                    mSkipAll = true;

                return;
            }
            else
            {
                // Closed without a choice: nothing is written.
                return;
            }
        }
    }

    if (savePreset)
        savePreset (file);

    mBrowser->refresh();
}

// The welcome needs its setting to be 1 and must not have been shown yet. The shown mark is kept
// in the controller, so it outlives this screen and a second preset manager does not greet again.
void KRPresetManager::showWelcomeIfDue()
{
    if (mController == nullptr || mController->mWelcomePresetManagerShown != 0
        || mController->mShowWelcomePresetManager != 1 || mWelcomeWindow != nullptr)
        return;

    mWelcomeCallback = new EditorModalComponentManager (this, 0);
    mWelcomeWindow = ManagerScreens::showPresetWelcome (*this, mWelcomeCallback);
    mController->mWelcomePresetManagerShown = 1;
}

void KRPresetManager::welcomeFinished (int code, int result)
{
    // Only the pointer is dropped here; the callback is still running its modalStateFinished at
    // this moment and must not be deleted.
    mWelcomeCallback = nullptr;

    if (code == 0 && mController != nullptr)
        ManagerScreenParts::finishWelcome (mWelcomeWindow, result, mController->mShowWelcomePresetManager);
}
