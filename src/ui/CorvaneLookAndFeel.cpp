/*
 * Draws the program's buttons, scroll bars, lists, menus, boxes, labels, knobs and tooltips as one
 * shared JUCE look and feel. JUCE calls these methods while it lays out and paints; they read
 * colours from the component or from this object, and many sizes from uiScale. Some methods work
 * in pairs and must keep the same numbers: the menu item measure and its drawing, the tooltip
 * bounds and its drawing, the combo box font and the placing of its text. Labels take special
 * paths, chosen by their name or by properties set through the static setters. The single instance
 * is made on first use and has to be taken down through deleteInstance, which detaches it from
 * JUCE first.
 */
#include "ui/CorvaneLookAndFeel.h"

#include "ui/CorvaneSlider.h"
#include "ui/CorvaneSliderLabel.h"
#include "ui/FallbackGlyphs.h"
#include "ui/PathText.h"
#include "ui/UiResources.h"
#include "ui/UiScale.h"

#include <string>

namespace
{
    // Owned here and handed out only by reference, so a reference kept past deleteInstance is
    // dangling.
    std::unique_ptr<CorvaneLookAndFeel> lookAndFeelInstance;

    constexpr float buttonCornerSize = 10.0f;
    constexpr int maxTooltipWidth = 400;
    constexpr float modalTooltipFontHeight = 16.0f;
    constexpr float tooltipFontHeightAtFullSize = 24.0f;
    constexpr float setupComboFontHeightAtFullSize = 26.0f;
    constexpr float toggleFontHeightAtFullSize = 30.0f;
    constexpr float dontShowAgainFontHeight = 18.0f;
    constexpr float rotaryPointerWidthAtFullSize = 2.6f;
    constexpr juce::uint32 defaultTooltipBackground = 0xFFF5F5F5;

    // The drawing code picks its special cases by these texts, so they have to match the component
    // names exactly. A renamed component falls back to the ordinary drawing without any error.
    const juce::String searchFieldName ("Search Field");
    const juce::String cabLabelPrefix ("Cab Label");
    const juce::Identifier singleLineProperty ("singleLine");
    const juce::Identifier pathsKeptWholeProperty ("pathsKeptWhole");
    const juce::String devicePresetListName ("device preset list");
    const juce::String setupComponentName ("Setup Component");
    const juce::String dontShowAgainName ("Don't Show again");

    /** A label's text as it is drawn. The program's texts use runs of tabs as word breaks:
        drawn at the typeface's own tab width they would push each indented line past the
        label and wrap it into a second column, so a run is drawn as the one space it stands
        for, and as nothing where a space or a line break is already there, or at either end. */
    juce::String withTabsAsWordBreaks (const juce::String& text)
    {
        if (! text.containsChar ('\t'))
            return text;

        // Gathered as whole characters, so that back() gives the last one whatever its encoded
        // length. The result is never longer than the text, so one reservation is enough.
        std::basic_string<juce::juce_wchar> drawn;
        drawn.reserve ((size_t) text.length());

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (c != '\t')
            {
                drawn.push_back (c);
                continue;
            }

            // Steps over the rest of the run, so that p stands on the first character after it.
            // "a", two tabs and "b" become "a b"; a tab after a line break or at either end
            // disappears.
            while (*p == '\t')
                ++p;

            if (! drawn.empty() && ! p.isEmpty()
                && ! juce::CharacterFunctions::isWhitespace (drawn.back()) && ! juce::CharacterFunctions::isWhitespace (*p))
                drawn.push_back (' ');
        }

        return juce::String (juce::CharPointer_UTF32 (drawn.c_str()));
    }

    /** Lines whose paths break only after a "/" (PathText), in the area as justified. */
    void drawPathText (juce::Graphics& g, const juce::String& text, const juce::Font& labelFont,
                       juce::Rectangle<float> area, juce::Justification justification)
    {
        // The font is fitted first and the lines are then broken with that same font. Lines broken
        // for the larger font would not match the width they are drawn in.
        const auto font = PathText::fit (text, labelFont, area);
        const auto lines = PathText::layOut (text, font, area.getWidth());
        const auto lineHeight = font.getHeight();
        const auto total = lineHeight * (float) lines.size();

        // Starts from the centred position, which the top and bottom flags then replace. Two lines
        // of 15 in an area 60 high start at 15 when centred, at 0 for top and at 30 for bottom.
        auto y = area.getY() + (area.getHeight() - total) * 0.5f;

        if (justification.testFlags (juce::Justification::top))
            y = area.getY();
        else if (justification.testFlags (juce::Justification::bottom))
            y = area.getBottom() - total;

        // A justified line would spread a path's parts apart: it reads from the left.
        auto horizontal = justification.getOnlyHorizontalFlags();

        if (horizontal == juce::Justification::horizontallyJustified)
            horizontal = juce::Justification::left;

        g.setFont (font);

        for (const auto& line : lines)
        {
            // Each line gets a box exactly one line high, so centring within it does not move it.
            // The final false keeps a line that is still too wide from ending in dots.
            g.drawText (line, area.withY (y).withHeight (lineHeight),
                        juce::Justification (horizontal | juce::Justification::verticallyCentred), false);
            y += lineHeight;
        }
    }
}

