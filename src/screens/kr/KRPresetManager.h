#pragma once

#include "device/TransferSteps.h"
#include "ui/CaptionedButtons.h"
#include "ui/CorvaneListBox.h"
#include "ui/ResizableEditor.h"

class MainTraitement;
class VeldmarkMessageWindow;

/** The KR-404 and Orrel preset manager: preset files on the left, the unit's 100 preset
    slots on the right. Drops, resets and backups become queued steps that the 5 ms timer
    carries out one at a time, each waiting for the unit's answer. */
class KRPresetManager : public juce::Component,
                        public juce::DragAndDropContainer,
                        public juce::Timer,
                        public juce::Button::Listener,
                        public juce::DragAndDropTarget,
                        public juce::KeyListener,
                        public ResizableEditor,
                        public juce::FileBrowserListener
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
        EditorModalComponentManager (KRPresetManager* owner, int code) : screen (owner), dialogCode (code) {}
        void modalStateFinished (int result) override;

        juce::Component::SafePointer<KRPresetManager> screen;
        int dialogCode;
    };

    static constexpr int numSlots = 100;
    static constexpr int tickMs = 5;
    static constexpr int baseWidth = 1554;
    static constexpr int baseHeight = 700;

    KRPresetManager();
    ~KRPresetManager() override;

    void buildDeviceList();
    void confirmEraseOrReset (int mode);
    void exportPresets (const juce::String& name, const juce::File& folder);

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
    void itemDragExit (const SourceDetails&) override {}
    void itemDragMove (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override { return true; }
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override {}
    void browserRootChanged (const juce::File& newRoot) override;

    void welcomeFinished (int code, int result);

    /** The preset file loading and saving the queue uses (the controller's by default;
        tests replace them): each answers whether it sent or wrote anything. */
    std::function<bool (const juce::File& file, int slot)> loadPresetFile;
    std::function<bool (const juce::File& file)> savePreset;

    /** How the message of a queue the unit left unfinished is shown: by default in a window
        the screen does not own, so it outlives the change to the idle view. */
    std::function<void (const juce::String& message)> showStopMessage;

    TransferQueue mQueue;
    int mQueueIndex = 0;
    bool mStepReady = false;
    /** The next step waits until then: the unit is given a moment after a hand-over or a replace. */
    juce::uint32 mNextStepAt = 0;
    bool mRenameAll = false, mReplaceAll = false, mSkipAll = false;
    ListItemArray mSavedRows;
    double mProgress = 0.0;
    std::unique_ptr<VeldmarkMessageWindow> mWelcomeWindow;
    EditorModalComponentManager* mWelcomeCallback = nullptr;

    juce::ImageComponent mLcdImage, mDragDropImage, mTrashImage;
    juce::Label mLeftTitle, mFileCount, mAction, mTotalProgressLabel, mDeviceLabel;
    CaptionedImageButton mCloseButton;
    PresetFileFilter mFilter;
    std::unique_ptr<juce::FileBrowserComponent> mBrowser;
    CorvaneListBox mUnitList { true, true, false, true, numSlots };
    juce::ProgressBar mProgressBar { mProgress };

    TransferSteps::StepWatchdog mWatchdog;

private:
    void handleUnitListDrop();
    void queueUnitListDrop();
    void refuseTooMany();
    bool askToReplace (const juce::String& title);
    void runStep();
    void markDone();
    void failStep (const juce::String& reason);
    void stopQueue (const juce::String& reason);
    void showWelcomeIfDue();
    juce::File dropTargetFolder (juce::Point<int> screenPoint) const;
    int runAlert (const juce::String& title, const juce::String& text, int layout);

    MainTraitement* mController = nullptr;
    juce::Font mRegularFont, mActionFont;
    bool mDragFromUnitList = false;
    int mSeenBrowserSelection = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRPresetManager)
};
