/*
 * Fills a preset selector box from two sources: the slot names held by the controller and the
 * preset files of a folder. Both become submenus of one root menu, which goes to the box before
 * its shown text is set from whichever source is current. The slot menu is built anew on each
 * fill, while the folder menu is made once, kept between fills and has its file lists released
 * with the filler.
 */
#include "screens/vanta/PresetMenuFiller.h"

#include "device/MainTraitement.h"
#include "device/ParameterMirror.h"
#include "files/FolderListing.h"
#include "ui/SubMenuComboBox.h"

namespace
{
    const juce::String folderEntryText ("Select directory...");
}

PresetMenuFiller::PresetMenuFiller() = default;

PresetMenuFiller::~PresetMenuFiller()
{
    if (mPresetFolderMenu != nullptr)
        mPresetFolderMenu->deleteFileLists();
}

juce::String PresetMenuFiller::formatTwoDigits (int number)
{
    return number < 10 ? "0" + juce::String (number) : juce::String (number);
}

juce::String PresetMenuFiller::slotText (bool arcade, int id, const juce::String& name, bool modifiedCopy)
{
    // Slot 7 named Lead reads "S07 Lead", its edited copy "S07* Lead"; an arcade preset starts
    // with A instead.
    return juce::String (arcade ? "A" : "S") + formatTwoDigits (id) + (modifiedCopy ? "* " : " ") + name;
}

void PresetMenuFiller::fillPresetMenu (SubMenuComboBox& box, MainTraitement& controller)
{
    const bool fromUnit = controller.mPresetFromUnit.load() != 0;
    // The parameter counts from 0 and item ids from 1, so value 4 is item 5 and the working slot
    // 128 is item 129, the modified copy. While a file is the current preset, -1 matches no item.
    const int currentId = fromUnit ? getParameter (presetParameter, 0).value + 1 : -1;
    const bool modified = getParameter (modifiedParameter, 0).value > 0;
    const int sourceSlot = getParameter (sourceSlotParameter, 0).value;
    const bool editedIsArcade = controller.mPresetIsArcade.load() != 0;

    box.clear (juce::dontSendNotification);
    juce::CorvPopupMenu slotMenu, rootMenu;

    for (int id = 1; id <= numSlots; ++id)
    {
        const auto name = controller.getPresetName (id - 1);
        const bool arcade = controller.mPresetArcadeFlags[(size_t) (id - 1)].load() == 1;
        const auto text = slotText (arcade, id, name, false);
        slotMenu.addItem (id, text, true, id == currentId);
        box.addItem (text, id);

        if (modified && sourceSlot == id - 1)
        {
            // The copy takes the name of its source slot but the letter of the mode being edited,
            // which differs from the stored one after a conversion.
            const auto copyText = slotText (editedIsArcade, id, name, true);
            slotMenu.addItem (modifiedCopyId, copyText, true, currentId == modifiedCopyId);
            box.addItem (copyText, modifiedCopyId);
        }
    }

    slotMenu.setOwnerComboBox (&box);
    box.rootFolder = controller.mPresetFolder;

    // The owner box is set on the first fill only, so one filler has to stay with one box.
    if (mPresetFolderMenu == nullptr)
    {
        mPresetFolderMenu = std::make_unique<juce::CorvPopupMenu>();
        mPresetFolderMenu->setOwnerComboBox (&box);
        mPresetFolderMenu->param = &mPresetPopupParam;
        mPresetFolderMenu->createFileLists();
        mPresetFolderMenu->showExtensions = false;
    }

    box.setCurrentEntry (folderEntryId, folderEntryText);
    const auto currentFile = controller.mCurrentPresetFile;
    box.tickedFile = fromUnit ? juce::File() : currentFile;
    mPresetFolderMenu->addFolderTree (controller.mPresetFolder, box.tickedFile, true, {}, folderEntryText, folderEntryId);

    rootMenu.addSubMenu ("Corvane", slotMenu, true, {}, fromUnit);
    rootMenu.addSubMenu ("Computer", *mPresetFolderMenu, true, {}, ! fromUnit);
    rootMenu.setOwnerComboBox (&box);
    box.setPopupMenu (rootMenu);
    box.setFolderMenu (mPresetFolderMenu.get());

    if (! box.folderListActive)
    {
        if (currentFile.existsAsFile())
        {
            juce::StringArray paths;

            for (const auto& f : FolderListing::findChildFiles (currentFile.getParentDirectory(), juce::File::findFiles, "*.cvn"))
                paths.add (f.getFullPathName());

            // The position is -1 when the current file is not in the list, for instance because it
            // has another extension.
            box.setItemList (paths, paths.indexOf (currentFile.getFullPathName()));
        }
        else if (mPresetFolderMenu->pathList != nullptr)
        {
            box.setItemList (*mPresetFolderMenu->pathList, mPresetFolderMenu->currentIndex);
        }
    }

    if (fromUnit)
    {
        // Silent, because a notification would reach the editor as a user's choice and send the
        // preset number to the unit again.
        box.selectItemId (currentId, juce::dontSendNotification);
        box.setTooltip (box.getText().trim());
    }
    else
    {
        const auto text = currentFile.existsAsFile() ? currentFile.getFileNameWithoutExtension() : juce::String();
        box.setText (text, juce::dontSendNotification);
        box.setTooltip (text);
    }
}
