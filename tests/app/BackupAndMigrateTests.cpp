// The backup-and-migrate window against a simulated Vanta: the presets saved and
// checked before command 3, and nothing sent when either fails.
#include "support/MouseDriver.h"
#include "support/PresetLinkFixture.h"

#include "app/BackupAndMigrateStep1Window.h"
#include "device/FirmwarePackages.h"
#include "device/PresetBackupJob.h"

using Model = SimUnitModel::Model;

namespace
{
    // Keeps one window and the exit code its modal callback stores. A test links a unit, opens the
    // window, presses buttons by calling buttonClicked directly, then reads the outcome from
    // exitCode, the controller's fields and the reports the unit received.
    class BackupAndMigrate : public PresetLinkFixture
    {
    protected:
        void TearDown() override
        {
            // The window goes first, so it never outlives what the base teardown takes down.
            window.reset();
            PresetLinkFixture::TearDown();
        }

        // Builds a controller and links a simulated Vanta with firmware major.minor, then polls up
        // to 5 seconds for the preset names. The checks are EXPECTs, so a failed link is recorded
        // but the unit is still returned.
        SimUnitServer& linkedVanta (int major, int minor)
        {
            auto& controller = buildController();
            auto settings = settingsFor (Model::vanta, 2, major, minor);
            settings.serial = "VB1";
            auto& unit = addUnit (settings);
            EXPECT_TRUE (link (controller, unit, 3));
            EXPECT_TRUE (eventually ([&] { return controller.mPresetNamesReceived.load() != 0; }, 5000));
            return unit;
        }

        BackupAndMigrateStep1Window& open()
        {
            window = std::make_unique<BackupAndMigrateStep1Window>();
            // -1 means not answered yet. It is set after the previous window has been replaced, so
            // an earlier window's code is not taken for this one's.
            exitCode = -1;
            // This returns at once, and the code arrives later through the message loop, which is
            // why tests pump messages before reading exitCode. The last argument is false because
            // the unique_ptr owns the window; deletion on dismissal would free it twice.
            window->enterModalState (false, juce::ModalCallbackFunction::create ([this] (int code) { exitCode = code; }), false);
            return *window;
        }

        static bool sentCommand3 (const SimUnitServer& unit)
        {
            // Both bytes must match: byte 1 makes the report a command and byte 2 names which one.
            // Byte 2 alone could belong to a report of another type.
            for (const auto& r : unit.receivedReports())
                if (r[1] == ReportCodec::Type::command && r[2] == ReportCodec::Command::firmwareUpdate)
                    return true;

            return false;
        }

        std::unique_ptr<BackupAndMigrateStep1Window> window;
        int exitCode = -1;
    };
}

TEST_F (BackupAndMigrate, VerifiedBackupThenCommand3)
{
    auto& unit = linkedVanta (3, 12);
    auto& c = *MainTraitement::getInstance();
    c.mMigrationStep = 0;
    // The package the unit is restarted for.
    const uint8_t image[64] {};
    // The package is version 3.25, newer than the 3.12 the unit was linked with.
    const auto package = FirmwarePackages::makePackage (3, { 3, 25 }, image, sizeof (image));
    ASSERT_TRUE (c.mBinariesFolder.createDirectory());
    ASSERT_TRUE (c.mBinariesFolder.getChildFile ("Vanta_3_25.kfu").replaceWithData (package.getData(), package.getSize()));
    // Cleared once the link is up, so that a command 3 found later was sent during the window's
    // run.
    unit.clearLog();

    auto& w = open();
    EXPECT_EQ (w.mStartButton.getButtonText(), "Update");
    w.buttonClicked (&w.mStartButton);
    // Checked without pumping messages, so the click itself has to show the bar.
    EXPECT_TRUE (w.mProgressBar->isVisible());

    // The bar takes the warning's place: no text shown in the window lies under it.
    for (auto* child : w.mProgressBar->getParentComponent()->getChildren())
    {
        // Hidden or empty labels are passed over: they may keep bounds under the bar without
        // showing anything.
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isVisible() && label->getText().isNotEmpty())
        {
            EXPECT_FALSE (label->getBounds().intersects (w.mProgressBar->getBounds())) << label->getName();
        }
    }

    EXPECT_EQ (c.mAsyncTask.load(), BackupAndMigrateStep1Window::backupTask) << "the controller runs the backup";
    ASSERT_TRUE (pumpUntil ([&] { return exitCode != -1; }, 60000)) << w.mMessageLabel2.getText();

    EXPECT_EQ (exitCode, 1);
    EXPECT_EQ (c.mMigrationStep.load(), 7);
    EXPECT_EQ (c.mFirmwareUpdateStart.load(), 1);
    EXPECT_FALSE (c.needsBackupBeforeFirmwareUpdate());
    EXPECT_EQ (c.mLastPresetBackup.findChildFiles (juce::File::findFiles, false).size(), 100);
    // The report may reach the unit's log after the window has been answered, so it gets up to 2
    // seconds.
    EXPECT_TRUE (eventually ([&] { return sentCommand3 (unit); }, 2000));

    // The unit restarts into its update mode as the answered window's loop ends, and the shell
    // tells the window so: that restart is the way on, not a Cancel.
    w.unitChanged (UnitWatch::Change::gone);
    // Taken as a Cancel, the restart would have put the step to 1, as the Cancel button does in
    // the next test.
    EXPECT_EQ (c.mMigrationStep.load(), 7);
}

