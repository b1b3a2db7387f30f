// The firmware roads where the update service's list has its word, in the real window against
// the simulated unit and the web stand-in: a unit already in its update mode at start, a file
// changed on the computer while its offer is up, an old Vanta with no firmware on the
// computer, and a list that is slow to come. Only the service's bytes ever reach the unit, and
// no window rests where nothing happens.
#include "support/RealWindowFixture.h"
#include "support/UpdateListHeard.h"

#include "app/BackupAndMigrateStep1Window.h"
#include "app/UpdateModeWatch.h"
#include "app/UpdateWindow.h"
#include "device/FileNames.h"
#include "screens/CorvaneUpdateComponent.h"
#include "usb/ReportCodec.h"
#include "web/DownloadUpdateThread.h"

using Model = SimUnitModel::Model;

namespace
{
    /** A road that downloads and writes a firmware takes seconds; on a machine busy with other
        work, minutes. The wait ends as soon as the road does. */
    constexpr int roadWaitMs = 420000;

    const juce::String programOffer ("Corvane Duzude is available for download.");
    const juce::String downloadOffer ("firmware version is available for download.");
    const juce::String question ("Firmware update : Do you want to proceed ?");

    const juce::StringArray krPair { "Corvane_KR404_v3_20.kfa", "Corvane_KR404_v3_20.kfb" };
    const juce::StringArray vantaPackage { "Vanta_3_25.kfu" };

    enum class Spoilt { cut, changed };

    class FirmwareListRoad : public RealWindowFixture
    {
    protected:
        void SetUp() override
        {
            RealWindowFixture::SetUp();
            // A user who starts the program with the update check on, as it comes.
            writeProgramFile (FileNames::deviceConfigFileName, "<Duzude Version=\"2\"><UpdateAlert value=\"1\"/></Duzude>");
        }

        juce::File served (const juce::String& name) const
        {
            return web->resolve ("/veldmark_data/rmp/firmware/" + name);
        }

        juce::File binaries() const
        {
            return dataDir.getFolder().getChildFile (FileNames::binariesFolderName);
        }

        /** The service's files on the computer, the one named cut or changed (one byte, the size kept). */
        void layFiles (const juce::StringArray& files, const juce::String& spoiltFile = {}, Spoilt spoilt = Spoilt::changed)
        {
            ASSERT_TRUE (binaries().createDirectory());

            for (const auto& name : files)
            {
                juce::MemoryBlock bytes;
                ASSERT_TRUE (served (name).loadFileAsData (bytes));

                if (name == spoiltFile)
                    spoil (bytes, spoilt);

                ASSERT_TRUE (binaries().getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()));
            }
        }

        static void spoil (juce::MemoryBlock& bytes, Spoilt spoilt)
        {
            if (spoilt == Spoilt::cut)
                bytes.setSize (bytes.getSize() / 2);
            else
                bytes[bytes.getSize() / 3] = (char) (bytes[bytes.getSize() / 3] ^ 0x5a);
        }

        std::vector<uint8_t> servedBytes (const juce::String& name) const
        {
            juce::MemoryBlock bytes;
            EXPECT_TRUE (served (name).loadFileAsData (bytes)) << name;
            return { bytes.begin(), bytes.end() };
        }

        juce::StringArray fetched() const
        {
            juce::StringArray paths;

            for (const auto& path : web->getRequestedPaths())
                if (path.startsWith ("/veldmark_data/"))
                    paths.add (path.fromLastOccurrenceOf ("/", false, false));

            return paths;
        }

        static bool topShows (const juce::String& text) { return topText().contains (text); }

        static void clickOnTop (const juce::String& button)
        {
            if (auto* top = topModalWindow())
                clickButton (*top, button);
        }

        CorvaneUpdateComponent* updateScreen() const { return screenAs<CorvaneUpdateComponent>(); }

        static int restartsAsked (const SimUnitServer& unit)
        {
            int count = 0;

            for (const auto& r : unit.receivedReports())
                count += r[1] == ReportCodec::Type::command && r[2] == ReportCodec::Command::firmwareUpdate ? 1 : 0;

            return count;
        }

