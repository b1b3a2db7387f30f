/*
 * Fetches named embedded pictures and puts them on prompt buttons or behind a prompt; each request
 * also gives a size and colour for a drawn substitute.
 */
#include "ui/PromptPictures.h"

#include "ui/EmbeddedArt.h"

namespace PromptPictures
{
    void setButtonImages (juce::ImageButton& button, const char* normalName, const char* pressedName,
                          int width, int height, const juce::String& caption, bool resizeToImage)
    {
        const juce::Colour face (65, 19, 133);
        // The purple face and the caption matter when a picture is missing; the pressed substitute
        // gets a darker face, so a press still shows.
        const auto normal = EmbeddedArt::getImageOr (normalName, width, height, face, caption);
        const auto pressed = EmbeddedArt::getImageOr (pressedName, width, height, face.darker (0.5f), caption);

        button.setImages (resizeToImage, true, true,
                          normal, 1.0f, juce::Colours::transparentBlack,
                          normal, 1.0f, juce::Colours::transparentBlack,
                          pressed, 1.0f, juce::Colours::transparentBlack);
    }

    void drawBackground (juce::Graphics& g, juce::Rectangle<int> area)
    {
        const auto background = EmbeddedArt::getImageOr ("background_empty_grey_png", backgroundWidth,
                                                         backgroundHeight, juce::Colour (0xffe4e4e8));
        // The 700 by 300 region is stretched to the area, so its proportions change in a 500 by
        // 220 prompt.
        g.drawImage (background, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 100, 100, 700, 300);
    }

    void drawFrame (juce::Graphics& g, juce::Rectangle<int> area)
    {
        g.fillAll (juce::Colours::white);
        drawBackground (g, area);
        g.drawRect (area, 1);
    }
}
