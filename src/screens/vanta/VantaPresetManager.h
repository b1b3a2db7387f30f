#pragma once

#include "device/TransferSteps.h"
#include "ui/CaptionedButtons.h"
#include "ui/CorvaneListBox.h"
#include "ui/ResizableEditor.h"

class MainTraitement;
class VeldmarkMessageWindow;

/** The Vanta and D.X.R. preset manager: preset files on the left, the unit's 128 preset
    slots on the right. Drops, resets and backups become queued steps that the timer carries
    out one at a time, each waiting for the unit's answer. */
class VantaPresetManager : public juce::Component,
                           public juce::DragAndDropContainer,
                           public juce::Timer,
                           public juce::Button::Listener,
                           public juce::DragAndDropTarget,
                           public juce::KeyListener,
                           public juce::FileBrowserListener,
                           public ResizableEditor
{
public:
    class PresetFileFilter : public juce::FileFilter
    {
    public:
        PresetFileFilter() : juce::FileFilter ("*.cvn;*.pzr;*.preset") {}
        bool isFileSuitable (const juce::File& file) const override;
        bool isDirectorySuitable (const juce::File&) const override { return true; }
    };

    class EditorModalComponentManager : public juce::ModalComponentManager::Callback
    {
    public:
        EditorModalComponentManager (VantaPresetManager* owner, int id) : screen (owner), callbackId (id) {}
        void modalStateFinished (int result) override;

        juce::Component::SafePointer<VantaPresetManager> screen;
        int callbackId;
    };

    static constexpr int numSlots = 128;
    static constexpr int tickMs = 100;
    static constexpr int fastTickMs = 5;
    static constexpr int baseWidth = 1554;
    static constexpr int baseHeight = 700;

    VantaPresetManager();
    ~VantaPresetManager() override;

    void buildDeviceList();
    void setDeviceListEnabled (bool enabled);
    void confirmErase (bool onUnit);
    void writeBackupFile (const juce::File& folder, const juce::String& name);
    void saveTreeState();
    void modalDialogFinished (int callbackId, int result);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails&, juce::StringArray&, bool&) override
    {
        return false;
    }
    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;
    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails&) override {}
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails&) override {}
    void itemDropped (const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override { return true; }
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override {}
    void browserRootChanged (const juce::File& newRoot) override;

    /** Queues backups of the selected unit presets into folder (a drop of unit rows on the tree). */
    void queueBackups (const juce::File& folder);
    /** The file a rename-for-all answer writes: "name(2).cvn", "name(3).cvn", ... and a name that
        already ends in "(n)" counts on from n. */
    static juce::File nextNumberedFile (const juce::File& file);

    /** The preset file loading and saving the queue uses (the controller's by default; tests
        replace them): each answers whether it sent or wrote anything. */
    std::function<bool (const juce::File& file, int slot)> sendPresetFile;
    std::function<bool (const juce::File& file)> saveReceivedPreset;

    /** How the message of a queue the unit left unfinished is shown: by default in a window
        the screen does not own, so it outlives the change to the idle view. */
    std::function<void (const juce::String& message)> showStopMessage;

    float mScaleTaken = 0.0f;
    PresetFileFilter mPresetFilter;
    TransferQueue mQueue;
    int mStepIndex = 0;
    bool mStepReady = false;
    bool mRenameAll = false, mReplaceAll = false, mSkipAll = false;
    double mProgress = 0.0;
    ListItemArray mTransferItems;
    std::unique_ptr<juce::XmlElement> mTreeState;
    bool mTreeRestorePending = false, mTreeStateSaved = false, mTreeRefreshRequested = false;
    int mTreeScrollY = 0;
    std::unique_ptr<VeldmarkMessageWindow> mWelcomeWindow;
    EditorModalComponentManager* mWelcomeCallback = nullptr;
    juce::StringArray mSkippedFiles;

    std::unique_ptr<juce::FileBrowserComponent> mBrowser;
    CorvaneListBox mDeviceList { true, true, false, true, numSlots };
    juce::ProgressBar mProgressBar { mProgress };
    CaptionedImageButton mCloseButton;
    juce::Label mTotalProgressLabel, mLeftTitle, mFileCount, mDeviceLabel, mAction;
    juce::ImageComponent mLcdImage, mDragDropImage, mTrashImage;
    TransferSteps::StepWatchdog mWatchdog;

private:
    void showWelcomeIfDue();
    void treeDuties();
    void handleDrop();
    void stepQueue();
    void actOnEntry();
    void completeEntry (TransferOperation& op);
    void stopQueue (const juce::String& reason);
    bool linkIsUp() const;
    int runAlert (const juce::String& title, const juce::String& text, int layout);
    void refuseTooMany();
    juce::File dropTargetFolder (juce::Point<int> screenPoint) const;
    juce::FileTreeComponent* tree() const;
    bool isUnitRowDragOverTree (const juce::MouseEvent& e) const;

    MainTraitement* mController = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantaPresetManager)
};