TEST_F (BackupAndMigrate, AChangedPresetOrAVanishedUnitStopsTheBackupWithoutCommand3)
{
    enum class Fault { presetChangedBeforeCheck, unitVanishes };

    // A preset that differs is the backup's error; a unit gone is said as such, and the
    // window is back at its offer, to save the presets again once the unit is back.
    struct Case { Fault fault; int step; const char* title; juce::String says; bool updateOffered; };
    const Case cases[] = {
        { Fault::presetChangedBeforeCheck, 4, "Presets backup error", "An error occurred during your presets backup.", false },
        { Fault::unitVanishes, 0, "Critical firmware update", BackupAndMigrateStep1Window::unitGoneText, true },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.title);
        auto& unit = linkedVanta (3, 12);
        auto& c = *MainTraitement::getInstance();
        c.mMigrationStep = 0;
        unit.clearLog();

        auto& w = open();
        w.buttonClicked (&w.mStartButton);
        bool faulted = false;

        ASSERT_TRUE (pumpUntil ([&]
        {
            // Slot 5 has to be behind the backup before it is changed. Changed earlier, the saved
            // file would hold the new byte too, and the check would find no difference. The XOR
            // with 1 alters the byte whatever it held.
            if (! faulted && k.fault == Fault::presetChangedBeforeCheck && c.mBackupSlot.load() > 5 && w.mRunningTask == 1)
            {
                unit.withModel ([] (SimUnitModel& m) { m.presetBlocks[5][0] ^= 1; });
                faulted = true;
            }

            // At slot 30 the backup is well under way but far from its 100 presets, so the unit
            // goes in the middle of the work.
            if (! faulted && k.fault == Fault::unitVanishes && c.mBackupSlot.load() >= 30)
            {
                unit.vanish();
                faulted = true;
            }

            // Requiring the fault as well keeps an idle window from ending the wait too soon; a
            // backup that ends without its fault runs into the time limit instead of passing.
            return faulted && w.mRunningTask == 0;
        }, 60000)) << w.mMessageLabel2.getText();

        // Neither failure closes the window: it stays up, with its message, until the user
        // answers.
        EXPECT_EQ (exitCode, -1);
        EXPECT_EQ (c.mMigrationStep.load(), k.step);
        EXPECT_EQ (w.mTitleLabel.getText(), k.title);
        EXPECT_TRUE (w.mMessageLabel.getText().startsWith (k.says)) << w.mMessageLabel.getText();
        EXPECT_TRUE (w.mCancelButton.isVisible());
        EXPECT_EQ (w.mStartButton.isVisible(), k.updateOffered);
        // Cancel sits at x 130 when Update is offered beside it, and at x 255 when it is the lone
        // button.
        EXPECT_EQ (w.mCancelButton.getBounds().getPosition(), k.updateOffered ? juce::Point<int> (130, 270) : juce::Point<int> (255, 270));
        EXPECT_FALSE (w.mProgressBar->isVisible());
        EXPECT_FALSE (sentCommand3 (unit));
        EXPECT_EQ (c.mFirmwareUpdateStart.load(), 0);
        // An unfinished backup does not count, so the firmware update goes on asking for one.
        EXPECT_TRUE (c.needsBackupBeforeFirmwareUpdate());

        // "OK" or "Cancel" leaves the update as cancelled.
        w.buttonClicked (&w.mCancelButton);
        // The step changes inside the click, so it is read at once; the exit code comes through
        // the message loop and has to be waited for.
        EXPECT_EQ (c.mMigrationStep.load(), 1);
        EXPECT_TRUE (MouseDriver::waitFor ([&] { return exitCode == 0; })) << exitCode;

        // Taken down in the order window, controller, units, the reverse of how they were built,
        // so the next case links a fresh unit to a fresh controller.
        window.reset();
        destroyController();
        units.clear();
    }
}

// No unit is linked: the product type and migration step written to the controller are enough to
// choose the window's texts and buttons.
TEST_F (BackupAndMigrate, AfterTheUpdateEachModelReadsItsResult)
{
    auto& c = buildController();

    struct Case { int step; int productType; const char* title; const char* messageStart; bool presetManager; };
    const Case cases[] = {
        { 9, 3, "Your Corvane Vanta is now up-to-date!!", "This update gives you access to two modes", true },
        { 9, 4, "Your Corvane DXR is now up-to-date!!", "This update gives you access to two modes", true },
        { 9, 1, "Your  is now up-to-date!!", "This update gives you access to two modes", true },
        { 10, 3, "Firmware update & migration", "It appears that all the presets were not correctly migrated. Contact support at ", false },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.title);
        c.mProductType = k.productType;
        c.mMigrationStep = k.step;
        auto& w = open();
        EXPECT_EQ (w.mTitleLabel.getText(), k.title);
        EXPECT_TRUE (w.mMessageLabel.getText().startsWith (k.messageStart));
        EXPECT_EQ (w.mStartButton.isVisible(), k.presetManager);
        EXPECT_EQ (w.mIgnoreButton.getButtonText(), "OK");

        // Both buttons end the window with 1, so the step tells them apart: Start moves 9 on to
        // 11, while OK leaves the failed migration at 10.
        w.buttonClicked (k.presetManager ? &w.mStartButton : &w.mIgnoreButton);
        EXPECT_TRUE (MouseDriver::waitFor ([&] { return exitCode == 1; })) << exitCode;
        EXPECT_EQ (c.mMigrationStep.load(), k.presetManager ? 11 : 10);
    }
}