CorvaneLookAndFeel::CorvaneLookAndFeel() = default;
CorvaneLookAndFeel::~CorvaneLookAndFeel() = default;

CorvaneLookAndFeel& CorvaneLookAndFeel::getInstance()
{
    // Makes the object again if it is asked for after deleteInstance. The test takes no lock, so
    // calls have to come from one thread.
    if (lookAndFeelInstance == nullptr)
        lookAndFeelInstance = std::make_unique<CorvaneLookAndFeel>();

    return *lookAndFeelInstance;
}

void CorvaneLookAndFeel::deleteInstance()
{
    // JUCE keeps only a pointer to the default look and feel. If it is this object, JUCE has to go
    // back to its own before the object is destroyed, or the next component to ask for it would
    // read freed memory.
    if (lookAndFeelInstance != nullptr
        && &juce::LookAndFeel::getDefaultLookAndFeel() == lookAndFeelInstance.get())
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    // The look goes before the typefaces it draws with.
    lookAndFeelInstance.reset();
    UiResources::releaseTypefaces();
}

CorvaneLookAndFeel& getCorvaneLookAndFeel()
{
    return CorvaneLookAndFeel::getInstance();
}

juce::Colour CorvaneLookAndFeel::createBaseColour (juce::Colour colour, bool hasKeyboardFocus,
                                                   bool isMouseOver, bool isButtonDown) noexcept
{
    // Keyboard focus shows as a stronger colour, its absence as a slightly paler one. Of the two
    // mouse states the pressed one wins, so a button held down under the pointer gets the 0.2
    // contrast and not the 0.1.
    const auto base = colour.withMultipliedSaturation (hasKeyboardFocus ? 1.3f : 0.9f);

    if (isButtonDown)
        return base.contrasting (0.2f);

    if (isMouseOver)
        return base.contrasting (0.1f);

    return base;
}

int CorvaneLookAndFeel::scaled (int value) const noexcept
{
    return scaleCoordinate (value, uiScale);
}

//==============================================================================
void CorvaneLookAndFeel::drawScrollbarButton (juce::Graphics& g, juce::ScrollBar&, int width, int height,
                                              int buttonDirection, bool, bool, bool isButtonDown)
{
    const char* name = nullptr;

    // JUCE numbers the directions 0 up, 1 right, 2 down and 3 left. Only the vertical arrows have
    // pictures; for the other two the method leaves without drawing.
    if (buttonDirection == 0)
        name = isButtonDown ? "scroll_up_pushed_png" : "scroll_up_png";
    else if (buttonDirection == 2)
        name = isButtonDown ? "scroll_down_pushed_png" : "scroll_down_png";

    if (name == nullptr)
        return;

    const auto image = UiResources::getImage (name);

    if (image.isValid())
        g.drawImage (image, 0, 0, width, height, 0, 0, image.getWidth(), image.getHeight());
}

void CorvaneLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar,
                                        int x, int y, int width, int height,
                                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                        bool, bool)
{
    g.fillAll (scrollbar.findColour (juce::ScrollBar::backgroundColourId));

    // A bar thinner than 16 has no pixel to spare around its slot. At 15 wide the slot fills the
    // bar and the thumb is 13 wide; at 20 the slot is 18 and the thumb 16.
    const float slotIndent = juce::jmin (width, height) < 16 ? 0.0f : 1.0f;
    const float thumbIndent = slotIndent + 1.0f;
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    juce::Path slotPath, thumbPath;
    float gx1 = 0.0f, gy1 = 0.0f, gx2 = 0.0f, gy2 = 0.0f;

    if (isScrollbarVertical)
    {
        slotPath.addRectangle (fx + slotIndent, fy + slotIndent,
                               fw - 2.0f * slotIndent, fh - 2.0f * slotIndent);

        // With no thumb the path stays empty, and the fills and the outline at the end draw
        // nothing for it.
        if (thumbSize > 0)
            thumbPath.addRectangle (fx + thumbIndent, (float) thumbStartPosition + thumbIndent,
                                    fw - 2.0f * thumbIndent, (float) thumbSize - 2.0f * thumbIndent);

        // A vertical bar is shaded across its width, so only the x ends of the gradient are set
        // and both y ends stay 0. The horizontal branch does the same with y.
        gx1 = fx;
        gx2 = fx + fw * 0.7f;
    }
    else
    {
        slotPath.addRoundedRectangle (fx + slotIndent, fy + slotIndent,
                                      fw - 2.0f * slotIndent, fh - 2.0f * slotIndent,
                                      (fh - 2.0f * slotIndent) / 2.0f);

        if (thumbSize > 0)
            thumbPath.addRoundedRectangle ((float) thumbStartPosition + thumbIndent, fy + thumbIndent,
                                           (float) thumbSize - 2.0f * thumbIndent, fh - 2.0f * thumbIndent,
                                           (fh - 2.0f * thumbIndent) / 2.0f);

        gy1 = fy;
        gy2 = fy + fh * 0.7f;
    }

    const auto thumbColour = scrollbar.findColour (juce::ScrollBar::thumbColourId);
    juce::Colour track1, track2;

    if (scrollbar.isColourSpecified (juce::ScrollBar::trackColourId))
    {
        // A track colour set on the bar gives an even slot. Without one, two darkened versions of
        // the thumb colour give the slot its depth.
        track1 = track2 = scrollbar.findColour (juce::ScrollBar::trackColourId);
    }
    else
    {
        track1 = thumbColour.overlaidWith (juce::Colour (0x44000000));
        track2 = thumbColour.overlaidWith (juce::Colour (0x19000000));
    }

    g.setGradientFill (juce::ColourGradient (track1, gx1, gy1, track2, gx2, gy2, false));
    g.fillPath (slotPath);

    if (isScrollbarVertical)
    {
        // The ends move to the far 40 percent of the bar for the next two gradients: first a
        // shadow at the slot's edge, later the shading on the thumb.
        gx1 = fx + fw * 0.6f;
        gx2 = fx + fw;
    }
    else
    {
        gy1 = fy + fh * 0.6f;
        gy2 = fy + fh;
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x00000000), gx1, gy1,
                                             juce::Colour (0x19000000), gx2, gy2, false));
    g.fillPath (slotPath);

    g.setColour (thumbColour);
    g.fillPath (thumbPath);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x10000000), gx1, gy1,
                                             juce::Colour (0x00000000), gx2, gy2, false));
    {
        // The clip keeps the shading to the right or lower half of the thumb. It is dropped with
        // this block, so that the outline below goes round the whole thumb.
        juce::Graphics::ScopedSaveState state (g);

        if (isScrollbarVertical)
            g.reduceClipRegion (x + width / 2, y, width, height);
        else
            g.reduceClipRegion (x, y + height / 2, width, height);

        g.fillPath (thumbPath);
    }

    g.setColour (juce::Colour (0x4C000000));
    g.strokePath (thumbPath, juce::PathStrokeType (0.4f));
}

//==============================================================================
void CorvaneLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                               const juce::Colour& backgroundColour,
                                               bool isMouseOverButton, bool isButtonDown)
{
    const bool enabled = button.isEnabled();
    const bool focused = button.hasKeyboardFocus (true);
    float thickness = 0.4f;

    // A disabled button keeps the thin 0.4 outline. An enabled one has 0.7 and grows to 1.8 while
    // it is pressed, pointed at or focused.
    if (enabled)
        thickness = (isButtonDown || isMouseOverButton || focused) ? 1.8f : 0.7f;

    // An outline is drawn half on each side of its path, so the shape is set in by half the
    // thickness to stay inside the button. A side joined to another button is set in by only 0.1,
    // so that the two nearly touch.
    const float half = thickness * 0.5f;
    const float left = button.isConnectedOnLeft() ? 0.1f : half;
    const float right = button.isConnectedOnRight() ? 0.1f : half;
    const float top = button.isConnectedOnTop() ? 0.1f : half;
    const float bottom = button.isConnectedOnBottom() ? 0.1f : half;

    const auto face = createBaseColour (backgroundColour, focused, isMouseOverButton, isButtonDown)
                          .withMultipliedAlpha (enabled ? 1.0f : 0.5f);

    // A corner larger than half the lozenge's smaller side would give its edge shading a
    // negative width on small buttons.
    const float width = (float) button.getWidth() - left - right;
    const float height = (float) button.getHeight() - top - bottom;
    // An idle button of 30 by 16 leaves 29.3 by 15.3 after the insets of 0.35, so its corner is
    // 7.65 and not 10.
    const float corner = juce::jmin (buttonCornerSize, width * 0.5f, height * 0.5f);

    drawGlassLozenge (g, left, top, width, height,
                      face, thickness, corner,
                      button.isConnectedOnLeft(), button.isConnectedOnRight(),
                      button.isConnectedOnTop(), button.isConnectedOnBottom());
}

void CorvaneLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                           bool isMouseOverButton, bool isButtonDown)
{
    if (isMouseOverButton)
    {
        g.setColour (button.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, button.getWidth(), button.getHeight());
    }

    // The text follows the UI scale but takes at most three quarters of the button's height: at
    // full scale a button 24 high gets 18, not 30. The one named checkbox keeps its fixed size.
    const float size = button.getName() == dontShowAgainName
                           ? dontShowAgainFontHeight
                           : juce::jmin (uiScale * toggleFontHeightAtFullSize, (float) button.getHeight() * 0.75f);

    g.setFont (UiResources::getFont (UiResources::regularTypeface, size));

    const float tickWidth = size * 1.1f;
    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), isMouseOverButton, isButtonDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));

    // Has to follow setColour, which would replace the opacity again.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // Leaves room for the tick box, which starts at 4. With a font of 18 the box is 19.8 wide and
    // ends at 23.8, and the text starts at 24.
    const int textX = (int) tickWidth + 5;
    g.drawFittedText (button.getButtonText(), textX, 0, button.getWidth() - textX - 2, button.getHeight(),
                      juce::Justification::centredLeft, 10);
}

//==============================================================================
void CorvaneLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (editor.getName() == searchFieldName)
    {
        juce::LookAndFeel_V2::drawTextEditorOutline (g, width, height, editor);
        return;
    }

    // Only an editor that can be typed in shows the focus colour; a read-only one keeps the plain
    // outline even when it has the focus.
    const bool focused = editor.isEnabled() && editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId
                                            : juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height);
    g.setOpacity (1.0f);
}

//==============================================================================
void CorvaneLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                             const juce::String& filename, juce::Image* icon,
                                             const juce::String& fileSizeDescription,
                                             const juce::String& fileTimeDescription,
                                             bool isDirectory, bool isItemSelected, int,
                                             juce::DirectoryContentsDisplayComponent& contents)
{
    // The interface passed in is not itself a component. The list behind it usually is, and
    // colours set on that list should win over those of this look.
    auto* listComponent = dynamic_cast<juce::Component*> (&contents);
    auto colourOf = [this, listComponent] (int colourId)
    {
        return listComponent != nullptr ? listComponent->findColour (colourId) : findColour (colourId);
    };

    if (isItemSelected)
        g.fillAll (colourOf (juce::DirectoryContentsDisplayComponent::highlightColourId));

    const int x = scaled (32);
    const int inset = scaled (2);
    const int insetTwice = scaled (4);
    g.setColour (juce::Colours::black);

    const auto placement = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;

    // The file's own icon comes first, then the general folder or document drawing. A small icon
    // is not enlarged, only centred in its column.
    if (icon != nullptr && icon->isValid())
    {
        g.drawImageWithin (*icon, inset, inset, x - insetTwice, height - insetTwice, placement, false);
    }
    else if (auto* drawable = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
    {
        drawable->drawWithin (g, juce::Rectangle<int> (inset, inset, x - insetTwice, height - insetTwice).toFloat(),
                              placement, 1.0f);
    }

    g.setColour (colourOf (juce::DirectoryContentsDisplayComponent::textColourId));
    g.setFont ((float) height * 0.7f);

    // Size and date appear only for files and only in a list wide enough for them; otherwise the
    // name has the whole row.
    if (width > scaled (450) && ! isDirectory)
    {
        const int sizeX = juce::roundToInt ((float) width * 0.7f);
        const int dateX = juce::roundToInt ((float) width * 0.8f);

        g.drawFittedText (filename, x, 0, sizeX - x, height, juce::Justification::centredLeft, 1);

        g.setFont ((float) height * 0.5f);
        g.setColour (juce::Colour (0xFF555555));
        // Both texts are right-aligned and end 8 short of their column's end. In a row 600 wide
        // the size takes 420 to 472 and the date 480 to 592.
        g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height,
                          juce::Justification::centredRight, 1);
        g.drawFittedText (fileTimeDescription, dateX, 0, width - 8 - dateX, height,
                          juce::Justification::centredRight, 1);
    }
    else
    {
        g.drawFittedText (filename, x, 0, width - x, height, juce::Justification::centredLeft, 1);
    }
}

void CorvaneLookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser,
                                                     juce::DirectoryContentsDisplayComponent* fileList,
                                                     juce::FilePreviewComponent* preview,
                                                     juce::ComboBox* pathBox,
                                                     juce::TextEditor* filenameBox,
                                                     juce::Button* upButton)
{
    // A chooser window is not scaled: only the screens' own browsers follow the UI scale.
    const bool inChooser = browser.findParentComponentOfClass<juce::FileChooserDialogBox>() != nullptr;
    const auto px = [this, inChooser] (int value) { return inChooser ? value : scaled (value); };
    const int margin = px (8);
    int w = browser.getWidth() - 2 * margin;

    if (preview != nullptr)
    {
        // The preview takes the right third over the full height, and w shrinks so that everything
        // below is laid out beside it. Unscaled, in a browser 316 wide, w goes from 300 to 196 and
        // the preview stands from 208 to 308.
        const int previewWidth = w / 3;
        preview->setBounds (margin + w - previewWidth, 0, previewWidth, browser.getHeight());
        w -= previewWidth + px (4);
    }

    const int top = px (4);
    const int rowHeight = px (22);
    const int upWidth = px (50);
    // A browser that chooses a file to save needs the box to type its name in; the
    // screens' own browsers choose by clicking and keep it hidden.
    const bool showNameBox = filenameBox != nullptr && browser.isSaveMode();
    // The strip kept free under the list holds the name box with a gap of 4 above and below it. It
    // is 0 while the box is hidden, and the list then reaches the bottom.
    const int bottom = showNameBox ? rowHeight + px (8) : 0;

    if (pathBox != nullptr)
        pathBox->setBounds (margin, top, w - upWidth - px (6), rowHeight);

    if (upButton != nullptr)
    {
        upButton->setBounds (margin + w - upWidth, top, upWidth, rowHeight);
        upButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFD3D3D3));
        upButton->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFFD3D3D3));
    }

    if (auto* listComponent = dynamic_cast<juce::Component*> (fileList))
    {
        // The list has whatever height remains between the path row and that strip.
        const int listY = top + rowHeight + px (4);
        listComponent->setBounds (margin, listY, w, browser.getHeight() - listY - bottom);
    }

    if (filenameBox == nullptr)
        return;

    filenameBox->setVisible (showNameBox);

    if (showNameBox)
    {
        // The space to the left of the box is for the caption that the library's browser attaches
        // to it.
        const int labelWidth = px (50);
        filenameBox->setBounds (margin + labelWidth, browser.getHeight() - bottom + px (4), w - labelWidth, rowHeight);
    }
}

//==============================================================================
void CorvaneLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                            bool hasSubMenu, const juce::String& text,
                                            const juce::String& shortcutKeyText,
                                            const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Leaves a dark line with a light one under it at the middle of the item. In an area 10
        // high, 4 rows are taken off and the lines fall on rows 4 and 5.
        r.removeFromTop (r.getHeight() / 2 - 1);

        g.setColour (juce::Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x66FFFFFF));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (textColour != nullptr ? *textColour : findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId));
    }

    // Comes after the highlight has been filled, so that only what follows in the current colour
    // is faded: the text, the tick, the arrow and the shortcut.
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();
    // The same limit of 1 / 1.3 is used in getIdealPopupMenuItemSize. With different limits an
    // item would be measured in one font and drawn in another, and its text might not fit.
    const float maxFontHeight = (float) area.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    // Taking the column off r also moves the start of the text. An item 20 high leaves 18 after
    // the reduction and gets a column of 22.
    const int iconColumnWidth = (r.getHeight() * 5) / 4;
    const auto iconArea = r.removeFromLeft (iconColumnWidth).reduced (3).toFloat();

    // Drawn its own width further right than the tick, so that an item can show both.
    if (icon != nullptr)
        icon->drawWithin (g, iconArea.translated (iconArea.getWidth(), 0.0f),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        const float arrowH = 0.6f * getPopupMenuFont().getAscent();
        // The strip for the arrow is cut from the right of r, so the text is fitted into what is
        // left and does not run under it.
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();

        juce::Path arrow;
        arrow.addTriangle (x, halfH - arrowH * 0.5f, x, halfH + arrowH * 0.5f, x + arrowH * 0.6f, halfH);
        g.fillPath (arrow);
    }

    if (icon != nullptr && ! hasSubMenu)
        r = r.withX (r.getX() + iconColumnWidth).withWidth (r.getWidth() + iconColumnWidth);
    else
        r.removeFromRight (3);

    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void CorvaneLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                    int standardMenuItemHeight,
                                                    int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        // A separator has half the usual item height, or 10 where the menu gives none.
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();

    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (font.getHeight() * 1.3f);
    // Two item heights cover the tick column and the submenu arrow, and 10 more are spare. A text
    // 80 wide in an item 20 high asks for 80 + 40 + 10 = 130.
    idealWidth = font.getStringWidth (text) + idealHeight * 2 + 10;
}

