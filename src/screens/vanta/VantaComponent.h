#pragma once

#include "files/FilterThread.h"
#include "screens/vanta/CabinetBrowserLists.h"
#include "screens/vanta/CabinetTransferChain.h"
#include "screens/vanta/PresetMenuFiller.h"
#include "ui/CorvaneAnimImage.h"
#include "ui/CorvaneComboBox.h"
#include "ui/CorvaneDrawableButton.h"
#include "ui/CorvaneHideComponent.h"
#include "ui/CorvaneSlider.h"
#include "ui/MicPositioner.h"
#include "ui/CorvaneTextLabel.h"
#include "ui/CorvaneVUMeter.h"
#include "ui/ResizableEditor.h"
#include "ui/SubMenuComboBox.h"
#include "ui/UserImpulsePopupParam.h"
#include "web/DownloadThread.h"
#include "web/InternetInfosThread.h"

#include <array>
#include <atomic>
#include <memory>

class MainTraitement;
class VeldmarkMessageWindow;

/** The full editor of a Vanta or D.X.R. unit (view 1): power amp, cabinet and
    microphone, equaliser, reverb and levels, the cabinet browser and the preset
    selector. It keeps no state of the unit: its timer follows the controller's mirror
    and every edit goes to the unit, whose echo moves the controls. */
