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
        const auto centre = editor.getLocalBounds().getCentre();
        window->setCentrePosition (centre);

        // At the smaller UI scales the editor is shorter than the message: drawn smaller, the
        // whole message and its button stay inside it.
        const auto room = editor.getLocalBounds().reduced (4);
        const auto fit = juce::jmin (1.0f, (float) room.getWidth() / (float) juce::jmax (1, window->getWidth()),
                                     (float) room.getHeight() / (float) juce::jmax (1, window->getHeight()));

        if (fit < 1.0f)
            window->setTransform (juce::AffineTransform::scale (fit, fit, (float) centre.x, (float) centre.y));

        window->setVisible (true);
        window->enterModalState (editor.isShowing() && WindowFront::mayTakeKeys (editor), callback, false);
        return window;
    }
}
