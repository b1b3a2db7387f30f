// The KR-404 memory manager: the computer's cabinets against the unit's cabinet slots at
// rest, and user bank 1 with a drop of user files being written.

#include "gallery/GalleryRegistry.h"
#include "gallery/ScratchController.h"
#include "device/TransferQueues.h"
#include "files/ComputerCabinets.h"
#include "screens/kr/KRImpulseManager.h"

#include <cstring>

namespace
{
    // Clears the 58 bytes from 3 to 60 before copying, so a shorter name leaves nothing of an
    // older one behind. The terminating zero is not copied; it comes from the cleared bytes, so a
    // name should have at most 57 characters.
    void putName (uint8_t* record, const char* name)
    {
        std::memset (record + 3, 0, 58);
        std::memcpy (record + 3, name, std::strlen (name));
    }

    // One class gives both pictures. The data for the unit and the computer is the same in each,
    // and the running flag decides only what is done to the screen afterwards.
    class ImpulseManagerPage : public juce::Component
    {
    public:
        ImpulseManagerPage (float scale, bool running)
        {
            // The scratch member is constructed before this body runs and has already set the
            // variable, so the result is not null and names the scratch folder.
            const juce::File folder (::getenv ("CORVANE_DATA_DIR"));
            auto& c = scratch.get();
            // With both timers stopped, nothing but this constructor changes the controller's
            // state while the picture is made.
            c.stopTimer (MainTraitement::watchdogTimerId);
            c.stopTimer (MainTraitement::deviceListTimerId);
            c.mGuiSize = scale;
            c.mProductType = 1;
            c.mReconnectRequested = 0;
            c.mWelcomeMemoryManagerShown = 1;

            const char* unitCabinets[] = { "British 4x12 Greenback", "American 2x12 Open", "Bass 8x10 Classic", "Boutique 1x12" };

            // The size codes run from 1 to 4, and only the third cabinet, the bass one, is marked
            // as kind 1.
            for (int i = 0; i < 4; ++i)
            {
                auto& record = c.mKRCabinetSlots[(size_t) i];
                record.bytes[0] = 1;
                putName (record.bytes.data(), unitCabinets[i]);
                record.bytes[(size_t) CabinetSlotRecord::sizeCodeOffset] = (uint8_t) (i + 1);
                record.bytes[(size_t) CabinetSlotRecord::kindOffset] = i == 2 ? 1 : 0;
            }

            const char* userFiles[] = { "My room mic.wav", "Closet 1x12", "Studio B" };

            // Only the first three slots of the first user bank are filled; the others stay as the
            // controller made them.
            for (int i = 0; i < 3; ++i)
            {
                auto& record = c.mUserImpulseSlots[0][(size_t) i];
                record.bytes[0] = 1;
                putName (record.bytes.data(), userFiles[i]);
            }

            juce::Array<CabinetRecord> catalogue;
            const char* computerCabinets[] = { "American 2x12 Open", "Blackface 2x10", "British 4x12 Greenback",
                                               "Bass 4x10 Modern", "Vintage 4x12 Alnico" };

            // Two of these names, American 2x12 Open and British 4x12 Greenback, are also in the
            // unit's slots, so the lists show cabinets found on both sides as well as on one. The
            // file is only a path here; no .rmp file is written.
            for (int i = 0; i < 5; ++i)
            {
                CabinetRecord record;
                record.name = computerCabinets[i];
                record.size = i + 2;
                record.instrument = i == 3 ? 1 : 0;
                record.file = folder.getChildFile (record.name + ".rmp");
                catalogue.add (record);
            }

            // This list is static and outlives the page, which is why the destructor empties it
            // again.
            ComputerCabinets::setList (catalogue);

            const auto impulses = folder.getChildFile ("Impulses");
            impulses.createDirectory();

            // The content is a single letter because the page needs the files only for their
            // names. Four files are written, while the wait further down is content with three
            // rows.
            for (auto name : { "Closet 1x12.wav", "Hall reverb.aif", "Studio A.kur", "Notes.txt" })
                impulses.getChildFile (name).replaceWithText ("x");

            c.mUserImpulseFolder = impulses;

            // Built only after the controller, the catalogue and the folder are filled, so its
            // first look at them finds everything in place.
            screen = std::make_unique<KRImpulseManager>();
            // With the step timer stopped the queue set up below stays where it is put, and no
            // transfer moves on.
            screen->stopTimer (KRImpulseManager::stepTimerId);
            screen->stopTimer (KRImpulseManager::estimateTimerId);

            if (running)
            {
                // Goes through the screen's own click handler, so the switch to the user bank does
                // all that a real click would do.
                screen->buttonClicked (&screen->mUserButton);
                const juce::Array<juce::File> files { impulses.getChildFile ("Hall reverb.aif"), impulses.getChildFile ("Studio A.kur") };
                screen->mQueue = TransferQueues::insertFiles (1, files, { "Hall reverb", "Studio A" });
                // One row for each of the two queued files; keep this count in step with the list
                // of files.
                screen->mSavedRows.resize (2);
                // The index counts from 0, so 1 is the second file, which the label below shows as
                // [2/2].
                screen->mQueueIndex = 1;
                screen->mProgress = 0.6;

                // The casts bring widgets of different classes to one pointer type, which the
                // initialiser list needs.
                for (juce::Component* w : { (juce::Component*) &screen->mProgressBar, (juce::Component*) &screen->mFileProgressLabel,
                                            (juce::Component*) &screen->mTotalProgressLabel, (juce::Component*) &screen->mRemainingTimeLabel })
                    w->setVisible (true);

                // The texts are written by hand because the timers that could update them are
                // stopped.
                screen->mFileProgressLabel.setText ("Studio A.kur [2/2]", juce::dontSendNotification);
                screen->mAction.setText ("WRITING...", juce::dontSendNotification);
                screen->mRemainingTimeLabel.setText ("Remaining time : 0min 7s", juce::dontSendNotification);
            }
            else
            {
                screen->mLocalList.selectRow (1);
            }

            // The browser lists its folder on its own thread; the picture waits for it a moment.
            if (auto* tree = dynamic_cast<juce::FileTreeComponent*> (screen->mBrowser->getDisplayComponent()); tree != nullptr && running)
                for (int i = 0; i < 200 && tree->getNumRowsInTree() < 3; ++i)
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

            // The wait above gives up after 200 turns of 10 ms, about two seconds, so a folder
            // that never fills cannot hang the page. This further 300 ms lets messages still in
            // the queue be handled before the layout.
            if (running)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

            // Laid out again because widgets were shown and texts changed after the screen was
            // built.
            screen->resized();
            addAndMakeVisible (*screen);
            setSize (screen->getWidth(), screen->getHeight());
        }

        ~ImpulseManagerPage() override
        {
            // The screen is deleted before the list it shows is emptied. The controller goes after
            // both, when the scratch member is destroyed.
            screen.reset();
            ComputerCabinets::setList ({});
        }

    private:
        // Declared before the screen so that the controller exists first and is destroyed last.
        ScratchController scratch;
        std::unique_ptr<KRImpulseManager> screen;
    };

    std::unique_ptr<juce::Component> buildIdle (float scale) { return std::make_unique<ImpulseManagerPage> (scale, false); }
    std::unique_ptr<juce::Component> buildRunning (float scale) { return std::make_unique<ImpulseManagerPage> (scale, true); }

    // Two names for one class, so the idle and the running picture can be asked for separately.
    const bool idleRegistered = GalleryRegistry::add ("KRImpulseManager", &buildIdle);
    const bool runningRegistered = GalleryRegistry::add ("KRImpulseManagerRunning", &buildRunning);
}
