#pragma once

#include "screens/SetupItems.h"
#include "ui/CaptionedButtons.h"
#include "ui/ResizableEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** The setup manager: the connected unit's identity and its global settings.
    It keeps no copy of the settings: every 50 ms it puts the mirror's values
    into its controls without notification, and every change the user makes
    goes at once to the USB writer as one parameter value. */
class SetupComponent : public juce::Component,
                       public juce::Timer,
                       public juce::Button::Listener,
                       public juce::ComboBox::Listener,
                       public juce::Slider::Listener,
                       public ResizableEditor
{
public:
    SetupComponent();
    ~SetupComponent() override;

    /** Fills and shows the rows of the current model, picks the background and sizes the screen. */
    void fillForModel();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void sliderValueChanged (juce::Slider* slider) override;

    /** The list of a settings row (null for the brightness row). */
    juce::ComboBox* getComboBox (SetupItems::Row row) const;
    juce::Slider& getBrightnessSlider()      { return *brightnessSlider; }
    juce::Label& getSerialLabel()            { return *serialValue; }
    juce::Label& getFirmwareLabel()          { return *firmwareValue; }
    juce::Label& getDeviceIdLabel()          { return *deviceIdValue; }
    juce::Label& getTemperatureLabel()       { return *temperatureValue; }
    juce::Button& getQuitButton()            { return *quitButton; }
    float getScale() const noexcept          { return mScale; }
    juce::Rectangle<float> getFrame (int section) const { return frames[(size_t) section]; }

    static constexpr int refreshPeriodMs = 50;

private:
    struct InfoRow
    {
        std::unique_ptr<juce::Label> caption, value;
    };

    struct SettingRow
    {
        std::unique_ptr<juce::Label> caption;
        std::unique_ptr<juce::ComboBox> list;
    };

    // The setup screen truncates each scaled value on its own.
    int sc (int value) const noexcept { return (int) ((float) value * mScale); }
    float scf (int value) const noexcept { return (float) value * mScale; }

    std::unique_ptr<juce::Label> makeLabel (const juce::String& text);
    void setRowVisible (SetupItems::Row row, bool visible);
    void fillList (SetupItems::Row row, int productType);
    void setInfoRowVisible (InfoRow& row, bool visible);
    void refreshList (SetupItems::Row row, int productType);
    void setTextIfDifferent (juce::Label& label, const juce::String& text);
    void layOutVanta (int productType);
    void layOutKR404 (int productType);
    void place (juce::Component* component, int x, int y);
    void placeQuitButton (int x, int y);

    juce::Image background;

    std::array<std::unique_ptr<juce::Label>, 3> sectionCaptions;
    std::array<juce::Rectangle<float>, 3> frames;

    InfoRow deviceId, serial, firmware, temperature;
    juce::Label* deviceIdValue = nullptr;
    juce::Label* serialValue = nullptr;
    juce::Label* firmwareValue = nullptr;
    juce::Label* temperatureValue = nullptr;

    std::array<SettingRow, SetupItems::numRows> settings;
    std::unique_ptr<juce::Slider> brightnessSlider;
    std::unique_ptr<CaptionedImageButton> quitButton;

    int productType = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetupComponent)
};
