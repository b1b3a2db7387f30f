#pragma once

#include "ui/MicPositioner.h"
#include "ui/PanelCaptions.h"
#include "ui/ResizableEditor.h"
#include "ui/PopupParam.h"
#include "ui/UserImpulsePopupParam.h"
#include "web/InternetInfosThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class CorvaneComboBox;
class CorvaneDrawableButton;
class CorvaneHideComponent;
class CorvaneImagesButton;
class CorvaneSlider;
class CorvaneVUMeter;
class MainTraitement;
class ParameterSender;
class PresetPopupParam;

/** The editor of a KR-404 or Orrel unit: one picture of the signal chain that
    edits the current instance (A or B), and a mixer strip with both instances
    side by side. It keeps no copy of the unit's parameters: a 50 ms timer writes
    what the unit reports into the controls without notification, and every edit
    goes out once, through one parameter sender, as the unit's raw value. */
class KRComponent : public juce::Component,
                    public juce::MultiTimer,
                    public juce::Slider::Listener,
                    public juce::Button::Listener,
                    public juce::ComboBox::Listener,
                    public juce::KeyListener,
                    public InternetInfosThread::Listener,
                    public ResizableEditor,
                    public MicPositioner::Listener
{
public:
    /** Edits go to the sender given, the USB writer's parameter mailbox by default. */
    explicit KRComponent (ParameterSender* sender = nullptr);
    ~KRComponent() override;

    enum Selector { currentInstance = 0, instanceA = 1, instanceB = 2 };
    enum TimerId { refreshTimer = 0, slowTimer = 1 };
    static constexpr int refreshPeriodMs = 50;
    static constexpr int slowPeriodMs = 300;
    static constexpr int instanceWaitLimitMs = 2000;
    static constexpr int compareBlinkMs = 1800;

    // Cover indices
    enum Cover { powerAmpCover, presenceCover, mikingCover, microphoneCover, overloadCover,
                 lowCutCover, eqCover, exciterCover, compressorCover, spareCover1, spareCover2, numCovers };

    //==============================================================================
    /** The value shown for a parameter; writes the entry's changed flag (before clearing). */
    float getParameter (int number, uint8_t* changed, bool clear, int selector);
    /** Sends a shown value to the unit as its raw value. */
    void sendParameter (int number, float value, int selector);
    void refreshPresetCombo (juce::NotificationType notification);
    /** The current instance plays a computer file from the unit's temporary slot. */
    bool isPreviewCab();
    void selectInstance (int instance);
    bool checkServerReachable();
    void micPositionChanged (MicPositioner* positioner) override;
    void updateLoginIndicator();

    void fillCabCombo (int cabType, juce::NotificationType notification, int selection);
    void updateMicPositioner();
    void updateCabPicture();
    void updateSaveState();
    void updateBackground();
    void getCabAndMicLabels (juce::String& cabinetText, juce::String& microphoneText, int instance);
    void refreshMicCombo (bool force);
    void readMicNames (int selection);

    /** Timer 0's compare long press, with the button's held state and the time given. */
    void serviceCompareLongPress (bool held, juce::int64 nowMs);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void timerCallback (int timerID) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    bool keyStateChanged (bool, juce::Component*) override { return false; }
    /** The store thread's pass has ended (called on that thread). */
    void handleStoreInfos() override { storeLoginFinished(); }
    void storeLoginFinished();

    //==============================================================================
    // Read by tests and the gallery.
    int getCurrentInstance() const noexcept        { return mCurrentInstance; }
    int getCabTypeShown() const noexcept           { return mCabTypeShown; }
    int getCabinetModeShown() const noexcept       { return mCabinetModeShown; }
    int getListedCabType() const noexcept          { return mListedCabType; }
    juce::int64 getCompareBlinkStart() const noexcept { return mCompareBlinkStart; }
    bool isWaitingForPreview() const noexcept      { return mPreviewWaitStart != 0; }
    /** A control by its component name (the first one so named), or null. */
    juce::Component* findControl (const juce::String& name) const;
    juce::Component* getCover (Cover c) const;
    MicPositioner* getMicPositioner() const        { return micPositioner.get(); }

    /** Whether the USB reader is ready; a test may answer in its place. */
    std::function<bool()> readerReady;
    /** The clock of the compare long press and blink; a test may set its own. */
    std::function<juce::int64()> clock;

private:
    struct SliderRow
    {
        int number;
        CorvaneSlider* slider;
    };

    /** Loads a computer preset into the unit's temporary slot. A file refused as unreadable
        does not stay the current file: the one before it, or none, is chosen again. */
    void loadComputerPreset (const juce::File& file);
    void createControls();
    void createKnobs();
    void createPresetBar();
    void createPowerAmp();
    void createCabinetAndMiking();
    void createSections();
    void createMixerStrip();
    void runInitialStatePass();

    CorvaneSlider* addKnob (std::unique_ptr<CorvaneSlider>& member, const juce::String& name, int number,
                            int instanceSelector, bool withNumParam = true);
    CorvaneDrawableButton* addTwoState (std::unique_ptr<CorvaneDrawableButton>& member, const juce::String& name);
    CorvaneImagesButton* addMultiState (std::unique_ptr<CorvaneImagesButton>& member, const juce::String& name,
                                        int numStates, const juce::StringArray& pictures, const juce::Array<int>& cycle,
                                        int number, int selector);
    CorvaneComboBox* addCombo (std::unique_ptr<CorvaneComboBox>& member, const juce::String& name, bool folderMode,
                               juce::PopupParam* param);
    juce::Label* addLabel (std::unique_ptr<juce::Label>& member, const juce::String& name, const juce::String& text);
    void addCover (Cover c);
    void setButtonSkin (juce::Button* button);
    void loadSliderValue (CorvaneSlider& slider, int number, int selector);

    // Section rules
    void applyPowerAmpRule (float onOff, float simuOn);
    void applyPresenceRule (int model);
    void applyMikingDisplay (int mode, bool withLabels);
    void applySectionCovers (bool storeModeAlso);
    void applyCabinetModeRow (int value, bool changed);
    void showMicrophoneControls (bool show);
    void setCabTypeButtons (int cabType);
    void setPowerAmpPicture (int model);
    void setMicPicture (int kind);
    juce::String cabinetNameOfSlot (int slot) const;
    int bassFlagOfSlot (int slot) const;
    void enterPreviewDisplay();
    void endPreviewWait (const juce::String& message);
    void refreshSliders (bool countdownOnly);
    void refreshParameters();
    void refreshMeters();
    void refreshSlowly();
    void sendMessage (std::initializer_list<int> bytes);
    void sendStateRequests (std::initializer_list<int> codes);
    void stepArrow (int arrow);
    void onCabTypeClicked (int cabType);
    void onPreviewSwitch();
    void onFrontBack();
    void onStoreButton();
    void onSectionButton (juce::Button* button);
    bool isStoreMode() const;
    juce::int64 now() const;
    bool isReaderReady() const;
    /** Takes the instance asked for once the reader is ready; gives up after instanceWaitLimitMs. */
    void followPendingInstance();
    int raw (int number, int selector);
    float shown (int number, int selector, bool clear, uint8_t* changed = nullptr);

    //==============================================================================
    MainTraitement* mController = nullptr;
    ParameterSender& mSender;
    juce::Image mBackground;
    juce::Font mFont1, mFont2, mFont3, mFont4;
    juce::Array<int> mSectionStatesA { 0, 1 }, mSectionStatesB { 0, 1, 2 };
    juce::Array<int> mMikingStatesA { 0, 1 }, mMikingStatesB { 0, 1, 3 };
    juce::Array<int> mEqStatesA { 0, 1 }, mEqStatesB { 0, 1, 3 };
    juce::Array<int> mEqCurveStates { 1, 2 };
    int mCurrentInstance = 0;
    int mPendingInstance = -1;            // asked for while the reader was not ready
    juce::int64 mPendingInstanceSince = 0;
    std::array<juce::String, 3> mRememberedCabinetNames;
    int mListedCabType = -1;
    std::array<int, 2> mRememberedMikingMode { 1, 1 };
    std::array<int, 2> mRememberedEqMode { -1, -1 };
    juce::int64 mCompareBlinkStart = 0;
    juce::int64 mComparePressStart = 0;
    int mCabTypeShown = 0;
    int mRequestedCabType = 0;
    int mSavedCabType = 0;
    int mCabinetModeShown = 1;
    std::array<int, 2> mRememberedCabinetMode { 1, 1 };
    std::array<int, 2> mRememberedCabType { 0, 0 };
    juce::String mLastPresetText;
    std::unique_ptr<PresetPopupParam> mPresetPopupParam;
    UserImpulsePopupParam mUserImpulsePopupParam;
    std::array<uint8_t, 2> mPreviewFlag { 0, 0 };
    std::array<juce::File, 2> mPreviewFile;
    std::array<int, 2> mPreviewCabType { 0, 0 };
    std::atomic<uint8_t> mStoreLoginFinished { 0 };
    uint8_t mStoreModeCopy = 0;
    std::array<float, 39> mClipboard {};
    uint8_t mClipboardFilled = 0;
    juce::Image mLoggedOutPicture, mLoggedInPicture;
    juce::int64 mPreviewWaitStart = 0;
    bool mRefreshAll = false;   // the next refresh writes every control (after an instance switch)

    // Knobs
    std::unique_ptr<CorvaneSlider> inputVolume, powerAmpVolume, presence, depth, distance, center, tilmix,
                                   overload, dryWet, lowCutFreq, exciterGain, exciterFreq, compThreshold,
                                   compRatio, compAttack, compRelease, compMakeUp, outputVolume, outputVolumeL,
                                   outputVolumeR, panL, panR;
    std::array<std::unique_ptr<CorvaneSlider>, 5> eqGain;
    std::vector<SliderRow> sliderRows;

    // Combos
    std::unique_ptr<CorvaneComboBox> presetCombo, powerAmpModels, cabBox, micBox;

    // Two-state buttons
    std::unique_ptr<CorvaneDrawableButton> compare, presetTarget, saveButton, pentode, guitarSelect, bassSelect,
                                           userSelect, frontBack, vendory, previewSwitch, previewSend, spkrMic,
                                           postFx, muteA, muteB, soloA, soloB;
    std::array<std::unique_ptr<CorvaneDrawableButton>, 6> arrows;

    // Multi-state buttons
    std::unique_ptr<CorvaneImagesButton> powerAmpOnOff, mikingOnOff, lowCutOnOff, eqCurve, eqOnOff, eqA, eqB,
                                         exciterOnOff, compOnOff, compA, compB, ampA, ampB, mikingA, mikingB,
                                         lcA, lcB, excA, excB;

    std::array<std::unique_ptr<CorvaneHideComponent>, numCovers> covers;

    // Labels, pictures, meters
    std::unique_ptr<juce::Label> quickPreviewLabel, linkLabel, userNameLabel, cabPreviewLabel,
                                 cabLabelA, micLabelA, cabLabelB, micLabelB;
    std::unique_ptr<juce::ImageComponent> onlineComponent, pwAmpMenu, cabMenu, micMenu;
    std::array<std::unique_ptr<CorvaneVUMeter>, 2> inputMeters, outputMeters;
    std::unique_ptr<CorvaneVUMeter> compMeter;
    std::unique_ptr<MicPositioner> micPositioner;
    std::unique_ptr<juce::Component> savePanel;
    PanelCaptions mPanelCaptions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRComponent)
};

/** The decimal text of n, with a leading "0" below 10. */
juce::String formatTwoDigits (int n);
