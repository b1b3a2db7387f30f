#pragma once

#include "device/AppState.h"
#include "device/MainTraitement.h"

#include <cstdlib>

/** A controller over a scratch data folder for as long as a page is built. */
class ScratchController
{
public:
    ScratchController()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("corvane-gallery-" + juce::String (juce::Time::currentTimeMillis()));
        folder.createDirectory();
        ::setenv ("CORVANE_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
        createMainTraitement();
    }

    ~ScratchController()
    {
        deleteMainTraitement();
        clearQuittingForTests();
        folder.deleteRecursively();
    }

    MainTraitement& get() { return *MainTraitement::getInstance(); }

private:
    juce::File folder;
};
