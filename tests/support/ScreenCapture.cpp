// The display's own pixels are read through the library's connection to the display.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "support/ScreenCapture.h"

#include <cstdlib>

// Copies the area from the root window pixel by pixel into an RGB image; the coordinates are the
// display's own pixels, counted from the root window's corner.
juce::Image captureScreen (juce::Rectangle<int> screenArea)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr || screenArea.isEmpty())
        return {};

    auto& x = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // Makes the server process the requests already sent on this connection, so their drawing is
    // in the pixels read next.
    x.xSync (display, False);
    const auto root = x.xRootWindow (display, x.xDefaultScreen (display));
    auto* image = x.xGetImage (display, root, screenArea.getX(), screenArea.getY(), (unsigned int) screenArea.getWidth(),
                               (unsigned int) screenArea.getHeight(), AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    juce::Image result (juce::Image::RGB, screenArea.getWidth(), screenArea.getHeight(), false);

    for (int py = 0; py < screenArea.getHeight(); ++py)
    {
        for (int px = 0; px < screenArea.getWidth(); ++px)
        {
            const auto pixel = XGetPixel (image, px, py);
            // The shifts expect red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
            // 0x336699 gives 0x33, 0x66 and 0x99.
            result.setPixelAt (px, py, juce::Colour ((juce::uint8) ((pixel & image->red_mask) >> 16),
                                                     (juce::uint8) ((pixel & image->green_mask) >> 8),
                                                     (juce::uint8) (pixel & image->blue_mask)));
        }
    }

    x.xDestroyImage (image);
    return result;
}

float shareOfMatchingPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    // A null image or a difference in size counts as no match, which also keeps the division at
    // the end from a zero pixel count.
    if (! a.isValid() || a.getBounds() != b.getBounds())
        return 0.0f;

    int matching = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);

            // All three channels must be close: at tolerance 8, reds of 100 and 108 match, 100 and
            // 109 do not.
            if (std::abs (p.getRed() - q.getRed()) <= tolerance && std::abs (p.getGreen() - q.getGreen()) <= tolerance
                && std::abs (p.getBlue() - q.getBlue()) <= tolerance)
                ++matching;
        }
    }

    return (float) matching / (float) (a.getWidth() * a.getHeight());
}
