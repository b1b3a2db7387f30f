#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Where the editor shows its microphone in front of the cabinet: the cabinet's
    side, the microphone's distance and its position across the speaker, each
    0..100 %. Dragging in it moves the microphone and tells the editor. It stands
    in the place of the full microphone positioner until that is part of the
    program; the editor only uses the operations below. */
class KRMicPositionerArea : public juce::Component
{
public:
    KRMicPositionerArea();

    void setDistancePercent (int percent);
    void setPositionPercent (int percent);
    void setBackView (bool back);
    void selectCabinetSlot (int microphone, int instance);
    /** The cabinet in play, by name; an empty name for none. */
    void loadCabinet (const juce::String& name, bool bass);
    /** The cabinet's thumbnail picture; null when none is known. */
    juce::Image getThumbnailImage() const { return {}; }

    int getDistancePercent() const noexcept { return distance; }
    int getPositionPercent() const noexcept { return position; }
    bool isBackView() const noexcept        { return backView; }
    int getMicrophone() const noexcept      { return microphone; }
    juce::String getCabinetName() const     { return cabinetName; }

    /** Told the new distance and position (0..1) when the user moves the microphone. */
    std::function<void (float distance, float position)> onMove;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    juce::Rectangle<float> speakerArea() const;

    int distance = 0, position = 0, microphone = 0, instance = 0;
    bool backView = false, bass = false;
    juce::String cabinetName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRMicPositionerArea)
};
