// The framed message windows of the dialog family, each as the user sees it.

#include "gallery/GalleryRegistry.h"
#include "ui/CheckInternetWindow.h"
#include "ui/FactoryResetConfirmationWindow.h"
#include "ui/VeldmarkMessageWindow.h"
#include "ui/VeldmarkYesNoMessageWindow.h"
#include "ui/VeldmarkYesNoMessageWindowLongButtons.h"

namespace
{
    // Shows seven dialog windows side by side in a grid three columns wide, as children of one
    // component instead of separate windows on the desktop. The constructor builds each window,
    // finishes its set-up and hands it to add(), which picks the cell from the number of windows
    // already held and keeps the window alive. The page takes its own size last, from the final
    // count. The static at the end gives the registry a function that builds the page on request.
    class MessageWindowsPage : public juce::Component
    {
    public:
        MessageWindowsPage()
        {
            auto message = std::make_unique<VeldmarkMessageWindow> ("Message", "Update available",
                                                                    "A new version of the program is ready.\n"
                                                                    "Do you want to download it now?",
                                                                    juce::Justification::centred);
            message->setThreeButtons ("Later", "Details", "Download");
            message->addDontShowAgainToggle();
            message->addProgressBar (progress);
            // The move leaves message null, so buttons, toggle and progress bar all have to be set
            // before this call.
            add (std::move (message));

            auto withEditor = std::make_unique<VeldmarkMessageWindow> ("Name", "Save the preset", "Preset name:",
                                                                       juce::Justification::centred);
            withEditor->setTwoButtons ("Cancel", "Save");
            withEditor->addTextEditor ("Name", "Lead 5");
            add (std::move (withEditor));

            add (std::make_unique<VeldmarkYesNoMessageWindow> ("Question", "Erase", "Erase all user cabinets?",
                                                               "No", "Yes"));
            add (std::make_unique<VeldmarkYesNoMessageWindowLongButtons> ("Question", "Firmware",
                                                                          "A new firmware is available.",
                                                                          "Remind me later", "Update now"));
            add (std::make_unique<CheckInternetWindow> (1));
            add (std::make_unique<FactoryResetConfirmationWindow> ("Corvane KR-404 - Stage unit"));

            // A file already there, deep in folders with long names and blanks.
            auto overwrite = std::make_unique<VeldmarkYesNoMessageWindow> (
                "File already exists", "File already exists",
                "There's already a file called: /home/someone/Veldmark Audio Engineering/Presets/"
                "Live sets for the December studio sessions/CorvaneDuzudeReleaseCandidatesOfTheDecemberSessions/Lead 5.cvn"
                "\n\nAre you sure you want to overwrite it?",
                "Cancel", "Overwrite");
            overwrite->keepPathsWhole();
            add (std::move (overwrite));

            // Adding 2 before dividing rounds up to whole rows: seven windows give (7 + 2) / 3 =
            // 3, which makes the page 1916 wide and 1445 high.
            const int rows = ((int) windows.size() + 2) / 3;
            setSize (3 * (cellWidth + gap) + gap, rows * (cellHeight + gap) + gap);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xFF2B2D31));
        }

    private:
        static constexpr int cellWidth = 612, cellHeight = 455, gap = 20;

        // Takes ownership and fills the grid from left to right, then downwards. The seventh
        // window has index 6, so it lands in column 0 of row 2, at x 20 and y 970.
        void add (std::unique_ptr<VeldmarkDialogWindow> window)
        {
            const auto index = (int) windows.size();
            // Off the desktop first, so that the position set next counts from the page's corner
            // and not from the screen's.
            window->removeFromDesktop();
            window->setTopLeftPosition (gap + (index % 3) * (cellWidth + gap), gap + (index / 3) * (cellHeight + gap));
            // A JUCE parent does not own its children; the vector below does that.
            addAndMakeVisible (*window);
            windows.push_back (std::move (window));
        }

        // Declared before windows, so it is destroyed after them and stays valid for the message
        // window that was given it.
        double progress = 0.4;
        std::vector<std::unique_ptr<VeldmarkDialogWindow>> windows;
    };

    const bool registered = GalleryRegistry::add ("message-windows", [] (float)
    {
        return std::unique_ptr<juce::Component> (std::make_unique<MessageWindowsPage>());
    });
}
