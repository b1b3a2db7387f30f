// The KR-404 family editor as a unit would leave it: a KR-404 on instance A,
// an Orrel on instance B with B linked to A, and a KR-404 auditioning a cabinet.

#include "gallery/GalleryRegistry.h"
#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "device/ParameterMirror.h"
#include "device/ParameterTables.h"
#include "screens/kr/KRComponent.h"

#include <cstring>

namespace
{
    /** The editor with the controller it reads, which must outlive it. */
    class EditorPage : public juce::Component
    {
    public:
        // The order matters throughout: the folder, the controller and its state come first and
        // the editor last, so the editor is built over finished state. The values are pairs of
        // parameter id and value that set one variant apart from the common state.
        EditorPage (int productType, float scale, int instance, std::initializer_list<std::pair<int, int>> values)
        {
            // The time in milliseconds is part of the name, so pages built at different moments do
            // not share a folder.
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("corvane-gallery-kr-" + juce::String (juce::Time::currentTimeMillis()));
            folder.createDirectory();
            ::setenv ("CORVANE_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
            // Created after the environment variable names the scratch folder, so that whatever it
            // looks up there at its start finds this folder and not the user's own data.
            auto& c = *createMainTraitement();
            // Both timers are stopped before any state is written, so no tick of theirs can change
            // the state while the page is shown.
            c.stopTimer (MainTraitement::watchdogTimerId);
            c.stopTimer (MainTraitement::deviceListTimerId);
            c.mGuiSize = scale;
            c.mProductType = productType;
            c.mReconnectRequested = 0;
            c.mCurrentInstance = instance;

            // Both instances start from the same defaults. The second instance keeps its
            // parameters at the same ids moved up by parametersPerInstance.
            for (int row = 0; row < parametersPerInstance; ++row)
            {
                const auto& parameterRow = kr404ParameterTable[(size_t) row];
                setParameterFromDevice (parameterRow.id, parameterRow.deviceDefault);
                setParameterFromDevice (parameterRow.id + parametersPerInstance, parameterRow.deviceDefault);
            }

            const char* cabinets[] = { "Green 412 Vintage 30", "Open 212 Blue", "Bass 810 Classic Fridge", "Tweed 110" };
            const char* microphones[] = { "Cond 87", "Dyn 57", "Ribbon 121", "Dyn 421", "Cond 414", "Ribbon 160", "Dyn 7B", "Room" };

            for (int slot = 0; slot < 4; ++slot)
            {
                auto& bytes = c.mKRCabinetSlots[(size_t) slot].bytes;
                bytes[0] = 1;
                // The name is copied without its terminating zero, so the byte after it has to be
                // zero already.
                std::memcpy (bytes.data() + 3, cabinets[slot], std::strlen (cabinets[slot]));
                bytes[61] = (uint8_t) (slot + 3);
                // Only the third slot, which holds the bass cabinet, is marked with 1.
                bytes[63] = slot == 2 ? 1 : 0;

                for (int k = 0; k < 8; ++k)
                {
                    // Each microphone name has a field of 12 bytes, the first at 84 and the last
                    // at 168. The longest name here has 10 characters; one of more than 12 would
                    // run into the next field.
                    std::memcpy (bytes.data() + 84 + 12 * k, microphones[k], std::strlen (microphones[k]));
                    // These eight bytes fill 76 to 83, directly before the names, and count 0, 1,
                    // 2, 3 twice over.
                    bytes[(size_t) (76 + k)] = (uint8_t) (k % 4);
                }
            }

            for (int s = 0; s < 100; ++s)
                c.setPresetName (s, s == 3 ? juce::String ("Crunch Britpop") : "Preset " + juce::String (s));

            for (auto [index, value] : { std::pair { 0, 12 }, { 2, 18 }, { 4, 9 }, { 6, 15 }, { 12, 6 }, { 13, 3 } })
                setIntTableValue (index, value);

            // These replace some of the defaults written above. Ids that lie 39 apart, such as 0
            // and 39 or 17 and 56, are the same parameter on the two instances.
            for (auto [entry, value] : { std::pair { 0, 1 }, { 39, 1 }, { 1, 1 }, { 40, 1 }, { 17, 1 }, { 56, 1 },
                                         { 7, 1 }, { 46, 1 }, { 8, 0 }, { 47, 2 }, { 10, 1 }, { 49, 4 },
                                         { 18, 1 }, { 20, 1 }, { 26, 1 }, { 29, 1 }, { 93, 3 }, { 23, 26 }, { 11, 40 } })
                setParameterFromDevice (entry, value);

            // Applied last so that a variant wins over the common values. The previewing page, for
            // example, turns parameter 7 from 1 into 4.
            for (auto [entry, value] : values)
                setParameterFromDevice (entry, value);

            editor = std::make_unique<KRComponent>();
            editor->stopTimer (KRComponent::refreshTimer);
            editor->stopTimer (KRComponent::slowTimer);
            // Each callback is run once by hand, with its timer stopped, so the editor takes in
            // the state at a known moment.
            editor->timerCallback (KRComponent::refreshTimer);
            editor->timerCallback (KRComponent::slowTimer);
            // Stopped a second time so that the timer is at rest however the callbacks above left
            // it.
            editor->stopTimer (KRComponent::refreshTimer);
            editor->resized();
            addAndMakeVisible (*editor);
            setSize (editor->getWidth(), editor->getHeight());
        }

        ~EditorPage() override
        {
            // The editor goes first because it reads the controller, and the folder goes last
            // because the controller was working in it.
            editor.reset();
            deleteMainTraitement();
            clearQuittingForTests();
            folder.deleteRecursively();
        }

    private:
        juce::File folder;
        std::unique_ptr<KRComponent> editor;
    };

    std::unique_ptr<juce::Component> buildKR404 (float scale)
    {
        return std::make_unique<EditorPage> (1, scale, 0, std::initializer_list<std::pair<int, int>> {});
    }

    // The id 38 + 39 is parameter 38 of instance B, written as a sum to show which parameter of A
    // it matches.
    std::unique_ptr<juce::Component> buildOrrelLinked (float scale)
    {
        // B is current and follows A in its power amp, cabinet, low cut, EQ, exciter and compressor.
        return std::make_unique<EditorPage> (6, scale, 1, std::initializer_list<std::pair<int, int>> {
            { 40, 2 }, { 46, 3 }, { 57, 2 }, { 59, 3 }, { 65, 2 }, { 68, 2 }, { 38 + 39, 1 } });
    }

    std::unique_ptr<juce::Component> buildPreviewing (float scale)
    {
        return std::make_unique<EditorPage> (1, scale, 0, std::initializer_list<std::pair<int, int>> { { 7, 4 } });
    }

    // Each variable registers one variant of the same page class, and the builder functions differ
    // only in the arguments they pass.
    const bool kr404Registered = GalleryRegistry::add ("KREditorKR404", &buildKR404);
    const bool orrelRegistered = GalleryRegistry::add ("KREditorOrrelBLinked", &buildOrrelLinked);
    const bool previewRegistered = GalleryRegistry::add ("KREditorPreviewing", &buildPreviewing);
}
