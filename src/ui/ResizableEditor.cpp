#include "ui/ResizableEditor.h"

int ResizableEditor::scaled (int value) const noexcept
{
    return juce::roundToInt ((float) value * mScale);
}

void ResizableEditor::setBoundsScaled (juce::Component* component, int x, int y, int width, int height) const
{
    if (component != nullptr)
        component->setBounds (scaled (x), scaled (y), scaled (width), scaled (height));
}

void ResizableEditor::setLabelBoundsScaled (juce::Label* label, int x, int y, int width, int height,
                                            int fontHeight) const
{
    if (label == nullptr)
        return;

    setBoundsScaled (label, x, y, width, height);
    label->setFont (label->getFont().withHeight ((float) fontHeight * mScale));
}

void ResizableEditor::setTextEditorBoundsScaled (juce::TextEditor* editor, int x, int y, int width, int height,
                                                 int fontHeight) const
{
    if (editor == nullptr)
        return;

    setBoundsScaled (editor, x, y, width, height);
    const auto font = editor->getFont().withHeight ((float) fontHeight * mScale);
    editor->setFont (font);
    editor->applyFontToAllText (font);
}
