// The KR-404 and Orrel editor's roads in the real window, by mouse and keys against a simulated unit:
// the save panel's and the mixer's captions and saving a preset to a unit slot, auditioning a computer cabinet and a
// user file, a round trip through the store, a knob's value box, and the firmware screen of a unit
// in its update mode with its warning.
#include "KREditorRoadFixture.h"

#include "app/UpdateModeWatch.h"
#include "device/FileNames.h"
#include "device/ParameterMirror.h"
#include "files/TwoInstancePreset.h"
#include "screens/CorvaneUpdateComponent.h"
#include "support/CaptionChecks.h"
#include "support/PixelChecks.h"
#include "support/TextHeights.h"
#include "support/TestImpulseFiles.h"
#include "ui/CaptionedButtons.h"
#include "ui/CorvaneSlider.h"
#include "ui/CorvaneSliderLabel.h"
#include "ui/UiResources.h"
#include "usb/ReportCodec.h"

namespace
{
    constexpr int simuMode = 7;
    constexpr int cabinetPreviewMode = 4;
    constexpr int userFilePreviewMode = 5;

    /** The roads both models of the family take alike. */
    class KREditorRoadPerModel : public KREditorRoad,
                                 public ::testing::WithParamInterface<SimUnitModel::Model>
    {
    protected:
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

    /** The last value a hand turned a knob to, as the unit counts it: the editor's own refreshes
        move the knob without telling its listeners. */
    class KnobTurns : private juce::Slider::Listener
    {
    public:
        KnobTurns (juce::Slider& s, int parameterNumber) : knob (s), number (parameterNumber) { knob.addListener (this); }
        ~KnobTurns() override { knob.removeListener (this); }

        int last = -1;

    private:
        void sliderValueChanged (juce::Slider*) override
        {
            last = kr404ValueForSend (number, (float) (knob.getValue() - knob.getMinimum()));
        }

        juce::Slider& knob;
        const int number;
    };

    std::string modelName (const ::testing::TestParamInfo<SimUnitModel::Model>& info)
    {
        return info.param == SimUnitModel::Model::orrel ? "Orrel" : "KR404";
    }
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
    selectAllWithKeys();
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

    auto* store = enterStore (*editor);
    ASSERT_NE (store, nullptr);

    // In the store instance A plays the store's previews.
    EXPECT_TRUE (waitFor ([&] { return unitParameter (unit, simuMode) == cabinetPreviewMode; }));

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
    KnobTurns turns (*knob, 4);
    mouse().moveInSteps (centre);
    mouse().press (centre);
    mouse().moveInSteps (centre + juce::Point<int> (0, 30), 6);
    const int turned = turns.last;
    EXPECT_NE (turned, before);
    // Each step of the drag sent its value: the unit has the last one once all have come.
    EXPECT_TRUE (waitFor ([&] { return unitParameter (unit, 4) == turned; })) << unitParameter (unit, 4) << ", turned to " << turned;
    ASSERT_TRUE (MouseDriver::letTicksPass (KRComponent::refreshPeriodMs, CorvaneSlider::valueBoxPinTicks + 1));
    // Sideways, so that the vertical drag leaves the value where it is.
    mouse().moveInSteps (centre + juce::Point<int> (-2 * knob->getWidth(), 30));
    mouse().release();
    EXPECT_TRUE (waitFor ([&] { return ! box->isVisible(); })) << "turned, then let go elsewhere: " << box->getText();
    EXPECT_EQ (turns.last, turned);
    EXPECT_EQ (unitParameter (unit, 4), turned);
}

TEST_F (KREditorRoad, APresetFileRefusedAsUnreadableLeavesTheFileChosenBefore)
{
    returningUser ("0.75");
    addUnit (Model::kr404);
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);
    const auto good = presetFolder().getChildFile ("alpha.cvn");
    const auto broken = presetFolder().getChildFile ("broken.cvn");
    ASSERT_TRUE (savePresetToFile (good, false));
    ASSERT_TRUE (broken.replaceWithText ("a text file renamed"));

