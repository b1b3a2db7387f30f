// The Vanta memory manager (cabinet memory, a user bank with its file tree, a running queue)
// and the Vanta preset manager (at rest and running), over a scratch controller.

#include "gallery/GalleryRegistry.h"
#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "device/TransferQueues.h"
#include "screens/vanta/VantaImpulseManager.h"
#include "screens/vanta/VantaPresetManager.h"

#include <cstring>

namespace
{
    enum class Shown { cabinets, bank, running, presets, presetsRunning };

    // Fills a slot record: a 1 in byte 0, the name from byte 3 and, in the longer records, size
    // and kind. The name is limited to 58 bytes, so it ends at byte 60 at the latest and cannot
    // run into the size at byte 61. The array must have room for 3 bytes plus the name.
    template <size_t N>
    void setSlotName (std::array<uint8_t, N>& bytes, const juce::String& name, uint8_t size = 0, uint8_t kind = 0)
    {
        // Clearing first removes what is left of a longer name and leaves zeros in the bytes not
        // written below.
        bytes.fill (0);
        bytes[0] = 1;
        std::memcpy (bytes.data() + 3, name.toRawUTF8(), (size_t) juce::jmin (58, (int) name.getNumBytesAsUTF8()));

        // Decided when the template is compiled, so records too short to have a byte 63 never
        // index it. For those the size and kind arguments are ignored.
        if constexpr (N > 63)
        {
            bytes[61] = size;
            bytes[63] = kind;
        }
    }

    class VantaManagersPage : public juce::Component
    {
    public:
        VantaManagersPage (float scale, Shown shown)
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("corvane-gallery-vanta-managers-" + juce::String (juce::Time::currentTimeMillis()));
            folder.createDirectory();
            ::setenv ("CORVANE_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
            auto& c = *createMainTraitement();
            // Both controller timers are stopped before the state is filled in, so that their
            // ticks do not act on the invented unit while the page is built or shown.
            c.stopTimer (MainTraitement::watchdogTimerId);
            c.stopTimer (MainTraitement::deviceListTimerId);
            c.mGuiSize = scale;
            c.mProductType = 3;
            c.mReconnectRequested = 0;
            c.mWelcomeMemoryManagerShown = 1;
            c.mWelcomePresetManagerShown = 1;

            const char* cabinets[] = { "British 4x12 Green", "Vintage 2x12 Blue", "Modern 4x12 V30", "Studio 1x12 Open",
                                       "Bass 8x10 Classic", "Boutique 2x12" };

            // The sizes run 0, 3, 6, 9, 12, 15 so that each cabinet has a different one. Only slot
            // 4, the bass cabinet, gets kind 1.
            for (int s = 0; s < 6; ++s)
                setSlotName (c.mVantaCabinetSlots[(size_t) s].bytes, cabinets[s], (uint8_t) (s * 3), s == 4 ? 1 : 0);

            const char* impulses[] = { "Room Mic Far", "Hall Verb", "Acoustic Body", "Plate Short" };

            for (int s = 0; s < 4; ++s)
                setSlotName (c.mUserImpulseSlots[1][(size_t) s].bytes, impulses[s]);

            const auto impulseFolder = folder.getChildFile ("UserImpulses");
            // Creating the subfolder also creates UserImpulses above it, so the files below can be
            // written at both levels.
            impulseFolder.getChildFile ("Rooms").createDirectory();

            // The mix is deliberate in its effect: two files in a subfolder, one at the top and
            // one that is not audio, each holding a single letter in place of real content.
            for (auto name : { "Rooms/Small Room.wav", "Rooms/Big Room.aif", "Cab Close.wav", "Readme.txt" })
                impulseFolder.getChildFile (name).replaceWithText ("x");

            c.mUserImpulseFolder = impulseFolder;

            const auto presets = folder.getChildFile ("Presets");
            presets.getChildFile ("Live set").createDirectory();

            for (auto name : { "Clean.cvn", "Crunch.cvn", "Lead.pzr" })
                presets.getChildFile (name).replaceWithText ("x");

            c.mPresetFolder = presets;
            const char* presetNames[] = { "Clean Sparkle", "Crunch Britpop", "Lead 1987", "Bass DI", "Ambient Wash" };

            for (int s = 0; s < 128; ++s)
            {
                // The first five presets have names of their own and the rest are numbered from
                // one. Slot 5 becomes "Preset 06" and slot 127 "Preset 128", since padding to two
                // digits does not shorten longer numbers.
                c.setPresetName (s, s < 5 ? juce::String (presetNames[s]) : "Preset " + juce::String (s + 1).paddedLeft ('0', 2));
                c.mPresetArcadeFlags[(size_t) s] = s == 2 ? 1 : 0;
            }

            if (shown == Shown::presets || shown == Shown::presetsRunning)
                buildPresets (shown == Shown::presetsRunning);
            else
                buildMemory (shown);

            // Relies on the build method called above having set content, which both of them do as
            // their last step.
            setSize (content->getWidth(), content->getHeight());
        }

        ~VantaManagersPage() override
        {
            // The screen is destroyed while the controller still exists, and the folder is removed
            // after both.
            content.reset();
            deleteMainTraitement();
            clearQuittingForTests();
            folder.deleteRecursively();
        }

