#pragma once

#include "device/RemainingTimeEstimate.h"
#include "device/TransferSteps.h"
#include "ui/CaptionedButtons.h"
#include "ui/CorvaneListBox.h"
#include "ui/ResizableEditor.h"

#include <array>
#include <map>

class MainTraitement;
class VeldmarkMessageWindow;

/** The KR-404 and Orrel memory manager: the computer's cabinets or user impulse files on
    the left, the unit's 50 cabinet slots or one user bank's slots on the right. Drops,
    reorders and erases become queued steps that timer 0 carries out one at a time, each
    waiting for the unit's end-of-operation report; timer 1 keeps the remaining time. */
class KRImpulseManager : public juce::Component,
                         public juce::DragAndDropContainer,
                         public juce::MultiTimer,
                         public juce::Button::Listener,
                         public juce::DragAndDropTarget,
                         public juce::KeyListener,
                         public juce::FileBrowserListener,
                         public CorvaneListBox::Listener,
                         public ResizableEditor
{
public:
    class UserIRFileFilter : public juce::FileFilter
    {
    public:
        UserIRFileFilter() : juce::FileFilter ("*.wav;*.aif;*.kur") {}
        bool isFileSuitable (const juce::File& file) const override;
        bool isDirectorySuitable (const juce::File&) const override { return true; }
    };

    class EditorModalComponentManager : public juce::ModalComponentManager::Callback
    {
    public:
        EditorModalComponentManager (KRImpulseManager* owner, int code) : screen (owner), dialogCode (code) {}
        void modalStateFinished (int result) override;

        juce::Component::SafePointer<KRImpulseManager> screen;
        int dialogCode;
    };

    static constexpr int numSlots = 50;
    static constexpr int baseWidth = 1554;
    static constexpr int baseHeight = 700;
    static constexpr int stepTimerId = 0;
    static constexpr int estimateTimerId = 1;
    static constexpr int stepTickMs = 100;
    static constexpr int estimateTickMs = 1000;

    KRImpulseManager();
    ~KRImpulseManager() override;

    void buildDeviceList();
    void buildLocalList();
    /** False when name clashes with a unit name the write keeps; in user mode the user may
        rename it (name then holds the new name). */
    bool checkDuplicates (juce::String& name);
    void confirmErase();
    void queueCorruptedSlotCleaning();
    void queueDefaultCabinets();

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails&, juce::StringArray&, bool&) override
    {
        return false;
    }
    void timerCallback (int timerID) override;
    void buttonClicked (juce::Button* button) override;
    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails&) override {}
    void itemDragExit (const SourceDetails&) override {}
    void itemDragMove (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override { return true; }
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override {}
    void browserRootChanged (const juce::File& newRoot) override;
    void selectedRowChanged (int lastSelectedRow) override;

    void welcomeFinished (int code, int result);

    /** How the message of a queue the unit left unfinished is shown: by default in a window
        the screen does not own, so it outlives the change to the idle view. */
    std::function<void (const juce::String& message)> showStopMessage;
    /** The "Send preview" notice when a handed-over file finds no free slot. */
    std::function<void (const juce::String& message)> showNoSlotNotice;

    int mEmptySlots = 0;
    int mMode = 0;
    double mProgress = 0.0;
    ListItemArray mSavedRows;
    ListItemArray mBrowserRows;
    bool mPendingFile = false;
    std::array<juce::int64, 5> mListBuildTime {};
    TransferQueue mQueue;
    int mQueueIndex = 0;
    bool mStepReady = false;
    bool mPendingQueued = false;

    std::unique_ptr<VeldmarkMessageWindow> mWelcomeWindow;
    EditorModalComponentManager* mWelcomeCallback = nullptr;

    juce::Label mLeftTitle, mLeftCount, mBankLabel, mAction, mFileProgressLabel, mTotalProgressLabel,
                mRemainingTimeLabel, mDeviceLabel, mEmptySlotLabel;
    juce::ImageComponent mLcdImage, mDragDropImage, mTrashImage;
    CaptionedImageButton mCabinetButton, mUserButton;
    CaptionedImageButton mCloseButton;
    UserIRFileFilter mFilter;
    std::unique_ptr<juce::FileBrowserComponent> mBrowser;
    CorvaneListBox mLocalList { false, false, false, false, numSlots };
    CorvaneListBox mUnitList { true, true, true, false, numSlots };
    juce::ProgressBar mProgressBar { mProgress };

    /** Both run on the wall clock; tests give them their own. */
    TransferSteps::StepWatchdog mWatchdog;
    RemainingTimeEstimate mEstimate;

private:
    // Queue (KRImpulseManagerQueue.cpp)
    void showProgress();
    bool refreshIfListArrived();
    void runSteps();
    void runStep();
    void markDone();
    bool sendFile (TransferOperation& op);
    void failEntry (const juce::String& reason);
    bool watchTransferEnd();
    juce::String failureText() const;
    void abortWrite();
    void stopQueue (const juce::String& reason);
    void endQueueWait();
    void showDragHints();
    void estimateTick();
    void setControlsEnabled (bool enabled);

    // Drops (KRImpulseManagerDrops.cpp)
    void handleUnitListDrop();
    void queueReorder();
    void queueComputerItems();
    bool nameDroppedRows (juce::StringArray collected);
    void clearDropState();
    void refuseNotEnoughSlots();

    // Screen (KRImpulseManager.cpp)
    void showWelcomeIfDue();
    void followScale();
    void setMode (int mode);
    void setModeButtonImages();
    int runAlert (const juce::String& title, const juce::String& text, int layout);
    /** The four-button rename prompt: 0 rename, 1 rename all, 2 skip, 3 skip all. entered
        holds the name shown first and, after a rename, the name typed. */
    int runRenameDialog (const juce::String& name, juce::String& entered, const juce::StringArray& names);
    juce::StringArray unitNames() const;
    bool isUserMode() const { return mMode != 0; }
    bool isAutoLoad() const;
    void takePendingFile (int freeSlot);
    void followSelection();

    /** Why a write could not be done, by its queue index, in a sentence naming the file: the
        queue goes on and names it at its end. */
    std::map<int, juce::String> mFailures;
    /** The transfer of the write in flight, 0 when none: this screen tells how it ends. */
    int mTransferId = 0;

    MainTraitement* mController = nullptr;
    juce::Font mRegularFont, mActionFont;
    int mSeenBrowserSelection = 0;
    bool mCheckInserts = false;
    int mCheckDropRow = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRImpulseManager)
};