    listUnitPresets (*editor, false);
    auto& presets = combo (*editor, "Preset Combo Box");
    ASSERT_TRUE (waitFor ([&] { return itemsOf (presets) == juce::StringArray { "alpha", "broken" }; }))
        << itemsOf (presets).joinIntoString (",");
    ASSERT_TRUE (chooseFromList (presets, "alpha"));
    ASSERT_TRUE (waitFor ([&] { return presets.getText() == "alpha"; })) << presets.getText();

    // The refusal closes when a refusal opens; a script that waits for one in vain ends false.
    auto closeRefusal = [] (UserScript& user, juce::String& said)
    {
        user.waitUntil ("the refusal", [] { return topModalWindow() != nullptr && visibleText (*topModalWindow()).contains ("Cannot read file"); })
            .then ("read it and close it", [&said]
            {
                said = visibleText (*topModalWindow());
                clickButton (*topModalWindow(), "Close");
            });
    };

    juce::String said;
    UserScript user;
    closeRefusal (user, said);
    user.start();
    ASSERT_TRUE (chooseFromList (presets, "broken"));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();
    EXPECT_TRUE (said.contains (broken.getFullPathName())) << said;

    // The file loaded before is still the one chosen, in the list and when it is listed again.
    EXPECT_TRUE (waitFor ([&] { return presets.getText() == "alpha"; })) << presets.getText();
    EXPECT_EQ (MainTraitement::getInstance()->mCurrentPresetFile, good);

