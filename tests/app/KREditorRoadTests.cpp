// The KR-404 and Orrel editor's roads in the real window, by mouse and keys against a simulated unit:
// saving a preset to a file and to a unit slot, auditioning a computer cabinet and a user file,
// a round trip through the store, and the firmware screen of a unit in its update mode.
#include "KRRoadFixture.h"

#include "files/TwoInstancePreset.h"
#include "screens/CorvaneUpdateComponent.h"
#include "screens/kr/KRComponent.h"
#include "screens/store/KRVendoryComponent.h"
#include "screens/store/VendoryLoginWindow.h"
#include "support/TestImpulseFiles.h"
#include "ui/SavePresetComp.h"

namespace
{
    constexpr int simuMode = 7;
    constexpr int cabinetPreviewMode = 4;
    constexpr int userFilePreviewMode = 5;
    const juce::KeyPress selectAllKeys ('a', juce::ModifierKeys::commandModifier, 0);

    class KREditorRoad : public KRRoad
    {
    protected:
        KRComponent* openEditor()
        {
            startProgram();
            auto* editor = waitForScreen<KRComponent>();
            EXPECT_NE (editor, nullptr) << idleText();
            return editor;
        }

        static juce::Button& button (KRComponent& editor, const char* name)
        {
            return *dynamic_cast<juce::Button*> (editor.findControl (name));
        }

        static juce::ComboBox& combo (KRComponent& editor, const char* name)
        {
            return *dynamic_cast<juce::ComboBox*> (editor.findControl (name));
        }

        /** The editor's list of unit presets (on) or of preset files (off). */
        void listUnitPresets (KRComponent& editor, bool unitPresets)
        {
            auto& target = button (editor, "Preset Target Button");

            if (target.getToggleState() != unitPresets)
                click (target);

            EXPECT_TRUE (waitFor ([&] { return target.getToggleState() == unitPresets; }));
        }

        /** SAVE, and the panel's target set to the unit (on) or the computer (off). */
        SavePresetComp* openSavePanel (KRComponent& editor, bool toUnit)
        {
            click (button (editor, "Save Button"));
            auto* panel = childOfType<SavePresetComp> (editor);

            if (panel == nullptr)
                return nullptr;

            if (panel->mSaveTargetButton.getToggleState() != toUnit)
                click (panel->mSaveTargetButton);

            return panel;
        }

        /** The nth control of that name, in the order the editor made them. */
        static juce::Component* nthNamed (KRComponent& editor, const juce::String& name, int n)
        {
            for (auto* child : editor.getChildren())
                if (child->getName() == name && n-- == 0)
                    return child;

            return nullptr;
        }

        static juce::String auditionOf (SimUnitServer& unit)
        {
            juce::String name;
            unit.withModel ([&] (SimUnitModel& m) { name = m.auditionName; });
            return name;
        }

        /** Both instances and their cabinets as a preset file holds them; nullopt when it
            does not read as a preset. */
        static std::optional<TwoInstanceForm::Image> soundOf (const juce::File& file)
        {
            TwoInstanceForm::Image image;
            const auto root = juce::parseXML (file);

            if (root == nullptr || ! TwoInstanceForm::read (*root, image))
                return std::nullopt;

            return image;
        }

        static bool sameSound (const TwoInstanceForm::Image& a, const TwoInstanceForm::Image& b)
        {
            return a.rows == b.rows && a.cabinetNames == b.cabinetNames;
        }

        static juce::String nameOfTopWindow()
        {
            auto* window = topModalWindow();
            return window != nullptr ? window->getName() : juce::String ("none");
        }

        juce::StringArray presetFileNames() const
        {
            juce::StringArray names;

            for (const auto& file : presetFolder().findChildFiles (juce::File::findFiles, false))
                names.add (file.getFileName());

            names.sort (true);
            return names;
        }

        /** The question before a file is replaced: the chooser's own, or the program's when the
            extension is added to a typed name. */
        static bool overwriteQuestionOnTop()
        {
            auto* window = topModalWindow();
            return window != nullptr && window->getName() == "File already exists";
        }

        /** The name box of the file chooser on top, or null. */
        static juce::TextEditor* chooserNameBox()
        {
            auto* window = dynamic_cast<juce::FileChooserDialogBox*> (topModalWindow());

            if (window == nullptr)
                return nullptr;

            return dynamic_cast<juce::TextEditor*> (findChild (*window, [] (juce::Component& c)
            {
                return dynamic_cast<juce::TextEditor*> (&c) != nullptr && c.isShowing();
            }));
        }

