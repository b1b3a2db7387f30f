#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** An LED-segment meter of a signal level or of a gain reduction. The owning
    screen calls a level operation at every poll; each call advances the
    meter's rise and fall by one step. */
class CorvaneVUMeter : public juce::Component
{
public:
    enum Type
    {
        signalMeter = 0,
        coarseSignalMeter = 1,
        reductionMeter = 2
    };

    static constexpr int floorLevelDb = -40;

    CorvaneVUMeter (int type, int numLeds);
    ~CorvaneVUMeter() override;

    /** Gives segment index its picture; the segment starts hidden. */
    void setLedImage (int index, const juce::Image& image);

    /** Unscaled distance between segments, and how they are arranged: 1 and 3 a row
        from the right, 2 a row from the left, anything else a column from the top. */
    void setLayout (int spacing, int orientation);

    /** Keeps segment 0 lit whatever the level, and shows or hides it at once. */
    void setFirstLedVisible (bool shouldBeVisible);

    /** Drawn first, at its own size; nothing draws one by default. */
    void setBackgroundImage (const juce::Image& image);

    /** The UI scale the segments are laid out at. */
    void setScale (float scale);
    float getScale() const noexcept { return mScale; }

    /** A level in dB as a positive number (peak meters) or a positive attenuation
        (reduction meters). */
    void setLevel (int value);

    /** A linear level (1.0 full scale, or no reduction). */
    void setLevelDb (float linearLevel);

    /** The segment threshold in dB; 0 for an index outside the meter. */
    int getThreshold (int index) const noexcept;

    int getDisplayedLevel() const noexcept { return mLevel; }
    int getDisplayedReduction() const noexcept { return mReduction; }
    juce::ImageComponent* getLed (int index) const noexcept;

    static int signalLevelFromLinear (float linearLevel) noexcept;
    static int reductionFromLinear (float linearLevel) noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void applyPeak (int levelDb);
    void applyReduction (int reductionDb);
    void updateSegments();

    bool mFirstLedAlwaysOn = false;
    std::vector<std::unique_ptr<juce::ImageComponent>> mLeds;
    juce::Image mBackground;
    int mLevel = floorLevelDb;
    int mReduction = 0;
    float mScale = 0.0f;
    int mType = signalMeter;
    int mSpacing = 0;
    int mNumLeds = 0;
    int mOrientation = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneVUMeter)
};
