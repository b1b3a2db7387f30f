#include "device/ProgramVersion.h"

int gProgramVersion[4] = { 3, 2, 0, 0 };
juce::String gProgramVersionText { "3.2.0" };

void readFileVersion()
{
    // The version is the build's own project version; there is no resource
    // to fail reading, so the "3.2.0" fallback is never needed here.
    gProgramVersion[0] = CORVANE_VERSION_MAJOR;
    gProgramVersion[1] = CORVANE_VERSION_MINOR;
    gProgramVersion[2] = CORVANE_VERSION_PATCH;
    gProgramVersion[3] = CORVANE_VERSION_TWEAK;

    gProgramVersionText = juce::String (gProgramVersion[0]) + "." + juce::String (gProgramVersion[1]) + "."
                        + juce::String (gProgramVersion[2]) + "." + juce::String (gProgramVersion[3]);
}
