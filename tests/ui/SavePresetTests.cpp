/*
 * Drives the save panel against a simulated unit or a bare controller and checks what reaches the
 * unit, the disk and the controller. A test first sets the controller's state (model, origin of
 * the preset, parameter table) and then builds the panel, which takes its target, slot list and
 * proposed name from that state. OK is pressed by calling buttonClicked directly, and the effects
 * are read from the unit's report log, its model or the recording notifier. The controller and the
 * parameter table are shared with the live link, so a linked test waits for the unit's own values
 * before it stores any of its own.
 */
#include "support/PresetLinkFixture.h"
#include "support/MouseDriver.h"
#include "support/RecordingNotifier.h"

#include "device/ParameterMirror.h"
#include "files/LoadedPreset.h"
#include "files/PresetData.h"
#include "ui/SavePresetComp.h"

namespace
{
    class SavePresetTest : public PresetLinkFixture
    {
    protected:
        /** The unit's own value of a parameter has reached the mirror: a test's own value stays. */
        static bool unitValuesArrived (SimUnitServer& unit, int number)
        {
            int expected = 0;
            // The raw value is clamped because the mirror is expected to hold the clamped one; a
            // model value outside its range would otherwise never match and the wait would run
            // out.
            unit.withModel ([&] (SimUnitModel& m) { expected = clampParameterValue (number, m.parameters[(size_t) number]); });
            return eventually ([&] { return getParameterEntry (number).value == expected; });
        }

        // Reads a text field out of a report: it ends at the first zero or after length bytes, so
        // a completely filled field needs no terminator. The range has to lie within the report;
        // the furthest one used here, 58 bytes from byte 5, ends at byte 62.
        static std::string text (const ReportCodec::Report& r, int from, int length)
        {
            std::string s;

            for (int i = from; i < from + length && r[(size_t) i] != 0; ++i)
                s += (char) r[(size_t) i];

            return s;
        }
    };
}

// Two digits are a minimum and not a width: 7 is padded to 07, while 128 keeps its third digit.
TEST (SavePresetPanel, SlotNumbersHaveTwoDigitsAtLeast)
{
    EXPECT_EQ (formatSlotNumber (0), "00");
    EXPECT_EQ (formatSlotNumber (7), "07");
    EXPECT_EQ (formatSlotNumber (10), "10");
    EXPECT_EQ (formatSlotNumber (128), "128");
}

// On a Vanta two reports are enough: the name goes out under 128, the number of the working
// preset, and the command then names slot 4. No values are sent, since the unit copies its own
// parameters into the slot.
TEST_F (SavePresetTest, VantaOkStoresTheWorkingPresetIntoTheChosenSlot)
{
    auto& unit = linkedUnit (SimUnitModel::Model::vanta, 3);
    auto& c = *MainTraitement::getInstance();
    // Set before the panel is built, because the panel is expected to aim at the unit right after
    // construction, without a click on the target button.
    c.mPresetFromUnit = 1;
    ASSERT_TRUE (unitValuesArrived (unit, 49)); // the last value the unit reports
    parameterTable.store (38, 128);  // the working preset: the slot it came from is in 39
    parameterTable.store (39, 4);

    SavePresetComp panel;
    EXPECT_TRUE (panel.mSaveToUnit);
    EXPECT_EQ (panel.mSlotCombo.getNumItems(), 128);
    EXPECT_EQ (panel.mSlotCombo.getItemText (0), "01 PRESET 0");
    // Ids are the slot number plus one, as a JUCE combo box keeps id 0 for no selection: slot 4
    // has id 5. The labels of this model count from one as well, so slot 0 reads 01.
    EXPECT_EQ (panel.mSlotCombo.getSelectedId(), 5);
    EXPECT_EQ (panel.mNameEditor.getText(), "PRESET 4");
    EXPECT_TRUE (panel.mSlotCombo.isVisible() && panel.mNameEditor.isVisible() && panel.mRenameLabel.isVisible());

    panel.setVisible (true);
    panel.mNameEditor.setText ("warm lead");
    // Reports from linking would shift the indexes checked below, so the log is emptied right
    // before OK.
    unit.clearLog();
    panel.buttonClicked (&panel.mOkButton);

    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (c.mPresetSaved.load(), 1);
    EXPECT_EQ (c.getPresetName (4), "WARM LEAD");

    const auto sent = sentReports (unit, 2);
    ASSERT_GE (sent.size(), 2u);
    EXPECT_EQ (sent[0][1], ReportCodec::Type::presetName);
    EXPECT_EQ (sent[0][2], 128);
    EXPECT_EQ (text (sent[0], 3, 32), "WARM LEAD");
    EXPECT_EQ (sent[1][1], ReportCodec::Type::command);
    EXPECT_EQ (sent[1][2], ReportCodec::Command::presetSaved);
    EXPECT_EQ (sent[1][3], 4);

    unit.withModel ([] (SimUnitModel& m)
    {
        EXPECT_EQ (m.presetNames[4], "WARM LEAD");

        // Comparing the slot with the unit's live parameters shows that the command alone made the
        // unit copy them.
        for (int k = 0; k < 35; ++k)
            EXPECT_EQ (m.presetBlocks[4][(size_t) k], m.parameters[(size_t) k]) << k;
    });
}

