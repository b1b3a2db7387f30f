/*
 * Places child components given in unscaled design units by multiplying positions, sizes and font
 * heights with mScale. Most methods work out a size, from arguments or from a picture, and pass it
 * to setBoundsScaled; null components are skipped. A layout has to be run again after mScale
 * changes, since nothing here remembers the design units. keepTextBesidePicture differs: it works
 * on real pixels, so it belongs after the field and the picture have been placed.
 */
#include "ui/ResizableEditor.h"

#include "ui/CorvaneAnimButton.h"
#include "ui/CorvaneImagesButton.h"
#include "ui/CorvaneVUMeter.h"
#include "ui/MicPositioner.h"
#include "ui/UiScale.h"

int ResizableEditor::scaled (int value) const noexcept
{
    return scaleCoordinate (value, mScale);
}

void ResizableEditor::setBoundsScaled (juce::Component* component, int x, int y, int width, int height) const
{
    if (component != nullptr)
        component->setBounds (scaled (x), scaled (y), scaled (width), scaled (height));
}

void ResizableEditor::setComponentBoundsScaled (juce::Component* component, juce::Rectangle<int> bounds) const
{
    setBoundsScaled (component, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
}

void ResizableEditor::setImageBoundsScaled (juce::Component* component, int x, int y, const juce::Image& image) const
{
    // An invalid image has width and height 0, so the component shrinks to nothing.
    setBoundsScaled (component, x, y, image.getWidth(), image.getHeight());
}

void ResizableEditor::setImageComponentBounds (juce::ImageComponent* component, int x, int y) const
{
    if (component != nullptr)
        setImageBoundsScaled (component, x, y, component->getImage());
}

void ResizableEditor::setZoomedImageBounds (juce::DrawableButton* button, int x, int y, float zoom) const
{
    if (button == nullptr)
        return;

    // Pressed is tested before hovered, because a button held down is usually under the mouse as
    // well. The size fits the state at the time of the call.
    const juce::Drawable* drawable = button->isDown() ? button->getDownImage()
                                   : button->isOver() ? button->getOverImage()
                                                      : button->getNormalImage();

    if (drawable == nullptr)
        return;

    const auto size = drawable->getDrawableBounds();
    // Zoom is applied and rounded first, the scale afterwards: a width of 41 at zoom 0.6 is 24.6,
    // so 25 units are scaled.
    setBoundsScaled (button, x, y,
                     juce::roundToInt (zoom * size.getWidth()),
                     juce::roundToInt (zoom * size.getHeight()));
}

void ResizableEditor::setImagesButtonBounds (CorvaneImagesButton* button, int x, int y) const
{
    if (button == nullptr)
        return;

    const auto image = button->getCurrentImage();

    // Without a valid picture the button keeps its former bounds instead of collapsing to zero
    // size.
    if (image.isValid())
        setImageBoundsScaled (button, x, y, image);
}

void ResizableEditor::setAnimButtonBounds (CorvaneAnimButton* button, int x, int y, float zoom) const
{
    if (button == nullptr)
        return;

    setBoundsScaled (button, x, y,
                     juce::roundToInt (zoom * (float) button->getFrameWidth()),
                     juce::roundToInt (zoom * (float) button->getFrameHeight()));
}

void ResizableEditor::setChildScaleAndBounds (CorvaneVUMeter* meter, int x, int y, int width, int height) const
{
    if (meter == nullptr)
        return;

    // The scale goes in before the bounds, so that any layout started by the resize already finds
    // the new value.
    meter->setScale (mScale);
    setBoundsScaled (meter, x, y, width, height);
}

void ResizableEditor::setMicPositionerBounds (MicPositioner* positioner, int x, int y, int width, int height) const
{
    if (positioner == nullptr)
        return;

    positioner->mScale = mScale;
    setBoundsScaled (positioner, x, y, width, height);
}

void ResizableEditor::setLabelBoundsScaled (juce::Label* label, int x, int y, int width, int height,
                                            int fontHeight) const
{
    if (label == nullptr)
        return;

    setBoundsScaled (label, x, y, width, height);
    // Typeface and style are kept and the height alone changes: 20 units at scale 1.5 give 30
    // pixels.
    label->setFont (label->getFont().withHeight ((float) fontHeight * mScale));
}

void ResizableEditor::setSliderBoundsScaled (juce::Slider* slider, int x, int y, int width, int height,
                                             int boxWidth, int boxHeight, int boxY, int fontHeight) const
{
    if (slider == nullptr)
        return;

    setBoundsScaled (slider, x, y, width, height);
    // Changing the style or size of the text box makes the slider rebuild it, and resizing the
    // slider lays it out again. The box is therefore looked up and adjusted after both calls.
    slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, scaled (boxWidth), scaled (boxHeight));

    for (auto* child : slider->getChildren())
    {
        // The slider gives no direct access to its text box, so the first label among its children
        // is taken for it.
        if (auto* box = dynamic_cast<juce::Label*> (child))
        {
            box->setTopLeftPosition (box->getX(), scaled (boxY));
            box->setFont (box->getFont().withHeight ((float) fontHeight * mScale));
            break;
        }
    }
}

