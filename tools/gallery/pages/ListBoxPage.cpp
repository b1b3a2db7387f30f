// The managers' lists: computer files with info buttons, unit slots with a
// section header, preset types and a pending drop; and the file combo boxes.

#include "gallery/GalleryRegistry.h"
#include "ui/CorvaneComboBox.h"
#include "ui/CorvaneListBox.h"
#include "ui/SubMenuComboBox.h"

namespace
{
    // Makes one list row in a single call. The two extra texts go to category and sizeName, the
    // flag to iconIndex and the state to presentOnDevice. Rows that leave out the flag get the
    // icon index -1.
    ListBoxItem row (const juce::String& name, int kind, const juce::String& text2 = {},
                     const juce::String& text3 = {}, int flag = -1, int state = 0)
    {
        ListBoxItem item;
        item.name = name;
        item.kind = kind;
        item.category = text2;
        item.sizeName = text3;
        item.iconIndex = flag;
        item.presentOnDevice = state;
        return item;
    }

    // This page does its layout in plain pixels and has no scale, unlike the pages built on
    // ResizableEditor.
    class ListBoxPage : public juce::Component
    {
    public:
        ListBoxPage()
        {
            computer.mInfoButtons = true;
            // Of these four rows only the third, My room impulse, is marked as present on the
            // device.
            computer.mRows.add (row ("4x12 Vintage 30", 0, "96 kHz", "Cab"));
            computer.mRows.add (row ("2x12 Alnico Blue", 0, "48 kHz", "Cab"));
            computer.mRows.add (row ("My room impulse", 0, "44.1 kHz", "User", -1, 1));
            computer.mRows.add (row ("1x15 Bass cabinet with a very long name that needs a tooltip", 0, "96 kHz", "Cab"));
            computer.setMultipleSelectionEnabled (true);
            computer.setRowHeight (26);
            // A list box does not notice changes to its rows by itself. It has to be told before
            // rows are selected, because a selection is limited to the rows it knows of.
            computer.updateContent();
            // Selects two rows, which works only because multiple selection was switched on above.
            computer.selectRangeOfRows (0, 1);
            addAndMakeVisible (computer);
            computer.setBounds (20, 20, 440, 200);

            // The header takes up row 0, so the presets and cabinets below it are rows 1 to 5.
            unit.mRows.add (row ("Bank 1", ListBoxItem::kindSectionHeader));
            unit.mRows.add (row ("Clean Ballade", ListBoxItem::kindUnitPreset, {}, {}, 0));
            unit.mRows.add (row ("Arcade Lead", ListBoxItem::kindUnitPreset, {}, {}, 1));
            unit.mRows.add (row ("Empty", ListBoxItem::kindNameOnly));
            unit.mRows.add (row ("4x12 Vintage 30", 0, "96 kHz", "Cab"));
            unit.mRows.add (row ("2x12 Alnico Blue", 0, "48 kHz", "Cab"));
            unit.setRowHeight (22);
            unit.updateContent();
            unit.mUsedSlots = 5;
            // The drop is set directly in the fields, as no drag takes place. Row 3 is the one
            // called Empty.
            unit.mDropRow = 3;
            unit.mInsertMode = true;
            // The end of the range is not included, so this marks rows 3 and 4.
            unit.mTargetRows.addRange ({ 3, 5 });
            addAndMakeVisible (unit);
            unit.setBounds (480, 20, 420, 200);

            // The ids count up from 1 because a combo box keeps 0 for no selection. Id 2, chosen
            // below, is Crunch Rhythm.
            for (auto* name : { "Clean Ballade", "Crunch Rhythm", "Lead 5" })
                files.addItem (name, files.getNumItems() + 1);

            files.setSelectedId (2, juce::dontSendNotification);
            addAndMakeVisible (files);
            files.setBounds (20, 240, 260, 24);

            cabinets.addItem ("4x12 Vintage 30", 1);
            cabinets.setSelectedId (1, juce::dontSendNotification);
            addAndMakeVisible (cabinets);
            cabinets.setBounds (300, 240, 260, 24);

            // The unit list ends at 900, which leaves the same margin of 20 on the right as on the
            // left.
            setSize (920, 290);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xFF2B2D31));
        }

    private:
        CorvaneListBox computer { false, false, false, false, -1 };
        CorvaneListBox unit { true, true, true, false, 6 };
        CorvaneComboBox files { "presets", false, nullptr, false };
        SubMenuComboBox cabinets { "cabinets" };
    };

    // The scale is accepted because the registry's builders take one, but it is left unnamed and
    // unused.
    const bool registered = GalleryRegistry::add ("list-boxes", [] (float)
    {
        return std::unique_ptr<juce::Component> (std::make_unique<ListBoxPage>());
    });
}
