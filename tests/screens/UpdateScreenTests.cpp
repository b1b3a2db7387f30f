// The firmware update screen: which package it offers, and what reaches a
// simulated unit in its update mode when it sends one.
#include "usb/LinkFixture.h"

#include "app/UpdateModeWatch.h"
#include "device/FirmwarePackages.h"
#include "screens/CorvaneUpdateComponent.h"
#include "support/TextHeights.h"
#include "usb/ReportCodec.h"
#include "web/DownloadUpdateThread.h"

#include <random>

using Model = SimUnitModel::Model;

namespace
{
    // The sequence of mt19937 is fixed by the standard, so the same seed and size give the same
    // bytes on each run and a failure can be repeated.
    std::vector<uint8_t> randomBytes (size_t size, unsigned seed)
    {
        std::mt19937 random (seed);
        std::vector<uint8_t> bytes (size);

        for (auto& b : bytes)
            b = (uint8_t) random();

        return bytes;
    }

    class UpdateScreen : public LinkFixture
    {
    protected:
        void TearDown() override
        {
            // The screen goes first: it works on the controller and the link that the base fixture
            // takes down.
            screen.reset();
            LinkFixture::TearDown();
        }

        juce::File binaries() const
        {
            auto folder = MainTraitement::getInstance()->mBinariesFolder;
            folder.createDirectory();
            return folder;
        }

        // Writes a package made for the model and version and returns its file, whose whole
        // content is what a unit should receive. The seed is size plus minor version, so the two
        // 3.20 packages of the first test (64 + 20 = 84) hold the same image and differ in name
        // only.
        juce::File addPackage (const juce::String& name, int productType, FirmwareVersion version, size_t imageSize = 64)
        {
            const auto image = randomBytes (imageSize, (unsigned) imageSize + (unsigned) version.minor);
            const auto package = FirmwarePackages::makePackage (productType, version, image.data(), image.size());
            auto file = binaries().getChildFile (name);
            EXPECT_TRUE (file.replaceWithData (package.getData(), package.getSize()));
            return file;
        }

        // Writes bare images without a package around them; model and version are in the file name
        // alone. The seeds 1 and 2 make the two images differ, so landed bytes tell which of them
        // arrived.
        void addPair (const juce::String& baseName, bool withSecond = true, size_t firstSize = 64, size_t secondSize = 64)
        {
            const auto first = randomBytes (firstSize, 1);
            const auto second = randomBytes (secondSize, 2);
            binaries().getChildFile (baseName + ".kfa").replaceWithData (first.data(), first.size());

            if (withSecond)
                binaries().getChildFile (baseName + ".kfb").replaceWithData (second.data(), second.size());
        }

        /** The update asked for from the program's update window, as it asks it: the unit's
            presets saved and checked in this run first. */
        static void askedToUpdate()
        {
            auto& c = *MainTraitement::getInstance();
            // Without this note the screen waits for a click, as the test of a Vanta without saved
            // presets shows. The start flag set next is used up: building the screen puts it back
            // to 0.
            c.noteMigrationBackupVerified();
            c.mFirmwareUpdateStart = 1;
        }

        /** A unit of the model in its update mode, linked and settled. */
        SimUnitServer& linkedUpdateUnit (Model model, int productType, int major, int minor)
        {
            // TransferEvents is reached through static calls, so what an earlier unit left there
            // is cleared before the new one is linked.
            TransferEvents::clear();
            auto& controller = buildController();
            auto settings = settingsFor (model, 1, major, minor);
            settings.serial = "UPD1";
            auto& unit = addUnit (settings);
            unit.setFramePeriodMicroseconds (0);
            EXPECT_TRUE (link (controller, unit, productType));
            settle (controller);
            return unit;
        }

        void settle (MainTraitement& controller)
        {
            // Waits up to three seconds for the unit's information, then makes 20 more passes with
            // 2 ms between them, some 40 ms, for replies still on their way. The EXPECT records a
            // timeout but lets the caller go on.
            EXPECT_TRUE (eventually ([&] { pass(); return controller.mDeviceInfoReceived.load() != 0; }, 3000));

            for (int i = 0; i < 20; ++i)
            {
                pass();
                juce::Thread::sleep (2);
            }
        }

