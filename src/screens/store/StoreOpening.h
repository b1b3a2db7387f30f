#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The opening of the store from any store button: the server check, the log-in window, the
    catalogue wait window and the version notice, then store mode. The editors use the editor
    form (their button is set off when the store does not open), the arcade the arcade form. */
namespace StoreOpening
{
    enum class Variant
    {
        editor,
        arcade
    };

    /** What the opening asks of the main component; each defaults to the main component
        above the editor (or, without one, to the controller's own account check). */
    struct Hooks
    {
        std::function<bool()> serverAnswers;
        std::function<int()> showVendoryNotice;
        std::function<void()> startUpdateCheck;
        /** Shows the window centred over the editor and runs it modally; its exit code. */
        std::function<int (juce::Component& window)> runWindow;
    };

    /** The server check, log-in, catalogue and version steps; true when the store may open.
        button (may be null) is set off, without notification, where the editor form stops. */
    bool prepareStore (juce::Component& editor, Variant variant, juce::Button* button, Hooks hooks = {});

    /** Every step, ending in store mode; true when the store was entered. */
    bool openStore (juce::Component& editor, Variant variant, juce::Button* button, Hooks hooks = {});
}