//==============================================================================
void CorvaneLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));

    const bool enabled = box.isEnabled();
    // The two ids come from different enums; cast to int, they give the choice a single type.
    const int outlineColourId = enabled && box.hasKeyboardFocus (false) ? (int) juce::TextEditor::focusedOutlineColourId
                                                                        : (int) juce::ComboBox::outlineColourId;
    g.setColour (box.findColour (outlineColourId));
    g.drawRect (0, 0, width, height);

    const float thickness = enabled ? (isButtonDown ? 1.2f : 0.5f) : 0.3f;
    const auto face = createBaseColour (box.findColour (juce::ComboBox::buttonColourId),
                                        box.hasKeyboardFocus (true), false, isButtonDown)
                          .withMultipliedAlpha (enabled ? 1.0f : 0.5f);

    // All four sides are passed as flat, so the button keeps square corners. It is set in by the
    // line's thickness to leave the box's frame visible.
    drawGlassLozenge (g, (float) buttonX + thickness, (float) buttonY + thickness,
                      (float) buttonW - thickness * 2.0f, (float) buttonH - thickness * 2.0f,
                      face, thickness, -1.0f, true, true, true, true);

    // A disabled box keeps its pale button but shows no arrows on it.
    if (! enabled)
        return;

    const auto x = (float) buttonX, y = (float) buttonY, w = (float) buttonW, h = (float) buttonH;
    juce::Path arrows;
    // Two triangles mirrored about the middle. On a button 20 high the upper one spans 5 to 9 and
    // the lower one 11 to 15.
    arrows.addTriangle (x + w * 0.5f, y + h * 0.25f, x + w * 0.7f, y + h * 0.45f, x + w * 0.3f, y + h * 0.45f);
    arrows.addTriangle (x + w * 0.5f, y + h * 0.75f, x + w * 0.7f, y + h * 0.55f, x + w * 0.3f, y + h * 0.55f);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrows);
}

juce::Font CorvaneLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // The box's own name is tested first, then that of its parent. The general case returns a font
    // as tall as the box, which positionComboBoxText then cuts down to the room inside the frame.
    if (box.getName() == devicePresetListName)
        return juce::Font (juce::jmin (15.0f, (float) box.getHeight() * 0.85f));

    if (auto* parent = box.getParentComponent(); parent != nullptr && parent->getName() == setupComponentName)
        return juce::Font (uiScale * setupComboFontHeightAtFullSize);

    return UiResources::getFont (UiResources::regularTypeface, (float) box.getHeight());
}

juce::Label* CorvaneLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    // The combo box that asks for the label takes ownership of it. The label gets this look
    // directly, so it is drawn by drawLabel here even when the box uses another look.
    auto* label = new juce::Label();
    label->setLookAndFeel (this);
    // No margin above and below: the text has the whole height inside the box's frame.
    label->setBorderSize ({ 0, 5, 0, 5 });
    label->setMinimumHorizontalScale (0.9f);
    label->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    return label;
}

void CorvaneLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The box gives its arrow button whatever lies to the right of the label. In a box of 100 by
    // 24 the label is 79 wide from 2 on, which leaves 81 to 100 for the button.
    label.setBounds (2, 1, box.getWidth() + 3 - box.getHeight(), box.getHeight() - 2);

    // A font as tall as the box would lose the tops and feet of its letters to the frame.
    const auto font = getComboBoxFont (box);
    const auto room = (float) label.getBorderSize().subtractedFrom (label.getLocalBounds()).getHeight();
    // In a box 24 high the label has 22, so a font of 24 is reduced to 22. Before the box has a
    // size there is no room at all, and the font is left alone instead of being set to nothing.
    label.setFont (font.getHeight() > room && room > 0.0f ? font.withHeight (room) : font);
}

//==============================================================================
juce::Font CorvaneLookAndFeel::fitLinesToHeight (const juce::String& text, const juce::Font& font,
                                                 juce::Rectangle<int> area)
{
    // A text with its own line breaks is laid out whole and centred, whatever the number of
    // lines the label holds: taller than the label, its first and last lines would be cut.
    // Such a text gets a smaller font, down to 60 % of its own, until it fits.
    if (! text.containsAnyOf ("\r\n") || area.isEmpty())
        return font;

    // Measured by laying the text out at the area's width, so lines that wrap are counted along
    // with the text's own breaks.
    auto heightAt = [&text, &area] (const juce::Font& f)
    {
        juce::GlyphArrangement lines;
        lines.addJustifiedText (f, text, 0.0f, 0.0f, (float) area.getWidth(), juce::Justification::left);
        return lines.getBoundingBox (0, -1, false).getHeight();
    };

    auto fitted = font;

    // Measures again after each step, as a smaller font may also wrap into fewer lines. A height
    // of 20 goes through 18, 16.2, 14.6, 13.1 and 11.8; after five steps the font is used even if
    // the text is still too tall.
    for (int step = 0; step < 5 && heightAt (fitted) > (float) area.getHeight(); ++step)
        fitted = fitted.withHeight (fitted.getHeight() * 0.9f);

    return fitted;
}

void CorvaneLookAndFeel::setSingleLine (juce::Label& label, bool singleLine)
{
    // A property that was never set reads as false, so clearing it on a fresh label does nothing.
    // Repeated calls with the same value cause no repaint.
    if ((bool) label.getProperties()[singleLineProperty] == singleLine)
        return;

    label.getProperties().set (singleLineProperty, singleLine);
    label.repaint();
}

