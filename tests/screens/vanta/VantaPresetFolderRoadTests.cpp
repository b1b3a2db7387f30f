// The preset selector's "Computer" menu of both Vanta screens in the real window, with files
// added to the presets folder while the program runs: the entry clicked is the file loaded, and
// in the arcade its tone is what the knob then shows; a broken file is refused and leaves the
// choice before shown and ticked.
#include "screens/vanta/VantaWindowFixture.h"

#include "device/MainTraitement.h"
#include "files/LoadedPreset.h"
#include "screens/vanta/VantaArcadeComponent.h"
#include "ui/BackgroundSlider.h"
#include "ui/VeldmarkMessageWindow.h"

namespace
{
    constexpr int arcadeSlot = 4;

    void playArcadePreset (SimUnitServer& unit)
    {
        unit.withModel ([] (SimUnitModel& m)
        {
            m.presetArcade[arcadeSlot] = true;
            m.parameters[38] = arcadeSlot;
            m.parameters[34] = 1;
        });
    }
}

class PresetFolderSelector : public VantaWindow
{
protected:
    juce::File presetsFolder() const { return dataDir.getFolder().getChildFile (FileNames::presetsFolderName); }

    /** "Alpha" and "Charlie" in the presets folder: the preset the program holds now. */
    void writeFirstFiles()
    {
        ASSERT_TRUE (presetsFolder().createDirectory());
        ASSERT_TRUE (saveCurrentPresetToFile (presetsFolder().getChildFile ("Alpha.cvn"), false));
        ASSERT_TRUE (presetsFolder().getChildFile ("Alpha.cvn").copyFileTo (presetsFolder().getChildFile ("Charlie.cvn")));
    }

    /** The selector shows the unit's preset once the unit has said all it holds; a report
        still on its way would rightly put the unit's preset back over a file chosen. */
    static bool showsUnitPreset (juce::Component& screen, SimUnitServer& unit)
    {
        auto* box = dynamic_cast<juce::ComboBox*> (findChildNamed (screen, "Preset Combo Box"));
        int unitPreset = -1;
        unit.withModel ([&] (SimUnitModel& m) { unitPreset = m.parameters[38]; });
        return box != nullptr && waitFor ([&] { return box->getSelectedId() == unitPreset + 1; });
    }

    enum class Screen { editor, arcade };

    /** The program started over a Vanta that plays a preset of the screen's mode, once the
        screen shows that preset of the unit; null when it does not. */
    juce::Component* startOn (Screen which)
    {
        auto& unit = addVanta();

        if (which == Screen::arcade)
            playArcadePreset (unit);

        startProgram();
        juce::Component* shown = nullptr;

        if (which == Screen::arcade)
            shown = waitForScreen<VantaArcadeComponent>();
        else
            shown = waitForScreen<VantaComponent>();

        return shown != nullptr && showsUnitPreset (*shown, unit) ? shown : nullptr;
    }

    /** Adds files one at a time while the program runs, and after each clicks entries of the
        screen's selector: each click loads the file of the entry clicked, on the same screen. */
    void clickedEntriesAreTheFilesLoaded (juce::Component& screen)
    {
        juce::Component::SafePointer<juce::Component> shown (&screen);
        auto* box = dynamic_cast<juce::ComboBox*> (findChildNamed (screen, "Preset Combo Box"));
        ASSERT_NE (box, nullptr);
        auto* controller = MainTraitement::getInstance();
        auto message = [] { return dynamic_cast<VeldmarkMessageWindow*> (juce::Component::getCurrentlyModalComponent()); };

        // A file that sorts among the others, then one that sorts before them all.
        const struct { const char* added; juce::StringArray clicked; } steps[] = {
            { "Bravo", { "Charlie", "Bravo", "Alpha" } },
            { "Aaron", { "Alpha", "Aaron", "Charlie" } },
        };

        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.added);
            ASSERT_TRUE (presetsFolder().getChildFile ("Alpha.cvn").copyFileTo (presetsFolder().getChildFile (juce::String (step.added) + ".cvn")));