        /** Until the unit holds count images; the first one that landed is kept. */
        static std::function<bool()> landed (SimUnitServer& unit, int count, std::vector<uint8_t>& first)
        {
            return [&unit, count, &first]
            {
                bool done = false;

                unit.withModel ([&] (SimUnitModel& m)
                {
                    if (m.landedCount == 1 && first.empty())
                        first = m.landed.bytes;

                    done = m.landedCount == count;
                });

                return done;
            };
        }
    };

    //==============================================================================
    struct UpdateModeCase
    {
        const char* name;
        Model model;
        /** The firmware's files as the stand-in serves them; the spoilt one among them. */
        juce::StringArray files;
        const char* spoiltFile;
        Spoilt spoilt;
        bool serviceReached;
    };

    void PrintTo (const UpdateModeCase& c, std::ostream* os) { *os << c.name; }

    const UpdateModeCase updateModeCases[] = {
        { "KR404SecondImageCut",               Model::kr404, krPair,       "Corvane_KR404_v3_20.kfb", Spoilt::cut,     true },
        { "KR404FirstImageChanged",            Model::kr404, krPair,       "Corvane_KR404_v3_20.kfa", Spoilt::changed, true },
        { "VantaPackageCut",                   Model::vanta, vantaPackage, "Vanta_3_25.kfu",          Spoilt::cut,     true },
        { "VantaPackageChanged",               Model::vanta, vantaPackage, "Vanta_3_25.kfu",          Spoilt::changed, true },
        { "KR404SecondImageCutServiceAway",    Model::kr404, krPair,       "Corvane_KR404_v3_20.kfb", Spoilt::cut,     false },
        { "KR404FirstImageChangedServiceAway", Model::kr404, krPair,       "Corvane_KR404_v3_20.kfa", Spoilt::changed, false },
        { "VantaPackageCutServiceAway",        Model::vanta, vantaPackage, "Vanta_3_25.kfu",          Spoilt::cut,     false },
        { "VantaPackageChangedServiceAway",    Model::vanta, vantaPackage, "Vanta_3_25.kfu",          Spoilt::changed, false },
    };

    class UpdateModeFirmware : public FirmwareListRoad,
                               public ::testing::WithParamInterface<UpdateModeCase>
    {
    };
}

// Started with the unit in its update mode and a file on the computer that is not the
// service's: the list is asked for and heard before anything is written, the file that
// differs is offered for download, and the update goes on with the service's bytes. Without
// the service, the files on the computer are taken as they are.
TEST_P (UpdateModeFirmware, OnlyTheServicesBytesReachTheUnit)
{
    const auto& row = GetParam();
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    layFiles (row.files, row.spoiltFile, row.spoilt);
    ASSERT_FALSE (HasFatalFailure());
    const auto firstServed = servedBytes (row.files[0]);
    const auto lastServed = servedBytes (row.files[row.files.size() - 1]);

    if (! row.serviceReached)
        web.reset();

    auto& unit = addUnit (row.model, [] (SimUnitModel::Settings& s) { s.linkMode = 1; });
    startProgram();

    const bool kr = row.model == Model::kr404;
    int landedAtTheOffer = -1;
    std::vector<uint8_t> firstLanded;
    UserScript user;

    if (! row.serviceReached)
    {
        // The files are taken as they are: the screen offers them, and nothing else is offered.
        user.waitUntil ("the package offered on the screen", [this]
        {
            auto* screen = updateScreen();
            return screen != nullptr && screen->isUpdateButtonShown() && screen->getStatusText().contains ("Firmware to be installed : ");
        });
        user.start (roadWaitMs);
        ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor() << "; " << idleText();
        EXPECT_EQ (topModalWindow(), nullptr) << topText();
        EXPECT_FALSE (updateScreen()->getStatusText().contains ("differs")) << updateScreen()->getStatusText();
        return;
    }

    user.waitUntil ("the firmware's download offered", [] { return topShows (downloadOffer); })
        .then ("Download", [&]
        {
            unit.withModel ([&] (SimUnitModel& m) { landedAtTheOffer = m.landedCount; });
            clickOnTop ("Download");
        });

    if (! kr)
        user.waitUntil ("the question", [] { return topShows (question); })
            .then ("OK", [] { clickOnTop ("OK"); });

    user.waitUntil ("the firmware written", landed (unit, kr ? 2 : 1, firstLanded));
    user.start (roadWaitMs);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor() << "; " << topText()
                                << (updateScreen() != nullptr ? updateScreen()->getStatusText() : idleText());

    // The list was asked for, nothing was written before it was heard, and only the file that
    // differs came again.
    EXPECT_TRUE (web->getRequestedPaths().joinIntoString (" ").contains ("update.php"));
    EXPECT_EQ (landedAtTheOffer, 0);
    EXPECT_EQ (fetched().joinIntoString (", "), juce::String (row.spoiltFile));

    for (const auto& name : row.files)
        EXPECT_TRUE (binaries().getChildFile (name).hasIdenticalContentTo (served (name))) << name;

    // The unit in its update mode is sent no restart: what it took is the service's.
    EXPECT_EQ (restartsAsked (unit), 0);
    EXPECT_TRUE (firstLanded == firstServed) << firstLanded.size() << " bytes";

    if (kr)
        unit.withModel ([&] (SimUnitModel& m)
        {
            EXPECT_EQ (m.landed.kind, ReportCodec::Transfer::secondFirmwareImage);
            EXPECT_TRUE (m.landed.bytes == lastServed) << m.landed.bytes.size() << " bytes";
        });
}

