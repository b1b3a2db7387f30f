// The KR-404 preset manager over a unit's preset names and a folder of preset files,
// once at rest and once with a queue running.

#include "gallery/GalleryRegistry.h"
#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "device/TransferQueues.h"
#include "screens/kr/KRPresetManager.h"

namespace
{
    // Holds the controller and the screen for one picture. The controller is a single shared
    // instance that the destructor deletes, so two of these pages should not be alive at the same
    // time.
    class PresetManagerPage : public juce::Component
    {
    public:
        PresetManagerPage (float scale, bool running)
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("corvane-gallery-presets-" + juce::String (juce::Time::currentTimeMillis()));
            folder.createDirectory();
            ::setenv ("CORVANE_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
            // The environment variable is set just before this, so the controller starts with the
            // scratch folder as its data folder.
            auto& c = *createMainTraitement();
            c.stopTimer (MainTraitement::watchdogTimerId);
            c.stopTimer (MainTraitement::deviceListTimerId);
            c.mGuiSize = scale;
            c.mProductType = 1;
            c.mReconnectRequested = 0;
            c.mWelcomePresetManagerShown = 1;

            const auto presets = folder.getChildFile ("Presets");
            presets.createDirectory();

            // The files hold a single letter, as the browser is wanted only for the names. With
            // the folder made below there are five entries, and the wait further down asks for
            // four rows.
            for (auto name : { "Clean.cvn", "Crunch Britpop.cvn", "Lead 1987.pzr", "Notes.txt" })
                presets.getChildFile (name).replaceWithText ("x");

            presets.getChildFile ("Live set").createDirectory();
            c.mPresetFolder = presets;

            const char* names[] = { "Clean Sparkle", "Crunch Britpop", "Lead 1987", "Bass DI", "Ambient Wash" };

            // The first five presets get real names and the rest are numbered from 1, so the
            // preset at index 5 is called Preset 6.
            for (int s = 0; s < 100; ++s)
                c.setPresetName (s, s < 5 ? juce::String (names[s]) : "Preset " + juce::String (s + 1));

            screen = std::make_unique<KRPresetManager>();
            // Stopped at once so that no tick moves the queue or rewrites the texts set below.
            screen->stopTimer();
            screen->resized();

            if (running)
            {
                // Four presets are queued and the index stands on the second, so one of four is
                // done, which is the 0.25 given as progress.
                screen->mQueue = TransferQueues::resetPresets ({ 1, 2, 3, 4 });
                screen->mQueueIndex = 1;
                screen->mProgress = 0.25;
                screen->mProgressBar.setVisible (true);
                screen->mTotalProgressLabel.setVisible (true);
                screen->mAction.setText ("ERASING...", juce::dontSendNotification);
                screen->mUnitList.selectRow (1, true, true);
            }

            // The browser lists its folder on its own thread; the picture waits for it a moment.
            if (auto* tree = dynamic_cast<juce::FileTreeComponent*> (screen->mBrowser->getDisplayComponent()))
                for (int i = 0; i < 200 && tree->getNumRowsInTree() < 4; ++i)
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

            // The loop above waits at most 200 times 10 ms, about two seconds. This last stretch
            // is run at rest as well as with a queue, and lets pending messages through before the
            // final layout.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            // The first layout came before the progress widgets were shown and the browser was
            // filled, so it is done once more.
            screen->resized();
            addAndMakeVisible (*screen);
            setSize (screen->getWidth(), screen->getHeight());
        }

        ~PresetManagerPage() override
        {
            // The screen has to go before the controller it works with, and the folder is deleted
            // once neither is left to use it.
            screen.reset();
            deleteMainTraitement();
            clearQuittingForTests();
            folder.deleteRecursively();
        }

    private:
        juce::File folder;
        std::unique_ptr<KRPresetManager> screen;
    };

    // The functions differ only in the flag that puts the screen in the middle of a queue.
    std::unique_ptr<juce::Component> buildIdle (float scale) { return std::make_unique<PresetManagerPage> (scale, false); }
    std::unique_ptr<juce::Component> buildRunning (float scale) { return std::make_unique<PresetManagerPage> (scale, true); }

    const bool idleRegistered = GalleryRegistry::add ("KRPresetManager", &buildIdle);
    const bool runningRegistered = GalleryRegistry::add ("KRPresetManagerRunning", &buildRunning);
}