        /** Writer passes, screen ticks and queued messages until the condition holds. */
        template <typename Condition>
        bool runUntil (Condition condition, int timeoutMs = 20000)
        {
            return eventually ([&]
            {
                // Looked up in each round, because a lost link takes its threads with it: there
                // may be no writer for a while, and then a new one. The screen, by contrast, has
                // to exist.
                if (auto* writer = findUsbWriteThread())
                    writer->runPass();

                screen->timerCallback();
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
                return condition();
            }, timeoutMs);
        }

        /** Rounds of a writer pass, a screen tick and the queued messages, however long they take. */
        void runRounds (int rounds)
        {
            // A fixed number of rounds suits checks that something does not happen, where there is
            // no condition to wait for.
            for (int i = 0; i < rounds; ++i)
            {
                if (auto* writer = findUsbWriteThread())
                    writer->runPass();

                screen->timerCallback();
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            }
        }

        /** The unit as the link would leave it, without a link: what the scan reads. */
        static void describeUnit (int productType, int major, int minor)
        {
            auto& c = *MainTraitement::getInstance();
            // Selects the unit without opening a connection, so the screen has a serial, a model
            // and a version but no link. A version of 255, 255 stands for a unit without firmware.
            c.selectUnit ("S1", productType, "unit", "/dev/none");
            c.mFirmwareVersion[2] = (uint8_t) major;
            c.mFirmwareVersion[3] = (uint8_t) minor;
        }

        /** A click of the Update button as the button reports it. */
        void clickUpdate()
        {
            // Calls the handler directly, so the button's visibility is not consulted; callers
            // first wait for isUpdateButtonShown(). If no child has the name, nothing happens and
            // the caller's next check fails.
            for (auto* child : screen->getChildren())
                if (child->getName() == "mUpdateButton")
                    screen->buttonClicked (dynamic_cast<juce::Button*> (child));
        }

        // Counts images that arrived whole: a transfer cut off half way adds nothing, which lets a
        // test ask for exactly 1 after a second attempt.
        static int landedCount (SimUnitServer& unit)
        {
            int count = 0;
            unit.withModel ([&] (SimUnitModel& m) { count = m.landedCount; });
            return count;
        }

        std::unique_ptr<CorvaneUpdateComponent> screen;
    };
}