    listUnitPresets (*editor, true);
    juce::String saidAgain;
    UserScript again;
    closeRefusal (again, saidAgain);
    again.start (3000);
    listUnitPresets (*editor, false);
    EXPECT_FALSE (again.finish()) << "refused again: " << saidAgain;
    EXPECT_TRUE (waitFor ([&] { return presets.getText() == "alpha"; })) << presets.getText();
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

// The warning beside a package ready to write is four sentences, each drawn apart from the
// next, as plain words would be.
TEST_F (KREditorRoad, TheFirmwareScreensWarningIsDrawnSentenceBySentence)
{
    returningUser ("1");
    const auto binaries = dataDir.getFolder().getChildFile (FileNames::binariesFolderName);
    ASSERT_TRUE (binaries.createDirectory());

    for (const auto* extension : { ".kfa", ".kfb" })
        ASSERT_TRUE (binaries.getChildFile (juce::String ("Corvane_KR404_v3_30") + extension).replaceWithText ("firmware image"));

    addUnit (Model::kr404, [] (SimUnitModel::Settings& s) { s.linkMode = 1; });
    startProgram();
    auto* screen = waitForScreen<CorvaneUpdateComponent>();
    ASSERT_NE (screen, nullptr) << idleText();
    ASSERT_TRUE (waitFor ([&] { return screen->areWarningsShown(); })) << screen->getStatusText();

    auto* warning = dynamic_cast<juce::Label*> (findChild (*screen, [] (juce::Component& c)
    {
        auto* label = dynamic_cast<juce::Label*> (&c);
        return label != nullptr && label->getText().startsWith ("This manual firmware update procedure");
    }));
    ASSERT_NE (warning, nullptr);
    EXPECT_TRUE (drawnAs (*warning, "This manual firmware update procedure is not the standard update procedure. "
                                    "It may be used to manually install a firmware into the Corvane, but may skip some "
                                    "verifications and back-up procedures. Please use it only if requested. "
                                    "If in doubt, just restart your Corvane normally."));
}

// The unit counts these knobs 0..127; the editor shows them as percents from the moment it
// links, on either instance and at every scale, before anything has been turned.
TEST_P (KREditorRoadPerModel, PercentKnobsShowPercentsFromTheLinkOnBothInstancesAtEveryScale)
{
    returningUser ("0.75");
    auto& unit = addUnit (GetParam());

    const struct { const char* knob; int number; int rawA; const char* shownA; int rawB; const char* shownB; } knobs[] = {
        { "DryWet Slider",   16, 127, "100%", 64,  "50%" },
        { "Overload Slider", 15, 15,  "12%",  100, "79%" },
        { "Exciter Gain",    27, 13,  "10%",  1,   "1%" },
        { "Tilmix Slider",   14, 120, "94%",  0,   "0%" },
    };

    unit.withModel ([&] (SimUnitModel& m)
    {
        for (const auto& k : knobs)
        {
            m.parameters[(size_t) k.number] = k.rawA;
            m.parameters[(size_t) (ReportCodec::krParametersPerInstance + k.number)] = k.rawB;
        }
    });

    ASSERT_NE (openEditor(), nullptr);
    auto& controller = *MainTraitement::getInstance();

    for (const auto* size : { "S", "M", "XL" })
    {
        SCOPED_TRACE (size);
        ASSERT_TRUE (setScale (size));
        auto* editor = waitForScreen<KRComponent>();
        ASSERT_NE (editor, nullptr);

        for (const int instance : { 0, 1 })
        {
            SCOPED_TRACE (instance == 0 ? "A" : "B");

            // The instance's panel along the editor's foot, on its letter.
            const auto scale = shell().uiScale;
            const juce::Point<int> strip (juce::roundToInt ((instance == 0 ? 180 : 1100) * scale), juce::roundToInt (768 * scale));
            mouse().click (MouseDriver::on (*editor, strip));
            ASSERT_TRUE (waitFor ([&] { return controller.mCurrentInstance.load() == instance; }));

            for (const auto& k : knobs)
            {
                auto* knob = dynamic_cast<CorvaneSlider*> (editor->findControl (k.knob));
                ASSERT_NE (knob, nullptr) << k.knob;
                auto* box = knob->getValueBox();
                ASSERT_NE (box, nullptr) << k.knob;

                // Rested on, as a user reads a knob; the instance's values follow its switch
                // on the editor's next pass.
                const juce::String shown (instance == 0 ? k.shownA : k.shownB);
                mouse().moveInSteps (MouseDriver::on (*knob, knob->getLocalBounds().getCentre()), 4);
                ASSERT_TRUE (waitFor ([&] { return box->isVisible(); })) << k.knob;
                EXPECT_TRUE (waitFor ([&] { return box->getText() == shown; })) << k.knob << ": " << box->getText();
            }
        }

        mouse().moveInSteps (MouseDriver::on (*editor, { editor->getWidth() / 2, 4 }), 4);
    }
}

INSTANTIATE_TEST_SUITE_P (Models, KREditorRoadPerModel, ::testing::Values (SimUnitModel::Model::kr404, SimUnitModel::Model::orrel), modelName);

TEST_F (KREditorRoad, TheSwitchesCaptionsAreAsTallAsTheEditorsSmallestTextAtEveryScale)
{
    returningUser ("1");
    addUnit (Model::kr404);
    ASSERT_NE (openEditor(), nullptr);

    for (auto* size : { "S", "M", "XL" })
    {
        SCOPED_TRACE (size);
        ASSERT_TRUE (setScale (size));
        auto* editor = waitForScreen<KRComponent>();
        ASSERT_NE (editor, nullptr);

        // The mixer strip's, chain, section and compare switches.
        EXPECT_EQ (captionFaultsOnScreen (*editor, {
            "Amp A", "Miking A", "Solo A", "LC A", "EQ A", "Exc A", "Comp A", "Mute A",
            "Amp B", "Miking B", "Solo B", "LC B", "EQ B", "Exc B", "Comp B", "Mute B",
            "Spkr Mic OnOff", "Post FX OnOff", "Compare",
            "Power Amp OnOff", "Miking OnOff", "LowCut OnOff", "EQ OnOff", "Exciter OnOff", "Comp OnOff" }).joinIntoString ("\n"), "");
    }
}

// Every caption the editor writes, and the EQ's label picture, at each size: whole, clear of
// the controls, its letters no lower than the others' and light on the dark metal.
TEST_F (KREditorRoad, TheCaptionsAreWholeAsTallAsTheOthersAndStandOutAtEveryScale)
{
    returningUser ("1");
    addUnit (Model::kr404);
    ASSERT_NE (openEditor(), nullptr);

    const struct { const char* size; const char* eqLabel; } sizes[] = {
        { "S", "guitar_eq_s_png" }, { "M", "guitar_eq_m_png" }, { "XL", "guitar_eq_xl_png" },
    };

    for (const auto& s : sizes)
    {
        SCOPED_TRACE (s.size);
        ASSERT_TRUE (setScale (s.size));
        auto* editor = waitForScreen<KRComponent>();
        ASSERT_NE (editor, nullptr);
        // Away from the knobs, whose value boxes show under the pointer.
        mouse().moveInSteps (MouseDriver::on (*editor, { editor->getWidth() / 2, 4 }), 4);
        ASSERT_TRUE (MouseDriver::letTicksPass (KRComponent::refreshPeriodMs, 2));

        auto captions = textCaptionsOf (*editor);

        for (auto* title : { "PRESET", "POWER AMP", "LOW CUT", "EQ", "EXCITER", "COMP", "VOLUME", "PRESENCE", "OUTPUT" })
            EXPECT_TRUE (std::any_of (captions.begin(), captions.end(), [&] (const auto& c) { return c.text == title; })) << title;

        const auto eqLabel = UiResources::getImage (s.eqLabel);
        captions.push_back ({ "GUITAR EQ", { editor->scaled (1304), editor->scaled (148), eqLabel.getWidth(), eqLabel.getHeight() } });
        EXPECT_EQ (captionFaultsOnPainting (*editor, captions).joinIntoString ("\n"), "");
    }
}

namespace
{
    /** Which strip's cabinet has the name of 13 characters; the other's has 12. */
    class KRStripNames : public KREditorRoad,
                         public ::testing::WithParamInterface<int>
    {
    protected:
        static void nameSlot (SimUnitModel& m, int slot, const juce::String& name)
        {
            auto& record = m.cabinetSlots[(size_t) slot];
            std::fill (record.begin() + 3, record.begin() + 61, (uint8_t) 0);
            std::copy_n (name.toRawUTF8(), name.length(), record.begin() + 3);
        }
    };
}

// A cabinet's name longer than 12 characters moves along its strip one character per pass of
// the editor's slow timer, down to its last two, then shows whole again; one of 12 stays whole.
TEST_P (KRStripNames, ANameOfThirteenCharactersScrollsAndOneOfTwelveStays)
{
    const juce::String thirteen ("Open Alnico 2"), twelve ("British 4x12");
    ASSERT_EQ (thirteen.length(), 13);
    ASSERT_EQ (twelve.length(), 12);

    const int scrolling = GetParam(), staying = 1 - scrolling;
    returningUser ("1");
    auto& unit = addUnit (Model::kr404);
    unit.withModel ([&] (SimUnitModel& m)
    {
        nameSlot (m, scrolling, thirteen);
        nameSlot (m, staying, twelve);
        m.parameters[8] = 0;
        m.parameters[(size_t) (ReportCodec::krParametersPerInstance + 8)] = 1;
    });

    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);
    juce::Label* strips[] = { dynamic_cast<juce::Label*> (editor->findControl ("Cab Label A")),
                              dynamic_cast<juce::Label*> (editor->findControl ("Cab Label B")) };
    ASSERT_TRUE (strips[0] != nullptr && strips[1] != nullptr);

