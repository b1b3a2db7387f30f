// The firmware update screen and the update and backup windows in their states.

#include "gallery/GalleryRegistry.h"
#include "gallery/ScratchController.h"
#include "app/BackupAndMigrateStep1Window.h"
#include "app/UpdateWindow.h"
#include "device/FirmwarePackages.h"
#include "screens/CorvaneUpdateComponent.h"
#include "web/DownloadUpdateThread.h"

namespace
{
    /** Components side by side in a grid of cells of one size, on a dark ground. */
    class GridPage : public juce::Component
    {
    public:
        // The column count must be above zero, because add divides by it and takes a remainder
        // with it.
        GridPage (int cellW, int cellH, int columnCount) : cellWidth (cellW), cellHeight (cellH), columns (columnCount) {}

        // Takes ownership of the item, puts it in the next cell from left to right and grows the
        // page to fit. The item keeps its own size, so one larger than a cell would run into its
        // neighbours. With cells of 740 x 480 in two columns, the third item has index 2 and lands
        // at x = 20, y = 20 + 500 = 520.
        void add (std::unique_ptr<juce::Component> item)
        {
            const auto index = (int) items.size();
            item->setTopLeftPosition (gap + (index % columns) * (cellWidth + gap), gap + (index / columns) * (cellHeight + gap));
            addAndMakeVisible (*item);
            // The move comes last because it leaves item null, and the lines above still
            // dereference it.
            items.push_back (std::move (item));
            // Adding columns - 1 rounds the division up, so a part-filled row counts: three items
            // in two columns give (3 + 1) / 2 = 2 rows.
            const int rows = ((int) items.size() + columns - 1) / columns;
            // Until the first row is full the width follows the number of items, then it stays at
            // the column count. Three cells of 740 x 480 in two columns give 2 * 760 + 20 = 1540
            // by 2 * 500 + 20 = 1020.
            setSize (juce::jmin ((int) items.size(), columns) * (cellWidth + gap) + gap, rows * (cellHeight + gap) + gap);
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF2B2D31)); }

    private:
        static constexpr int gap = 20;
        const int cellWidth, cellHeight, columns;
        std::vector<std::unique_ptr<juce::Component>> items;
    };

    // Sets the unit that later screens and windows will find in the controller. The state stays
    // until the next call, so the order of calls in the builders decides what each picture shows.
    // Only elements 2 and 3 of the version are written, each cut to one byte.
    void describeUnit (MainTraitement& c, int productType, int major, int minor)
    {
        c.selectUnit ("0047-1123", productType, "Stage Rig", "/dev/none");
        c.mFirmwareVersion[2] = (uint8_t) major;
        c.mFirmwareVersion[3] = (uint8_t) minor;
    }

    // The screen's constructor takes no arguments, so the unit has to be described in the
    // controller before it is built. Stopping the timer then keeps later ticks from changing the
    // picture.
    std::unique_ptr<juce::Component> screenFor (MainTraitement& c, int productType, int major, int minor)
    {
        describeUnit (c, productType, major, minor);
        auto screen = std::make_unique<CorvaneUpdateComponent>();
        screen->stopTimer();
        return screen;
    }

    // The steps must keep their order: each screen is built against the files present at that
    // moment, and the package files are added between them. Moving a file write above an earlier
    // screen would change that screen's state.
    std::unique_ptr<juce::Component> buildScreens (float)
    {
        // The controller is a local object and ends when this function returns, while the screens
        // live on in the page. All that needs the controller must therefore be done before the
        // return.
        ScratchController scratch;
        auto& c = scratch.get();
        auto page = std::make_unique<GridPage> (740, 480, 2);

        // Waiting: no package fits.
        page->add (screenFor (c, 3, 3, 12));

        // Ready: a Vanta package, with the warnings.
        c.mBinariesFolder.createDirectory();
        const uint8_t image[60] {};
        // The package is made for product type 3 and version 3.14, which agrees with its file name
        // and is newer than the 3.12 given to the screen below. Its payload is 60 zero bytes.
        const auto package = FirmwarePackages::makePackage (3, { 3, 14 }, image, sizeof (image));
        c.mBinariesFolder.getChildFile ("Corvane_Vanta_3_14.kfu").replaceWithData (package.getData(), package.getSize());
        page->add (screenFor (c, 3, 3, 12));

        // Ready: a KR-404 without firmware (no installed line, no warnings).
        c.mBinariesFolder.getChildFile ("Corvane_KR404_v3_10.kfa").replaceWithText ("a");
        c.mBinariesFolder.getChildFile ("Corvane_KR404_v3_10.kfb").replaceWithText ("b");
        // Product type 1 is chosen here while the package of the previous step still lies in the
        // same folder, next to the two new files.
        page->add (screenFor (c, 1, 255, 255));
        return page;
    }

    // Builds a window for the given mode, with the second argument false for mode 4 alone. It is
    // taken off the desktop so that it can become a child of the grid. The concrete type is
    // returned so that callers can still set the window's own members before handing it over.
    std::unique_ptr<UpdateWindow> updateWindow (int mode)
    {
        auto window = std::make_unique<UpdateWindow> (mode, mode != 4);
        window->removeFromDesktop();
        return window;
    }

    std::unique_ptr<juce::Component> buildUpdateWindows (float)
    {
        ScratchController scratch;
        auto& c = scratch.get();
        // This is a reference to an object that outlives the function, so the values set here stay
        // in force until they are cleared at the end.
        auto& updates = getDownloadUpdateThread();
        updates.firmwareItems[0].version = "3.25";
        updates.firmwareItems[0].description = "- Faster cabinet loading\n- New Arcade presets\n- Fixes in the tuner";
        updates.programItem.version = "3.3.0";
        updates.programItem.description = "- Faster downloads\n- The store remembers its filters";
        // Only the path is set. No installer is written there.
        updates.programItem.file = c.mBinariesFolder.getChildFile ("CorvaneDuzude-3.3.0.run");
        c.mPackageFirmwareMajor = 3;
        c.mPackageFirmwareMinor = 5;
        // Ten windows follow, so three columns give (10 + 2) / 3 = 4 rows.
        auto page = std::make_unique<GridPage> (612, 455, 3);

        // Offer.
        page->add (updateWindow (2));

        // Downloading.
        auto downloading = updateWindow (2);
        // The bar and its text are set separately and have to agree: 12.5 of 50.0 MB is 0.25.
        downloading->mProgress = 0.25;
        downloading->mChangeLogEditor.setSize (downloading->mChangeLogEditor.getWidth(), 116);   // as the download leaves it
        downloading->mProgressBar->setVisible (true);
        downloading->mProgressLabel.setText ("12.5 of 50.0 MB, about 20 s left", juce::dontSendNotification);
        downloading->mActionButton.setEnabled (false);
        downloading->mStartupToggle->setVisible (false);   // as the download's first tick leaves it
        downloading->mLaterButton.setEnabled (false);
        page->add (std::move (downloading));

        // Download error.
        auto failed = updateWindow (2);
        failed->mErrorLabel.setText ("Firmware download error. Please try again or contact support at "
                                     + juce::String (UpdateWindow::supportUrl), juce::dontSendNotification);
        failed->mStartupToggle->setVisible (false);
        page->add (std::move (failed));

        // A KR-404 waiting for its restart with "PROGRAM" held.
        describeUnit (c, 1, 3, 20);
        // Built after describeUnit has switched the controller to product type 1 and version 3.20.
        // That unit also stays selected for the windows built further down.
        auto program = updateWindow (3);
        // Calling the handler directly puts the window into the state that follows a click,
        // without an event. The timer is stopped afterwards, and not before, so that one started
        // by the handler is stopped as well.
        program->buttonClicked (&program->mActionButton);
        program->stopTimer();
        page->add (std::move (program));

        // The program's installer on the computer, with its path above the notes.
        page->add (updateWindow (1));

        // The installer deep in folders with long names and blanks: its path breaks only after a
        // "/" in the offer, in the error line once its folder could not be opened, and in the
        // message that follows.
        const auto deep = c.mBinariesFolder.getChildFile ("Veldmark Audio Engineering/Installers kept for the December sessions/"
                                                          "CorvaneDuzudeReleaseCandidatesOfTheDecemberStudioSessions/"
                                                          "CorvaneDuzude-3.3.0.run");
        // Replaces the short path only now, after the window above was built with it. The next
        // windows are built with the long one.
        updates.programItem.file = deep;
        page->add (updateWindow (1));

        auto notOpened = updateWindow (1);
        // The text names the parent directory and leaves out the installer's file name.
        notOpened->mErrorLabel.setText ("The folder could not be opened. The installer is in "
                                            + deep.getParentDirectory().getFullPathName(),
                                        juce::dontSendNotification);
        notOpened->mStartupToggle->setVisible (false);
        page->add (std::move (notOpened));

        auto whereItIs = UpdateWindow::createInstallerFolderMessage (deep);
        // Taken off the desktop for the same reason as in updateWindow, which this message does
        // not pass through.
        whereItIs->removeFromDesktop();
        page->add (std::move (whereItIs));

        page->add (updateWindow (4));
        page->add (updateWindow (5));
        // Empties the shared items once the last window is built, so that the invented versions
        // and notes do not reach pages built later.
        updates.firmwareItems = {};
        updates.programItem = {};
        return page;
    }

    // The window's constructor takes no step, so the step is written to the controller first. It
    // stays there until the next call sets another.
    std::unique_ptr<BackupAndMigrateStep1Window> backupWindow (MainTraitement& c, int step)
    {
        c.mMigrationStep = step;
        auto window = std::make_unique<BackupAndMigrateStep1Window>();
        window->removeFromDesktop();
        return window;
    }

    std::unique_ptr<juce::Component> buildBackupWindows (float)
    {
        ScratchController scratch;
        auto& c = scratch.get();
        describeUnit (c, 3, 3, 12);
        auto page = std::make_unique<GridPage> (612, 455, 3);

        page->add (backupWindow (c, 0));

        // Saving: the bar follows the backed-up slots, with the time left.
        auto saving = backupWindow (c, 0);
        // Set on the window after it was built at step 0, so the only difference from the previous
        // picture is what these lines change. Nothing is saved.
        saving->mProgress = 0.42;
        saving->mProgressBar->setVisible (true);
        saving->mMessageLabel2.setText ("Saving presets...", juce::dontSendNotification);
        saving->mProgressLabel.setText ("about 6 s left", juce::dontSendNotification);
        saving->mStartButton.setEnabled (false);
        saving->mMessageLabel.setVisible (false);
        page->add (std::move (saving));

        page->add (backupWindow (c, 4));
        page->add (backupWindow (c, 9));
        page->add (backupWindow (c, 10));
        return page;
    }

    // Each constant registers one builder under its own name. The builder runs only when its page
    // is asked for, so no controller is made at this point.
    const bool screensRegistered = GalleryRegistry::add ("UpdateScreen", &buildScreens);
    const bool updateRegistered = GalleryRegistry::add ("UpdateWindow", &buildUpdateWindows);
    const bool backupRegistered = GalleryRegistry::add ("BackupAndMigrate", &buildBackupWindows);
}
