#pragma once

#include "files/FilterThread.h"
#include "screens/vanta/CabinetBrowserLists.h"
#include "screens/vanta/CabinetTransferChain.h"
#include "screens/vanta/PresetMenuFiller.h"
#include "ui/CorvaneAnimImage.h"
#include "ui/CorvaneComboBox.h"
#include "ui/CorvaneDrawableButton.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/CorvaneRotaryVuMeter.h"
#include "ui/CorvaneVUMeter.h"
#include "ui/ResizableEditor.h"
#include "ui/SubMenuComboBox.h"
#include "web/DownloadThread.h"
#include "web/InternetInfosThread.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class MainTraitement;
class BackgroundSlider;
class PowerAmpSlider;

/** What the arcade editor asks of the store screens: opening the store (log-in, the
    catalogue wait, store mode). When empty the editor only logs the request. */
struct ArcadeStoreServices
{
    std::function<void (juce::Component& from)> openStore;

    static ArcadeStoreServices& get();
};

/** The simplified editor of a Vanta or D.X.R. unit playing an arcade preset (view 6):
    four big knobs, levels and mute, a preset block, and a fly case that opens over the
    screen to browse reverb rooms, cabinets and microphones five rows at a time. It keeps
    no state of the unit: its timer follows the controller's mirror, edits go to the unit. */