INSTANTIATE_TEST_SUITE_P (EachCase, UpdateModeFirmware, ::testing::ValuesIn (updateModeCases),
                          [] (const ::testing::TestParamInfo<UpdateModeCase>& info) { return std::string (info.param.name); });

//==============================================================================
namespace
{
    struct ChangedUnderOffer
    {
        const char* name;
        Model model;
        int major, minor;          // the unit's firmware
        juce::StringArray files;
        const char* changedFile;   // changed on disk (one byte, the size kept) while the offer is up
        const char* offerText;     // what the offer to install says
    };

    void PrintTo (const ChangedUnderOffer& c, std::ostream* os) { *os << c.name; }

    const ChangedUnderOffer changedUnderOffer[] = {
        { "KR404RequiredSecondImage", Model::kr404, 2, 5,  krPair,       "Corvane_KR404_v3_20.kfb",
          "The new 3.20 firmware version is available on your computer and is required" },
        { "KR404RequiredFirstImage",  Model::kr404, 2, 5,  krPair,       "Corvane_KR404_v3_20.kfa",
          "The new 3.20 firmware version is available on your computer and is required" },
        { "VantaInstallPackage",      Model::vanta, 3, 20, vantaPackage, "Vanta_3_25.kfu",
          "The new 3.25 firmware version is available on your computer." },
    };

    class FirmwareChangedUnderTheOffer : public FirmwareListRoad,
                                         public ::testing::WithParamInterface<ChangedUnderOffer>
    {
    };
}

// The files were as the list names them when the offer came; one changes on disk before
// Install. It is read and held against the list before the unit is asked to restart: the
// window says it differs from the service's and offers its download, only that file comes
// again, and the unit takes the service's bytes.
TEST_P (FirmwareChangedUnderTheOffer, IsSaidToDifferAndFetchedBeforeTheUnitRestarts)
{
    const auto& row = GetParam();
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    layFiles (row.files);
    ASSERT_FALSE (HasFatalFailure());
    const auto firstServed = servedBytes (row.files[0]);
    const auto lastServed = servedBytes (row.files[row.files.size() - 1]);
    const bool kr = row.model == Model::kr404;

    auto& unit = addUnit (row.model, [&row] (SimUnitModel::Settings& s)
    {
        s.firmwareMajor = row.major;
        s.firmwareMinor = row.minor;
    });
    web->clearRequestLog();
    startProgram();

    juce::String saidOnInstall;
    int restartsOnInstall = -1;
    std::vector<uint8_t> firstLanded;
    UserScript user;
    // The program's own offer comes first, unless the list was slow enough for the firmware's
    // to come before it: it is declined on the way, whenever it comes.
    user.waitUntil ("the offer to install", [&row]
        {
            if (topShows (programOffer))
                clickOnTop ("Later");

            return topShows (row.offerText);
        })
        // The files were as the list names them when it was heard.
        .waitUntil ("the list heard", [this, &row] { return listNamed (binaries().getChildFile (row.changedFile)); })
        .then ("change the file, then Install", [&]
        {
            juce::MemoryBlock bytes;
            const auto file = binaries().getChildFile (row.changedFile);
            ASSERT_TRUE (file.loadFileAsData (bytes));
            spoil (bytes, Spoilt::changed);
            ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
            clickOnTop ("Install");
        })
        .waitUntil ("the download offered", [] { return topShows (downloadOffer); })
        .then ("Download", [&]
        {
            saidOnInstall = topText();
            restartsOnInstall = restartsAsked (unit);
            clickOnTop ("Download");
        });

    if (kr)
        user.waitUntil ("the restart with PROGRAM held asked for", [] { return topShows (UpdateWindow::programText); })
            .then ("restart it so", [&] { EXPECT_TRUE (unit.restartInUpdateMode()); });
    else
        user.waitUntil ("the question", [] { return topShows (question); })
            .then ("OK", [] { clickOnTop ("OK"); });

    user.waitUntil ("the firmware written", landed (unit, kr ? 2 : 1, firstLanded));
    user.start (roadWaitMs);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor() << "; " << topText();

    EXPECT_TRUE (saidOnInstall.contains ("The firmware file differs from the update service's.")) << saidOnInstall;
    EXPECT_FALSE (saidOnInstall.contains ("since it was downloaded")) << saidOnInstall;
    EXPECT_EQ (restartsOnInstall, 0);
    EXPECT_EQ (fetched().joinIntoString (", "), juce::String (row.changedFile));

    for (const auto& name : row.files)
        EXPECT_TRUE (binaries().getChildFile (name).hasIdenticalContentTo (served (name))) << name;

    EXPECT_TRUE (firstLanded == firstServed) << firstLanded.size() << " bytes";
    unit.withModel ([&] (SimUnitModel& m) { EXPECT_TRUE (m.landed.bytes == lastServed) << m.landed.bytes.size() << " bytes"; });
}

