// The save-preset panel of each family, with the unit and the computer as target.

#include "gallery/GalleryRegistry.h"
#include "gallery/ScratchController.h"
#include "device/ParameterMirror.h"
#include "ui/SavePresetComp.h"

namespace
{
    // Shows four save panels in one row: two product types, each with the preset coming from the
    // unit and then from the computer. The panels take no arguments, so the constructor prepares a
    // scratch controller and the global parameter table first and changes the controller's fields
    // before it makes each panel. The scratch controller lives only as long as the constructor
    // runs.
    class SavePresetPage : public juce::Component
    {
    public:
        explicit SavePresetPage (float scale)
        {
            ScratchController scratch;
            auto& c = scratch.get();
            c.mGuiSize = scale;
            c.mCurrentPresetFile = juce::File ("/home/user/Presets/Warm Lead.cvn");

            // Names run from PRESET 1 in slot 0 to PRESET 128 in slot 127. Slot 5 differs, with
            // blanks at its end as padding.
            for (int slot = 0; slot < 128; ++slot)
                c.setPresetName (slot, slot == 5 ? "BLUES DRIVE   " : "PRESET " + juce::String (slot + 1));

            parameterTable.store (93, 5);
            parameterTable.store (38, 5);
            int x = margin;

            for (int model : { 1, 3 })
            {
                for (int fromUnit : { 1, 0 })
                {
                    c.mProductType = model;
                    c.mPresetFromUnit = (uint8_t) fromUnit;
                    auto panel = std::make_unique<SavePresetComp>();
                    panel->setTopLeftPosition (x, margin);
                    addAndMakeVisible (*panel);
                    // The next panel starts a margin after this one, whatever its width. After the
                    // loop x already includes the right margin and serves as the page width.
                    x = panel->getRight() + margin;
                    panels.push_back (std::move (panel));
                }
            }

            // The table is global and outlives the scratch controller, so it is emptied here to
            // keep these values out of pages built later.
            parameterTable.fill (-1);
            setSize (x, panels.front()->getBottom() + margin);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xFF2B2D31));
        }

    private:
        static constexpr int margin = 20;
        std::vector<std::unique_ptr<SavePresetComp>> panels;
    };

    std::unique_ptr<juce::Component> buildPage (float scale)
    {
        return std::make_unique<SavePresetPage> (scale);
    }

    const bool registered = GalleryRegistry::add ("save-preset", &buildPage);
}
