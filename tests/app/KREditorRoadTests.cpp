// The KR-404 and Orrel editor's roads in the real window, by mouse and keys against a simulated unit:
// saving a preset to a file and to a unit slot, auditioning a computer cabinet and a user file,
// a round trip through the store, and the firmware screen of a unit in its update mode.
#include "KRRoadFixture.h"

#include "files/TwoInstancePreset.h"
#include "screens/CorvaneUpdateComponent.h"
#include "screens/kr/KRComponent.h"
#include "screens/store/KRVendoryComponent.h"
#include "screens/store/VendoryLoginWindow.h"
#include "support/PixelChecks.h"
#include "support/TestImpulseFiles.h"
#include "ui/CorvaneSlider.h"
#include "ui/CorvaneSliderLabel.h"
#include "ui/SavePresetComp.h"

namespace
{
    constexpr int simuMode = 7;
    constexpr int cabinetPreviewMode = 4;
    constexpr int userFilePreviewMode = 5;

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

    auto nameBox = []() -> juce::TextEditor*
    {
        auto* window = topModalWindow();

        if (window == nullptr)
            return nullptr;

        return dynamic_cast<juce::TextEditor*> (findChild (*window, [] (juce::Component& c)
        {
            return dynamic_cast<juce::TextEditor*> (&c) != nullptr && c.isShowing();
        }));
    };

    UserScript user;
    user.waitUntil ("the save window with a box for the name", [&]
        {
            return dynamic_cast<juce::FileChooserDialogBox*> (topModalWindow()) != nullptr && nameBox() != nullptr;
        })
        .then ("a click into the name box", [&] { click (*nameBox()); })
        .waitUntil ("the box taking the keys", [&] { return juce::Component::getCurrentlyFocusedComponent() == nameBox(); })
        .then ("a name typed", [&]
        {
            // The chooser's listing may end after the keys and take the box back: the user
            // sees the name is not there and types it again.
            for (int attempt = 0; attempt < 5 && nameBox() != nullptr && nameBox()->getText() != "WALK TEST"; ++attempt)
            {
                if (attempt > 0)
                    click (*nameBox());

                nameBox()->selectAll();
                type ("WALK TEST");
                MouseDriver::pump (100);
            }
        })
        .waitUntil ("the name in the box", [&] { return nameBox() != nullptr && nameBox()->getText() == "WALK TEST"; })
        .then ("Return", [&] { click (*nameBox()); type ("\n"); })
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

TEST_F (KREditorRoad, TheSavePanelsCaptionsStandOutFromItsDarkMetalAtEveryScale)
{
    returningUser ("0.5");
    addUnit (Model::kr404);
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);

    for (auto* size : { "S", "M", "XL" })
    {
        SCOPED_TRACE (size);
        ASSERT_TRUE (setScale (size));
        MouseDriver::pump (500);

        auto* panel = openSavePanel (*editor, true);
        ASSERT_NE (panel, nullptr);
        ASSERT_TRUE (waitFor ([&] { return panel->isShowing() && panel->mRenameLabel.isShowing(); }));

        const auto painted = panel->createComponentSnapshot (panel->getLocalBounds());

        for (auto* caption : { &panel->mSaveLabel, &panel->mRenameLabel })
            EXPECT_GT (brightestIn (painted, caption->getBounds()), 0.6f) << caption->getText();

        click (panel->mCancelButton);
        EXPECT_TRUE (waitFor ([&] { return ! panel->isShowing(); }));
    }
}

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
    panel->mNameEditor.selectAll();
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

TEST_P (KREditorRoadPerModel, AKnobsValueBoxGoesWithThePointer)
{
    returningUser ("0.75");
    auto& unit = addUnit (GetParam());
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);

    auto* knob = dynamic_cast<CorvaneSlider*> (editor->findControl ("Power Amp Presence"));
    ASSERT_NE (knob, nullptr);
    auto* box = knob->getValueBox();
    ASSERT_NE (box, nullptr);
    ASSERT_TRUE (waitFor ([&] { return ! box->isVisible(); })) << box->getText();

    const auto centre = MouseDriver::on (*knob, knob->getLocalBounds().getCentre());
    const auto elsewhere = MouseDriver::on (*editor, { editor->getWidth() / 2, 4 });

    // Over the knob and away again, nothing turned.
    mouse().moveInSteps (centre);
    EXPECT_TRUE (waitFor ([&] { return box->isVisible(); }));
    mouse().moveInSteps (elsewhere);
    EXPECT_TRUE (waitFor ([&] { return ! box->isVisible(); })) << "hovered, then left: " << box->getText();

    // Turned, held past the box's own countdown, and let go away from the knob.
    const int before = unitParameter (unit, 4);
    mouse().moveInSteps (centre);
    mouse().press (centre);
    mouse().moveInSteps (centre + juce::Point<int> (0, 30), 6);
    EXPECT_TRUE (waitFor ([&] { return unitParameter (unit, 4) != before; })) << before;
    const int turned = unitParameter (unit, 4);
    MouseDriver::pump (CorvaneSlider::valueBoxPinTicks * KRComponent::refreshPeriodMs * 2);
    // Sideways, so that the vertical drag leaves the value where it is.
    mouse().moveInSteps (centre + juce::Point<int> (-2 * knob->getWidth(), 30));
    mouse().release();
    EXPECT_TRUE (waitFor ([&] { return ! box->isVisible(); })) << "turned, then let go elsewhere: " << box->getText();
    EXPECT_EQ (unitParameter (unit, 4), turned);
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