            for (const auto& name : step.clicked)
            {
                SCOPED_TRACE (name);
                click (*box);
                ASSERT_TRUE (waitFor ([] { return topTreeMenu() != nullptr; }));
                ASSERT_TRUE (chooseInTreeMenu ({ "Computer", name })) << treeMenuRows().joinIntoString (", ");

                const auto expected = presetsFolder().getChildFile (name + ".cvn");
                EXPECT_TRUE (waitFor ([&] { return controller->mCurrentPresetFile == expected; }, 3000))
                    << "clicked " << name << ", loaded " << controller->mCurrentPresetFile.getFileName();

                // The cabinet notice, when the unit lacks the file's cabinet.
                ASSERT_TRUE (MouseDriver::letTicksPass (VantaComponent::timerPeriodMs, 2));
                ASSERT_TRUE (shown != nullptr && RealWindowFixture::screen() == shown.getComponent()) << "the screen went";

                if (auto* shown = message())
                {
                    ASSERT_TRUE (clickButton (*shown, "OK"));
                    ASSERT_TRUE (waitFor ([&] { return message() == nullptr; }, 3000));
                }

                EXPECT_TRUE (waitFor ([&] { return box->getText() == name; }, 3000)) << box->getText();
            }
        }
    }

    /** The rows ticked in the screen's selector: those of its first menu, then after a slash
        those of its "Computer" menu. */
    static juce::String tickedRows (juce::ComboBox& box)
    {
        juce::String ticked ("no menu");
        click (box);

        if (waitFor ([] { return topTreeMenu() != nullptr; }))
        {
            ticked = tickedTreeMenuRows().joinIntoString (", ") + " / ";
            ticked += openInTreeMenu ({ "Computer" }) ? tickedTreeMenuRows().joinIntoString (", ") : "no Computer menu";
        }

        press (juce::KeyPress (juce::KeyPress::escapeKey));
        waitFor ([] { return topTreeMenu() == nullptr; });
        return ticked;
    }

    /** A file that is no preset, in the presets folder from the start: the first the
        selector lists, never loaded. */
    void writeBrokenFile()
    {
        ASSERT_TRUE (presetsFolder().createDirectory());
        ASSERT_TRUE (presetsFolder().getChildFile ("Broken.cvn").replaceWithText ("a text file renamed"));
    }

    /** A broken file chosen after the unit's preset, then after a file: the screen says why
        it refuses it, the selector goes on showing the choice before, and its menus tick what
        is loaded, not a file that was only picked or listed first. */
    void aBrokenFileLeavesTheChoiceBefore (juce::Component& screen)
    {
        juce::Component::SafePointer<juce::Component> shown (&screen);
        auto* box = dynamic_cast<juce::ComboBox*> (findChildNamed (screen, "Preset Combo Box"));
        ASSERT_NE (box, nullptr);
        auto message = [] { return dynamic_cast<VeldmarkMessageWindow*> (juce::Component::getCurrentlyModalComponent()); };

        // A preset of the screen's own mode, beside the broken file.
        ASSERT_TRUE (saveCurrentPresetToFile (presetsFolder().getChildFile ("Alpha.cvn"), false));

        const struct { const char* before; const char* ticked; } cases[] = {
            { "the unit's preset", "Corvane / " },
            { "Alpha", "Computer / Alpha" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.before);

            if (juce::String (c.before) == "Alpha")
            {
                click (*box);
                ASSERT_TRUE (waitFor ([] { return topTreeMenu() != nullptr; }));
                ASSERT_TRUE (chooseInTreeMenu ({ "Computer", "Alpha" })) << treeMenuRows().joinIntoString (", ");
                ASSERT_TRUE (waitFor ([&] { return box->getText() == "Alpha"; }, 3000)) << box->getText();

                // The cabinet notice, when the unit lacks the file's cabinet.
                ASSERT_TRUE (MouseDriver::letTicksPass (VantaComponent::timerPeriodMs, 2));

                if (auto* notice = message())
                {
                    ASSERT_TRUE (clickButton (*notice, "OK"));
                    ASSERT_TRUE (waitFor ([&] { return message() == nullptr; }, 3000));
                }
            }

            const auto before = box->getText();
            ASSERT_TRUE (before.isNotEmpty());
            EXPECT_EQ (tickedRows (*box), juce::String (c.ticked));

            click (*box);
            ASSERT_TRUE (waitFor ([] { return topTreeMenu() != nullptr; }));
            ASSERT_TRUE (chooseInTreeMenu ({ "Computer", "Broken" })) << treeMenuRows().joinIntoString (", ");
            ASSERT_TRUE (waitFor ([&] { return message() != nullptr; }, 3000)) << "no message";
            const auto text = visibleText (*message());
            EXPECT_TRUE (text.contains ("This preset is invalid and cannot be loaded.")) << text;
            EXPECT_TRUE (text.contains ("\"Broken.cvn\"")) << text;

            ASSERT_TRUE (MouseDriver::letTicksPass (VantaComponent::timerPeriodMs, 3));
            EXPECT_EQ (box->getText(), before);
            EXPECT_NE (MainTraitement::getInstance()->mCurrentPresetFile, presetsFolder().getChildFile ("Broken.cvn"));
            ASSERT_TRUE (clickButton (*message(), "OK"));
            ASSERT_TRUE (waitFor ([&] { return message() == nullptr; }, 3000));
            ASSERT_TRUE (shown != nullptr && RealWindowFixture::screen() == shown.getComponent()) << "the screen went";
            EXPECT_EQ (box->getText(), before);
            EXPECT_EQ (tickedRows (*box), juce::String (c.ticked));
        }
    }
};