INSTANTIATE_TEST_SUITE_P (EachFile, FirmwareChangedUnderTheOffer, ::testing::ValuesIn (changedUnderOffer),
                          [] (const ::testing::TestParamInfo<ChangedUnderOffer>& info) { return std::string (info.param.name); });

//==============================================================================
namespace
{
    class OldVantaWithoutFirmware : public FirmwareListRoad
    {
    protected:
        SimUnitServer& addOldVanta()
        {
            return addUnit (Model::vanta, [] (SimUnitModel::Settings& s) { s.firmwareMajor = 2; s.firmwareMinor = 20; });
        }

        static BackupAndMigrateStep1Window* backupWindow()
        {
            return dynamic_cast<BackupAndMigrateStep1Window*> (topModalWindow());
        }

        juce::File backupFolder() const
        {
            return dataDir.getFolder().getChildFile ("Presets/Backup");
        }

        int presetsSaved() const
        {
            return backupFolder().findChildFiles (juce::File::findFiles, true, "*.cvn").size();
        }

        /** The critical update's Update, and the hundred presets saved and checked. */
        static UserScript& saveThePresets (UserScript& user)
        {
            return user.waitUntil ("the critical update", [] { return topShows ("Critical firmware update"); })
                       .then ("Update", [] { clickOnTop ("Update"); });
        }
    };
}

// A Vanta below 2.29 with nothing in the firmware folder: once its presets are saved, the
// firmware the service lists is fetched, and the update goes on to the end.
TEST_F (OldVantaWithoutFirmware, TheListedFirmwareIsFetchedOnceThePresetsAreSaved)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    auto& unit = addOldVanta();
    startProgram();

    juce::StringArray said;
    UserScript user;
    saveThePresets (user)
        .waitUntil ("up to date", [&]
        {
            if (auto* w = backupWindow(); w != nullptr && w->mMessageLabel2.getText().isNotEmpty())
                said.addIfNotAlreadyThere (w->mMessageLabel2.getText());

            return topShows ("Your Corvane Vanta is now up-to-date!!");
        })
        .then ("OK", [] { clickOnTop ("OK"); });
    user.start (roadWaitMs);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor() << "; " << topText() << " | " << idleText();

    EXPECT_EQ (presetsSaved(), 100);
    EXPECT_TRUE (said.contains (BackupAndMigrateStep1Window::downloadingText)) << said.joinIntoString (" | ");
    EXPECT_EQ (fetched().joinIntoString (", "), "Vanta_3_25.kfu");
    EXPECT_EQ (restartsAsked (unit), 1);
    unit.withModel ([&] (SimUnitModel& m)
    {
        EXPECT_EQ (m.landedCount, 1);
        EXPECT_EQ (m.getSettings().firmwareMajor, 3);
        EXPECT_EQ (m.getSettings().firmwareMinor, 25);
    });
}

