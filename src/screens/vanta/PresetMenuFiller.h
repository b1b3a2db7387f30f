#pragma once

#include "ui/CorvPopupMenu.h"
#include "ui/PopupParam.h"

#include <memory>

class MainTraitement;
class SubMenuComboBox;

/** The preset selector of the Vanta-family editors: the unit's 128 slots (with the
    edited copy of the current one) under "Corvane" and the preset folder's files under
    "Computer". Each editor owns one and refills its own box through it. */
class PresetMenuFiller
{
public:
    static constexpr int numSlots = 128;
    static constexpr int modifiedCopyId = 129;
    static constexpr int folderEntryId = 5000;
    static constexpr int presetParameter = 38;
    static constexpr int sourceSlotParameter = 39;
    static constexpr int modifiedParameter = 40;

    PresetMenuFiller();
    ~PresetMenuFiller();

    /** Rebuilds the box from the controller and the mirror. */
    void fillPresetMenu (SubMenuComboBox& box, MainTraitement& controller);

    /** "0" + number below 10, else the number. */
    static juce::String formatTwoDigits (int number);

    /** The text of a slot's item: letter, two digits, then " " or "* " and the name. */
    static juce::String slotText (bool arcade, int id, const juce::String& name, bool modifiedCopy);

    juce::CorvPopupMenu* getFolderMenu() const noexcept { return mPresetFolderMenu.get(); }

private:
    PresetPopupParam mPresetPopupParam;
    std::unique_ptr<juce::CorvPopupMenu> mPresetFolderMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetMenuFiller)
};
