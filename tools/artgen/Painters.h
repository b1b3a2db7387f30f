#pragma once

#include "PictureSpec.h"

/** Painters by family; each draws one frame of a picture into the given area. Returns false
    for a style it does not know, so that the dispatcher can try the next family. */
bool paintControl (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> area);
bool paintScene (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> area);
bool paintStripFrame (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> area, int frame);
bool paintEditorScene (juce::Graphics& g, const PictureSpec& picture, juce::Rectangle<float> area);

/** The part of a file icon's picture that the icon may draw in. */
juce::Rectangle<float> fileIconArea (const PictureSpec& picture, juce::Rectangle<float> area);
