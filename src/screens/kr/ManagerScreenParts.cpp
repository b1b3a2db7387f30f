/*
 * Provides painting and widget set-up for the manager screens as free functions that keep no state
 * of their own. Painting takes its scale from the screen passed in, whereas the label and picture
 * helpers set no bounds, so the caller's layout has to place those children. The caller also keeps
 * owning them; the parent just shows them.
 */
#include "screens/kr/ManagerScreenParts.h"
#include "screens/ManagerScreens.h"

#include "device/MainTraitement.h"
#include "ui/UiResources.h"
#include "ui/VeldmarkMessageWindow.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

namespace ManagerScreenParts
{
    void paintBackground (juce::Graphics& g, const ResizableEditor& screen, const juce::String& title)
    {
        const float scale = screen.mScale;
        // The background is drawn at its own size times the scale from the top left corner, so
        // this white shows wherever the window reaches beyond it. Panel and title follow so that
        // they lie on top.
        g.fillAll (juce::Colours::white);
        const auto background = UiResources::getImage ("background_empty_wide_png");
        g.drawImage (background, 0, 0, juce::roundToInt (background.getWidth() * scale),
                     juce::roundToInt (background.getHeight() * scale), 0, 0, background.getWidth(), background.getHeight());
        const juce::Rectangle<int> panel (screen.scaled (146), screen.scaled (249), screen.scaled (441), screen.scaled (332));
        g.setColour (juce::Colours::white);
        g.fillRect (panel);
        g.setColour (juce::Colours::black);
        g.drawRect (panel, 1);
        g.setColour (juce::Colours::white);
        g.setFont (UiResources::getFont (UiResources::boldItalicTypeface, 36.0f * scale));
        g.drawSingleLineText (title, juce::roundToInt (120 * scale), juce::roundToInt (120 * scale));
    }

    void addLabel (juce::Component& parent, juce::Label& label, const char* name, const juce::String& text)
    {
        label.setName (name);
        // No notification, so filling in the text runs no listener.
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setEditable (false);
        // On the dark brushed background black could hardly be read.
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        parent.addAndMakeVisible (label);
    }

    void makeActionLabel (juce::Label& label)
    {
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentWhite);
        label.setColour (juce::Label::outlineColourId, juce::Colours::transparentWhite);
        // Text too wide for the label may be squeezed to 85 % of its width before it is cut short.
        label.setMinimumHorizontalScale (0.85f);
    }

    void addImage (juce::Component& parent, juce::ImageComponent& image, const char* name, const char* resource)
    {
        image.setName (name);
        image.setImage (UiResources::getImage (resource));
        parent.addAndMakeVisible (image);
    }

    void finishWelcome (std::unique_ptr<VeldmarkMessageWindow>& window, int result, uint8_t& showSetting)
    {
        // Without a window there is no toggle to read, so the setting stays untouched.
        if (result == -1 || window == nullptr)
            return;

        ManagerScreens::finishWelcome (window, showSetting);
    }
}