        /** The steps by which a user puts a name into the file chooser once it opens: a click
            into its name box, everything in it selected with the keys, the name typed. */
        static UserScript& typeNameIntoChooser (UserScript& user, const juce::String& name)
        {
            return user.waitUntil ("the save window with a box for the name", [] { return chooserNameBox() != nullptr; })
                .then ("a click into the name box", [] { click (*chooserNameBox()); })
                .waitUntil ("the box taking the keys", [] { return juce::Component::getCurrentlyFocusedComponent() == chooserNameBox(); })
                .then ("a name typed", [name]
                {
                    // The chooser's listing may end after the keys and take the box back: the user
                    // sees the name is not there and types it again.
                    for (int attempt = 0; attempt < 5 && chooserNameBox() != nullptr && chooserNameBox()->getText() != name; ++attempt)
                    {
                        if (attempt > 0)
                            click (*chooserNameBox());

                        press (selectAllKeys);
                        type (name);
                        MouseDriver::pump (100);
                    }
                })
                .waitUntil ("the name in the box", [name]
                {
                    return chooserNameBox() != nullptr && chooserNameBox()->getText() == name;
                });
        }
    };

    /** The roads both models of the family take alike. */
    class KREditorRoadPerModel : public KREditorRoad,
                                 public ::testing::WithParamInterface<SimUnitModel::Model>
    {
    };

    std::string modelName (const ::testing::TestParamInfo<SimUnitModel::Model>& info)
    {
        return info.param == SimUnitModel::Model::orrel ? "Orrel" : "KR404";
    }
}

TEST_F (KREditorRoad, APresetSavedToAFileTakesTheTypedNameAndIsListedInOrder)
{
    returningUser ("0.5");
    addUnit (Model::kr404);
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);

    // Two files already there, one of them in small letters.
    for (auto* name : { "alpha", "Zed" })
        ASSERT_TRUE (savePresetToFile (presetFolder().getChildFile (juce::String (name) + ".cvn"), false));

    listUnitPresets (*editor, false);
    auto* panel = openSavePanel (*editor, false);
    ASSERT_NE (panel, nullptr);

    UserScript user;
    typeNameIntoChooser (user, "WALK TEST")
        .then ("Return", [&] { click (*chooserNameBox()); type ("\n"); })
        .waitUntil ("the window closed", [] { return topModalWindow() == nullptr; });
    user.start();

    click (panel->mOkButton);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();
    EXPECT_TRUE (presetFolder().getChildFile ("WALK TEST.cvn").existsAsFile());

    // The editor lists the new file at once, among the others by name whatever their case.
    auto& presets = combo (*editor, "Preset Combo Box");
    EXPECT_TRUE (waitFor ([&] { return itemsOf (presets) == juce::StringArray { "alpha", "WALK TEST", "Zed" }; }))
        << itemsOf (presets).joinIntoString (",");
    EXPECT_EQ (presets.getText(), "WALK TEST");
}

TEST_F (KREditorRoad, AFileNamedWithoutItsExtensionIsReplacedOnlyWhenTheUserSaysSo)
{
    returningUser ("0.75");
    addUnit (Model::kr404);
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);
    listUnitPresets (*editor, false);

    const auto reference = dataDir.getFolder().getChildFile ("reference.cvn");
    ASSERT_TRUE (savePresetToFile (reference, false));
    const auto editorSound = soundOf (reference);
    ASSERT_TRUE (editorSound.has_value());

    // "KEPT.cvn" is there; the user types "KEPT", which the program saves as "KEPT.cvn".
    const auto target = presetFolder().getChildFile ("KEPT.cvn");
    ASSERT_TRUE (target.replaceWithText (reference.loadFileAsString().replace ("<INSTANCES", "<!-- kept --><INSTANCES")));
    juce::MemoryBlock earlierFile;
    ASSERT_TRUE (target.loadFileAsData (earlierFile));

    const struct { const char* answer; bool replaced; } cases[] = {
        { "Cancel", false },
        { "Overwrite", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        ASSERT_TRUE (waitForOverlayGone());
        auto* panel = openSavePanel (*editor, false);
        ASSERT_NE (panel, nullptr);

        UserScript user;
        typeNameIntoChooser (user, "KEPT")
            .then ("Return", [] { press (juce::KeyPress (juce::KeyPress::returnKey)); })
            .waitUntil ("the question before replacing the file", [] { return overwriteQuestionOnTop(); })
            .then (c.answer, [&] { clickButton (*topModalWindow(), c.answer); })
            .waitUntil ("every window closed", [] { return topModalWindow() == nullptr; });
        user.start();
        click (panel->mOkButton);
        ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

        juce::MemoryBlock now;
        ASSERT_TRUE (target.loadFileAsData (now));

        if (c.replaced)
        {
            const auto written = soundOf (target);
            ASSERT_TRUE (written.has_value()) << target.loadFileAsString();
            EXPECT_TRUE (sameSound (*written, *editorSound)) << target.loadFileAsString();
            EXPECT_NE (now, earlierFile);
        }
        else
        {
            EXPECT_EQ (now, earlierFile);
        }

        EXPECT_EQ (presetFileNames(), juce::StringArray { "KEPT.cvn" }) << presetFileNames().joinIntoString (",");
    }
}

