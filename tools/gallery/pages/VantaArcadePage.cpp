// The arcade editor with the values a unit would have reported: the fly case closed,
// on the rooms, the cabinets, a cabinet's details and the microphones; the save window
// and the conversion question as the editor builds them.

#include "gallery/GalleryRegistry.h"
#include "gallery/GallerySlots.h"
#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "device/ParameterMirror.h"
#include "screens/vanta/VantaArcadeComponent.h"
#include "ui/DialogRunner.h"

#include <cstring>

namespace
{
    // Stands in as the source of the cabinet browser's lists. Each call builds them afresh, with
    // the same five entries in the merged and the displayed list.
    CabinetBrowserLists galleryLists()
    {
        CabinetBrowserLists lists;
        lists.categories = { "1x12", "2x12", "4x12", "8x10" };
        const char* names[] = { "Brit 4x12 Greenback", "Bass 8x10 Classic", "Tweed 1x12", "Cali 2x12", "Boutique 4x12" };
        // Runs parallel to names, and each value is an index into categories: the first entry has
        // 2, which gives "4x12", and the third has 0, which gives "1x12". A new cabinet needs an
        // entry in both arrays and a higher loop limit.
        const int sizes[] = { 2, 3, 0, 1, 2 };

        for (int i = 0; i < 5; ++i)
        {
            CabinetInfo entry;
            entry.name = names[i];
            entry.flag = 1;
            entry.type = i == 1 ? 1 : 0;
            entry.sizeCode = sizes[i];
            entry.sizeName = lists.categories[sizes[i]];
            entry.source = i < 2 ? CabinetInfo::sourceUnit : CabinetInfo::sourceComputer;
            // The first two entries belong to the unit and point at slots 0 and 1, which
            // ArcadeScene fills with the same two names. The computer's entries have no slot and
            // get -1.
            entry.unitIndex = i < 2 ? i : -1;
            entry.flag2 = i == 2 ? 1 : 0;
            lists.merged.add (entry);
            lists.displayed.add (entry);
        }

        lists.passDone = true;
        return lists;
    }

    // Only the first value makes use of the scene's mode number. The other two show a picture of a
    // window that the editor opens.
    enum class Shown { mode, saveWindow, convertQuestion };