// Without the service, the window says that no firmware was found and how to get one, and
// keeps Update: a package put in the folder then goes into the unit without a second backup.
TEST_F (OldVantaWithoutFirmware, WithoutTheServiceItSaysHowToGetTheFirmwareAndGoesOnOnceItIsThere)
{
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web")));
    const auto package = servedBytes ("Vanta_3_25.kfu");
    web.reset();
    auto& unit = addOldVanta();
    startProgram();

    int savedAtTheNotice = -1;
    int restartsAtTheNotice = -1;
    UserScript user;
    saveThePresets (user)
        .waitUntil ("no firmware said", []
        {
            return topShows ("No firmware for your Corvane Vanta was found on this computer") && backupWindow() != nullptr
                && backupWindow()->mStartButton.isEnabled() && backupWindow()->mCancelButton.isVisible();
        })
        .then ("the package put in its folder, then Update", [&]
        {
            savedAtTheNotice = presetsSaved();
            restartsAtTheNotice = restartsAsked (unit);
            EXPECT_TRUE (topShows (binaries().getFullPathName())) << topText();
            ASSERT_TRUE (binaries().createDirectory());
            ASSERT_TRUE (binaries().getChildFile ("Vanta_3_25.kfu").replaceWithData (package.data(), package.size()));
            clickOnTop ("Update");
        })
        .waitUntil ("up to date", [] { return topShows ("Your Corvane Vanta is now up-to-date!!"); })
        .then ("OK", [] { clickOnTop ("OK"); });
    user.start (roadWaitMs);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor() << "; " << topText() << " | " << idleText();

    EXPECT_EQ (savedAtTheNotice, 100);
    EXPECT_EQ (restartsAtTheNotice, 0);
    EXPECT_EQ (restartsAsked (unit), 1);
    unit.withModel ([&] (SimUnitModel& m)
    {
        EXPECT_EQ (m.landedCount, 1);
        EXPECT_TRUE (m.landed.bytes == package) << m.landed.bytes.size() << " bytes";
    });
}

//==============================================================================
// The update list slow to come: the firmware on the computer is offered within a few
// seconds of the link, while the list is still awaited, and written as it is.
TEST_F (FirmwareListRoad, ASlowListKeepsTheRequiredFirmwareWaitingOnlyAFewSeconds)
{
    // The requests' own time-out is longer than the list's pause: only the program's wait ends it.
    ASSERT_TRUE (startWeb (TestDataDir::fixture ("web"), 120000));
    layFiles (krPair);
    ASSERT_FALSE (HasFatalFailure());
    web->setFault ("/modules/riDodudare/update.php", { WebStandIn::FaultKind::slow, 60000 });

    auto& unit = addUnit (Model::kr404, [] (SimUnitModel::Settings& s)
    {
        s.firmwareMajor = 2;
        s.firmwareMinor = 5;
    });
    startProgram();

    bool listAwaitedAtTheOffer = false;
    std::vector<uint8_t> firstLanded;
    UserScript user;
    user.waitUntil ("the required firmware offered", [] { return topShows ("is required to run this version"); })
        .then ("Install", [&]
        {
            listAwaitedAtTheOffer = getDownloadUpdateThread().isFirmwareCheckPending();
            clickOnTop ("Install");
        })
        .waitUntil ("the restart with PROGRAM held asked for", [] { return topShows (UpdateWindow::programText); })
        .then ("restart it so", [&] { EXPECT_TRUE (unit.restartInUpdateMode()); })
        .waitUntil ("the firmware written", landed (unit, 2, firstLanded));
    user.start (roadWaitMs);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor() << "; " << topText();

    EXPECT_TRUE (listAwaitedAtTheOffer);
    EXPECT_TRUE (firstLanded == servedBytes (krPair[0])) << firstLanded.size() << " bytes";
    unit.withModel ([&] (SimUnitModel& m) { EXPECT_TRUE (m.landed.bytes == servedBytes (krPair[1])) << m.landed.bytes.size() << " bytes"; });
}

//==============================================================================
namespace
{
    class PulledInUpdateModeAtStart : public FirmwareListRoad,
                                      public ::testing::WithParamInterface<std::pair<Model, int>>
    {
    };
}

// Linked in its update mode from the start, the unit is first taken for the model every unit
// found is taken for until it names its own: pulled, it is named as it named itself.
TEST_P (PulledInUpdateModeAtStart, IsNamedByItsOwnModel)
{
    const auto [model, productType] = GetParam();
    auto& unit = addUnit (model, [] (SimUnitModel::Settings& s) { s.linkMode = 1; });
    // Still starting up, it is slow to say what it is: the link is open a while before.
    unit.ignoreRequests (2);
    startProgram();
    ASSERT_NE (waitForScreen<CorvaneUpdateComponent>(), nullptr) << idleText();

    pull (unit);
    const auto said = UpdateModeWatch::leftText (productType, false);
    EXPECT_TRUE (waitFor ([&] { return idleText() == said; }, 15000)) << idleText();
}

INSTANTIATE_TEST_SUITE_P (EachModel, PulledInUpdateModeAtStart,
                          ::testing::Values (std::make_pair (Model::kr404, 1), std::make_pair (Model::orrel, 6),
                                             std::make_pair (Model::vanta, 3), std::make_pair (Model::dxr, 4)),
                          [] (const auto& info) { return std::to_string (info.param.second); });
