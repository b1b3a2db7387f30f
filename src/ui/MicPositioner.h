#pragma once

#include "device/CabinetRecord.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** Shows the cabinet an editor or store screen works on, drawn to its real size, with a
    microphone on a stand in front of its speaker, and lets the user drag the microphone.
    Position (across the speaker) and distance come out as 0..1. Geometry is in unscaled
    pixels of the full-size artwork; mScale, handed in by the owner's layout, scales it. */
class MicPositioner : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void micPositionChanged (MicPositioner* positioner) = 0;
    };

    /** Hauteur, HauteurCm, OffsetY, CrdMicX, CrdMicY, CrdMicX_b, CrdMicY_b of a cabinet
        without a package. */
    static constexpr std::array<int, CabinetRecord::geometrySize> defaultGeometry { 208, 76, 265, 120, 200, 220, 200 };

    MicPositioner();
    ~MicPositioner() override;

    /** Takes pictures and geometry from the computer's cabinet list, else from the package
        file in the cabinet folder, else the defaults; then shows the cabinet. */
    void loadCabinet (CabinetRecord record);
    /** Store preview: shows what the preview record carries, for the preview's microphones. */
    void showCabinetRecord (const CabinetRecord& record);
    void setCabinetInfo (CabinetRecord record);
    void selectCabinetSlot (int slot, int instance);
    void setMicImageIndex (int kind);
    void setBackView (int back);
    void setPosition (float position);
    void setDistance (float distance);
    void setPositionPercent (int percent) { setPosition ((float) percent / 100.0f); }
    void setDistancePercent (int percent) { setDistance ((float) percent / 100.0f); }
    void setRoomImage (const juce::Image& image);
    void setRoomShown (bool shown);
    juce::Image getThumbnailImage() const;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}

    /** The composite of cabinet, microphone and stand as last drawn. */
    const juce::Image& getCompositeImage() const noexcept { return mComposite; }
    const CabinetRecord& getCabinet() const noexcept { return mCabinet; }

    void loadViewPicture();
    void updateLayout();
    void pixelsFromValues();
    void valuesFromPixels();
    void renderComposite();
    void crossFadeRoom();

    juce::Array<Listener*> mListeners;
    juce::String mShownName;
    int32_t mShownId = 0, mShownId2 = 0;
    CabinetRecord mCabinet;
    uint8_t mShownFlag = 0;
    juce::ImageComponent mRoomLayerA, mRoomLayerB, mTrapezoidLayer, mCompositeLayer;
    juce::Image mRoomImage, mRoomOffImage, mComposite;
    bool mRoomShown = false;
    juce::ComponentAnimator mAnimator;
    juce::Image mStandImage, mViewPicture, mMicImage;
    float mPosition = 0.0f, mDistance = 0.0f;
    int mSlot = 0, mMicKind = 1, mInstance = 0;
    int mStandBounds[4] {};
    juce::AffineTransform mMicTransform;
    int mBackView = 0;
    bool mDragging = false;
    int mDragRight = 0, mDragTop = 0, mDragBottom = 0, mDragBottomLeft = 0, mDragTopLeft = 0;
    int mMicX = 0, mMicY = 0;
    int mGrabOffsetX = 0, mGrabOffsetY = 0;
    int mTopWidth = 0, mBottomWidth = 0, mDragHeight = 0;
    float mScale = 0.0f;

private:
    /** The geometry drawn: the defaults for a height of 0 or less, which has no scale. */
    std::array<int, CabinetRecord::geometrySize> drawnGeometry() const;
    float pixelsPerPicturePixel() const;
    float speakerLift() const;
    void computeDragArea();
    int rowWidthAt (int y) const;
    int s (float v) const { return juce::roundToInt (v * mScale); }
    bool insideGrabSquare (juce::Point<int> p) const;
    juce::Image decodedPicture (const juce::MemoryBlock& bytes) const;
    int productType() const;

    juce::Image mFrontPicture, mBackPicture;
    juce::ImageComponent* mShownRoomLayer = &mRoomLayerB;
    juce::ImageComponent* mHiddenRoomLayer = &mRoomLayerA;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MicPositioner)
};
