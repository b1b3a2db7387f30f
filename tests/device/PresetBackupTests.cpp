/*
 * Runs the preset backup and its check against a simulated unit and compares the files they leave
 * with the unit's own presets. A fixture starts the backup and waits for it to end; the check
 * comes after that, because it is refused while a backup runs and because a passed check is what
 * turns the backup into the day's. The check tests are parameterised, so the blocking and the
 * stepped way must give the same results. The replaced clock is shared state that has to be put
 * back after a test. The last test goes the other way, from a preset file to a slot of the unit.
 */
#include "support/HomeFolder.h"
#include "support/PresetLinkFixture.h"

#include "device/PresetBackupJob.h"
#include "files/LoadedPreset.h"
#include "files/PresetData.h"

namespace
{
    // The preset values that the file must hold exactly as the unit does. Indices 8 to 12 are left
    // out: value 8 is compared through the cabinet name, and a change of value 10 is one the check
    // lets pass. Value 34 is compared on its own.
    constexpr int comparedValues[] = { 0, 1, 2, 3, 4, 5, 6, 7, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24 };

    /** The first of a month, so the date folder ends in "-1". */
    juce::Time firstOfMarch() { return juce::Time (2026, 2, 1, 23, 59); }

    // Adds the clock's reset and the helpers for running a backup and finding its files to the
    // fixture that links a simulated unit.
    class PresetBackupTest : public PresetLinkFixture
    {
    protected:
        void TearDown() override
        {
            // Null takes the test's clock away again. Without this the fixed date would carry over
            // into the tests that run afterwards.
            setPresetBackupClock (nullptr);
            PresetLinkFixture::TearDown();
        }

        // Takes the serial as it stands, so it finds the backup only for serials that are valid
        // folder names. The test with the serial "~" spells out its folder instead.
        juce::File serialFolder (MainTraitement& c) const
        {
            return dataDir.getFolder().getChildFile ("Presets/Backup").getChildFile (c.getSerial());
        }

        // Starts the backup and waits up to 20 seconds for its state to leave running. The second
        // comparison tells done from failed; a wait that times out gives false too.
        bool runBackup (MainTraitement& c)
        {
            c.saveDevicePresetsToBackup();
            return pumpUntil ([&] { return c.mBackupState.load() != (int) PresetBackupJob::State::running; }, 20000)
                && c.mBackupState.load() == (int) PresetBackupJob::State::done;
        }
    };

    /** The two ways the program checks presets against the backup: blocking, and stepped on the
        message thread's timer with the result told once it ends (the shell's way). */
    enum class CheckWay { blocking, stepped };

    // Each TEST_P of this class runs once for each CheckWay, with check() hiding the difference
    // from the test bodies.
    class PresetCheckTest : public PresetBackupTest,
                            public ::testing::WithParamInterface<CheckWay>
    {
    protected:
        /** The check of count slots from the first, the parameter's way; its result. */
        bool check (MainTraitement& c, int count, int firstSlot)
        {
            if (GetParam() == CheckWay::blocking)
                return c.verifyDevicePresets (count, firstSlot);

            // The result is shared with the callback, which may still be called after this
            // function has given up waiting and returned. The optional keeps "no answer yet" apart
            // from the answer false.
            auto result = std::make_shared<std::optional<bool>>();
            c.checkDevicePresets (count, firstSlot, [result] (bool ok) { *result = ok; });
            EXPECT_TRUE (pumpUntil ([&] { return result->has_value(); }, 20000)) << "the check never told its result";
            // Without an answer the check counts as failed; the expectation above has already
            // reported the missing answer.
            return result->value_or (false);
        }
    };

    // Names the test instances after the way instead of a number. GoogleTest accepts only letters,
    // digits and underscores in such a name.
    std::string checkWayName (const ::testing::TestParamInfo<CheckWay>& info)
    {
        return info.param == CheckWay::blocking ? "Blocking" : "Stepped";
    }
}