void CorvaneLookAndFeel::setPathsKeptWhole (juce::Label& label, bool keptWhole)
{
    // The guard lets this be called on each update without repainting the label each time.
    if ((bool) label.getProperties()[pathsKeptWholeProperty] == keptWhole)
        return;

    label.getProperties().set (pathsKeptWholeProperty, keptWhole);
    label.repaint();
}

void CorvaneLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (label.isBeingEdited())
    {
        // During editing the text editor lies over the label and shows the text, so drawing it
        // here too would put it on the screen twice.
        if (label.isEnabled())
        {
            g.setColour (label.findColour (juce::Label::outlineColourId));
            g.drawRect (label.getLocalBounds());
        }

        return;
    }

    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());

    // Each of the three branches below uses this cleaned text. The label's own text keeps its
    // tabs.
    const auto text = withTabsAsWordBreaks (label.getText());
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));

    // The instance strips' names move along their strip: one line in the label's own font,
    // cut at the edges, never squeezed or ended in dots.
    if (label.getName().startsWith (cabLabelPrefix))
    {
        juce::GlyphArrangement line;
        line.addLineOfText (label.getFont(), text, 0.0f, 0.0f);
        // Moves the finished line into the area according to the label's justification without
        // changing its glyphs, so a name too long for the label simply runs past the edges of the
        // area.
        line.justifyGlyphs (0, line.getNumGlyphs(), (float) area.getX(), (float) area.getY(),
                            (float) area.getWidth(), (float) area.getHeight(), label.getJustificationType());
        line.draw (g);
    }
    else if ((bool) label.getProperties()[pathsKeptWholeProperty])
    {
        // Tested after the strip names and before the ordinary case, so the single-line property
        // has no effect on a label whose paths are kept whole.
        drawPathText (g, text, label.getFont(), area.toFloat(), label.getJustificationType());
    }
    else
    {
        const auto font = fitLinesToHeight (text, label.getFont(), area);
        g.setFont (font);
        // The number of lines follows the fitted font, not the label's own: a label 60 high with a
        // font of 18 may use 3. It is at least 1, even where the label is lower than its font.
        g.drawFittedText (text, area, label.getJustificationType(),
                          (bool) label.getProperties()[singleLineProperty]
                              ? 1 : juce::jmax (1, (int) ((float) label.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
    }

    // The current colour is still that of the text, so the frame has to set its own.
    g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    g.drawRect (label.getLocalBounds());
}

//==============================================================================
void CorvaneLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const float radius = juce::jmin ((float) width * 0.5f, (float) height * 0.5f) - 2.0f;

    // The ring and pointer need some size to be readable. A knob area of 28 by 28 gives a radius
    // of 12 and goes to the library's drawing; 30 by 30 gives 13 and is drawn here.
    if (radius <= 12.0f)
    {
        juce::LookAndFeel_V2::drawRotarySlider (g, x, y, width, height, sliderPos,
                                                rotaryStartAngle, rotaryEndAngle, slider);
        return;
    }

    const float centreX = (float) x + (float) width * 0.5f;
    const float centreY = (float) y + (float) height * 0.5f;
    const float rx = centreX - radius;
    const float ry = centreY - radius;
    const float rw = radius * 2.0f;
    // sliderPos runs from 0 to 1 and is spread over the knob's range, so 0.5 points halfway
    // between the two end angles.
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const bool enabled = slider.isEnabled();
    const bool isMouseOver = slider.isMouseOverOrDragging() && enabled;
    const juce::Colour disabledGrey (0x80808080);
    // This is the size of the hole relative to the whole circle, not a line width: the ring takes
    // the outer tenth, 2 pixels at a radius of 20.
    constexpr float thickness = 0.9f;

    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    g.setColour (enabled ? fill.withAlpha (isMouseOver ? 1.0f : 0.7f) : disabledGrey);

    juce::Path filledArc;
    filledArc.addPieSegment (rx, ry, rw, rw, rotaryStartAngle, angle, thickness);
    g.fillPath (filledArc);

    g.setColour (enabled ? fill.withAlpha (0.7f) : disabledGrey);
    juce::Path pointer;
    // The pointer is built pointing straight up from the origin, where JUCE's angles begin. It has
    // to be turned first and moved to the centre afterwards; the other way round it would swing
    // about the component's corner.
    pointer.addLineSegment (juce::Line<float> (0.0f, 0.0f, 0.0f, -radius), uiScale * rotaryPointerWidthAtFullSize);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (centreX, centreY));

    g.setColour (enabled ? slider.findColour (juce::Slider::rotarySliderOutlineColourId) : disabledGrey);
    juce::Path outlineArc;
    // The outline covers the knob's whole range, while the filled ring above ends at the present
    // value.
    outlineArc.addPieSegment (rx, ry, rw, rw, rotaryStartAngle, rotaryEndAngle, thickness);
    outlineArc.closeSubPath();
    g.strokePath (outlineArc, juce::PathStrokeType (enabled ? (isMouseOver ? 2.0f : 1.2f) : 0.3f));
}