class VantaComponent : public juce::Component,
                       public juce::Timer,
                       public juce::Slider::Listener,
                       public juce::Button::Listener,
                       public juce::ComboBox::Listener,
                       public juce::TextEditor::Listener,
                       public ResizableEditor,
                       public MicPositioner::Listener,
                       public InternetInfosThread::Listener,
                       public FilterThread::Listener,
                       public DownloadThread::Listener,
                       public juce::KeyListener
{
public:
    static constexpr int numParameterControls = 50;
    static constexpr int timerPeriodMs = 50;
    static constexpr int percentParameters[] = { 3, 4, 14, 15, 27 };

    /** The header strip of the cabinet pane. */
    class HeaderComponent : public juce::Component
    {
    public:
        explicit HeaderComponent (const juce::String& name);
        void paint (juce::Graphics&) override;

    private:
        juce::Image mImage;
    };

    /** The cabinet selector: a file picked in its folder menu selects the displayed entry of that file. */
    class CabMenuComboBox : public SubMenuComboBox
    {
    public:
        CabMenuComboBox (const juce::String& name, VantaComponent& owner);
        int getFolderSelectionId() override;

    private:
        VantaComponent& mOwner;
    };

    /** Ends the screen's pending dialog when it closes. */
    class EditorModalComponentManager : public juce::ModalComponentManager::Callback
    {
    public:
        EditorModalComponentManager (VantaComponent* editor, int callbackId);
        void modalStateFinished (int result) override;

    private:
        juce::Component::SafePointer<VantaComponent> mEditor;
        int mCallbackId;
    };

    VantaComponent();
    ~VantaComponent() override;

    // Parameter access
    /** The mirror value of instance 0, in percent for the percent parameters; the
        changed flag goes to changed, and is lowered when clear is true. */
    int getParameter (int number, uint8_t& changed, bool clear);
    int peekParameter (int number);
    void sendParameter (int number, int value);
    static bool isPercentParameter (int number) noexcept;

    // Component
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void timerCallback() override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void micPositionChanged (MicPositioner*) override;

    // Worker-thread callbacks: they only raise flags for the timer
    void handleStoreInfos() override;
    void filterThreadFinished (FilterThread*) override;
    /** Takes the lists of the pass that ended into the selector and the pane. */
    void takeFinishedPass();
    void downloadFinished() override;

    // Browser and pane
    void resolveCurrentCabinet();
    void updateCabinetInfo();
    void fillCabinetMenu();
    void updateCabinetPicture();
    bool loadMicNames();
    void fillMicMenu();
    void selectCabinetByIndex (int index);
    /** False when nothing was sent: the entry ignored, or its file refused with a message. */
    bool loadCabinet (CabinetInfo entry);
    /** A store preview that could not be downloaded: says so and plays the cabinet before it again. */
    void previewDownloadFailed();

    // Presets, store, dialogs
    void fillPresetMenu (int unused);
    void updateLoginState();
    bool showInternetError();
    void modalDialogFinished (int callbackId, int result);
    void setMicControlsVisible (bool visible);

    /** The child of that component name, or null. */
    juce::Component* findChild (const juce::String& name) const;
    juce::Component* getParameterControl (int number) const;
    MicPositioner& getMicPositioner() noexcept { return *mMicPositioner; }
    juce::Button* getArrow (int index) const;
    float getScale() const noexcept { return mScale; }
    /** The model label painted at this scale; empty at a scale without one. */
    juce::String getModelLabelPicture() const;
    bool isDXR() const;

    // Members read by the timer, the commands and the tests
    std::array<std::unique_ptr<juce::Component>, numParameterControls> mParameterControls;
    MainTraitement* mController = nullptr;
    DownloadThread* mPreviewDownload = nullptr;
    int mLastSimuMode = 0;
    int mCurrentCabinetIndex = 0;
    std::atomic<bool> mFilterReady { false }, mLoginChanged { false };
    CabinetBrowserLists mLists;

    juce::Image mBackground, mOfflineImage, mOnlineImage;
    juce::Font mWaitFont, mSearchFont, mSmallFont, mItalicFont;

    std::unique_ptr<CorvaneHideComponent> mPowerAmpCover, mPresenceCover, mMikingCover,
                                          mMicPlacementCover, mEqCover, mReverbCover;
    std::array<std::unique_ptr<CorvaneVUMeter>, 2> mInputMeters, mOutputMeters;
    std::unique_ptr<juce::Component> mModalDialog;
    std::unique_ptr<juce::Component> mSavePanel;

    std::unique_ptr<CabinetTransferChain> mTransfer;

    /** Areas the timer asked to repaint since the last look; tests read and clear it. */
    juce::RectangleList<int> mRepaintedAreas;

private:
    /** The captions under the knobs and over the meters, written as text at the height of the
        editor's small text: drawn into the background they shrank to a few pixels at S. */
    std::vector<std::unique_ptr<juce::Label>> mKnobCaptions;
    void addKnobCaptions();
    void layOutKnobCaptions();

    void createControls();
    void bindParameterControls();
    void applySectionStates();
    void setSizeFromBackground();
    void setToggleImages (juce::Button* button);
    void setPowerAmpPicture (int itemId);
    void setMicPicture (int kind);
    void applyPresenceRule (bool powerAmpOn, int model);
    void applyParameterButton (juce::Button& button, int number, bool toggle);
    void refreshParameter (int number);
    void refreshSlider (int number, bool changed, int value);
    void stepArrow (juce::ComboBox& box, int direction);
    void convertToArcade();
    void saveCurrentPreset();
    void sendCabinetFileAgain();
    void handlePresetChoice (int id);
    void showWaitText (const juce::String& text);
    void loadPresetFile (const juce::File& file);
    void showModalMessage (const juce::String& name, const juce::String& title, const juce::String& message);
    void transferSucceeded (int bank, int slot, const juce::String& name);
    void repaintArea (int x, int y, int w, int h);
    void repaintEditor();
    bool isEditorModel() const;

    template <typename T>
    T* add (std::unique_ptr<T> component, bool visible = true);
    template <typename T>
    T* addBound (int number, std::unique_ptr<T> control);
    std::unique_ptr<CorvaneDrawableButton> makeButton (const juce::String& name, const char* normal,
                                                       const char* over, const char* down,
                                                       const juce::String& tooltip);

    std::vector<std::unique_ptr<juce::Component>> mChildren;
    std::unique_ptr<MicPositioner> mMicPositioner;
    std::unique_ptr<CabMenuComboBox> mCabBox;
    std::array<CorvaneDrawableButton*, 6> mArrows {};
    PresetMenuFiller mPresetMenu;
    UserImpulsePopupParam mUserImpulsePopupParam;
    std::unique_ptr<juce::CorvPopupMenu> mUserImpulseFolderMenu;
    juce::OwnedArray<juce::CorvPopupMenu> mGuitarCategoryMenus, mBassCategoryMenus;
    int mCategoryMenuCount = 0;
    std::unique_ptr<juce::GlowEffect> mGlowWhite, mGlowBlack;
    // What played before a store preview, to go back to when the preview does not come.
    CabinetInfo mPlayedBeforePreview;
    bool mMuteShown = false;
    bool mEqBassShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantaComponent)
};
