// The Vanta-family editor with the values a unit would have reported: a Vanta,
// a D.X.R., the details page of a catalogue cabinet, and a store cabinet in the cart.

#include "gallery/GalleryRegistry.h"
#include "gallery/GallerySlots.h"
#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "device/ParameterMirror.h"
#include "screens/vanta/VantaComponent.h"

#include <cstring>

namespace
{
    /** Owns a controller over a scratch folder for as long as the editor it shows. */
    class EditorScene : public juce::Component
    {
    public:
        // Sets up folder, controller and unit values first, then the editor, and last the optional
        // states, which change an editor that is already built. The two flags are independent of
        // each other.
        EditorScene (int productType, float scale, bool detailsPage, bool storeCabinetInCart = false)
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("corvane-gallery-vanta-" + juce::String (juce::Time::currentTimeMillis()));
            folder.createDirectory();
            ::setenv ("CORVANE_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
            auto& c = *createMainTraitement();
            c.mGuiSize = scale;
            c.mProductType = productType;
            c.mDeviceName = "Stage Rig";
            GallerySlots::writeSlot (c.mVantaCabinetSlots[0], "Brit 4x12 Greenback", 4, 0,
                       { "SM57 Cap", "SM57 Edge", "MD421", "R121", "U87", "C414", "e906", "M160" });
            GallerySlots::writeSlot (c.mVantaCabinetSlots[1], "Bass 8x10 Classic", 10, 1, { "RE20", "D112" });

            for (int slot = 0; slot < 6; ++slot)
                c.setPresetName (slot, juce::StringArray { "CLEAN DRIVE", "LEAD STACK", "BASS DI", "AMBIENT", "CRUNCH", "JAZZ" }[slot]);

            c.mPresetArcadeFlags[3] = 1;

            // Pairs of parameter number and value. Only number 18 depends on the product: 1 for
            // type 4 and 0 for the others.
            const std::pair<int, int> values[] = {
                { 0, 1 }, { 1, 5 }, { 2, 12 }, { 3, 80 }, { 4, 64 }, { 5, 1 }, { 6, 1 }, { 7, 0 }, { 8, 0 },
                { 13, 2 }, { 14, 40 }, { 15, 90 }, { 16, 1 }, { 17, 1 }, { 18, productType == 4 ? 1 : 0 },
                { 19, 24 }, { 20, 20 }, { 21, 14 }, { 22, 22 }, { 23, 30 }, { 24, 86 }, { 25, 1 }, { 26, 4 },
                { 27, 50 }, { 34, 0 }, { 35, 95 }, { 36, 0 }, { 38, 1 }, { 39, 1 }, { 40, 0 }
            };

            for (auto [number, value] : values)
                setParameterFromDevice (number, value);

            setIntTableValue (0, 190);
            setIntTableValue (1, 150);
            setIntTableValue (2, 1);

            editor = std::make_unique<VantaComponent>();
            editor->stopTimer();
            // Run once by hand in place of the stopped timer, before the optional states below, so
            // that they start from an editor that has seen the values above.
            editor->timerCallback();

            if (detailsPage)
            {
                c.mCabinetInfos[0].text = "A closed-back cabinet with four vintage 12\" speakers, "
                                          "recorded in a wooden live room with eight microphones.";
                c.mCabinetInfos[0].text2 = "Blackwater Studio";
                // The texts are written first and the editor told of them, and only then is the
                // page opened through the info button's own handler.
                editor->updateCabinetInfo();
                editor->buttonClicked (dynamic_cast<juce::Button*> (editor->findChild ("info Button")));
            }

            if (storeCabinetInCart)
            {
                VendoryItem item;
                item.id = 42;
                item.name = c.mCabinetInfos[0].name;
                c.vendoryCart.add (item);
                c.mCabinetInfos[0].source = CabinetInfo::sourceOnline;
                // The cabinet and the cart entry are tied together by the id: storeValue is set to
                // the same 42 that the item in the cart carries. The editor is refreshed after
                // both sides are in place.
                c.mCabinetInfos[0].storeValue = item.id;
                editor->updateCabinetInfo();
            }

            addAndMakeVisible (*editor);
            // The page takes its size from the editor, which has already been built at the
            // controller's scale.
            setSize (editor->getWidth(), editor->getHeight());
        }

        // The editor must go while the controller still exists, and the folder is deleted only
        // after the controller has ended.
        ~EditorScene() override
        {
            editor.reset();
            deleteMainTraitement();
            clearQuittingForTests();
            folder.deleteRecursively();
        }

    private:
        juce::File folder;
        std::unique_ptr<VantaComponent> editor;
    };

    // Product type 3 gives the Vanta and type 4 the D.X.R. Each call of a factory makes a scene
    // with a controller of its own, which lives as long as the scene.
    const bool vantaRegistered = GalleryRegistry::add ("VantaEditor", [] (float s)
    {
        return std::make_unique<EditorScene> (3, s, false);
    });
    const bool dxrRegistered = GalleryRegistry::add ("VantaEditorDXR", [] (float s)
    {
        return std::make_unique<EditorScene> (4, s, false);
    });
    const bool detailsRegistered = GalleryRegistry::add ("VantaEditorDetails", [] (float s)
    {
        return std::make_unique<EditorScene> (3, s, true);
    });
    const bool storeCartRegistered = GalleryRegistry::add ("VantaEditorStoreCart", [] (float s)
    {
        return std::make_unique<EditorScene> (3, s, false, true);
    });
}