namespace
{
    const juce::String waitingText ("Waiting for connection...");

    /** When the cable goes while a preset is being saved to a file. */
    enum class PullMoment
    {
        chooserOpen,          // the name typed, not answered yet
        withTheAnswer,        // Return pressed as the cable goes
        overwriteQuestionOpen // the named file exists and the chooser asks before replacing it
    };

    struct PulledFileSave
    {
        const char* what;
        const char* scale;
        const char* typed; // the name typed into the chooser
        PullMoment moment;
    };


    void PrintTo (const PulledFileSave& c, std::ostream* out) { *out << c.what; }

    class KREditorPulledFileSave : public KREditorRoad,
                                   public ::testing::WithParamInterface<PulledFileSave>
    {
    };
}

TEST_P (KREditorPulledFileSave, TheProgramLivesWritesNoBrokenFileAndLinksAgain)
{
    const auto& c = GetParam();
    returningUser (c.scale);
    auto& unit = addUnit (Model::kr404);
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);
    listUnitPresets (*editor, false);

    // The sound the editor holds, as a save with the unit there writes it.
    const auto reference = dataDir.getFolder().getChildFile ("reference.cvn");
    ASSERT_TRUE (savePresetToFile (reference, false));
    const auto expected = soundOf (reference);
    ASSERT_TRUE (expected.has_value());

    const auto target = presetFolder().getChildFile ("PULLED.cvn");
    // A file of that name already there, unlike any the program writes.
    juce::MemoryBlock earlierFile;

    if (c.moment == PullMoment::overwriteQuestionOpen)
    {
        ASSERT_TRUE (target.replaceWithText (reference.loadFileAsString().replace ("<INSTANCES", "<!-- kept --><INSTANCES")));
        ASSERT_TRUE (target.loadFileAsData (earlierFile));
    }

    auto* panel = openSavePanel (*editor, false);
    ASSERT_NE (panel, nullptr);

    UserScript user;
    typeNameIntoChooser (user, c.typed);

    switch (c.moment)
    {
        case PullMoment::chooserOpen:
            user.then ("the cable out", [&] { pull (unit); });
            break;

        case PullMoment::withTheAnswer:
            user.then ("Return as the cable goes", [&]
            {
                pull (unit);
                press (juce::KeyPress (juce::KeyPress::returnKey));
            });
            break;

        case PullMoment::overwriteQuestionOpen:
            user.then ("Return", [] { press (juce::KeyPress (juce::KeyPress::returnKey)); })
                .waitUntil ("the question before replacing the file", overwriteQuestionOnTop)
                .then ("the cable out", [&] { pull (unit); });
            break;
    }

    user.waitUntil ("the idle view", [this] { return idleText() == waitingText; });
    user.start();
    click (panel->mOkButton);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    // Nothing of the save is left open over the idle view.
    EXPECT_TRUE (waitFor ([] { return topModalWindow() == nullptr; })) << "left open: " << nameOfTopWindow();
    EXPECT_EQ (DialogRunner::getLoopDepth(), 0);

    // No file is left half written: the one named holds the editor's whole sound, or what it held before.
    switch (c.moment)
    {
        case PullMoment::chooserOpen:
            EXPECT_FALSE (target.exists());
            break;

        case PullMoment::withTheAnswer:
            if (target.existsAsFile())
            {
                const auto written = soundOf (target);
                ASSERT_TRUE (written.has_value()) << target.loadFileAsString();
                EXPECT_TRUE (sameSound (*written, *expected)) << target.loadFileAsString();
            }
            break;

        case PullMoment::overwriteQuestionOpen:
        {
            juce::MemoryBlock now;
            EXPECT_TRUE (target.loadFileAsData (now) && now == earlierFile) << target.loadFileAsString();
            break;
        }
    }

    const auto expectedFiles = target.existsAsFile() ? juce::StringArray { "PULLED.cvn" } : juce::StringArray();
    EXPECT_EQ (presetFileNames(), expectedFiles) << presetFileNames().joinIntoString (",");

    // The unit back, the editor links again and takes the keys and clicks as before.
    ASSERT_TRUE (plugBack (unit));
    editor = waitForScreen<KRComponent>();
    ASSERT_NE (editor, nullptr) << idleText();
    listUnitPresets (*editor, true);
    EXPECT_TRUE (waitFor ([&] { return combo (*editor, "Preset Combo Box").getText().startsWith ("00 "); }))
        << combo (*editor, "Preset Combo Box").getText();
}

