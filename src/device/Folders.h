#pragma once

#include <juce_core/juce_core.h>

/** The maker folder: $CORVANE_DATA_DIR when set, otherwise
    ${XDG_DATA_HOME:-$HOME/.local/share}/Veldmark Audio Engineering. */
juce::File getMakerFolder();

/** The program's own folder inside the maker folder. */
juce::File getProgramFolder();

/** Creates the folder when it is not a directory yet; false when that fails. */
bool ensureDirectory (const juce::File& folder);
