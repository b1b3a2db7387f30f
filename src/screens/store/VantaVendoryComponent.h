/*
 * Runs two loops between the screen and the rest of the program. Control callbacks send values to
 * the unit through the USB write thread, while the timer polls the unit's parameters and moves the
 * controls that differ. Filter toggles and the search field set their criteria on the shared
 * filter thread and start a pass. The end of that pass only raises a flag there, and the message
 * thread lowers the flag and shows the rows. A loaded preview refreshes the cabinet picture, its
 * name and the microphone menu together.
 */
#pragma once

#include "files/FilterThread.h"
#include "screens/store/StoreScreen.h"
#include "ui/CorvaneComboBox.h"
#include "ui/CorvaneHideComponent.h"
#include "ui/CorvaneSlider.h"
#include "ui/CorvaneVUMeter.h"
#include "ui/MicPositioner.h"
#include "ui/PanelCaptions.h"
#include "ui/SubMenuComboBox.h"

#include <array>
#include <memory>

/** The store of a Vanta or D.X.R. unit (view 7): the catalogue by category with filters and
    search, a cabinet's page with its preview and rating, the cart, and a mini editor that
    plays the previewed cabinet on the unit. */
class VantaVendoryComponent : public StoreScreen,
                              public juce::Timer,
                              public juce::Slider::Listener,
                              public juce::ComboBox::Listener,
                              public MicPositioner::Listener,
                              public juce::TextEditor::Listener,
                              public FilterThread::Listener
{
public:
    // Bounds the tick's polling together with lastFollowedParameter: numbers 0 to 36 are polled,
    // 37 to 49 are not.
    static constexpr int numParameterControls = 50;
    static constexpr int timerPeriodMs = 50;

    using CategoryListBoxModel = StoreCategoryListModel;
    using CabListBoxModel = StoreCabListModel;
    using CartListBoxModel = StoreCartListModel;

    /** Ends the welcome notice. */
    class EditorModalComponentManager : public juce::ModalComponentManager::Callback
    {
    public:
        EditorModalComponentManager (VantaVendoryComponent* screen, int dialogId);
        void modalStateFinished (int result) override;

    private:
        // Becomes null when the screen is deleted, so a notice that closes later can tell that its
        // screen is gone.
        juce::Component::SafePointer<VantaVendoryComponent> mScreen;
        int mDialogId;
    };

    VantaVendoryComponent();
    ~VantaVendoryComponent() override;

    // Parameters
    float getParameter (int number, uint8_t& changed, bool clear);
    void sendParameter (int number, float value);

    // Component
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void micPositionChanged (MicPositioner*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    // Return has nothing to add, because each change of the search text has already started a
    // filter pass.
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}
    void filterThreadFinished (FilterThread*) override;

    // Store
    void categoryRowChosen (int row) override;
    void previewLoaded() override;
    VendoryItemArray buildShownList (const VendoryCategory& category) override;
    void showCategory (int row) override;
    void resetFilters();
    void updateLoginState();
    void updatePreviewArea();
    void showPreviewCabinet();
    void fillMicrophoneMenu();
    /** Shows the selected category through the filter pass that has just ended, once per pass. */
    void showFilteredCategory();

    juce::Component* getParameterControl (int number) const;
    MicPositioner& getMicPositioner() noexcept { return *mMicPositioner; }

    std::array<std::unique_ptr<juce::Component>, numParameterControls> mParameterControls;
    int mRememberedSimulationMode = 0;
    // Raised on the filter thread and lowered on the message thread, hence atomic. It stays raised
    // while the unit is away or another pass is running, so the rows are shown later rather than
    // lost.
    std::atomic<bool> mFilterFinished { false };
    juce::Image mOnlineImage, mOfflineImage;
    std::unique_ptr<CorvaneHideComponent> mLargeVeil, mSmallVeil;
    // The first two show the power amp level, the last two the output level.
    std::array<std::unique_ptr<CorvaneVUMeter>, 4> mMeters;
    // Slots 2 and 3 belong to the microphone menu and are hidden with it when no preview is
    // loaded.
    std::array<std::unique_ptr<CorvaneDrawableButton>, 4> mArrows;
    std::unique_ptr<MicPositioner> mMicPositioner;
    std::unique_ptr<juce::ImageComponent> mOnline, mAmpPicture, mCabPicture, mMicPicture, mSeparator;
    std::unique_ptr<juce::Label> mCabPreviewLabel, mSearchLabel, mTypeLabel, mLocationLabel;
    std::unique_ptr<CorvaneDrawableButton> mSaveButton, mMuteButton, mVendoryButton, mClearButton;
    std::unique_ptr<juce::TextEditor> mSearchField;
    std::unique_ptr<CorvaneAnimImage> mFilterWaitIcon;
    // mComputer stands for two source filters, 0 and 1, which are switched together; mOnlineToggle
    // stands for source 2.
    std::unique_ptr<juce::ToggleButton> mGuitar, mBass, mComputer, mOnlineToggle;
    PanelCaptions mPanelCaptions;

private:
    void createControls();
    void applyPowerAmpState (bool on);
    void refreshParameter (int number);
    void setClearButtonState (bool textPresent);
    void showWelcome();
};
