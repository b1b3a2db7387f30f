#include "ui/MessageBoxWindow.h"

#include "ui/WindowTraces.h"

#include <cmath>

namespace
{
    constexpr int edge = 16;
    constexpr int pictureSize = 52;
    constexpr int pictureGap = 16;
    constexpr int gap = 10;
    /** The library's own box: its width grows with the square root of the text's length. */
    constexpr int libraryBaseWidth = 300;

    const juce::Colour warningColour (0x55ff5555);
    const juce::Colour infoColour (0x605555ff);
    const juce::Colour questionColour (0x40b69900);
}

void MessageBoxWindow::show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                             juce::Component* over)
{
    auto* box = new MessageBoxWindow (icon, title, message, over);

    // Shown first: it decides as it shows whether the keys are its to take.
    box->setVisible (true);
    box->enterModalState (! WindowFront::isWaitingForUser (*box), nullptr, true);
}

MessageBoxWindow::MessageBoxWindow (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                                    juce::Component* over)
    : juce::AlertWindow (title, message, icon, over),
      fullMessage (message)
{
    // The library's own box has this one button.
    addButton (TRANS ("OK"), 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));

    // The library keeps the first 2048 characters only; what is read out is the whole message.
    setDescription (title + ". " + message);

    messageView.setMultiLine (true, true);
    messageView.setReadOnly (true);
    messageView.setCaretVisible (false);
    messageView.setScrollbarsShown (true);
    messageView.setPopupMenuEnabled (false);
    // Return and Escape stay the box's answers.
    messageView.setWantsKeyboardFocus (false);
    messageView.setMouseClickGrabsKeyboardFocus (false);
    messageView.setIndents (0, 0);
    messageView.setBorder ({});
    messageView.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    messageView.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    messageView.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    messageView.setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (messageView);

    if (over != nullptr)
        programWindow = over->getTopLevelComponent();
    else if (auto* active = juce::TopLevelWindow::getActiveTopLevelWindow(); active != this)
        programWindow = active;

    if (programWindow != nullptr)
        programWindow->addComponentListener (this);

    layOut();
}

MessageBoxWindow::~MessageBoxWindow()
{
    if (programWindow != nullptr)
        programWindow->removeComponentListener (this);

    // Deleted still showing once answered: the keys are handed on before it goes.
    front.stop();
    WindowTraces::repaintUnderClosing (*this, shownArea);
}

void MessageBoxWindow::visibilityChanged()
{
    if (isOnDesktop() && isVisible())
    {
        shownArea = getScreenBounds();
        front.shown ([this] { juce::AlertWindow::visibilityChanged(); });
        return;
    }

    juce::AlertWindow::visibilityChanged();
    front.stop();
    WindowTraces::repaintUnderClosing (*this, shownArea);
}

void MessageBoxWindow::lookAndFeelChanged()
{
    // The library lays the box out again its own way: it is laid out here after it.
    juce::AlertWindow::lookAndFeelChanged();
    layOut();
}

void MessageBoxWindow::mouseDrag (const juce::MouseEvent& e)
{
    movedByUser = true;
    juce::AlertWindow::mouseDrag (e);
}

juce::Rectangle<int> MessageBoxWindow::getPictureArea() const
{
    if (getAlertType() == juce::MessageBoxIconType::NoIcon)
        return {};

    return { edge, edge, pictureSize, pictureSize };
}

juce::Rectangle<int> MessageBoxWindow::screenArea() const
{
    auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = programWindow != nullptr && programWindow->isOnDesktop()
                              ? displays.getDisplayForRect (programWindow->getScreenBounds())
                              : displays.getPrimaryDisplay();

    return display != nullptr ? display->userArea.reduced (screenMargin) : juce::Rectangle<int> (0, 0, 1024, 768);
}