TEST_F (PresetFolderSelector, ABrokenFileChosenInTheArcadeIsNamedInItsErrorAndTheSelectorKeepsTheChoiceBefore)
{
    writeBrokenFile();
    auto* arcade = startOn (Screen::arcade);
    ASSERT_NE (arcade, nullptr) << idleText();
    aBrokenFileLeavesTheChoiceBefore (*arcade);
}

TEST_F (PresetFolderSelector, ABrokenFileChosenInTheEditorIsNamedInItsErrorAndTheSelectorKeepsTheChoiceBefore)
{
    writeBrokenFile();
    auto* editor = startOn (Screen::editor);
    ASSERT_NE (editor, nullptr) << idleText();
    aBrokenFileLeavesTheChoiceBefore (*editor);
}

TEST_F (PresetFolderSelector, TheEditorLoadsTheFileClickedAfterFilesAreAddedWhileItRuns)
{
    writeFirstFiles();
    auto* editor = startOn (Screen::editor);
    ASSERT_NE (editor, nullptr) << idleText();
    clickedEntriesAreTheFilesLoaded (*editor);
}

TEST_F (PresetFolderSelector, TheArcadeLoadsTheFileClickedAfterFilesAreAddedWhileItRuns)
{
    auto* arcade = startOn (Screen::arcade);
    ASSERT_NE (arcade, nullptr) << idleText();

    // Arcade presets, written while it runs: a preset of the other mode takes the unit, and
    // the program with it, to the editor.
    writeFirstFiles();
    clickedEntriesAreTheFilesLoaded (*arcade);
}

// A file chosen in the arcade brings its tone to the unit, and the knob shows that value.
TEST_F (PresetFolderSelector, AFileChosenInTheArcadeSetsTheToneKnobToItsValue)
{
    auto& unit = addVanta();
    playArcadePreset (unit);
    unit.withModel ([] (SimUnitModel& m) { m.parameters[31] = 40; });
    startProgram();
    auto* arcade = waitForScreen<VantaArcadeComponent>();
    ASSERT_NE (arcade, nullptr) << idleText();
    auto* knob = dynamic_cast<BackgroundSlider*> (findChildNamed (*arcade, "Tone Slider"));
    ASSERT_NE (knob, nullptr);
    ASSERT_TRUE (waitFor ([&] { return knob->getKnobFrame() == 40; })) << knob->getKnobFrame();

    ASSERT_TRUE (presetsFolder().createDirectory());
    ASSERT_TRUE (saveCurrentPresetToFile (presetsFolder().getChildFile ("Tone40.cvn"), false));
    unit.changeParameterFromUnit (31, 22);
    ASSERT_TRUE (waitFor ([&] { return knob->getKnobFrame() == 22; })) << knob->getKnobFrame();

    auto* box = dynamic_cast<juce::ComboBox*> (findChildNamed (*arcade, "Preset Combo Box"));
    ASSERT_NE (box, nullptr);
    click (*box);
    ASSERT_TRUE (waitFor ([] { return topTreeMenu() != nullptr; }));
    ASSERT_TRUE (chooseInTreeMenu ({ "Computer", "Tone40" })) << treeMenuRows().joinIntoString (", ");

    int toneOnUnit = -1;
    EXPECT_TRUE (waitFor ([&]
    {
        unit.withModel ([&] (SimUnitModel& m) { toneOnUnit = m.parameters[31]; });
        return toneOnUnit == 40;
    }, 5000)) << toneOnUnit;
    EXPECT_TRUE (waitFor ([&] { return knob->getKnobFrame() == 40; }, 5000)) << knob->getKnobFrame();
}