INSTANTIATE_TEST_SUITE_P (Moments, KREditorPulledFileSave,
                          ::testing::Values (PulledFileSave { "ChooserOpen", "0.5", "PULLED", PullMoment::chooserOpen },
                                             PulledFileSave { "WithTheAnswer", "0.75", "PULLED", PullMoment::withTheAnswer },
                                             PulledFileSave { "ChoosersOverwriteQuestionOpen", "1", "PULLED.cvn", PullMoment::overwriteQuestionOpen },
                                             PulledFileSave { "OverwriteQuestionOfTheAddedExtensionOpen", "0.75", "PULLED", PullMoment::overwriteQuestionOpen }),
                          [] (const ::testing::TestParamInfo<PulledFileSave>& info) { return std::string (info.param.what); });

TEST_P (KREditorRoadPerModel, APresetSavedToAUnitSlotShowsUnderItsNameAtOnce)
{
    returningUser ("0.75");
    auto& unit = addUnit (GetParam());
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);

    listUnitPresets (*editor, true);
    auto& presets = combo (*editor, "Preset Combo Box");
    ASSERT_TRUE (waitFor ([&] { return presets.getText().startsWith ("00 "); })) << presets.getText();

    auto* panel = openSavePanel (*editor, true);
    ASSERT_NE (panel, nullptr);
    // The slot of the current preset is proposed; the name is typed over the proposal.
    click (panel->mNameEditor);
    press (selectAllKeys);
    type ("WALK TEST\n");

    EXPECT_TRUE (waitFor ([&] { return unitPresetName (unit, 0) == "WALK TEST"; })) << unitPresetName (unit, 0);
    EXPECT_TRUE (waitFor ([&] { return presets.getText().trimEnd() == "00 WALK TEST"; })) << presets.getText();
}

TEST_P (KREditorRoadPerModel, QuickPreviewAuditionsTheComputerCabinetsAndUserFilesChosenInTheEditor)
{
    returningUser ("1");
    addComputerCabinets ({ "Blue 1x12", "Brit 2x12" });
    TestImpulseFiles::writeRecording (impulseFolder().getChildFile ("Hall.wav"));
    auto& unit = addUnit (GetParam());
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);

    click (button (*editor, "Preview Switch"));

    // The computer's cabinets are listed where the unit's were; the first plays at once.
    auto& cabinets = combo (*editor, "Cab Box");
    ASSERT_TRUE (waitFor ([&] { return cabinets.isShowing() && cabinets.getNumItems() == 2; }))
        << itemsOf (cabinets).joinIntoString (",");
    EXPECT_TRUE (waitFor ([&] { return auditionOf (unit) == "Blue 1x12"; }, 10000)) << auditionOf (unit);
    EXPECT_TRUE (waitFor ([&] { return unitParameter (unit, simuMode) == cabinetPreviewMode; }));

    for (auto* name : { "Guitar Select", "Bass Select", "User Select", "Mic Box" })
        EXPECT_TRUE (editor->findControl (name)->isShowing()) << name;

    // The next one, with the arrow beside the list.
    auto* next = nthNamed (*editor, "Arrows", 3);
    ASSERT_NE (next, nullptr);
    ASSERT_TRUE (next->isShowing());
    ASSERT_TRUE (waitForOverlayGone());
    click (*next);
    EXPECT_TRUE (waitFor ([&] { return auditionOf (unit) == "Brit 2x12"; }, 10000)) << auditionOf (unit);
    EXPECT_TRUE (cabinets.getText().endsWith ("Brit 2x12")) << cabinets.getText();

    // The user's own files: the folder's recording plays from the unit's temporary slot.
    ASSERT_TRUE (waitForOverlayGone());
    click (button (*editor, "User Select"));
    EXPECT_TRUE (waitFor ([&] { return cabinets.isShowing() && cabinets.getText() == "Hall.wav"; }))
        << cabinets.getText();
    EXPECT_TRUE (waitFor ([&] { return auditionOf (unit) == "Hall"; }, 10000)) << auditionOf (unit);
    EXPECT_TRUE (waitFor ([&] { return unitParameter (unit, simuMode) == userFilePreviewMode; }));
    EXPECT_TRUE (button (*editor, "Preview Send Button").isEnabled());

    // Off again: the unit plays its own cabinet as before.
    ASSERT_TRUE (waitForOverlayGone());
    click (button (*editor, "Preview Switch"));
    EXPECT_TRUE (waitFor ([&] { return unitParameter (unit, simuMode) == 1; }));
    EXPECT_TRUE (waitFor ([&] { return cabinets.isShowing() && cabinets.getText().endsWith ("CAB 0"); })) << cabinets.getText();
}

