#pragma once

#include <juce_core/juce_core.h>

/** The program's version, four numbers, and the same joined by dots. */
extern int gProgramVersion[4];
extern juce::String gProgramVersionText;

/** Fills the globals above from the version compiled into the program. */
void readFileVersion();