TEST_F (UpdateScreen, OffersTheNewestFittingPackageWithItsTexts)
{
    buildController();
    // Versions compare as numbers, so 3_10 beats 3_9, and it beats 2_50 by its major. 3_40 would
    // win but lacks its .kfb. Of the packages, those for product 3 compete for the Vanta, 5.00 is
    // for product 4, and the two-byte file is too short to be one.
    addPair ("Corvane_KR404_v3_9");
    addPair ("Corvane_KR404_v3_10");
    addPair ("Corvane_KR404_v2_50");
    addPair ("Corvane_KR404_v3_40", false);       // no second image
    addPackage ("b_equal.kfu", 3, { 3, 20 });      // written first, listed later: chosen
    addPackage ("a_equal.kfu", 3, { 3, 20 });
    addPackage ("c_other_model.kfu", 4, { 5, 0 });
    addPackage ("d_major_one.kfu", 3, { 1, 99 });
    binaries().getChildFile ("e_short.kfu").replaceWithText ("ab");

    struct Case
    {
        const char* label;
        int productType, major, minor;
        const char* chosen;
        const char* text;
        bool warnings;
    };

    // The offer does not depend on the installed version: a KR-404 at 3.20 is offered 3.10. Minor
    // versions show two digits, so 5 reads 3.05. The warnings appear where a version is installed
    // and a package was found; a unit without firmware gets none.
    const Case cases[] = {
        { "KR-404 at 3.20", 1, 3, 20, "Corvane_KR404_v3_10.kfa",
          "Corvane Serial : S1\nCurrently installed firmware : 3.20\nFirmware to be installed : 3.10", true },
        { "KR-404 without firmware", 1, 255, 255, "Corvane_KR404_v3_10.kfa",
          "Corvane Serial : S1\nFirmware to be installed : 3.10", false },
        { "Vanta at 3.05", 3, 3, 5, "b_equal.kfu",
          "Corvane Serial : S1\nCurrently installed firmware : 3.05\nFirmware to be installed : 3.20", true },
        { "D.X.R. at 1.00", 4, 1, 0, "c_other_model.kfu",
          "Corvane Serial : S1\nCurrently installed firmware : 1.00\nFirmware to be installed : 5.00", true },
        { "Orrel, no package", 6, 3, 12, "",
          "Corvane Serial : S1\nCurrently installed firmware : 3.12\nNo new firmware found\n"
          "To install a firmware, put the .kfa and .kfb pair in:\n{binaries}", false },
        { "Vanta without firmware: nothing changes", 3, 255, 255, "", "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Set before the screen is built, because the constructor does the scan whose result is
        // read next.
        describeUnit (c.productType, c.major, c.minor);
        screen = std::make_unique<CorvaneUpdateComponent>();
        EXPECT_EQ (screen->getChosenFile().getFileName(), juce::String (c.chosen));
        // Without a package the screen says where one goes.
        EXPECT_EQ (screen->getStatusText(), juce::String (c.text).replace ("{binaries}", binaries().getFullPathName()));
        EXPECT_EQ (screen->areWarningsShown(), c.warnings);
        // Without a link nothing is offered to press.
        screen->timerCallback();
        EXPECT_FALSE (screen->isUpdateButtonShown());
    }
}

TEST_F (UpdateScreen, VantaPackageStartsOnItsOwnAndLandsByteForByte)
{
    auto& unit = linkedUpdateUnit (Model::vanta, 3, 2, 20);
    const auto file = addPackage ("Corvane_Vanta_3_14.kfu", 3, { 3, 14 }, 60 * 150 + 7);
    askedToUpdate();
    // The log is cleared after linking, so the headers counted below belong to the update. The
    // start flag set before lets the screen begin without a click once it exists.
    unit.clearLog();

    screen = std::make_unique<CorvaneUpdateComponent>();
    EXPECT_EQ (MainTraitement::getInstance()->mFirmwareUpdateStart.load(), 0);
    ASSERT_TRUE (runUntil ([&] { return screen->getProgress() == 1.0 && landedCount (unit) == 1; })) << screen->getStatusText();

    EXPECT_TRUE (screen->isProgressShown());
    EXPECT_FALSE (screen->isUpdateButtonShown());
    EXPECT_TRUE (screen->getStatusText().endsWith ("Firmware to be installed : 3.14"));

    juce::MemoryBlock expected;
    file.loadFileAsData (expected);
    const auto log = unit.receivedReports();
    const auto headers = std::count_if (log.begin(), log.end(), [] (const auto& r) { return r[1] == ReportCodec::Type::transferHeader; });
    EXPECT_GE (headers, 1);

    unit.withModel ([&] (SimUnitModel& m)
    {
        EXPECT_EQ (m.landedCount, 1);
        // The comparison is with the whole package file, not with the image alone. EXPECT_TRUE on
        // == keeps a dump of the bytes out of the failure message.
        EXPECT_TRUE (m.landed.bytes == std::vector<uint8_t> (expected.begin(), expected.end()));
        EXPECT_EQ (m.getSettings().firmwareMajor, 3);
        EXPECT_EQ (m.getSettings().firmwareMinor, 14);
    });
}

TEST_F (UpdateScreen, KRFamilySendsBothImagesWithCommand100AfterThePause)
{
    struct Case { const char* label; Model model; int productType; const char* baseName; int installedMinor; };
    // installedMinor is what the simulated unit holds afterwards: the KR-404 keeps 20 although
    // 3.30 was sent, while the Orrel changes from 20 to 30.
    const Case cases[] = {
        { "KR-404", Model::kr404, 1, "Corvane_KR404_v3_30", 20 },
        { "Orrel",  Model::orrel, 6, "Corvane_Orrel_v3_30", 30 },   // model 6 installs the version its header names
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto& unit = linkedUpdateUnit (c.model, c.productType, 3, 20);
        addPair (c.baseName, true, 60 * 20 + 13, 60 * 25);
        const auto first = binaries().getChildFile (juce::String (c.baseName) + ".kfa");
        const auto second = binaries().getChildFile (juce::String (c.baseName) + ".kfb");

        juce::int64 firstLandedAt = 0;
        // Written in the observer and read in the test body; being atomic, they allow for an
        // observer called from another thread. A header is counted only once command 100 was seen,
        // which proves the order: the command, then the second image.
        std::atomic<juce::int64> commandAt { 0 };
        std::atomic<int> headersAfterCommand { 0 };
        unit.setReportObserver ([&] (const ReportCodec::Report& r)
        {
            if (r[1] == ReportCodec::Type::command && r[2] == 100)
                commandAt = juce::Time::currentTimeMillis();
            else if (r[1] == ReportCodec::Type::transferHeader && commandAt != 0)
                ++headersAfterCommand;
        });

        screen = std::make_unique<CorvaneUpdateComponent>();
        ASSERT_TRUE (runUntil ([&] { return screen->isUpdateButtonShown(); }));
        clickUpdate();

        std::vector<uint8_t> firstLanded;
        ASSERT_TRUE (runUntil ([&]
        {
            unit.withModel ([&] (SimUnitModel& m)
            {
                // The second image replaces landed.bytes, so the first is copied while the count
                // is 1. The empty() check makes that happen once and keeps the time of the first
                // sighting.
                if (m.landedCount == 1 && firstLanded.empty())
                {
                    firstLanded = m.landed.bytes;
                    firstLandedAt = juce::Time::currentTimeMillis();
                }
            });
            return screen->getStatusText() == "Firmware updated. Please restart your Corvane";
        })) << screen->getStatusText();

        juce::MemoryBlock a, b;
        first.loadFileAsData (a);
        second.loadFileAsData (b);
        EXPECT_TRUE (firstLanded == std::vector<uint8_t> (a.begin(), a.end()));
        // The landing is noticed by polling and so a little late, which shortens the measured
        // pause; 60 ms are allowed for that.
        EXPECT_GE (commandAt.load() - firstLandedAt, CorvaneUpdateComponent::imagePauseMs - 60);
        EXPECT_GE (headersAfterCommand, 1);
        EXPECT_FALSE (screen->isProgressShown());
        EXPECT_EQ (MainTraitement::getInstance()->mFirmwareUpdateStart.load(), 0);

        unit.withModel ([&] (SimUnitModel& m)
        {
            EXPECT_EQ (m.landedCount, 2);
            EXPECT_TRUE (m.landed.bytes == std::vector<uint8_t> (b.begin(), b.end()));
            EXPECT_EQ (m.getSettings().firmwareMinor, c.installedMinor);
        });

        // The order matters: the screen goes before the controller it uses, and the unit last. Its
        // observer holds references to variables of this round, so the unit must not outlive the
        // loop body.
        screen.reset();
        destroyController();
        units.clear();
    }
}

TEST_F (UpdateScreen, UnitVanishingMidTransferIsReportedAndUpdateStartsAgain)
{
    auto& unit = linkedUpdateUnit (Model::vanta, 3, 2, 20);
    findUsbWriteThread()->setTransferTimingForTests (300, 1000);
    const auto file = addPackage ("Corvane_Vanta_3_14.kfu", 3, { 3, 14 }, 60 * 80);
    unit.withModel ([] (SimUnitModel& m) { m.transferFault = { SimUnitModel::TransferFault::Kind::vanishAtPiece, 20 }; });

    screen = std::make_unique<CorvaneUpdateComponent>();
    ASSERT_TRUE (runUntil ([&] { return screen->isUpdateButtonShown(); }));
    // The shell's look at the unit in its update mode, and its next only once the write was
    // cut off: a short write can start and end between two looks.
    UpdateModeWatch watch;
    watch.follow (*MainTraitement::getInstance(), screen.get());
    clickUpdate();
    ASSERT_TRUE (runUntil ([&] { return screen->getStatusText().contains ("interrupted"); })) << screen->getStatusText();
    EXPECT_FALSE (screen->isProgressShown());
    // The second look must find the link gone while the screen that saw the interruption still
    // exists; from there the watch makes its text about an unfinished update.
    ASSERT_TRUE (eventually ([] { return MainTraitement::getInstance()->mDeviceInfoReceived.load() == 0; }));
    watch.follow (*MainTraitement::getInstance(), screen.get());
    EXPECT_EQ (watch.waitingText (*MainTraitement::getInstance(), "Waiting for connection..."),
               juce::String ("Your Corvane Vanta was disconnected while its firmware was written: the update did not finish.\n"
                             "Connect it again in its update mode to write the firmware again."));

    // The program replaces the screen as the link goes, here after the screen saw the end.
    screen.reset();

    // The user starts the unit in its update mode again; the link comes back, and the new
    // screen says what happened to that unit.
    unit.withModel ([] (SimUnitModel& m) { m.transferFault = {}; });
    // The fault has to be cleared before this, or the next transfer would break off at the same
    // piece. link() is then retried for up to five seconds, because the unit may not be ready at
    // once.
    ASSERT_TRUE (unit.restartInUpdateMode());
    auto& controller = *MainTraitement::getInstance();
    ASSERT_TRUE (eventually ([&] { return link (controller, unit, 3); }, 5000));
    settle (controller);
    screen = std::make_unique<CorvaneUpdateComponent>();
    // This screen is new, so the message must come from a record kept outside the screen that was
    // destroyed.
    EXPECT_TRUE (screen->getStatusText().contains ("disconnected during the update")) << screen->getStatusText();

    ASSERT_TRUE (runUntil ([&] { return screen->isUpdateButtonShown(); }));
    clickUpdate();
    // Checked right after the click, before another tick: starting again must itself remove both
    // old messages.
    EXPECT_FALSE (screen->getStatusText().contains ("interrupted"));
    EXPECT_FALSE (screen->getStatusText().contains ("disconnected"));
    ASSERT_TRUE (runUntil ([&] { return screen->getProgress() == 1.0 && landedCount (unit) == 1; })) << screen->getStatusText();

    juce::MemoryBlock expected;
    file.loadFileAsData (expected);
    unit.withModel ([&] (SimUnitModel& m)
    {
        EXPECT_EQ (m.landedCount, 1);
        EXPECT_EQ (m.landed.bytes.size(), expected.getSize());
        EXPECT_EQ (m.getSettings().serial, "UPD1");
        EXPECT_TRUE (m.landed.bytes == std::vector<uint8_t> (expected.begin(), expected.end()));
    });
}

TEST_F (UpdateScreen, PackageGoneAfterTheScanSendsNothingAndSaysSo)
{
    auto& unit = linkedUpdateUnit (Model::vanta, 3, 2, 20);
    const auto file = addPackage ("Corvane_Vanta_3_14.kfu", 3, { 3, 14 });
    screen = std::make_unique<CorvaneUpdateComponent>();
    ASSERT_TRUE (runUntil ([&] { return screen->isUpdateButtonShown(); }));

    // The bytes are kept so that the same package can be put back later; the file is deleted after
    // the screen has already chosen it.
    juce::MemoryBlock kept;
    file.loadFileAsData (kept);
    file.deleteFile();
    unit.clearLog();
    clickUpdate();
    screen->timerCallback();

    EXPECT_TRUE (screen->getStatusText().contains ("could not be read")) << screen->getStatusText();
    EXPECT_FALSE (screen->isProgressShown());

    // Back in the folder, the package is offered again and goes on Update.
    file.replaceWithData (kept.getData(), kept.getSize());
    // The same screen notices the file again through its ticks; no new one is built.
    ASSERT_TRUE (runUntil ([&] { return screen->isUpdateButtonShown(); }));
    clickUpdate();
    ASSERT_TRUE (runUntil ([&] { return screen->getProgress() == 1.0 && landedCount (unit) == 1; })) << screen->getStatusText();
    const auto log = unit.receivedReports();
    EXPECT_EQ (std::count_if (log.begin(), log.end(), [] (const auto& r) { return r[1] == ReportCodec::Type::transferHeader; }) > 0, true);
}

TEST_F (UpdateScreen, VantaBarStaysFullWhileTheUnitInstallsAndRestarts)
{
    auto& unit = linkedUpdateUnit (Model::vanta, 3, 2, 20);
    addPackage ("Corvane_Vanta_3_14.kfu", 3, { 3, 14 }, 60 * 40);
    askedToUpdate();
    screen = std::make_unique<CorvaneUpdateComponent>();
    ASSERT_TRUE (runUntil ([&] { return landedCount (unit) == 1; })) << screen->getStatusText();

    // The unit installs its new firmware and restarts: the link goes and comes back with
    // fresh threads (whose progress starts at 0); the bar stays full.
    ASSERT_TRUE (runUntil ([] { return ! findUsbReadThread()->connected.load(); }, 5000));
    auto& controller = *MainTraitement::getInstance();
    ASSERT_TRUE (eventually ([&] { return link (controller, unit, 3); }, 5000));
    settle (controller);

    runRounds (10);

    // Shows that the check below means something: the new reader really stands at 0, so a full bar
    // cannot come from its progress and must be kept by the screen.
    EXPECT_EQ (findUsbReadThread()->getProgress(), 0.0f);

    EXPECT_EQ (screen->getProgress(), 1.0);
    EXPECT_TRUE (screen->isProgressShown());
    EXPECT_FALSE (screen->isUpdateButtonShown());
}

TEST_F (UpdateScreen, TheScreenAsksForUpdateOnlyWhileItShowsTheButton)
{
    linkedUpdateUnit (Model::vanta, 3, 3, 12);

    // Sent into its update mode with nothing fitting in the folder: a file for another model.
    // Nothing is sent; the screen says where a package goes.
    addPackage ("Vanta_3_25.kfu", 171, { 3, 25 });
    // Even with the backup noted and the start asked for, there is nothing to send to product 3:
    // the file in the folder is made for product 171.
    askedToUpdate();
    screen = std::make_unique<CorvaneUpdateComponent>();
    ASSERT_TRUE (runUntil ([&] { return screen->getStatusText().contains ("No new firmware found"); })) << screen->getStatusText();

    runRounds (5);

    EXPECT_FALSE (screen->getStatusText().containsIgnoreCase ("press FIRMWARE")) << screen->getStatusText();
    EXPECT_FALSE (screen->isUpdateButtonShown());
    // The start request is used up although nothing was sent, so a package arriving later waits
    // for the button instead of starting by itself.
    EXPECT_EQ (MainTraitement::getInstance()->mFirmwareUpdateStart.load(), 0);

    // A fitting package in the folder: the button comes, and the reason, stale now, goes.
    addPackage ("Corvane_Vanta_3_25.kfu", 3, { 3, 25 });
    ASSERT_TRUE (runUntil ([&] { return screen->isUpdateButtonShown(); }));
    EXPECT_FALSE (screen->getStatusText().contains ("No new firmware found")) << screen->getStatusText();
    EXPECT_TRUE (screen->getStatusText().contains ("Firmware to be installed : 3.25")) << screen->getStatusText();
}

TEST_F (UpdateScreen, TheButtonsCaptionIsWholeAndAsTallAsTheScreensOtherText)
{
    linkedUpdateUnit (Model::vanta, 3, 2, 20);
    addPackage ("Corvane_Vanta_3_14.kfu", 3, { 3, 14 }, 60 * 150 + 7);
    screen = std::make_unique<CorvaneUpdateComponent>();
    ASSERT_TRUE (runUntil ([&] { return screen->isUpdateButtonShown(); }));

    // The button shows with the status and the warning.
    CaptionedImageButton* captioned = nullptr;

    for (auto* child : screen->getChildren())
        if (child->getName() == "mUpdateButton")
            captioned = dynamic_cast<CaptionedImageButton*> (child);

    ASSERT_NE (captioned, nullptr);
    const auto height = captioned->getCaptionHeight();
    EXPECT_GE (height, smallestTextHeight (*screen));
    // The caption may be squeezed to three quarters of its natural width and must then fit: one
    // 200 wide needs a button of at least 150.
    EXPECT_LE (ButtonCaption::font (height).getStringWidthFloat (captioned->getCaption()) * 0.75f, (float) captioned->getWidth());
    // Looks at what is drawn and not at the layout: with a height of 20, at least 8 rows must be
    // lit.
    EXPECT_GE (litRows (*captioned), juce::roundToInt (height * 0.4f)) << "the caption is not drawn at its height";
}

TEST_F (UpdateScreen, AVantaWhosePresetsWereNotSavedIsNotSentTheFirmwareOnItsOwn)
{
    // Asked for with no backup of this unit in this run (a window that lost track of it):
    // the screen waits for the user's Update, and sends nothing before.
    auto& unit = linkedUpdateUnit (Model::vanta, 3, 3, 12);
    addPackage ("Corvane_Vanta_3_25.kfu", 3, { 3, 25 });
    // Set directly rather than through askedToUpdate(), which would also note a verified backup.
    MainTraitement::getInstance()->mFirmwareUpdateStart = 1;
    unit.clearLog();
    screen = std::make_unique<CorvaneUpdateComponent>();
    ASSERT_TRUE (runUntil ([&] { return screen->isUpdateButtonShown(); })) << screen->getStatusText();

    // The condition is never true, so a call simply keeps writer and screen running for 20 ms;
    // five make about 100 ms in which a transfer could wrongly start. The false it returns is
    // expected.
    for (int i = 0; i < 5; ++i)
        runUntil ([] { return false; }, 20);

    EXPECT_EQ (MainTraitement::getInstance()->mFirmwareUpdateStart.load(), 0);
    EXPECT_FALSE (screen->isProgressShown());
    const auto log = unit.receivedReports();
    EXPECT_EQ (std::count_if (log.begin(), log.end(), [] (const auto& r) { return r[1] == ReportCodec::Type::transferHeader; }), 0);
}

// The update service's list names the pair with other bytes: the screen neither offers it nor,
// should a file change between its look and Update, sends it; as the list names it, it goes.
TEST_F (UpdateScreen, APairTheListNamesOtherwiseIsNeitherOfferedNorSent)
{
    auto& unit = linkedUpdateUnit (Model::kr404, 1, 3, 20);
    addPair ("Corvane_KR404_v3_30", true, 60 * 20 + 13, 60 * 25);
    const auto first = binaries().getChildFile ("Corvane_KR404_v3_30.kfa");
    const auto second = binaries().getChildFile ("Corvane_KR404_v3_30.kfb");
    juce::MemoryBlock a, b;
    ASSERT_TRUE (first.loadFileAsData (a));
    ASSERT_TRUE (second.loadFileAsData (b));

    // Enters a file in the service's list: the checksums come from the file as it is at the time
    // of the call, the size from the caller. An entry for the same file is removed first, so a
    // second call replaces it. The lock is held while the list changes, since the list belongs to
    // the update thread's object.
    const auto list = [] (const juce::File& file, int size)
    {
        DownloadItem item (DownloadItem::firmware);
        item.file = file;
        item.size = size;
        DownloadUpdateThread::computeFileSums (file, item.sum1, item.sum2);
        auto& updates = getDownloadUpdateThread();
        const juce::ScopedLock sl (updates.itemLock);
        updates.listedFirmware.removeIf ([&file] (const DownloadItem& listed) { return listed.file == file; });
        updates.listedFirmware.add (item);
    };

    list (first, (int) a.getSize());
    // 100 bytes too many for the second image: one wrong half is enough to withhold the pair.
    list (second, (int) b.getSize() + 100);
    unit.clearLog();
    screen = std::make_unique<CorvaneUpdateComponent>();
    runRounds (5);
    EXPECT_EQ (screen->getChosenFile(), juce::File());
    EXPECT_TRUE (screen->getStatusText().contains ("No new firmware found")) << screen->getStatusText();
    EXPECT_FALSE (screen->isUpdateButtonShown());

    // Named as it is, the pair is offered; its first image changed before Update is not sent.
    list (second, (int) b.getSize());
    ASSERT_TRUE (runUntil ([&] { return screen->isUpdateButtonShown(); })) << screen->getStatusText();
    auto changed = a;
    // Flips one bit and leaves the size alone, so the checksums have to find the difference. The
    // list was filled before and still describes the old bytes.
    changed[7] = (char) (changed[7] ^ 0x40);
    ASSERT_TRUE (first.replaceWithData (changed.getData(), changed.getSize()));
    clickUpdate();
    runRounds (5);
    EXPECT_TRUE (screen->getStatusText().contains ("The firmware file differs from the update service's.")) << screen->getStatusText();
    EXPECT_FALSE (screen->isProgressShown());
    const auto log = unit.receivedReports();
    EXPECT_EQ (std::count_if (log.begin(), log.end(), [] (const auto& r) { return r[1] == ReportCodec::Type::transferHeader; }), 0);

    // Both images are held against the list before the first goes: a second image changed
    // (same size) keeps the first from the unit too, and its download is offered again.
    ASSERT_TRUE (first.replaceWithData (a.getData(), a.getSize()));
    ASSERT_TRUE (runUntil ([&] { return screen->isUpdateButtonShown(); })) << screen->getStatusText();
    auto changedSecond = b;
    changedSecond[100] = (char) (changedSecond[100] ^ 0x11);
    ASSERT_TRUE (second.replaceWithData (changedSecond.getData(), changedSecond.getSize()));
    clickUpdate();
    runRounds (5);
    EXPECT_TRUE (screen->getStatusText().contains ("The second firmware file differs from the update service's."))
        << screen->getStatusText();
    // The log has not been cleared since before the screen was built, so zero headers here covers
    // both refused attempts.
    const auto logAfterSecond = unit.receivedReports();
    EXPECT_EQ (std::count_if (logAfterSecond.begin(), logAfterSecond.end(),
                              [] (const auto& r) { return r[1] == ReportCodec::Type::transferHeader; }), 0);
    // The refusal marks the images separately: the unchanged first is verified, and the second is
    // set to be downloaded again.
    EXPECT_EQ (getDownloadUpdateThread().getFirmwareItem (0).state.load(), DownloadItem::verified);
    EXPECT_EQ (getDownloadUpdateThread().getFirmwareItem (1).state.load(), DownloadItem::newerAvailable);
    EXPECT_EQ (getDownloadUpdateThread().getFirmwareItem (1).file, second);

    // Put back as the list names it, the pair goes whole.
    ASSERT_TRUE (second.replaceWithData (b.getData(), b.getSize()));
    ASSERT_TRUE (runUntil ([&] { return screen->isUpdateButtonShown(); })) << screen->getStatusText();
    clickUpdate();
    ASSERT_TRUE (runUntil ([&] { return screen->getStatusText() == "Firmware updated. Please restart your Corvane"; }))
        << screen->getStatusText();
    unit.withModel ([&] (SimUnitModel& m)
    {
        // landed.bytes holds the image that came last, so it is compared with the second; the
        // count of 2 stands for the first.
        EXPECT_EQ (m.landedCount, 2);
        EXPECT_TRUE (m.landed.bytes == std::vector<uint8_t> (b.begin(), b.end()));
    });
}