    // Every text each strip shows, in turn, from the long name's first whole showing on. Fourteen
    // passes take 4.2 s; a busy machine runs the editor's timer late.
    ASSERT_TRUE (waitFor ([&] { return strips[scrolling]->getText() == thirteen && strips[staying]->getText() == twelve; }))
        << strips[0]->getText() << " / " << strips[1]->getText();
    juce::StringArray shown { thirteen }, shownBeside { twelve };

    EXPECT_TRUE (waitFor ([&]
    {
        if (strips[scrolling]->getText() != shown[shown.size() - 1])
            shown.add (strips[scrolling]->getText());

        if (strips[staying]->getText() != shownBeside[shownBeside.size() - 1])
            shownBeside.add (strips[staying]->getText());

        return shown.size() >= 14;
    }, 30000)) << "the strip's texts so far: " << shown.joinIntoString ("|");

    juce::StringArray expected;

    for (int start = 0; start <= 11; ++start)
        expected.add (thirteen.substring (start));

    expected.add (thirteen);
    expected.add (thirteen.substring (1));
    EXPECT_EQ (shown.joinIntoString ("|"), expected.joinIntoString ("|"));
    EXPECT_EQ (shownBeside.joinIntoString ("|"), twelve);
}

INSTANTIATE_TEST_SUITE_P (Strips, KRStripNames, ::testing::Values (0, 1),
                          [] (const auto& info) { return info.param == 0 ? "LongNameOnA" : "LongNameOnB"; });

