#include "screens/vanta/EditorMessages.h"

#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "device/AppState.h"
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
            live().add (this);
        }

        ~MessageClosed() override
        {
            live().removeFirstMatchingValue (this);
        }

        /** The one that hears the message's end, or null. */
        static MessageClosed* of (juce::Component& message)
        {
            for (auto* closed : live())
                if (closed->window == &message)
                    return closed;

            return nullptr;
        }

        /** The editor goes: it hears nothing more, and whoever keeps the message now is told
            of its end instead. */
        void handOver (std::function<void()> ended)
        {
            editor.reset();
            whenEnded = std::move (ended);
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
            else if (whenEnded)
                whenEnded();
        }

    private:
        static juce::Array<MessageClosed*>& live()
        {
            static juce::Array<MessageClosed*> closings;
            return closings;
        }

        juce::Component::SafePointer<VeldmarkDialogWindow> window;
        std::unique_ptr<juce::ModalComponentManager::Callback> editor;
        std::function<void()> whenEnded;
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

    void outlive (juce::Component& editor, std::unique_ptr<juce::Component> message)
    {
        if (message == nullptr || ! message->isCurrentlyModal (false))
            return;

        auto* closed = MessageClosed::of (*message);
        auto* main = findMainComponent (&editor);

        // The program closing, or the unit gone (the idle view follows): it goes with the editor.
        if (closed == nullptr || main == nullptr || isQuitting() || ShellState::currentViewIndex == MainComponent::idleView)
        {
            message->exitModalState (-1);
            return;
        }

        closed->handOver ([safeMain = juce::Component::SafePointer<MainComponent> (main), window = message.get()]
        {
            if (safeMain != nullptr)
                safeMain->getKeptMessages().forget (window);
        });

        main->getKeptMessages().keep (std::move (message), *main);
    }
}
