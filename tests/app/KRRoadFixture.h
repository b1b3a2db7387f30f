#pragma once

// The KR-404 family's screens as a returning user meets them in the real window: the welcome
// windows already seen, no update offer, the scale of the user's last run.
#include "support/RealWindowFixture.h"

#include "app/ShellState.h"
#include "device/FileNames.h"
#include "files/CabinetTestSupport.h"

class KRRoad : public RealWindowFixture
{
protected:
    using Model = SimUnitModel::Model;

    /** scale: the configuration's "GUISize", "0.5", "0.75" or "1". */
    void returningUser (const juce::String& scale)
    {
        writeReturningUserSettings ("<GUISize value=\"" + scale + "\"/>");
    }

    juce::File folder (const char* name) const
    {
        auto f = dataDir.getFolder().getChildFile (name);
        f.createDirectory();
        return f;
    }

    juce::File presetFolder() const   { return folder (FileNames::presetsFolderName); }
    juce::File impulseFolder() const  { return folder (FileNames::impulsesFolderName); }

    /** Cabinets on the computer as the store leaves them: the information package beside a
        full image of the cabinet. */
    void addComputerCabinets (const juce::StringArray& names)
    {
        const auto cabinets = folder (FileNames::cabinetsFolderName);

        for (auto& name : names)
        {
            juce::XmlElement info ("Cab");
            info.setAttribute ("Version", 2);
            info.setAttribute ("Instrument", 0);
            info.setAttribute ("Size", 3);
            info.createNewChildElement ("CabDsc")->addTextElement (name);
            CabinetTestFiles::writePackage (cabinets.getChildFile (name + FileNames::cabinetFileExtension), info);
            const auto image = CabinetTestFiles::fullImage (name);
            ASSERT_TRUE (cabinets.getChildFile (name + FileNames::cabinetLibraryExtension).replaceWithData (image.getData(), image.getSize()));
        }
    }

    /** Waits, as a user does, until the program's wait picture has gone from the window. */
    static bool waitForOverlayGone (int timeoutMs = 10000)
    {
        return waitFor ([] { return ShellState::overlay == nullptr || ! ShellState::overlay->isVisible(); }, timeoutMs);
    }

    static juce::StringArray itemsOf (const juce::ComboBox& box)
    {
        juce::StringArray items;

        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (box.getItemText (i));

        return items;
    }

    /** The first child of that type, at any depth. */
    template <typename Type>
    static Type* childOfType (juce::Component& root)
    {
        return dynamic_cast<Type*> (findChild (root, [] (juce::Component& c) { return dynamic_cast<Type*> (&c) != nullptr; }));
    }

    /** The unit's own value of a parameter. */
    static int unitParameter (SimUnitServer& unit, int number)
    {
        int value = -1;
        unit.withModel ([&] (SimUnitModel& m) { value = m.parameters[(size_t) number]; });
        return value;
    }

    static juce::String unitPresetName (SimUnitServer& unit, int slot)
    {
        juce::String name;
        unit.withModel ([&] (SimUnitModel& m) { name = m.presetNames[(size_t) slot]; });
        return name.trimEnd();
    }
};
