#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class MainTraitement;

/** The unit last linked in its update mode, and how far its firmware got. While that unit
    is away, the idle view says what became of its update rather than only waiting. The
    shell's supervisor keeps one; message thread only. */
class UpdateModeWatch
{
public:
    /** Looks at the linked unit and the view shown; once per supervisor tick. */
    void follow (const MainTraitement& controller, juce::Component* view);

    /** What the idle view says while no unit is ready: waiting unless the link of the unit in
        its update mode was lost and it has not linked again. */
    juce::String waitingText (const MainTraitement& controller, const juce::String& waiting) const;

    /** What is said of a unit of that model that went in its update mode: before its firmware
        was written to it, or while it was. */
    static juce::String leftText (int model, bool whileWriting);

    /** The one the shell keeps (a new main component starts it afresh). */
    static UpdateModeWatch& forShell();

private:
    struct Unit
    {
        juce::String serial;
        int model = 0;
        int losses = 0;         // the controller's count of lost links when it was seen
        bool writing = false;   // a firmware was on its way to it
        bool written = false;   // the whole firmware went to it: it restarts by itself
    };

    std::optional<Unit> unit;
};
