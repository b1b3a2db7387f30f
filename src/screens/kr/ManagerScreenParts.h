#pragma once

#include "ui/ResizableEditor.h"

class VeldmarkMessageWindow;

/** What the KR-404 memory and preset managers share: their background, their labels,
    their welcome window and the word they leave when the unit stops a queue. */
namespace ManagerScreenParts
{
    /** White, the wide background at the scale, the white framed panel and the white title. */
    void paintBackground (juce::Graphics& g, const ResizableEditor& screen, const juce::String& title);

    /** A centred, read-only label with white text on a transparent background, added to parent. */
    void addLabel (juce::Component& parent, juce::Label& label, const char* name, const juce::String& text);

    /** The action label's white text on nothing. */
    void makeActionLabel (juce::Label& label);

    /** An image component showing an embedded picture, added to parent. */
    void addImage (juce::Component& parent, juce::ImageComponent& image, const char* name, const char* resource);

    /** After the welcome window closed (not by the screen, -1): hidden, and with its
        "Don't Show again" toggle on the setting becomes 0 and the configuration is saved. */
    void finishWelcome (std::unique_ptr<VeldmarkMessageWindow>& window, int result, uint8_t& showSetting);
}
