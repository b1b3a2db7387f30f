#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The resting view: one status text centred over a fixed picture, shown
    while no unit can be edited. The main component's supervisor writes the
    text; the view has no controls. Its size ignores the UI scale. */
class IdleComponent : public juce::Component
{
public:
    explicit IdleComponent (const juce::String& componentName);
    ~IdleComponent() override;

    /** Replaces the status text without a change notification. */
    void setInfoText (const juce::String& text);
    juce::String getInfoText() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr float fontHeight = 27.0f;

private:
    juce::Image background;
    std::unique_ptr<juce::Label> infoLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IdleComponent)
};
