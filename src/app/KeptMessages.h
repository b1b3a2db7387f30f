#pragma once

#include "app/UnitWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** Messages whose screen went while they were up, kept by the shell: a preset the arcade loaded
    turns the unit, and the program, to the editor at once, and what the arcade had to say about
    that preset must still reach the user. Each stays until the user answers it or its unit goes,
    centred on the program's window as the new screen gives that window its size (unless the user
    has moved it); those still up when the shell goes end with it. */
class KeptMessages : private juce::ComponentListener
{
public:
    KeptMessages() = default;
    ~KeptMessages() override;

    /** Takes a message that is up (modal, without a loop of its own) over the program's window
        of shell; with no unit linked it ends it at once instead. Its answer is the caller's to
        hear: it then calls forget. */
    void keep (std::unique_ptr<juce::Component> message, juce::Component& shell);
    /** Lets go of a message (answered); nothing for one not kept. */
    void forget (juce::Component* message);

    int size() const noexcept      { return (int) kept.size(); }

    /** The exit code of a kept message ended because its unit went or another took its place. */
    static constexpr int unitChangeExitCode = -1;

private:
    struct Kept
    {
        std::unique_ptr<juce::Component> window;
        std::unique_ptr<UnitWatch> watch;
        juce::Rectangle<int> placed;
    };

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component& component) override;

    std::vector<Kept> kept;
    juce::Component::SafePointer<juce::Component> programWindow;

    JUCE_DECLARE_NON_COPYABLE (KeptMessages)
};
