#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The cabinet picture with the microphone's place on it, as the editor drives it:
    distance and centre in percent, front or back view, the microphone's picture and
    the reverb room cross-faded over the cabinet. A drag on the picture moves the
    microphone and tells onMicMoved. */
class MicPlacementView : public juce::Component,
                         private juce::Timer
{
public:
    MicPlacementView();
    ~MicPlacementView() override;

    void setScale (float scale) noexcept { mScale = scale; }
    void setDistancePercent (int percent);
    void setPositionPercent (int percent);
    void setBackView (bool back);
    void setMicImageIndex (int kind);
    void setAlternateMicImage (const juce::Image& image);
    /** Cross-fades to the alternate (room) picture over 200 ms, or back. */
    void setAlternateMicShown (bool shown);
    /** Front and back pictures of the cabinet; null pictures show the built-in one. */
    void setCabinetPictures (const juce::Image& front, const juce::Image& back);

    /** 0..1 */
    float getDistance() const noexcept { return mDistance; }
    float getPosition() const noexcept { return mPosition; }
    bool isBackView() const noexcept { return mBackView; }
    int getMicImageIndex() const noexcept { return mMicKind; }
    bool isAlternateShown() const noexcept { return mAlternateShown; }

    std::function<void (MicPlacementView&)> onMicMoved;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    static constexpr int fadeMs = 200;

private:
    void timerCallback() override;
    void moveMicTo (juce::Point<float> where);
    juce::Rectangle<float> getMicArea() const;

    float mScale = 1.0f;
    float mDistance = 0.0f, mPosition = 0.0f;
    bool mBackView = false;
    int mMicKind = 0;
    bool mAlternateShown = false;
    float mFade = 0.0f;
    juce::Image mFront, mBack, mAlternate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MicPlacementView)
};