TEST_P (PresetCheckTest, BackupWritesOneFilePerSlotAndTheCheckPromotesIt)
{
    setPresetBackupClock (firstOfMarch);
    auto& unit = linkedUnit (SimUnitModel::Model::vanta, 3);
    auto& c = *MainTraitement::getInstance();

    ASSERT_TRUE (runBackup (c));
    // Slots count from 0, so 99 is the last of the unit's 100 presets.
    EXPECT_EQ (c.mBackupSlot.load(), 99);
    EXPECT_FALSE (c.hasPresetBackup()); // not the day's backup before it is checked

    // Midnight passes between the backup and its check: the check still reads this run's backup.
    setPresetBackupClock ([] { return juce::Time (2026, 2, 2, 0, 5); });
    ASSERT_TRUE (check (c, 100, 0));

    // The folder bears the day on which the backup ran, although the clock has moved on to 2
    // March. juce::Time counts months from 0, so month 2 is written as 3.
    const auto folder = serialFolder (c).getChildFile ("2026-3-1");
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.cvn");
    ASSERT_EQ (files.size(), 100);

    std::vector<std::array<int, 78>> blocks;
    std::vector<std::string> names;
    // Copies the blocks and names out of the model, so that the comparisons below work on a fixed
    // set.
    unit.withModel ([&] (SimUnitModel& m) { blocks = m.presetBlocks; names = m.presetNames; });

    for (int slot = 0; slot < 100; ++slot)
    {
        // A file is named after its slot, a blank and the preset's name: slot 0 with the name
        // CLEAN gives "0 CLEAN.cvn".
        const auto file = folder.getChildFile (juce::String (slot) + " " + juce::String (names[(size_t) slot]) + ".cvn");
        PresetData data;
        // readFile returns 0 on success. The test stops here otherwise, since the values of an
        // unread file would prove nothing.
        ASSERT_EQ (data.readFile (file), 0) << file.getFullPathName();

        for (int j : comparedValues)
            EXPECT_EQ (data.getValue (j), blocks[(size_t) slot][(size_t) j]) << "slot " << slot << " value " << j;

        EXPECT_EQ (data.getValue (34), blocks[(size_t) slot][34]) << "slot " << slot;
        // The file carries the cabinet as a name, not a number: a block with 12 as value 8 must
        // give "CAB 12".
        EXPECT_EQ (data.getCabinetName(), "CAB " + juce::String (blocks[(size_t) slot][8]));
    }

    // A difference in a cabinet value passes, one in a sound value does not.
    unit.withModel ([] (SimUnitModel& m) { m.presetBlocks[2][10] = 1; });
    // Three slots from 0 are slots 0, 1 and 2, so the changed preset is the last one compared.
    EXPECT_TRUE (check (c, 3, 0));
    // Adding 1 modulo 128 gives a different value that stays within 0 to 127: 64 becomes 65, and
    // 127 becomes 0.
    unit.withModel ([] (SimUnitModel& m) { m.presetBlocks[2][3] = (m.presetBlocks[2][3] + 1) % 128; });
    EXPECT_FALSE (check (c, 3, 0));

    // Two files for one slot make the check fail.
    ASSERT_TRUE (files[0].copyFileTo (folder.getChildFile ("0 OTHER.cvn")));
    // Slot 0 now has its own file and "0 OTHER.cvn", so checking a single slot is enough to meet
    // both.
    EXPECT_FALSE (check (c, 1, 0));
}

TEST_P (PresetCheckTest, SilentUnitFailsInBoundedTimeAndKeepsTheEarlierBackup)
{
    setPresetBackupClock (firstOfMarch);
    auto& unit = linkedUnit (SimUnitModel::Model::vanta, 3);
    auto& c = *MainTraitement::getInstance();

    // The earlier backup lies in the very folder that this run would replace if it succeeded, as
    // both have the same date.
    const auto earlier = serialFolder (c).getChildFile ("2026-3-1").getChildFile ("0 EARLIER.cvn");
    ASSERT_TRUE (earlier.create());
    unit.withModel ([] (SimUnitModel& m) { m.silentFromPresetSlot = 40; });

    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (runBackup (c));
    // The unsigned difference stays right when the millisecond counter wraps round. The limit of
    // 10 seconds is below the 20 that runBackup waits, so the job must have given up by itself.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 10000u);
    EXPECT_EQ (c.mBackupState.load(), (int) PresetBackupJob::State::failed);
    // The unit is silent from slot 40 on, which makes 39 the last slot that was read.
    EXPECT_EQ (c.mBackupSlot.load(), 39);
    EXPECT_TRUE (earlier.existsAsFile());
    EXPECT_TRUE (c.hasPresetBackup());
    // A failed run takes its working folder away, so no half-written backup is left beside the
    // earlier one.
    EXPECT_FALSE (serialFolder (c).getChildFile (".partial").exists());

    // The check stops at a silent slot too.
    EXPECT_FALSE (check (c, 1, 40));
}