// With 200 in parameter 38 nothing is selected and no name is proposed: it is neither one of the
// 128 slots nor 128 itself, which would lead on to parameter 39. OK then has to leave the panel
// open and the preset unsaved.
TEST_F (SavePresetTest, OkWithoutASlotOnlySetsTheTooltip)
{
    auto& unit = linkedUnit (SimUnitModel::Model::vanta, 3);
    MainTraitement::getInstance()->mPresetFromUnit = 1;
    ASSERT_TRUE (unitValuesArrived (unit, 49)); // the last value the unit reports
    parameterTable.store (38, 200); // no slot the list holds

    SavePresetComp panel;
    EXPECT_EQ (panel.mSlotCombo.getSelectedId(), 0);
    EXPECT_TRUE (panel.mNameEditor.getText().isEmpty());
    // An empty name would disable OK, so one is entered and the missing slot is the only obstacle
    // left.
    panel.mNameEditor.setText ("NAME");
    panel.setVisible (true);
    unit.clearLog();
    panel.buttonClicked (&panel.mOkButton);

    EXPECT_EQ (panel.mOkButton.getTooltip(), "Please choose a slot first");
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (MainTraitement::getInstance()->mPresetSaved.load(), 0);
    // The absence of a report cannot be waited for, so a stray one gets 30 ms to show up.
    // Acknowledgements are allowed, as the link keeps answering the unit meanwhile.
    juce::Thread::sleep (30);

    for (const auto& r : unit.receivedReports())
        EXPECT_EQ (r[1], ReportCodec::Type::acknowledgement);
}

TEST_F (SavePresetTest, NameRulesPerFamily)
{
    auto& c = buildController();
    c.mPresetFromUnit = 1;

    struct Case { int model; int length; };

    for (const auto& k : { Case { 1, 13 }, Case { 3, 32 } })
    {
        c.mProductType = k.model;
        SavePresetComp panel;
        panel.mNameEditor.setText ({});
        // insertTextAtCaret passes through the editor's input filter as typing does, whereas
        // setText goes around it. The filter drops the three punctuation marks, leaving abcde and
        // 40 x; the limit then keeps 8 of the x for model 1 (13 characters) and 27 for model 3 (32
        // characters).
        panel.mNameEditor.insertTextAtCaret ("ab!c-d.e" + juce::String::repeatedString ("x", 40));
        EXPECT_EQ (panel.mNameEditor.getText(), ("abcde" + juce::String::repeatedString ("x", 40)).substring (0, k.length))
            << "model " << k.model;

        // The editor tells of its change in a message of its own.
        panel.mNameEditor.setText ({});
        MouseDriver::deliverPosted();
        EXPECT_FALSE (panel.mOkButton.isEnabled());
        panel.mNameEditor.setText ("A");
        MouseDriver::deliverPosted();
        EXPECT_TRUE (panel.mOkButton.isEnabled());
    }
}

TEST_F (SavePresetTest, TargetButtonShowsAndHidesTheSlotControls)
{
    auto& c = buildController();
    c.mProductType = 3;
    c.mPresetFromUnit = 1;
    SavePresetComp panel;

    // The state changes without a notification because the handler is called by hand in the next
    // line and reads the new state there. isVisible gives each control's own flag, so the checks
    // work although the panel itself is not shown.
    panel.mSaveTargetButton.setToggleState (false, juce::dontSendNotification);
    panel.buttonClicked (&panel.mSaveTargetButton);
    EXPECT_FALSE (panel.mSaveToUnit);
    EXPECT_FALSE (panel.mSlotCombo.isVisible() || panel.mNameEditor.isVisible() || panel.mRenameLabel.isVisible());
    EXPECT_TRUE (panel.mSaveLabel.isVisible() && panel.mOkButton.isVisible() && panel.mCancelButton.isVisible());
}