class VantaArcadeComponent : public juce::Component,
                             public juce::Timer,
                             public juce::Slider::Listener,
                             public juce::Button::Listener,
                             public juce::ComboBox::Listener,
                             public ResizableEditor,
                             public juce::TextEditor::Listener,
                             public FilterThread::Listener,
                             public InternetInfosThread::Listener,
                             public DownloadThread::Listener,
                             public juce::KeyListener,
                             public juce::ChangeListener
{
public:
    static constexpr int numParameterControls = 50;
    static constexpr int timerPeriodMs = 50;
    static constexpr int numRows = 5;
    static constexpr int fadeMs = 200;
    static constexpr int scrollMs = 750;

    enum FlyCaseMode { closed = 0, rooms = 1, cabinets = 2, details = 3, microphones = 4 };

    /** Ends the screen's pending dialog when it closes. */
    class EditorModalComponentManager : public juce::ModalComponentManager::Callback
    {
    public:
        EditorModalComponentManager (VantaArcadeComponent* editor, int callbackId);
        void modalStateFinished (int result) override;

    private:
        juce::Component::SafePointer<VantaArcadeComponent> mEditor;
        int mCallbackId;
    };

    VantaArcadeComponent();
    ~VantaArcadeComponent() override;

    // Parameters
    int getParameter (int number, uint8_t& changed, bool clear);
    int peekParameter (int number);
    void sendParameter (int number, int value);

    // Component and listeners
    void paint (juce::Graphics&) override {}
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void timerCallback() override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // Worker-thread callbacks: flags for the timer, or a post to the message thread
    void filterThreadFinished (FilterThread*) override;
    void handleStoreInfos() override;
    void downloadFinished() override;

    // Screen
    void setSizeFromBackground();
    void crossFadeBackground();
    void resolveCurrentCabinet();
    void updateCabinetLabels();
    /** A store preview that could not be downloaded: says so and plays the cabinet before it again. */
    void previewDownloadFailed();
    void fillCabinetMenu();
    void updateCabinetPicture (bool force);
    void showCabinetPicture (const juce::Image& picture);
    void loadMicNames();
    void fillMicMenu (bool force);
    void showMicStand (int type);
    void setMicControlsVisible (bool visible);
    void loadCabinet (CabinetInfo entry);
    void selectCabinet (int index);
    void updateStoreButtonImages();
    void updateLoginState();
    void fillPresetMenu();
    void modalDialogFinished (int callbackId, int result);
    bool showInternetError();
    static juce::String formatTwoDigits (int number);
    static juce::Image inputLedImage (int index);

    // Fly case
    void setFlyCaseMode (int mode, bool force = false);
    void refreshFlyCaseRows (int kind);
    void scrollCabinetRows (int direction);
    void scrollMicRows (int direction);
    void scrollRoomRows (int direction);

    // Looked up by the tests and the gallery
    juce::Component* findChild (const juce::String& name) const;
    juce::Component* getParameterControl (int number) const;
    juce::Button* getArrow (int index) const;
    /** The browser entry at a position of list A followed by list B, or null. */
    const CabinetInfo* browserEntry (int position) const;
    int browserSize() const noexcept { return mLists.displayed.size() + mLists.favourites.size(); }

    struct Row
    {
        juce::ImageComponent* picture = nullptr;
        juce::Label* label = nullptr;
        juce::Label* instrument = nullptr;
        juce::Label* type = nullptr;
        CorvaneDrawableButton* info = nullptr;
        CorvaneDrawableButton* favourite = nullptr;
    };

    std::array<std::unique_ptr<juce::Component>, numParameterControls> mParameterControls;
    MainTraitement* mController = nullptr;
    DownloadThread* mPreviewDownload = nullptr;
    CorvaneLookAndFeel mLookAndFeel;
    juce::Font mTextFont, mTitleFont, mSmallFont, mLabelFont;

    juce::ImageComponent mBackgrounds[2];
    int mVisibleBackground = 0;
    juce::Image mBackgroundImage;
    std::array<juce::Image, 8> mRoomImages;
    std::array<juce::Image, 4> mMicStandImages;

    int mSimulationMode = 0;
    // What played before a store preview, to go back to when the preview does not come.
    CabinetInfo mPlayedBeforePreview;
    int mCurrentListIndex = -1;
    int mFlyCaseMode = closed;
    int mRowIndexAbove = -1, mRowIndexBelow = -1;
    std::array<Row, numRows> mCabRows, mMicRows, mRoomRows;
    juce::Array<juce::Component*> mClosedGroup, mMicGroup, mRoomGroup, mCabGroup, mSearchGroup;

    juce::Label mCabHoverLabel, mMicHoverLabel;
    bool mCabLabelFadingIn = false, mCabLabelFadingOut = false;
    bool mMicLabelFadingIn = false, mMicLabelFadingOut = false;
    juce::Rectangle<float> mCabinetZone, mPendingCabinetZone, mOpaqueArea;
    bool mCabinetZonePending = false;
    bool mUserFilesHidden = false;   // this screen turned the browser's user files off
    float mPictureScale = 1.0f;
    int mPictureTop = 0, mPictureLeft = 0;
    std::array<juce::ImageComponent*, 2> mCabPictures {};
    int mVisibleCabPicture = 0;

    juce::ComponentAnimator mAnimator;
    std::atomic<bool> mFilterFinished { false }, mLoginResultPending { false };
    CabinetBrowserLists mLists;
    std::unique_ptr<juce::Component> mModalDialog;
    std::unique_ptr<CabinetTransferChain> mTransfer;

    SubMenuComboBox* mPresetBox = nullptr;
    SubMenuComboBox* mCabBox = nullptr;
    CorvaneComboBox* mMicBox = nullptr;
    CorvaneComboBox* mRoomBox = nullptr;
    CorvaneDrawableButton* mMuteButton = nullptr;
    PowerAmpSlider* mPowerAmp = nullptr;
    CorvaneVUMeter* mInputMeter = nullptr;
    CorvaneRotaryVuMeter* mOutputMeter = nullptr;
    juce::TextEditor* mSearchField = nullptr;

private:
    void createControls();
    void layOutRows();
    void fadeIn (juce::Component* component);
    void fadeOut (juce::Component* component);
    void fadeGroup (const juce::Array<juce::Component*>& group, bool in);
    juce::Array<juce::Component*>* groupOfMode (int mode);
    void scrollRows (std::array<Row, numRows>& rows, const juce::Array<juce::Component*>& group, int direction);
    void listenToRow (const Row& row, bool listen);
    void fadeHoverLabel (juce::Label& label, bool& fadingIn, bool& fadingOut, bool in);
    /** The hover names, lit arrows and cursors for the pointer at a point of the screen over a
        component (null: over none of the screen). */
    void showPointerOver (juce::Component* over, juce::Point<float> pointer, const juce::MouseEvent& e);
    void updateClearButton();
    void stepRoom (int direction);
    void stepMicrophone (int direction);
    void showDetailsOf (const CabinetInfo& entry);
    void toggleRowFavourite (int row, juce::Button& button);
    void saveCurrentPreset();
    void saveIntoUnit (const juce::String& typedName, int slot);
    void saveToFile (const juce::String& typedName);
    void convertToSimulation();
    void handlePresetChoice (int id);
    void loadPresetFile (const juce::File& file);
    void showModalMessage (const juce::String& name, const juce::String& title, const juce::String& message);
    void transferSucceeded (int bank, int slot, const juce::String& name);
    void refreshParameter (int number);
    void showWaitText (const juce::String& text);
    bool isRowComponent (juce::Component* c, int row) const;
    bool isEditorModel() const;

    template <typename T>
    T* add (std::unique_ptr<T> component, bool visible, juce::Component* parent = nullptr);
    template <typename T>
    T* addBound (int number, std::unique_ptr<T> control);
    CorvaneDrawableButton* addButton (const juce::String& name, const char* normal, const char* over,
                                      const char* down, const juce::String& tooltip, bool push, bool visible,
                                      juce::Component* parent = nullptr);

    std::vector<std::unique_ptr<juce::Component>> mChildren;
    std::array<CorvaneDrawableButton*, 6> mArrows {};
    PresetMenuFiller mPresetMenu;
    juce::OwnedArray<juce::CorvPopupMenu> mGuitarCategoryMenus, mBassCategoryMenus;
    int mCategoryMenuCount = 0;
    juce::GlowEffect mLightGlow, mDarkGlow;
    juce::Component* mFlyCaseEmpty = nullptr;
    juce::Component* mFlyCaseMask = nullptr;
    juce::Component* mFlyCaseInfos = nullptr;
    juce::Component* mCabZone = nullptr;
    juce::Component* mMicZone = nullptr;
    juce::Component* mMicStand = nullptr;
    CorvaneDrawableButton* mRoomButton = nullptr;
    CorvaneDrawableButton* mUpButton = nullptr;
    CorvaneDrawableButton* mDownButton = nullptr;
    CorvaneDrawableButton* mCloseButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantaArcadeComponent)
};