namespace
{
    class KRFirmwareScreenAtScale : public KREditorRoad,
                                    public ::testing::WithParamInterface<std::pair<const char*, const char*>>
    {
    public:
        /** The screen's shown label whose text begins so. */
        static juce::Label* shownLabel (juce::Component& screen, const juce::String& start)
        {
            for (auto* child : screen.getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isVisible() && label->getText().startsWith (start))
                    return label;

            return nullptr;
        }

        /** The label's text, wrapped at its width in its font, is no taller than the label. */
        static bool fits (const juce::Label& label)
        {
            const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
            juce::GlyphArrangement glyphs;
            glyphs.addJustifiedText (label.getFont(), label.getText(), 0.0f, 0.0f, (float) area.getWidth(), juce::Justification::left);
            return glyphs.getBoundingBox (0, -1, true).getHeight() <= (float) area.getHeight();
        }
    };
}

// A pair in the firmware folder that cannot be read: the screen says so below its warning, in
// words that name the button as it reads, and says it no more once the pair reads.
TEST_P (KRFirmwareScreenAtScale, TheReasonStandsClearOfTheWarningAndGoesOnceThePairReads)
{
    returningUser (GetParam().second);
    auto& unit = addUnit (Model::kr404, [] (SimUnitModel::Settings& s) { s.linkMode = 1; });
    startProgram();
    ASSERT_NE (waitForScreen<CorvaneUpdateComponent>(), nullptr) << idleText();
    // The link of a unit in its update mode opens again after a silence: the screen with it.
    const auto screen = [this] { return screenAs<CorvaneUpdateComponent>(); };
    const auto says = [screen] (const juce::String& text) { return screen() != nullptr && screen()->getStatusText().contains (text); };

    const auto binaries = MainTraitement::getInstance()->mBinariesFolder;
    ASSERT_TRUE (binaries.createDirectory().wasOk());
    const auto first = binaries.getChildFile ("Corvane_KR404_v3_30.kfa");
    const auto second = binaries.getChildFile ("Corvane_KR404_v3_30.kfb");
    ASSERT_TRUE (first.replaceWithText ({}) && second.replaceWithText ({}));

    ASSERT_TRUE (waitFor ([&] { return says ("Firmware to be installed : 3.30") && screen()->isUpdateButtonShown(); }, 15000));
    click (*findButton (*screen(), "Update"));
    ASSERT_TRUE (waitFor ([&] { return says ("could not be read") && screen()->isUpdateButtonShown(); }, 15000));

    auto& shown = *screen();
    auto* status = shownLabel (shown, "Corvane Serial : ");
    auto* title = shownLabel (shown, "WARNING!");
    auto* warning = shownLabel (shown, "This manual firmware update");
    auto* reason = shownLabel (shown, "The firmware file could not be read.");
    auto* button = findButton (shown, "Update");
    ASSERT_TRUE (status != nullptr && title != nullptr && warning != nullptr && reason != nullptr && button != nullptr);

    EXPECT_EQ (reason->getText(), "The firmware file could not be read. Check the file in the Binaries folder and press FIRMWARE again.");
    EXPECT_FALSE (status->getText().contains ("could not be read")) << status->getText();
    EXPECT_LE (status->getBottom(), title->getY());
    EXPECT_TRUE (fits (*status)) << status->getText();
    EXPECT_TRUE (fits (*reason)) << reason->getText();

    for (const auto* other : { (juce::Component*) title, (juce::Component*) warning, (juce::Component*) button })
        EXPECT_FALSE (reason->getBounds().intersects (other->getBounds())) << other->getName() << " " << other->getBounds().toString();

    // The pair reads now: the reason is stale, and FIRMWARE writes it.
    const juce::MemoryBlock image (300, true);
    ASSERT_TRUE (first.replaceWithData (image.getData(), image.getSize()) && second.replaceWithData (image.getData(), image.getSize()));
    ASSERT_TRUE (waitFor ([&]
    {
        return screen() != nullptr && ! says ("could not be read") && says ("Firmware to be installed : 3.30")
            && screen()->isUpdateButtonShown() && shownLabel (*screen(), "The firmware file") == nullptr;
    }, 15000));

    click (*findButton (*screen(), "Update"));
    ASSERT_TRUE (waitFor ([&] { return screen() != nullptr && screen()->getStatusText() == "Firmware updated. Please restart your Corvane"; }, 60000))
        << (screen() != nullptr ? screen()->getStatusText() : idleText());
    unit.withModel ([] (SimUnitModel& m) { EXPECT_EQ (m.landedCount, 2); });
}