TEST_F (SavePresetTest, ChooserStartsFromTheRightFileAndCancelChangesNothing)
{
    auto& c = buildController();
    c.mProductType = 3;
    const auto folder = dataDir.getFolder().getChildFile ("Presets");
    ASSERT_TRUE (folder.createDirectory());
    const auto current = folder.getChildFile ("Current.cvn");
    c.mCurrentPresetFolder = folder;
    c.mCurrentPresetFile = current;
    // No file to save is set on this notifier, which therefore acts as a user who cancels the
    // chooser.
    RecordingNotifier notifier;

    struct Case { int fromUnit; bool currentExists; juce::File expected; };
    // The order counts: the second case creates the file on disk, and the first one needs it to be
    // absent so that the chooser falls back to the folder.
    const Case cases[] = {
        { 0, false, folder },
        { 0, true, current },
    };

    for (const auto& k : cases)
    {
        c.mPresetFromUnit = (uint8_t) k.fromUnit;

        if (k.currentExists)
        {
            ASSERT_TRUE (current.create());
        }

        SavePresetComp panel;
        panel.setVisible (true);
        panel.buttonClicked (&panel.mOkButton);
        EXPECT_EQ (notifier.askedInitialFile, k.expected);
        EXPECT_EQ (notifier.askedTitle, "save the preset as");
        EXPECT_EQ (notifier.askedFilter, "*.cvn");
        // The panel closes some time after a cancelled chooser, so its visibility is polled
        // instead of read once.
        EXPECT_TRUE (MouseDriver::waitFor ([&] { return ! panel.isVisible(); }));
    }

    // From the unit: the proposed name in the current folder.
    c.mPresetFromUnit = 1;
    // The trailing blanks must not end up in the file name: the proposal is SLOT ZERO.cvn.
    c.setPresetName (0, "SLOT ZERO   ");
    parameterTable.store (38, 0);
    SavePresetComp panel;
    // A preset that came from the unit makes the panel aim at the unit; switching the target to a
    // file is what lets OK reach the chooser.
    panel.mSaveTargetButton.setToggleState (false, juce::dontSendNotification);
    panel.buttonClicked (&panel.mSaveTargetButton);
    panel.buttonClicked (&panel.mOkButton);
    EXPECT_EQ (notifier.askedInitialFile, folder.getChildFile ("SLOT ZERO.cvn"));
    EXPECT_EQ (c.mPresetSaved.load(), 0);
    EXPECT_EQ (c.mCurrentPresetFile, current);
}

// Round trip through a file: the panel writes it, the loader reads it back, and slot 5 of the unit
// must end up with the same 35 values. The chosen name has no extension, so the panel adds .cvn,
// and the name sent to the unit is the file name without it, in capitals.
TEST_F (SavePresetTest, FileSaveSentBackLeavesTheSlotEqualToTheSavedState)
{
    auto& unit = linkedUnit (SimUnitModel::Model::vanta, 3);
    auto& c = *MainTraitement::getInstance();
    c.mCabinetInfos[0].name = "CAB 2";
    RecordingNotifier notifier;
    notifier.fileToSave = dataDir.getFolder().getChildFile ("Saved Sound");

    SavePresetComp panel;
    EXPECT_FALSE (panel.mSaveToUnit);
    panel.setVisible (true);
    panel.buttonClicked (&panel.mOkButton);

    const auto file = dataDir.getFolder().getChildFile ("Saved Sound.cvn");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (c.mCurrentPresetFile, file);
    EXPECT_EQ (c.mPresetFromUnit.load(), 0);
    EXPECT_EQ (c.mPresetSaved.load(), 1);
    EXPECT_FALSE (panel.isVisible());

    PresetData saved;
    ASSERT_EQ (saved.readFile (file), 0);
    EXPECT_EQ (saved.getCabinetName(), "CAB 2");

    ASSERT_TRUE (loadPresetFile (file));
    unit.clearLog();
    ASSERT_TRUE (sendLoadedPresetToSlot (5));

    const auto sent = sentReports (unit, 3);
    ASSERT_GE (sent.size(), 3u);
    EXPECT_EQ (sent[0][1], ReportCodec::Type::presetName);
    EXPECT_EQ (text (sent[0], 3, 32), "SAVED SOUND");
    EXPECT_EQ (sent[1][2], ReportCodec::Command::presetCabinetName);
    EXPECT_EQ (text (sent[1], 3, 58), "CAB 2");
    EXPECT_EQ (sent[2][1], ReportCodec::Type::presetBlock);
    EXPECT_EQ (sent[2][2], 5);

    unit.withModel ([&] (SimUnitModel& m)
    {
        EXPECT_EQ (m.presetNames[5], "SAVED SOUND");
        EXPECT_EQ (m.presetCabinetNames[5][0], "CAB 2");

        for (int k = 0; k < 35; ++k)
            EXPECT_EQ (m.presetBlocks[5][(size_t) k], saved.getValue (k)) << k;
    });
}