void ResizableEditor::setTextEditorBoundsScaled (juce::TextEditor* editor, int x, int y, int width, int height,
                                                 int fontHeight, const juce::Image* scrollBarImage) const
{
    if (editor == nullptr)
        return;

    setBoundsScaled (editor, x, y, width, height);
    // Sets the font for text already present as well as for text typed later, and undoes an
    // earlier shrinking by keepTextBesidePicture.
    editor->applyFontToAllText (editor->getFont().withHeight ((float) fontHeight * mScale));

    if (scrollBarImage != nullptr)
        editor->setScrollBarThickness (scaled (scrollBarImage->getWidth()));
}

void ResizableEditor::keepTextBesidePicture (juce::TextEditor* editor, const juce::Component* picture)
{
    if (editor == nullptr)
        return;

    // The library's own right border, and the room kept between the text and the picture.
    constexpr int plainRightBorder = 3;
    constexpr int pictureGap = 2;
    auto border = editor->getBorder();
    auto right = plainRightBorder;

    // The two positions can be compared only within the same parent. With the field ending at 300
    // and the picture starting at 280, the border becomes 300 - 280 + 2 = 22; a picture beyond the
    // field leaves it at 3.
    if (picture != nullptr && picture->getParentComponent() == editor->getParentComponent()
        && picture->getX() < editor->getRight())
        right = juce::jmax (right, editor->getRight() - picture->getX() + pictureGap);

    border.setRight (right);
    editor->setBorder (border);

    // The hint shown while the field is empty is drawn in the field's font and cut with an
    // ellipsis where it does not fit beside the picture: the font is made small enough for all of it.
    constexpr float hintMargin = 0.96f;
    const auto hint = editor->getTextToShowWhenEmpty();
    const auto font = editor->getFont();
    const auto hintRoom = (float) (editor->getWidth() - border.getLeftAndRight() - editor->getLeftIndent());
    const auto hintWidth = font.getStringWidthFloat (hint);

    // The height shrinks in proportion to the width: a 200 pixel hint in 150 pixels of room takes
    // a font of 20 down to 20 * 150 * 0.96 / 200 = 14.4. Without the test for positive room the
    // height could turn zero or negative.
    if (hint.isNotEmpty() && hintRoom > 0.0f && hintWidth > hintRoom * hintMargin)
        editor->applyFontToAllText (font.withHeight (font.getHeight() * hintRoom * hintMargin / hintWidth));

    // The text starts at the top indent inside the border, the hint at the top indent from the
    // field's own top: a font as tall as the room inside the border would lose the hint's tops to
    // the frame, or the text's feet below the field's edge.
    const auto inside = editor->getHeight() - border.getTopAndBottom();

    // Applies to the typed text too, even without a hint; the test on inside keeps the height
    // above zero.
    if (editor->getFont().getHeight() > (float) (inside - 1) && inside > 1)
        editor->applyFontToAllText (editor->getFont().withHeight ((float) (inside - 1)));

    // Centres the line with the final font, so it must follow both reductions. With 28 pixels
    // inside and a font of 20, the 8 left over give a top indent of 4; an odd remainder rounds up.
    const auto room = inside - juce::roundToInt (editor->getFont().getHeight());
    editor->setIndents (editor->getLeftIndent(), juce::jmax (0, (room + 1) / 2));
}
