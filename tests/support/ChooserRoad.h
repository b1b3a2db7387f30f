#pragma once

// The program's file choosers as a user meets them in the real window: the ways to leave one
// without choosing, and whether its keys reach it before any click.
#include "support/RunningWindowManager.h"
#include "support/StderrCapture.h"
#include "support/UserScript.h"
#include "support/WindowManagerClose.h"
#include "ui/FileChooserWindow.h"

/** How a user leaves a chooser without choosing. */
enum class ChooserLeave { windowManagerClose, altF4, escapeAtOnce };

inline const char* describe (ChooserLeave way)
{
    switch (way)
    {
        case ChooserLeave::windowManagerClose: return "the window manager's close";
        case ChooserLeave::altF4:              return "Alt+F4";
        case ChooserLeave::escapeAtOnce:       return "Escape at once";
    }

    return "";
}

inline constexpr ChooserLeave allChooserLeaves[] = { ChooserLeave::windowManagerClose, ChooserLeave::altF4,
                                                     ChooserLeave::escapeAtOnce };

template <typename Fixture>
class ChooserRoad : public Fixture
{
protected:
    static FileChooserWindow* chooserOnTop()
    {
        auto* chooser = dynamic_cast<FileChooserWindow*> (Fixture::topModalWindow());
        return chooser != nullptr && chooser->isShowing() ? chooser : nullptr;
    }

    /** The display gives the chooser's window the keyboard, and the program its name box when
        it saves: keys typed reach it with no click first. */
    static bool holdsKeyboard (FileChooserWindow& chooser)
    {
        auto* peer = chooser.getPeer();
        auto* focused = juce::Component::getCurrentlyFocusedComponent();

        if (peer == nullptr || ! peer->isFocused() || ! (focused == &chooser || chooser.isParentOf (focused)))
            return false;

        return chooser.getNameBox() == nullptr || focused == chooser.getNameBox();
    }

    /** Set where a window manager runs: the chooser is left through the display, as a user
        leaves it (the manager's close request, keys the manager hears first). */
    static inline bool leaveThroughDisplay = false;

    static void leave (FileChooserWindow& chooser, ChooserLeave way)
    {
        if (leaveThroughDisplay)
        {
            switch (way)
            {
                case ChooserLeave::windowManagerClose:
                    askWindowToClose ((unsigned long) (juce::pointer_sized_uint) chooser.getWindowHandle());
                    break;
                case ChooserLeave::altF4:
                    pressKeysOnDisplay ("alt+F4");
                    break;
                case ChooserLeave::escapeAtOnce:
                    pressKeysOnDisplay ("Escape");
                    break;
            }

            return;
        }

        switch (way)
        {
            case ChooserLeave::windowManagerClose:
                Fixture::pressCloseButton (chooser);
                break;
            case ChooserLeave::altF4:
                Fixture::press (juce::KeyPress (juce::KeyPress::F4Key, juce::ModifierKeys::altModifier, 0));
                break;
            case ChooserLeave::escapeAtOnce:
                Fixture::press (juce::KeyPress (juce::KeyPress::escapeKey));
                break;
        }
    }

    /** What the user saw when the chooser opened and what became of it after they left it. */
    struct Left
    {
        bool opened = false, heldKeyboard = false, gone = false;
        juce::String title, errors;
    };

    /** Runs open (which shows a chooser and returns once it has closed) while a hand leaves the
        chooser the moment it shows, the given way. */
    static Left leaveChooser (ChooserLeave way, const std::function<void()>& open)
    {
        Left left;
        StderrCapture errors;
        UserScript user;
        // No click first: the keys reach it on their own (a busy machine may take a moment).
        user.waitUntil ("the chooser", [] { return chooserOnTop() != nullptr; })
            .then ("a look at it", [&left]
            {
                left.opened = true;
                left.title = chooserOnTop()->getName();
            })
            .waitUntil ("the chooser with the keys", [] { return chooserOnTop() != nullptr && holdsKeyboard (*chooserOnTop()); })
            .then (describe (way), [&left, way]
            {
                left.heldKeyboard = true;
                leave (*chooserOnTop(), way);
            })
            .waitUntil ("the chooser gone", [] { return chooserOnTop() == nullptr; });
        user.start (30000);
        open();
        left.gone = user.finish() && Fixture::findWindow (left.title) == nullptr;
        left.errors = errors.stop();
        return left;
    }
};