TEST_F (SavePresetTest, FileThatCannotBeWrittenIsReported)
{
    auto& c = buildController();
    c.mProductType = 1;
    RecordingNotifier notifier;
    // The parent folder does not exist, so writing has to fail; exactly one message with the full
    // path is expected.
    const auto target = dataDir.getFolder().getChildFile ("no such folder/x.cvn");
    notifier.fileToSave = target;

    SavePresetComp panel;
    panel.buttonClicked (&panel.mOkButton);
    ASSERT_EQ (notifier.texts.size(), 1);
    EXPECT_EQ (notifier.titles[0], "Preset");
    EXPECT_EQ (notifier.texts[0], "Cannot write file: " + target.getFullPathName());
}

// Unlike the Vanta, this model is sent everything before the store command: name, preset block in
// two parts, then one cabinet name for each of two sides.
TEST_F (SavePresetTest, KR404OkSendsNameBlocksCabinetNamesAndStore)
{
    // Parameter 93 is set before the link starts, so slot 5 arrives with the unit's own values and
    // gives id 6. Slot labels count from zero on this model.
    auto& unit = linkedUnit (SimUnitModel::Model::kr404, 1, [] (SimUnitModel& m) { m.parameters[93] = 5; });
    auto& c = *MainTraitement::getInstance();
    // The cabinet names sent later are looked up in these lists, so both must have arrived before
    // OK is pressed.
    ASSERT_TRUE (eventually ([&] { return c.mCabinetListReceived.load() != 0 && c.mUserBankReceived[0].load() != 0; }, 5000));
    c.mPresetFromUnit = 1;
    ASSERT_TRUE (krLinkAnswersIn (5));
    // Two sides lie 39 numbers apart. On the first, 1 in parameter 7 and 2 in parameter 8 lead to
    // CAB 2; on the second, 2 in parameter 7 and 1 in parameter 9 lead to USER 0-1.
    parameterTable.store (7, 1);
    parameterTable.store (8, 2);
    parameterTable.store (39 + 7, 2);
    parameterTable.store (39 + 9, 1);

    SavePresetComp panel;
    EXPECT_EQ (panel.mSlotCombo.getNumItems(), 100);
    EXPECT_EQ (panel.mSlotCombo.getItemText (0), "00 PRESET 0");
    EXPECT_EQ (panel.mSlotCombo.getSelectedId(), 6);
    EXPECT_EQ (panel.mNameEditor.getText(), "PRESET 5");
    panel.mNameEditor.setText ("crunch");
    unit.clearLog();
    panel.buttonClicked (&panel.mOkButton);

    const auto sent = sentReports (unit, 6);
    ASSERT_GE (sent.size(), 6u);
    EXPECT_EQ (sent[0][1], ReportCodec::Type::presetName);
    EXPECT_EQ (text (sent[0], 3, 13), "CRUNCH");
    EXPECT_EQ (sent[1][1], ReportCodec::Type::presetBlock);
    EXPECT_EQ (sent[1][3], 0);
    EXPECT_EQ (sent[2][1], ReportCodec::Type::presetBlock);
    EXPECT_EQ (sent[2][3], 1);
    // In these two reports byte 4 is the side, and the name starts at byte 5.
    EXPECT_EQ (sent[3][2], 15);
    EXPECT_EQ (sent[3][4], 0);
    EXPECT_EQ (text (sent[3], 5, 58), "CAB 2");
    EXPECT_EQ (sent[4][4], 1);
    EXPECT_EQ (text (sent[4], 5, 58), "USER 0-1");
    EXPECT_EQ (sent[5][2], ReportCodec::Command::presetSaved);

    unit.withModel ([] (SimUnitModel& m)
    {
        EXPECT_EQ (m.presetNames[5], "CRUNCH");
        EXPECT_EQ (m.presetCabinetNames[5][0], "CAB 2");
        EXPECT_EQ (m.presetCabinetNames[5][1], "USER 0-1");
    });
}
