#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The single look and feel of the whole program: JUCE's V3 look with the
    program's typefaces, a few constants changed, some sizes following the UI
    scale and some cases chosen by the name of the component drawn. */
class CorvaneLookAndFeel : public juce::LookAndFeel_V3
{
public:
    CorvaneLookAndFeel();
    ~CorvaneLookAndFeel() override;

    /** The one instance, created on first use. */
    static CorvaneLookAndFeel& getInstance();

    /** Deletes the instance; the default look and feel must no longer point at it. */
    static void deleteInstance();

    /** The button face colour for a state of the button. */
    static juce::Colour createBaseColour (juce::Colour colour, bool hasKeyboardFocus,
                                          bool isMouseOver, bool isButtonDown) noexcept;

    /** The UI scale of the screen being drawn: 0.5, 0.75 or 1.0. Screens write
        it whenever their scale changes; drawing only reads it. */
    float uiScale = 1.0f;

    //==============================================================================
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height,
                              int buttonDirection, bool isScrollbarVertical,
                              bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool isMouseOverButton, bool isButtonDown) override;

    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File& file,
                             const juce::String& filename, juce::Image* icon,
                             const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription,
                             bool isDirectory, bool isItemSelected, int itemIndex,
                             juce::DirectoryContentsDisplayComponent&) override;
    void layoutFileBrowserComponent (juce::FileBrowserComponent&,
                                     juce::DirectoryContentsDisplayComponent* fileListComponent,
                                     juce::FilePreviewComponent* previewComp,
                                     juce::ComboBox* currentPathBox,
                                     juce::TextEditor* filenameBox,
                                     juce::Button* goUpButton) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                    int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    /** The font a label text is drawn with in the area: the label's own, made smaller
        when a text with line breaks would otherwise run past the top and bottom. */
    static juce::Font fitLinesToHeight (const juce::String& text, const juce::Font& font, juce::Rectangle<int> area);
    /** A label that keeps its text on one line however tall it is: a long text is squeezed,
        then shortened, rather than wrapped into the rows laid out below it. */
    static void setSingleLine (juce::Label& label, bool singleLine);
    /** A label whose paths and web addresses break only after a "/" and never lose a part: its
        font gets smaller as far as it must (PathText). */
    static void setPathsKeptWhole (juce::Label& label, bool keptWhole);

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** The library's face for the font, drawing the letters it lacks (names in other scripts)
        from the fallback face. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

private:
    int scaled (int value) const noexcept;
    float tooltipFontHeight() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneLookAndFeel)
};

/** The program's look and feel; the same object as CorvaneLookAndFeel::getInstance. */
CorvaneLookAndFeel& getCorvaneLookAndFeel();
