#include "screens/vanta/EditorMessages.h"

#include "ui/VeldmarkMessageWindow.h"

namespace
{
    /** Run without a loop of its own, the message hands the keyboard back as it goes, however
        it was answered (OK, Return, Escape or the window manager's close), then tells the editor. */
    class MessageClosed : public juce::ModalComponentManager::Callback
    {
    public:
        MessageClosed (VeldmarkDialogWindow& windowToUse, juce::ModalComponentManager::Callback* editorCallback)
            : window (&windowToUse), editor (editorCallback)
        {
        }

        void modalStateFinished (int result) override
        {
            // Deleted before its modal state ended: the editor let it go itself (a new message
            // replaced it, or the editor went), and is told nothing, or it would let go of the
            // message now shown.
            if (window == nullptr)
                return;

            // -1: ended by the editor as it goes, and the message goes with it.
            if (result != -1)
            {
                window->setVisible (false);
                window->returnFocusToOwner();
            }

            if (editor != nullptr)
                editor->modalStateFinished (result);
        }

    private:
        juce::Component::SafePointer<VeldmarkDialogWindow> window;
        std::unique_ptr<juce::ModalComponentManager::Callback> editor;
    };
}

namespace EditorMessages
{
    std::unique_ptr<VeldmarkMessageWindow> make (const juce::String& name, const juce::String& title,
                                                 const juce::String& message, juce::Justification justification)
    {
        auto window = std::make_unique<VeldmarkMessageWindow> (name, title, message, justification);
        window->hideSocialButtons();
        window->hideHelpPanel();
        return window;
    }

    std::unique_ptr<juce::Component> showModal (juce::Component& editor, const juce::String& name, const juce::String& title,
                                                const juce::String& message, juce::ModalComponentManager::Callback* callback)
    {
        auto window = make (name, title, message, juce::Justification::horizontallyJustified);
        window->setOneButton ("OK");

        // A window of its own on the desktop, as every message of the program: the window
        // manager's close answers it as OK does, and never reaches the main window under it.
        // Its keys come as it shows, where they may (WindowFront): a message the editor shows on
        // its own, as a download fails, leaves another program's keys where they are.
        window->showCentred (&editor);
        window->enterModalState (! WindowFront::isWaitingForUser (*window), new MessageClosed (*window, callback), false);
        return window;
    }
}