TEST_F (PresetBackupTest, SerialOfTheHomeFolderBacksUpInsideTheBackups)
{
    // "~" taken for a path is the home folder: the backup once landed there and replaced
    // the user's folder of the same date.
    setPresetBackupClock (firstOfMarch);
    const HomeFolder home (dataDir.getFolder().getChildFile ("home"));
    // The two files stand where a backup written into the home folder would do damage: in the
    // dated folder that it replaces and in the working folder that it removes.
    ASSERT_TRUE (home.getFolder().getChildFile ("2026-3-1/mine.txt").create().wasOk());
    ASSERT_TRUE (home.getFolder().getChildFile (".partial/2026-3-1/mine.txt").create().wasOk());

    auto& c = buildController();
    auto settings = settingsFor (SimUnitModel::Model::vanta, 2, 3, 20);
    settings.serial = "~";
    auto& unit = addUnit (settings);
    ASSERT_TRUE (link (c, unit, 3));
    ASSERT_TRUE (eventually ([&] { return c.mPresetNamesReceived.load() != 0; }, 5000));
    ASSERT_EQ (c.getSerial(), "~");

    ASSERT_TRUE (runBackup (c));
    ASSERT_TRUE (c.verifyDevicePresets (100, 0));

    // The serial "~" becomes the folder "_", which keeps the backup below Presets/Backup.
    const auto folder = dataDir.getFolder().getChildFile ("Presets/Backup/_/2026-3-1");
    EXPECT_EQ (c.mLastPresetBackup, folder);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.cvn").size(), 100);
    juce::StringArray inHome;

    // Lists files and folders at every depth, so that anything added to the home folder or missing
    // from it changes the text compared below.
    for (const auto& f : home.getFolder().findChildFiles (juce::File::findFilesAndDirectories, true))
        inHome.add (f.getRelativePathFrom (home.getFolder()));

    // The order in which a folder is listed depends on the file system. Sorted with case, "."
    // comes before "2", as the expected text has it.
    inHome.sort (false);
    EXPECT_EQ (inHome.joinIntoString (","), ".partial,.partial/2026-3-1,.partial/2026-3-1/mine.txt,2026-3-1,2026-3-1/mine.txt");
}

TEST_P (PresetCheckTest, ACheckAskedWhileTheBackupRunsIsRefusedAtOnceAndTheBackupGoesOn)
{
    setPresetBackupClock (firstOfMarch);
    linkedUnit (SimUnitModel::Model::vanta, 3);
    auto& c = *MainTraitement::getInstance();

    c.saveDevicePresetsToBackup();
    // The state is already running when the call returns, before any message is pumped. runBackup
    // depends on this as well, since it takes any other state for the end of the job.
    ASSERT_EQ (c.mBackupState.load(), (int) PresetBackupJob::State::running);
    EXPECT_FALSE (check (c, 1, 0));
    EXPECT_EQ (c.mBackupState.load(), (int) PresetBackupJob::State::running) << "the refusal waited for the backup";

    EXPECT_TRUE (pumpUntil ([&] { return c.mBackupState.load() != (int) PresetBackupJob::State::running; }, 20000));
    EXPECT_EQ (c.mBackupState.load(), (int) PresetBackupJob::State::done);
    EXPECT_EQ (c.mBackupSlot.load(), 99);
}