    /** Owns a controller over a scratch folder for as long as the editor it shows. */
    class ArcadeScene : public juce::Component
    {
    public:
        ArcadeScene (float scale, Shown shown, int mode)
        {
            // The time in milliseconds gives each run its own folder name. The folder and the
            // environment variable naming it are set up before the controller is created, so that
            // both are in place from its start.
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("corvane-gallery-arcade-" + juce::String (juce::Time::currentTimeMillis()));
            folder.createDirectory();
            ::setenv ("CORVANE_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
            // The matching deleteMainTraitement call is in the destructor.
            auto& c = *createMainTraitement();
            c.mGuiSize = scale;
            c.mProductType = 3;
            c.mDeviceName = "Stage Rig";
            GallerySlots::writeSlot (c.mVantaCabinetSlots[0], "Brit 4x12 Greenback", 2, 0,
                       { "SM57 Cap", "SM57 Edge", "MD421", "R121", "U87", "C414", "e906", "M160" });
            GallerySlots::writeSlot (c.mVantaCabinetSlots[1], "Bass 8x10 Classic", 3, 1, { "RE20", "D112" });

            for (int slot = 0; slot < 6; ++slot)
                c.setPresetName (slot, juce::StringArray { "CLEAN DRIVE", "LEAD STACK", "BASS DI", "AMBIENT", "CRUNCH", "JAZZ" }[slot]);

            c.mPresetArcadeFlags[3] = 1;
            c.mPresetFromUnit = 1;
            // Installed before the editor is built and removed only after it is gone, so the
            // editor has this source for its whole life.
            CabinetBrowserSource::setProvider (galleryLists);

            const std::pair<int, int> values[] = {
                { 7, 0 }, { 8, 0 }, { 13, 2 }, { 26, 6 }, { 29, 18 }, { 30, 22 }, { 31, 30 }, { 32, 12 },
                { 33, 80 }, { 34, 1 }, { 35, 95 }, { 36, 0 }, { 38, 3 }, { 39, 3 }, { 40, 0 }
            };

            // The values go in through the function for reports from the unit, before the editor
            // exists. Numbers absent from the table are left as the controller has them.
            for (auto [number, value] : values)
                setParameterFromDevice (number, value);

            setIntTableValue (0, 190);
            setIntTableValue (1, 150);

            editor = std::make_unique<VantaArcadeComponent>();
            editor->stopTimer();
            // With the timer stopped, one tick is run by hand. The editor then takes up the values
            // at once, and no later tick alters the picture.
            editor->timerCallback();
            editor->refreshFlyCaseRows (VantaArcadeComponent::cabinets);
            editor->refreshFlyCaseRows (VantaArcadeComponent::rooms);
            editor->refreshFlyCaseRows (VantaArcadeComponent::microphones);

            if (shown == Shown::mode)
            {
                if (mode == VantaArcadeComponent::details)
                {
                    c.mCabinetInfos[0].text = "A closed-back cabinet with four vintage 12\" speakers, "
                                              "recorded in a wooden live room with eight microphones.";
                    c.mCabinetInfos[0].text2 = "Blackwater Studio";
                    // The details rows are filled here and not with the three above, because their
                    // texts have only just been set.
                    editor->refreshFlyCaseRows (VantaArcadeComponent::details);
                }

                editor->setFlyCaseMode (mode);
                // Passing true moves the components to their final positions, so the picture shows
                // the case at rest and not partway through its movement.
                editor->mAnimator.cancelAllAnimations (true);
                addAndMakeVisible (*editor);
                setSize (editor->getWidth(), editor->getHeight());
                return;
            }

            // The window is built by the editor's own command; its picture is taken
            // where the modal loop would start.
            DialogRunner::script ({ [this] (juce::Component& window)
                                    {
                                        window.setTopLeftPosition (0, 0);
                                        // The snapshot is an image of its own, so the scene can
                                        // still paint it when the window no longer exists.
                                        windowPicture = window.createComponentSnapshot (window.getLocalBounds());
                                    },
                                    0 });
            // The script has to be in place before the click, because the window opens inside
            // buttonClicked. The cast gives null if the child found is not a button, so both names
            // must match the editor's.
            auto* button = dynamic_cast<juce::Button*> (editor->findChild (shown == Shown::saveWindow ? "Save Button" : "Convert"));
            editor->buttonClicked (button);
            // An image that was never set has width and height 0. The lower limit of 1 then still
            // gives the page a size.
            setSize (juce::jmax (1, windowPicture.getWidth()), juce::jmax (1, windowPicture.getHeight()));
        }

        ~ArcadeScene() override
        {
            // The order matters: the editor goes before the list provider and the controller it
            // was built on, and the folder goes last, when the controller that was given it has
            // ended.
            editor.reset();
            CabinetBrowserSource::setProvider (nullptr);
            deleteMainTraitement();
            clearQuittingForTests();
            folder.deleteRecursively();
        }

        void paint (juce::Graphics& g) override
        {
            // The image is set only in the window scenes. In a mode scene the editor is a visible
            // child and draws itself.
            if (windowPicture.isValid())
                g.drawImageAt (windowPicture, 0, 0);
        }

    private:
        juce::File folder;
        std::unique_ptr<VantaArcadeComponent> editor;
        juce::Image windowPicture;
    };

    // A lambda called on the spot lets one constant run the loop and the two further calls during
    // initialisation. Its value is true whatever the add calls return.
    const bool registered = []
    {
        const char* names[] = { "VantaArcadeClosed", "VantaArcadeRooms", "VantaArcadeCabinets",
                                "VantaArcadeDetails", "VantaArcadeMicrophones" };

        // The loop index serves both as the place in names and as the fly case mode, so the names
        // must keep the order of the editor's mode numbers. It is captured by value because the
        // factory runs long after the loop has ended.
        for (int mode = 0; mode < 5; ++mode)
            GalleryRegistry::add (names[mode], [mode] (float s) { return std::make_unique<ArcadeScene> (s, Shown::mode, mode); });

        GalleryRegistry::add ("VantaArcadeSave", [] (float s) { return std::make_unique<ArcadeScene> (s, Shown::saveWindow, 0); });
        GalleryRegistry::add ("VantaArcadeConvert",
                              [] (float s) { return std::make_unique<ArcadeScene> (s, Shown::convertQuestion, 0); });
        return true;
    }();
}
