/*
 * Ties the store's pages to live controls for one of the unit's two instances. User input arrives
 * in the slider, button, combo box and microphone callbacks and leaves through sendParameter.
 * Values from the unit come the other way: the timer reads the parameter mirror with getParameter
 * and moves buttons and boxes without notifying, so they are not sent back as user input.
 * mInstanceB decides which instance selectorScreen means in both directions. When a preview
 * cabinet has loaded, previewLoaded renews the microphone list, the positioner and the cabinet
 * picture.
 */
#pragma once

#include "screens/store/StoreScreen.h"
#include "ui/CaptionedButtons.h"
#include "ui/CorvaneComboBox.h"
#include "ui/CorvaneHideComponent.h"
#include "ui/CorvaneImagesButton.h"
#include "ui/CorvaneSlider.h"
#include "ui/CorvaneVUMeter.h"
#include "ui/MicPositioner.h"
#include "ui/PanelCaptions.h"

#include <array>
#include <memory>

/** The store of a KR-404 or Orrel unit (view 7): the catalogue by category, a cabinet's page
    with its preview and rating, the cart, and a mini editor of one of the unit's two
    instances that plays the previewed cabinet. */
class KRVendoryComponent : public StoreScreen,
                           public juce::MultiTimer,
                           public juce::Slider::Listener,
                           public juce::ComboBox::Listener,
                           public juce::KeyListener,
                           public MicPositioner::Listener
{
public:
    static constexpr int timerPeriodMs = 50;
    // selectorScreen follows mInstanceB, while selectorA and selectorB name an instance outright;
    // sliderValueChanged needs them to reach the instance that is not shown.
    static constexpr int selectorScreen = 0, selectorA = 1, selectorB = 2;

    using CategoryListBoxModel = StoreCategoryListModel;
    using CabListBoxModel = StoreCabListModel;
    using CartListBoxModel = StoreCartListModel;

    /** Ends the welcome notice. */
    class EditorModalComponentManager : public juce::ModalComponentManager::Callback
    {
    public:
        EditorModalComponentManager (KRVendoryComponent* screen, int dialogId);
        void modalStateFinished (int result) override;

    private:
        // Becomes null when the screen is deleted, so a notice that ends later does not hold a
        // dangling pointer.
        juce::Component::SafePointer<KRVendoryComponent> mScreen;
        int mDialogId;
    };

    KRVendoryComponent();
    ~KRVendoryComponent() override;

    // Parameters of one instance
    float getParameter (int number, uint8_t& changed, bool clear, int selector);
    void sendParameter (int number, float value, int selector);
    /** The mirror entry a parameter number reads on this screen. */
    int entryOf (int number, int selector) const;

    // Component
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback (int timerId) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void micPositionChanged (MicPositioner*) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    bool keyStateChanged (bool, juce::Component*) override { return false; }

    // Store
    void selectFirstCategory();
    void previewLoaded() override;
    void refreshView();
    // A refresh of -1 fills the name table and leaves the menu alone; other values also call
    // updateMicMenu.
    void readMicNames (int refresh);
    void updateMicMenu (bool force);
    void loadPreviewCabinet();
    void updatePreviewCabinetInfo();
    /** The disabled preset selector shows the unit's current preset, or the preset file. */
    void updatePresetMenu (juce::NotificationType);

    juce::Component* findByParameter (int number) const;

    bool mInstanceB = false;
    // With 4, a change of parameter 7 to on shows the microphone controls if a preview cabinet is
    // loaded; with other values a change hides them.
    int mRememberedSimulationMode = 0;
    juce::Image mOnlineImage, mOfflineImage, mSelectionFrame;
    std::unique_ptr<CorvaneHideComponent> mLargeVeil, mSmallVeil, mMikingVeil, mFourthVeil;
    std::array<std::unique_ptr<CorvaneVUMeter>, 4> mMeters;
    // Elements 2 and 3 belong to the microphone box and are shown and hidden with it.
    std::array<std::unique_ptr<CorvaneDrawableButton>, 4> mArrows;
    std::unique_ptr<MicPositioner> mMicPositioner;
    std::unique_ptr<juce::ImageComponent> mOnline, mAmpPicture, mCabPicture, mMicPicture;
    std::unique_ptr<juce::Label> mCabPreviewLabel;
    std::unique_ptr<CorvaneComboBox> mPresetBox, mModels, mMicBox;
    std::unique_ptr<CaptionedDrawableButton> mCompare;
    std::unique_ptr<CorvaneDrawableButton> mPresetTarget, mSaveButton, mPentode, mFrontBack, mVendoryButton,
                                           mPreviewSwitch, mPreviewSend;
    std::unique_ptr<CaptionedImagesButton> mPowerAmpOnOff, mMikingOnOff;
    std::vector<std::unique_ptr<CorvaneSlider>> mKnobs;
    PanelCaptions mPanelCaptions;

private:
    void createControls();
    void applyPowerAmpState (int state);
    void applyModel (int id);
    void showMicrophone (int microphone);
    void followParameter (int number);
    CorvaneSlider* knob (int number) const;
    void showWelcome();
};
