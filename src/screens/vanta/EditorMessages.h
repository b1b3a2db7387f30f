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

    /** A one-button message in a window of its own, centred on the editor and modal without a
        loop; the callback hears its end (-1 when the editor ended it). The editor keeps it, and
        ends its modal state with -1 before it lets it go. */
    std::unique_ptr<juce::Component> showModal (juce::Component& editor, const juce::String& name, const juce::String& title,
                                                const juce::String& message, juce::ModalComponentManager::Callback* callback);

    /** For an editor that goes while its message (of showModal) is still up: a preset it loaded
        has turned the unit, and the program, to the other editor. The message stays for the user
        (the shell keeps it) until it is answered or its unit goes; the editor hears nothing more
        of it. As the program closes, or with the unit gone, it ends (-1) as the editor's own. */
    void outlive (juce::Component& editor, std::unique_ptr<juce::Component> message);
}
