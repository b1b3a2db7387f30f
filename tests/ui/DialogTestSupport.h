#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/DialogRunner.h"

#include <functional>

namespace juce
{
    /** Readable failures for lists of texts. */
    inline void PrintTo (const StringArray& texts, std::ostream* os)
    {
        *os << "[" << texts.joinIntoString ("|").toStdString() << "]";
    }
}

namespace DialogTestSupport
{
    /** Exit code given when a scripted window failed to close by itself. */
    constexpr int timedOut = -999;

    /** Every component below the root (the root included) of type T. */
    template <typename T>
    juce::Array<T*> findAll (juce::Component& root)
    {
        juce::Array<T*> found;

        if (auto* match = dynamic_cast<T*> (&root))
            found.add (match);

        for (auto* child : root.getChildren())
            found.addArray (findAll<T> (*child));

        return found;
    }

    /** The button below the root showing that text (or named so); null when none. */
    inline juce::Button* findButton (juce::Component& root, const juce::String& text)
    {
        for (auto* button : findAll<juce::Button> (root))
            if (button->getButtonText() == text || button->getName() == text)
                return button;

        return nullptr;
    }

    /** Clicks the enabled, showing button that has this key as its shortcut, as
        the key would; false when no button takes the key. */
    inline bool pressShortcut (juce::Component& root, int keyCode)
    {
        for (auto* button : findAll<juce::Button> (root))
        {
            if (button->isRegisteredForShortcut (juce::KeyPress (keyCode)) && button->isShowing())
            {
                if (button->isEnabled())
                    button->triggerClick();

                return true;
            }
        }

        return false;
    }

    /** Runs the window through the dialog runner with the action driving it from
        inside its modal loop; a window that never closes gives timedOut. */
    inline int runScripted (juce::Component& window, std::function<void (juce::Component&)> action)
    {
        juce::Component::SafePointer<juce::Component> safeWindow (&window);
        juce::Timer::callAfterDelay (5000, [safeWindow]
        {
            if (safeWindow != nullptr && safeWindow->isCurrentlyModal())
                safeWindow->exitModalState (timedOut);
        });

        DialogRunner::scriptAction (std::move (action));
        return DialogRunner::runModal (window);
    }

    /** Lets posted messages (clicks, async notifications) arrive. */
    inline void pumpMessages (int milliseconds = 50)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }
}