void MessageBoxWindow::layOut()
{
    auto& lf = getLookAndFeel();
    const auto font = lf.getAlertWindowMessageFont();
    const auto titleFont = lf.getAlertWindowTitleFont();
    const auto area = screenArea();
    const int pictureColumn = getPictureArea().isEmpty() ? 0 : pictureSize + pictureGap;

    // As wide as the library would make it for a short text, never wider than maxWidth.
    const auto textWidth = juce::jmax (font.getStringWidthFloat (fullMessage), titleFont.getStringWidthFloat (getName()));
    const auto preferred = libraryBaseWidth + 2 * (int) std::sqrt (font.getHeight() * textWidth);
    const int width = juce::jlimit (juce::jmin (minWidth, area.getWidth()), juce::jmin (maxWidth, area.getWidth()), preferred);

    const int textX = edge + pictureColumn;
    const int columnWidth = width - textX - edge;
    const int titleHeight = juce::roundToInt (titleFont.getHeight()) + 4;

    const int buttonHeight = lf.getAlertWindowButtonHeight();
    const int chrome = edge + titleHeight + gap + gap + buttonHeight + edge;

    messageView.setFont (font);
    messageView.setColour (juce::TextEditor::textColourId, findColour (juce::AlertWindow::textColourId));

    if (messageView.getText() != fullMessage)
        messageView.setText (fullMessage, false);

    // Measured at full height first: a text that fits needs no scroll bar beside it.
    messageView.setBounds (textX, edge + titleHeight + gap, columnWidth, 10000);
    const int textHeight = messageView.getTextHeight() + 2;
    const int shownTextHeight = juce::jmin (textHeight, maxTextHeight, juce::jmax (4 * (int) font.getHeight(), area.getHeight() - chrome));
    messageView.setSize (columnWidth, shownTextHeight);
    messageView.moveCaretToTop (false);

    const int height = juce::jmax (chrome + shownTextHeight, edge + pictureSize + gap + buttonHeight + edge);
    setSize (width, height);

    for (auto* child : getChildren())
    {
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            b->setTopLeftPosition ((width - b->getWidth()) / 2, height - edge - b->getHeight());
    }

    centreOnProgramWindow();
    repaint();
}

void MessageBoxWindow::centreOnProgramWindow()
{
    if (movedByUser)
        return;

    const auto area = screenArea();
    const auto target = programWindow != nullptr && programWindow->isShowing() ? programWindow->getScreenBounds() : area;
    const auto bounds = juce::Rectangle<int> (getWidth(), getHeight()).withCentre (target.getCentre()).constrainedWithin (area);

    if (bounds != getBounds())
        setBounds (bounds);
}

void MessageBoxWindow::componentMovedOrResized (juce::Component&, bool, bool)
{
    centreOnProgramWindow();
}

void MessageBoxWindow::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);
    programWindow = nullptr;
}

void MessageBoxWindow::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::AlertWindow::backgroundColourId));

    if (const auto picture = getPictureArea().toFloat(); ! picture.isEmpty())
    {
        juce::Path shape;
        juce::Colour colour;
        char character = '!';

        if (getAlertType() == juce::MessageBoxIconType::WarningIcon)
        {
            shape.addTriangle (picture.getCentreX(), picture.getY(), picture.getRight(), picture.getBottom(),
                               picture.getX(), picture.getBottom());
            shape = shape.createPathWithRoundedCorners (5.0f);
            colour = warningColour;
        }
        else
        {
            const bool info = getAlertType() == juce::MessageBoxIconType::InfoIcon;
            shape.addEllipse (picture);
            colour = info ? infoColour : questionColour;
            character = info ? 'i' : '?';
        }

        // The mark is cut out of the shape, as the library draws it.
        juce::GlyphArrangement mark;
        mark.addFittedText (juce::Font (picture.getHeight() * 0.7f, juce::Font::bold), juce::String::charToString (character),
                            picture.getX(), picture.getY() + picture.getHeight() * 0.15f, picture.getWidth(),
                            picture.getHeight() * 0.85f, juce::Justification::centred, 1);
        mark.createPath (shape);
        shape.setUsingNonZeroWinding (false);
        g.setColour (colour);
        g.fillPath (shape);
    }

    auto& lf = getLookAndFeel();
    const auto titleFont = lf.getAlertWindowTitleFont();
    g.setColour (findColour (juce::AlertWindow::textColourId));
    g.setFont (titleFont);
    g.drawFittedText (getName(), messageView.getX(), edge, messageView.getWidth(), juce::roundToInt (titleFont.getHeight()) + 4,
                      juce::Justification::centredLeft, 1);

    g.setColour (findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (getLocalBounds());
}
