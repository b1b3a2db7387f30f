#pragma once

#include "device/RemainingTimeEstimate.h"
#include "device/TransferSteps.h"
#include "files/FilterThread.h"
#include "ui/CaptionedButtons.h"
#include "ui/CorvaneDrawableButton.h"
#include "ui/CorvaneListBox.h"
#include "ui/ResizableEditor.h"

#include <array>
#include <atomic>

class MainTraitement;
class VeldmarkMessageWindow;

/** The Vanta and D.X.R. memory manager: the computer's cabinets or user impulse files on
    the left, one memory of the unit on the right (the 32 cabinet slots or one of the four
    banks of 128 user impulses). Drops, reorders and erases become queued steps that the
    100 ms timer carries out one at a time, each waiting for the unit's answer. */
class VantaImpulseManager : public juce::Component,
                            public juce::DragAndDropContainer,
                            public juce::MultiTimer,
                            public juce::Button::Listener,
                            public juce::DragAndDropTarget,
                            public juce::KeyListener,
                            public ResizableEditor,
                            public juce::FileBrowserListener,
                            public CorvaneListBox::Listener,
                            public juce::TextEditor::Listener,
                            public FilterThread::Listener,
                            private juce::AsyncUpdater
{
public:
    class UserIRFileFilter : public juce::FileFilter
    {
    public:
        explicit UserIRFileFilter (VantaImpulseManager& owner) : juce::FileFilter ("*.wav;*.aif;*.kur"), screen (owner) {}
        bool isFileSuitable (const juce::File& file) const override;
        bool isDirectorySuitable (const juce::File&) const override { return true; }
        static bool hasImpulseExtension (const juce::File& file);

    private:
        VantaImpulseManager& screen;
    };

    class EditorModalComponentManager : public juce::ModalComponentManager::Callback
    {
    public:
        EditorModalComponentManager (VantaImpulseManager* owner, int id) : screen (owner), callbackId (id) {}
        void modalStateFinished (int result) override;

        juce::Component::SafePointer<VantaImpulseManager> screen;
        int callbackId;
    };

    static constexpr int tickTimer = 0;
    static constexpr int remainingTimer = 1;
    static constexpr int tickMs = 100;
    static constexpr int remainingMs = 1000;
    static constexpr int baseWidth = 1554;
    static constexpr int baseHeight = 700;
    static constexpr int numCabinetSlots = 32;
    static constexpr int numUserSlots = 128;
    static constexpr int numModes = 5;

    VantaImpulseManager();
    ~VantaImpulseManager() override;

    // Screen and modes
    void setControlsEnabled (bool enabled);
    void buttonClicked (juce::Button* button) override;
    void modalDialogFinished (int callbackId, int result);
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Lists, file browser and search
    void buildDeviceList();
    void buildLocalList();
    void refreshUserFileTree();
    void selectedRowChanged (int lastSelectedRow) override;
    void listSelectionChanged();
    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override {}
    void browserRootChanged (const juce::File& newRoot) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void filterThreadFinished (FilterThread* thread) override;
    /** The work of a finished pass, on the message thread. */
    void filterFinished (FilterThread* thread);
    static void sortRows (ListItemArray& rows, int first, int last);
    static int compareRowNames (const ListBoxItem& a, const ListBoxItem& b);
    /** The rows of a cabinet memory or of a user bank (records of 217 or 96 bytes); the
        first free slot gives the hint row and ends the list. */
    static ListItemArray cabinetRows (const CabinetSlotRecord* records, int count, int& emptySlots);
    static ListItemArray userRows (const UserImpulseSlotRecord* records, int count, int& emptySlots);

    // Queue
    void timerCallback (int timerID) override;
    void tick();
    void showRemainingTime();

    // Drops and queue building
    bool shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails&, juce::StringArray&, bool&) override
    {
        return false;
    }
    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails&) override {}
    void itemDragExit (const SourceDetails&) override {}
    void itemDragMove (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override { return true; }
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void mouseUp (const juce::MouseEvent& e) override;

    static juce::String sanitiseDeviceName (const juce::String& name);
    bool checkDuplicates (juce::String& name);
    void confirmErase();
    void queueCorruptedSlotCleaning();
    void queueDefaultCabinets();
    void handleDeviceListDrop();
    void handleLocalListDrop();

    /** How the message of a queue the unit left unfinished is shown: by default in a window
        the screen does not own, so it outlives the change to the idle view. */
    std::function<void (const juce::String& message)> showStopMessage;

    // State
    int mMode = 0;
    int mEmptySlots = 0;
    bool mSendPending = false;
    bool mCloseWhenDone = false;
    std::array<juce::int64, numModes> mTableTimes {};
    ListItemArray mTransferItems, mSelectedUserFiles;
    TransferQueue mQueue;
    int mStepIndex = 0;
    bool mStepReady = false;
    double mProgress = 0.0;
    bool mTreeRestorePending = false;
    std::unique_ptr<juce::XmlElement> mTreeState;
    std::unique_ptr<VeldmarkMessageWindow> mWelcomeWindow;
    EditorModalComponentManager* mWelcomeCallback = nullptr;
    FilterThread* mFilterThread = nullptr;
    FilterThread* mCatalogueThread = nullptr;
    RemainingTimeEstimate mRemaining { {}, RemainingTimeEstimate::vantaRules() };
    TransferSteps::StepWatchdog mWatchdog;
    /** Per queue entry: what it touches as the screen showed it when the queue was built
        (row number and name), and why its write could not start (empty when it did). */
    juce::StringArray mEntryTitles, mEntryFailures;

    // Children
    juce::Label mLocalLabel, mSelectedLabel, mBankLabel, mAction, mFileProgressLabel, mTotalProgressLabel,
                mRemainingLabel, mDeviceLabel, mEmptySlotLabel;
    juce::ImageComponent mLcdImage, mDragDropImage, mTrashImage;
    std::array<CaptionedImageButton, numModes> mModeButtons;
    CaptionedImageButton mCloseButton;
    juce::ToggleButton mGuitarToggle { "Guitar" }, mBassToggle { "Bass" }, mCorvaneToggle { "Corvane" },
                       mComputerToggle { "Computer" };
    juce::TextEditor mSearchField { "Search Field" };
    CorvaneDrawableButton mClearButton { "clear Button" };
    UserIRFileFilter mUserFilter { *this };
    std::unique_ptr<juce::FileBrowserComponent> mBrowser;
    CorvaneListBox mLocalList { false, true, false, false, -1 };
    CorvaneListBox mDeviceList { true, true, true, false, numCabinetSlots };
    juce::ProgressBar mProgressBar { mProgress };

private:
    void handleAsyncUpdate() override;
    void setModePictures (int mode);
    void showWelcomeIfDue();
    void restoreTreeIfDue();
    void updateProgressDisplay();
    void hideProgress();
    void stepQueue();
    void actOnEntry();
    void completeEntry (TransferOperation& op);
    void failEntry (const juce::String& reason);
    void stopQueue (const juce::String& reason);
    /** Names each entry of a new queue by the rows it touches, following the unit's shifts. */
    void nameQueueEntries();
    /** What the unit did of the queue, entry by entry, after the reason. */
    juce::String describeQueue (const juce::String& reason) const;
    juce::String memoryName() const;
    bool linkIsUp() const;
    void showDragHints();
    void cancelDrop();
    void clearDropFlags();
    void queuePendingFile (int freeSlot);
    void layOutSearch();
    int runAlert (const juce::String& title, const juce::String& text, int layout, bool stopTick);
    int runRenameDialog (juce::String& newName, const juce::StringArray& names, const juce::String& name);
    juce::StringArray deviceNames() const;
    juce::StringArray namesAtWriteTime() const;

    MainTraitement* mController = nullptr;
    juce::Font mLabelFont;
    std::atomic<bool> mLocalPassDone { false }, mCataloguePassDone { false };
    bool mDefaultsQueued = false;

    /** The catalogue's list pictures, by position in the list the screen's builder filters,
        kept out of that list so that no search pass copies them. */
    struct ListPicture
    {
        juce::String name;
        std::shared_ptr<const juce::MemoryBlock> picture;
    };

    void takeCatalogueList();
    std::vector<ListPicture> mListPictures;
    /** Held so that the image cache never drops it: a repaint behind a child after a pause
        would otherwise decode the whole background again. */
    juce::Image mBackground;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantaImpulseManager)
};