    private:
        void buildMemory (Shown shown)
        {
            auto screen = std::make_unique<VantaImpulseManager>();
            // Stopped before the rows and the progress values are set by hand, so that no tick
            // overwrites them.
            screen->stopTimer (VantaImpulseManager::tickTimer);
            screen->stopTimer (VantaImpulseManager::remainingTimer);

            // The order matters beyond the list itself: the running queue below takes its three
            // files from index 3 onwards, and the selected row is counted from here too.
            const char* local[] = { "Black 1x12 Closed", "British 4x12 Green", "Classic 4x10", "Green 2x12 Alnico",
                                    "Modern 4x12 V30", "Vintage 2x12 Blue", "Vintage 4x12 Greenback" };

            for (auto* n : local)
            {
                ListBoxItem row;
                row.name = n;
                row.category = juce::String (n).startsWith ("Classic") ? "Bass" : "Guitar";
                // Takes the second word: "British 4x12 Green" is cut to "4x12 Green" and then to
                // "4x12". For "Classic 4x10" no second blank is found, and the rest is kept whole.
                row.sizeName = juce::String (n).fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
                // The || is evaluated before the ?:, so either beginning gives 1.
                row.presentOnDevice = juce::String (n).startsWith ("British") || juce::String (n).startsWith ("Modern") ? 1 : 0;
                screen->mLocalList.mRows.add (row);
            }

            // The list is told of its seven new rows before one is selected. Row 3 is "Green 2x12
            // Alnico".
            screen->mLocalList.updateContent();
            screen->mLocalList.selectRow (3);
            screen->mLocalLabel.setText ("Local Veldmark cabinets : 7/7", juce::dontSendNotification);

            // The bank view is reached through the mode button's own handler, so the screen makes
            // the switch itself.
            if (shown == Shown::bank)
                screen->buttonClicked (&screen->mModeButtons[2]);

            if (shown == Shown::running)
            {
                TransferQueue queue;

                for (int i = 0; i < 3; ++i)
                {
                    TransferOperation op;
                    op.kind = TransferOperation::kindWrite;
                    op.status = i == 0 ? TransferOperation::statusDone : TransferOperation::statusQueued;
                    // The writes go to slots 6, 7 and 8, directly after the six cabinets already
                    // placed in slots 0 to 5.
                    op.slot = 6 + i;
                    op.file = juce::File ("/cabinets").getChildFile (juce::String (local[i + 3]) + ".rmp");
                    queue.add (op);
                }

                screen->mQueue = queue;
                // Index 1 is the second of the three operations, the first being done. Its file
                // comes from local[4], which is why the label below reads "Modern 4x12 V30 [2/3]".
                // The index, the statuses and the label have to be changed together.
                screen->mStepIndex = 1;
                screen->mProgress = 0.45;
                screen->mProgressBar.setVisible (true);
                screen->mFileProgressLabel.setVisible (true);
                screen->mTotalProgressLabel.setVisible (true);
                screen->mRemainingLabel.setVisible (true);
                screen->mFileProgressLabel.setText ("Modern 4x12 V30 [2/3]", juce::dontSendNotification);
                screen->mRemainingLabel.setText ("Remaining time : 0min 24s", juce::dontSendNotification);
                screen->mAction.setText ("WRITING...", juce::dontSendNotification);
                screen->setControlsEnabled (false);
            }

            addAndMakeVisible (*screen);
            // The screen is kept as its concrete type until its members are set, and is moved only
            // after it was added, because the move leaves the pointer null.
            content = std::move (screen);
        }

        void buildPresets (bool running)
        {
            auto screen = std::make_unique<VantaPresetManager>();
            screen->stopTimer();
            // Called directly because nothing in this method changes the screen's size, which is
            // what would otherwise trigger the layout.
            screen->resized();

            if (running)
            {
                // The queue comes from the same helper class that builds reset queues, for presets
                // 1 to 4. It is only displayed here and nothing starts it.
                screen->mQueue = TransferQueues::resetPresets ({ 1, 2, 3, 4 });
                screen->mStepIndex = 1;
                screen->mProgress = 0.25;
                screen->mProgressBar.setVisible (true);
                screen->mTotalProgressLabel.setVisible (true);
                screen->mAction.setText ("ERASING...", juce::dontSendNotification);
                screen->mDeviceList.selectRow (1, true, true);
            }

            addAndMakeVisible (*screen);
            content = std::move (screen);
        }

        juce::File folder;
        // Held as the base type because it may be either of the two managers.
        std::unique_ptr<juce::Component> content;
    };

    // Making the state a template argument gives each one a plain function that takes only the
    // scale, so its address can be registered directly.
    template <Shown shown>
    std::unique_ptr<juce::Component> build (float scale) { return std::make_unique<VantaManagersPage> (scale, shown); }

    // The && stops at the first add that returns false, so the pages after it would then not be
    // registered.
    const bool registered = GalleryRegistry::add ("VantaMemoryManager", &build<Shown::cabinets>)
                         && GalleryRegistry::add ("VantaMemoryManagerBank", &build<Shown::bank>)
                         && GalleryRegistry::add ("VantaMemoryManagerRunning", &build<Shown::running>)
                         && GalleryRegistry::add ("VantaPresetManager", &build<Shown::presets>)
                         && GalleryRegistry::add ("VantaPresetManagerRunning", &build<Shown::presetsRunning>);
}
