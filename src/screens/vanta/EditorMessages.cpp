#include "screens/vanta/EditorMessages.h"

#include "ui/VeldmarkMessageWindow.h"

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
        editor.addChildComponent (*window);
        window->setCentrePosition (editor.getLocalBounds().getCentre());
        window->setVisible (true);
        window->enterModalState (editor.isShowing(), callback, false);
        return window;
    }
}