juce::Label* CorvaneLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The cast gives null for a slider that is not a CorvaneSlider, and the label is then built
    // with that null. The slider that asks for the label takes ownership of it.
    auto* label = new CorvaneSliderLabel (dynamic_cast<CorvaneSlider*> (&slider));
    label->setJustificationType (juce::Justification::centred);
    label->setFont (UiResources::getFont (UiResources::boldTypeface, juce::Font().getHeight()));
    // The boxes are a few characters wide at every UI scale: the library's 5-pixel side
    // margins would leave a half-scale box too little room for "-20dB", and the longest
    // values ("20.0kHz") need a narrower squeeze than the library's default.
    label->setBorderSize ({ 1, 1, 1, 1 });
    label->setMinimumHorizontalScale (0.6f);

    // In the bar styles the text box lies over the bar itself, so a filled background would hide
    // the value's bar.
    const bool isBar = slider.getSliderStyle() == juce::Slider::LinearBar
                       || slider.getSliderStyle() == juce::Slider::LinearBarVertical;
    const auto outline = slider.findColour (juce::Slider::textBoxOutlineColourId);

    label->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::Label::backgroundColourId,
                      isBar ? juce::Colours::transparentBlack : slider.findColour (juce::Slider::textBoxBackgroundColourId));
    label->setColour (juce::Label::outlineColourId, outline);
    // The text editor colours are set on the label because it passes them on to the editor it
    // opens for typing.
    label->setColour (juce::TextEditor::outlineColourId, outline);
    label->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFFFFFFFF));
    label->setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xFF000000));
    label->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xFF000000));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFFFFFFFF));
    return label;
}

//==============================================================================
float CorvaneLookAndFeel::tooltipFontHeight() const
{
    // Measuring and drawing both ask here, so they agree on the size. While a modal component is
    // open the tooltip has a fixed size and does not follow the UI scale.
    return juce::Component::getNumCurrentlyModalComponents() > 0 ? modalTooltipFontHeight
                                                                 : uiScale * tooltipFontHeightAtFullSize;
}

juce::Rectangle<int> CorvaneLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                           juce::Rectangle<int> parentArea)
{
    juce::AttributedString text;
    text.append (tipText, UiResources::getFont (UiResources::regularTypeface, tooltipFontHeight()), juce::Colours::black);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (text, (float) maxTooltipWidth);

    // The extra 14 and 6 are the margins round the text, which drawTooltip starts at 5, 2. A
    // layout of 186 by 30 gives a window of 200 by 36.
    const int w = (int) (layout.getWidth() + 14.0f);
    const int h = (int) (layout.getHeight() + 6.0f);

    // The tip opens towards the middle of the area. With 200 of width in an area from 0 to 1000, a
    // pointer at 900 puts it at 688 and one at 300 puts it at 324; the last step moves it back
    // inside if it still sticks out.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6,
                                 w, h)
        .constrainedWithin (parentArea);
}

void CorvaneLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // Fills in the default once, at the first tooltip, and leaves a colour that was set earlier
    // alone.
    if (! isColourSpecified (juce::TooltipWindow::backgroundColourId))
        setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (defaultTooltipBackground));

    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::left);
    attributed.append (text, UiResources::getFont (UiResources::regularTypeface, tooltipFontHeight()),
                       findColour (juce::TooltipWindow::textColourId));

    // Laid out as getTooltipBounds measured it: a plain layout breaks the lines elsewhere,
    // and its longer first line would run past the window's edge.
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (attributed, (float) maxTooltipWidth);
    layout.draw (g, juce::Rectangle<float> (5.0f, 2.0f, (float) width - 5.0f, (float) height));
}

juce::Typeface::Ptr CorvaneLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Asks the base class first, so the program's own faces come in only when the system has
    // nothing usable for this font.
    auto system = juce::LookAndFeel_V3::getTypefaceForFont (font);

    // A face the library could not find on this machine (no font at all, or none it can name)
    // comes back without a name or a single glyph, and sends every letter to the fallback
    // face, which is that same empty face again, without end. The program's own faces draw
    // then; they are never wrapped, so that their own fallback stops at them.
    if (system == nullptr || system->getName().isEmpty())
        if (auto own = UiResources::getTypeface (UiResources::typefaceNameFor (font.isBold(), font.isItalic())))
            return own;

    // Reached with a named system face, or with the unusable one when the program has no face of
    // its own to give.
    return TypefaceWithFallback::wrap (system);
}
