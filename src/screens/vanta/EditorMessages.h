#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VeldmarkMessageWindow;

/** The message windows both Vanta-family editors open over themselves. */
namespace EditorMessages
{
    /** A message window without the social buttons and the help panel. */
    std::unique_ptr<VeldmarkMessageWindow> make (const juce::String& name, const juce::String& title,
                                                 const juce::String& message, juce::Justification justification);

    /** A one-button message centred on the editor, modal with the callback; the editor keeps it. */
    std::unique_ptr<juce::Component> showModal (juce::Component& editor, const juce::String& name, const juce::String& title,
                                                const juce::String& message, juce::ModalComponentManager::Callback* callback);
}