TEST_P (KREditorRoadPerModel, LeavingTheStoreGivesBackTheEditorAsItWas)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    returningUser ("0.5");
    auto& unit = addUnit (GetParam());
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);
    const auto cabinetBefore = combo (*editor, "Cab Box").getText();
    ASSERT_TRUE (cabinetBefore.endsWith ("CAB 0")) << cabinetBefore;

    UserScript user;
    user.waitUntil ("the store's log-in window", [] { return dynamic_cast<VendoryLoginWindow*> (topModalWindow()) != nullptr; })
        .then ("log in", []
        {
            auto& login = dynamic_cast<VendoryLoginWindow&> (*topModalWindow());
            click (login.mLoginEditor);
            type ("user@example.com");
            click (login.mPasswordEditor);
            type ("password");
            clickButton (login, "Login");
        })
        .waitUntil ("the store", [this] { return screenAs<KRVendoryComponent>() != nullptr; });
    user.start();
    click (*findChildNamed (*editor, "Vendory Button"));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    // In the store instance A plays the store's previews.
    EXPECT_TRUE (waitFor ([&] { return unitParameter (unit, simuMode) == cabinetPreviewMode; }));

    auto* store = screenAs<KRVendoryComponent>();
    ASSERT_NE (store, nullptr);
    click (*findChildNamed (*store, "Vendory Button"));
    editor = waitForScreen<KRComponent>();
    ASSERT_NE (editor, nullptr) << idleText();

    // The unit has put back what it played, and the editor shows it: no preview left on.
    EXPECT_TRUE (waitFor ([&] { return unitParameter (unit, simuMode) == 1; }));
    EXPECT_TRUE (waitFor ([&] { return combo (*editor, "Cab Box").isShowing() && combo (*editor, "Cab Box").getText() == cabinetBefore; }))
        << combo (*editor, "Cab Box").getText();
    EXPECT_FALSE (button (*editor, "Preview Switch").getToggleState());
    EXPECT_FALSE (editor->findControl ("QuickPreview")->isVisible());
    EXPECT_TRUE (combo (*editor, "Mic Box").isShowing());
}

TEST_F (KREditorRoad, TheFirmwareScreenOfAUnitInItsUpdateModeSaysWhereAPackageGoes)
{
    returningUser ("0.5");
    addUnit (Model::kr404, [] (SimUnitModel::Settings& s) { s.linkMode = 1; });
    startProgram();
    auto* screen = waitForScreen<CorvaneUpdateComponent>();
    ASSERT_NE (screen, nullptr) << idleText();

    const auto binaries = MainTraitement::getInstance()->mBinariesFolder.getFullPathName();
    EXPECT_TRUE (waitFor ([&] { return screen->getStatusText().contains ("No new firmware found"); })) << screen->getStatusText();
    EXPECT_TRUE (screen->getStatusText().contains (".kfa and .kfb")) << screen->getStatusText();
    EXPECT_TRUE (screen->getStatusText().endsWith (binaries)) << screen->getStatusText();
}

INSTANTIATE_TEST_SUITE_P (Models, KREditorRoadPerModel, ::testing::Values (SimUnitModel::Model::kr404, SimUnitModel::Model::orrel), modelName);