TEST_P (PresetCheckTest, KR404UnitsHaveNoBackup)
{
    auto& c = buildController();
    // No unit is linked here; the product type is set by hand to 1, the KR-404. The backup has to
    // fail within the call itself, as nothing pumps messages before the state is read.
    c.mProductType = 1;
    c.saveDevicePresetsToBackup();
    EXPECT_EQ (c.mBackupState.load(), (int) PresetBackupJob::State::failed);
    EXPECT_FALSE (check (c, 100, 0));
}

// GoogleTest runs a TEST_P only for the values given here. A new CheckWay has to be added to this
// list to be tested.
INSTANTIATE_TEST_SUITE_P (Ways, PresetCheckTest, ::testing::Values (CheckWay::blocking, CheckWay::stepped), checkWayName);

TEST (PresetBackupNames, UnitNamesBecomeSafeFileNames)
{
    struct Case { const char* in; const char* out; };
    // Path separators and control characters each become "_". The names "." and ".." stand for
    // folders on disk, so the whole name is replaced by a single "_".
    const Case cases[] = { { "CLEAN", "CLEAN" }, { "A/B\\C", "A_B_C" }, { ".", "_" }, { "..", "_" }, { "X\tY", "X_Y" } };

    for (const auto& c : cases)
        EXPECT_EQ (PresetBackupJob::fileNamePart (c.in), c.out) << c.in;

    // Month and day are written without leading zeros, and the month is one above juce::Time's: 2
    // becomes 3.
    EXPECT_EQ (PresetBackupJob::dateFolderName (juce::Time (2024, 2, 7, 12, 0)), "2024-3-7");
}

TEST_F (PresetBackupTest, LoadedPresetReachesTheSlotWithNameCabinetAndBlock)
{
    auto& unit = linkedUnit (SimUnitModel::Model::vanta, 3);
    const auto file = dataDir.getFolder().getChildFile ("Warm Lead.cvn");
    PresetData data;
    data.initHeader (true);

    // Gives values 0 to 33 the largest number that their table entry allows, so a value cut down
    // on the way to the unit would show.
    for (int i = 0; i < 34; ++i)
        data.setValue (i, presetValueTable[(size_t) i].maximum);

    // 70 characters are more than the unit keeps: the slot must end up with the first 58.
    data.setCabinetName (juce::String::repeatedString ("N", 70));
    ASSERT_TRUE (data.writeXml (file));
    ASSERT_TRUE (loadPresetFile (file));
    // Empties the log so that its first entry is the first report of the transfer.
    unit.clearLog();

    ASSERT_TRUE (sendLoadedPresetToSlot (5));
    // The block is the last of the three expected reports, so waiting for it means that the two
    // before it are in the log.
    ASSERT_TRUE (unit.waitForReport ([] (const ReportCodec::Report& r) { return r[1] == ReportCodec::Type::presetBlock; }, 2000));

    const auto log = sentReports (unit, 3);
    ASSERT_GE (log.size(), 3u);
    // Byte 1 of a report is its type, and byte 2 of a command report is the command. The name must
    // go first, then the cabinet name, then the block.
    EXPECT_EQ (log[0][1], ReportCodec::Type::presetName);
    EXPECT_EQ (log[1][1], ReportCodec::Type::command);
    EXPECT_EQ (log[1][2], ReportCodec::Command::presetCabinetName);
    EXPECT_EQ (log[2][1], ReportCodec::Type::presetBlock);

    unit.withModel ([&] (SimUnitModel& m)
    {
        // The test gives the data no preset name, so the slot's name comes from the file "Warm
        // Lead.cvn", in capitals.
        EXPECT_EQ (m.presetNames[5], "WARM LEAD");
        EXPECT_EQ (m.presetCabinetNames[5][0], std::string (58, 'N'));
        EXPECT_TRUE (m.presetArcade[5]);

        // Compares 35 values: the 34 set above and value 34, which has to match whatever the data
        // holds for it.
        for (int i = 0; i < 35; ++i)
            EXPECT_EQ (m.presetBlocks[5][(size_t) i], data.getValue (i)) << i;
    });
}
