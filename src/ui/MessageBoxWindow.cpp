#include "ui/MessageBoxWindow.h"

#include "ui/WindowTraces.h"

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
    : juce::AlertWindow (title, message, icon, over)
{
    // The library's own box has this one button.
    addButton (TRANS ("OK"), 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));
}

MessageBoxWindow::~MessageBoxWindow()
{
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