INSTANTIATE_TEST_SUITE_P (Scales, KRFirmwareScreenAtScale,
                          ::testing::Values (std::make_pair ("S", "0.5"), std::make_pair ("M", "0.75"), std::make_pair ("XL", "1")),
                          [] (const auto& info) { return std::string (info.param.first); });

// Pulled in its update mode with nothing written to it, a KR-404 is said to be so, in whole
// words on the idle view, until it is plugged in again.
TEST_F (KREditorRoad, AUnitPulledInItsUpdateModeIsSaidNotToBeUpdated)
{
    returningUser ("0.5");
    auto& unit = addUnit (Model::kr404, [] (SimUnitModel::Settings& s) { s.linkMode = 1; });
    startProgram();
    ASSERT_NE (waitForScreen<CorvaneUpdateComponent>(), nullptr) << idleText();

    pull (unit);
    const auto said = UpdateModeWatch::leftText (1, false);
    ASSERT_TRUE (waitFor ([&] { return idleText() == said; }, 15000)) << idleText();
    EXPECT_TRUE (said.startsWith ("Your Corvane KR-404 was disconnected in its update mode")) << said;

    auto* label = dynamic_cast<juce::Label*> (findChild (*screen(), [] (juce::Component& c)
    {
        auto* l = dynamic_cast<juce::Label*> (&c);
        return l != nullptr && l->getText().startsWith ("Your Corvane");
    }));
    ASSERT_NE (label, nullptr);
    EXPECT_TRUE (KRFirmwareScreenAtScale::fits (*label)) << label->getBounds().toString();

    // Plugged in again, in its update mode: its firmware screen, and nothing more said of it.
    ASSERT_TRUE (plugBack (unit));
    EXPECT_NE (waitForScreen<CorvaneUpdateComponent>(), nullptr) << idleText();
}
