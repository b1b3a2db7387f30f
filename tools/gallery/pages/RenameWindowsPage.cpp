// The rename window, the scaled rename and replace prompts and the alert
// layouts; the prompts and alerts follow the page's UI scale as the program's do.

#include "gallery/GalleryRegistry.h"
#include "ui/CorvaneAlertWindow.h"
#include "ui/DialogScale.h"
#include "ui/RenameDialogComponent.h"
#include "ui/RenameWindow.h"
#include "ui/ReplaceDialogComponent.h"

namespace
{
    // Shows the rename window, two prompts and three alerts at once, backed by a real file in a
    // temporary folder. The prompts and alerts pass through rescale() before place(), because the
    // positions of later windows and the page size are worked out from their scaled sizes. The
    // rename window keeps the size it was built with. The folder is made by the constructor and
    // deleted with its contents by the destructor.
    template <typename Window>
    void rescale (Window& window, float uiScale)
    {
        const auto scale = dialogScaleFor (uiScale);
        window.mScale = scale;
        // The cast drops the fraction: a base side of 455 at a scale of 1.5 gives 682, not 682.5.
        window.setSize ((int) ((float) Window::baseWidth * scale), (int) ((float) Window::baseHeight * scale));
        // JUCE calls resized() from setSize() only when the size really changes. The direct call
        // lays the children out for the new scale even when the size stays the same.
        window.resized();
    }

    class RenameWindowsPage : public juce::Component
    {
    public:
        explicit RenameWindowsPage (float scale)
        {
            folder.createDirectory();
            // Gives the replace prompt the path of a file that exists; its content does not
            // matter.
            folder.getChildFile ("Lead 5.cvn").replaceWithText ("x");

            renameWindow = std::make_unique<RenameWindow> ("Amber", result, juce::StringArray { "Amber" }, 58);
            renameWindow->hideHelpPanel();
            renameWindow->hideSocialButtons();
            place (*renameWindow, 20, 20);

            renamePrompt = std::make_unique<RenameDialogComponent> ("Room#1", result, juce::StringArray { "Room 1" },
                                                                    58, true);
            rescale (*renamePrompt, scale);
            place (*renamePrompt, 660, 20);

            replacePrompt = std::make_unique<ReplaceDialogComponent> (folder.getChildFile ("Lead 5.cvn")
                                                                          .getFullPathName(), result);
            rescale (*replacePrompt, scale);
            replacePrompt->mReplaceToggle.setToggleState (true, juce::sendNotificationSync);
            // The 40 is the top margin of 20 plus a gap of 20 below the rename prompt, so the
            // prompt above must have its final height by now.
            place (*replacePrompt, 660, 40 + renamePrompt->getHeight());

            int y = 500;

            for (int layout = 0; layout < 3; ++layout)
            {
                auto alert = std::make_unique<CorvaneAlertWindow> ("Alert",
                                                                   layout == 0 ? "This operation is not permitted!"
                                                                               : "Erase the selected slots?",
                                                                   layout);
                rescale (*alert, scale);
                // All three alerts share one row, each a window's width and a gap of 20 further
                // right. Layout 0 starts at 20.
                place (*alert, 20 + layout * (alert->getWidth() + 20), y);
                alerts.push_back (std::move (alert));
            }

            // Either the last alert or the replace prompt can reach furthest right, depending on
            // the scale, so the wider one decides.
            setSize (juce::jmax (alerts.back()->getRight(), replacePrompt->getRight()) + 20,
                     y + alerts.front()->getHeight() + 20);
        }

        ~RenameWindowsPage() override
        {
            folder.deleteRecursively();
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xFF2B2D31));
        }

    private:
        void place (juce::Component& window, int x, int y)
        {
            window.removeFromDesktop();
            window.setTopLeftPosition (x, y);
            addAndMakeVisible (window);
        }

        // Picks a name not yet in use, so the recursive delete in the destructor removes only what
        // this page created. Nothing is on disk until the constructor creates the folder.
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("gallery-replace", {}, false);
        // Handed to the rename window and to both prompts, and declared before them so that it
        // outlives them.
        juce::String result;
        std::unique_ptr<RenameWindow> renameWindow;
        std::unique_ptr<RenameDialogComponent> renamePrompt;
        std::unique_ptr<ReplaceDialogComponent> replacePrompt;
        std::vector<std::unique_ptr<CorvaneAlertWindow>> alerts;
    };

    const bool registered = GalleryRegistry::add ("rename-windows", [] (float scale)
    {
        return std::unique_ptr<juce::Component> (std::make_unique<RenameWindowsPage> (scale));
    });
}
