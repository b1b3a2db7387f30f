/*
 * Builds the controller in a test data folder and checks the state it starts with: folders, log,
 * web addresses, listeners and unit data. Most checks need nothing but construction, since that is
 * when the log is opened and the addresses are worked out. Tests that loop over cases build a new
 * controller for each one, after any file it reads has been prepared.
 */
#include "support/ControllerFixture.h"

#include "device/FileNames.h"
#include "device/Log.h"
#include "device/ProgramVersion.h"
#include "usb/LinkClock.h"
#include "web/WebAddresses.h"

#include <cstring>

namespace
{
    struct CountingListener : MainTraitement::Listener
    {
        void mainTraitementChanged() override { ++calls; }
        int calls = 0;
    };

    // Reads the log from disk while the controller is still alive, so a logged line has to be in
    // the file already and not in a buffer.
    juce::StringArray logLines (const MainTraitement& controller)
    {
        juce::StringArray lines;
        lines.addLines (controller.getProgramFolder().getChildFile (FileNames::logFileName).loadFileAsString());
        return lines;
    }
}

using ControllerTest = ControllerFixture;

TEST_F (ControllerTest, FoldersLiveInTheDataDirectory)
{
    auto& controller = buildController();

    EXPECT_EQ (controller.getMakerFolder(), dataDir.getFolder());
    EXPECT_TRUE (controller.getProgramFolder().isDirectory());
    EXPECT_TRUE (dataDir.getFolder().getChildFile ("Common Files").isDirectory());
    EXPECT_TRUE (controller.getConfigFile().existsAsFile());
    EXPECT_EQ (gCabinetFolder, dataDir.getFolder().getChildFile ("Cabinets"));
    EXPECT_EQ (gCabinetLibraryFolder, dataDir.getFolder().getChildFile ("Rmp Cabinets"));
}

TEST_F (ControllerTest, LogStartsWithProgramVersionAndSystem)
{
    auto& controller = buildController();
    const auto lines = logLines (controller);

    // Looks for a whole line that matches exactly and gives -1 if there is none, hence the check
    // before the index is used to reach the line after it.
    const int versionLine = lines.indexOf ("Corvane Duzude KR404 v 3.2.0.0");
    ASSERT_GE (versionLine, 0) << lines.joinIntoString ("\n");
    ASSERT_LT (versionLine + 1, lines.size());
    EXPECT_TRUE (lines[versionLine + 1].startsWith ("Operating System name : "));
    EXPECT_TRUE (lines[versionLine + 1].endsWith ("(64-bit)") || lines[versionLine + 1].endsWith ("(32-bit)"));

    // Only the logger's banner stands before the program's first line.
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("Corvane Duzude KR404\nLog started"));
    EXPECT_EQ (gProgramVersionText, "3.2.0.0");
}

TEST_F (ControllerTest, LongLogLineIsWrittenWhole)
{
    auto& controller = buildController();
    // Makes 10000 characters. The check compares whole lines, so text that is cut off or split
    // over two lines does not pass.
    const juce::String longText = juce::String::repeatedString ("0123456789", 1000);

    debugLog ("%s", longText.toRawUTF8());

    EXPECT_TRUE (logLines (controller).contains (longText));
}

TEST_F (ControllerTest, LogFromEarlierRunsIsTrimmed)
{
    programFolder().createDirectory();
    auto logFile = programFolder().getChildFile (FileNames::logFileName);
    // At least 9 * 40000 = 360000 bytes, well above the 131072 that may remain.
    ASSERT_TRUE (logFile.replaceWithText (juce::String::repeatedString ("old line\n", 40000)));

    buildController();
    // Ends the run before measuring, so its last lines count too; the extra 4096 bytes allow for
    // what this run logs.
    destroyController();

    EXPECT_LT (logFile.getSize(), 131072 + 4096);
}

TEST_F (ControllerTest, WebAddressesFollowTheLocalConfiguration)
{
    struct Case { const char* fileText; const char* expectedBase; };
    // Blanks and line ends around the address are dropped. A blank file, or one with a byte that
    // is not valid UTF-8 such as FB, counts as no address and gives the default.
    const Case cases[] = {
        { nullptr,                          WebAddresses::defaultStoreBaseUrl },
        { "http://127.0.0.1:8080/",         "http://127.0.0.1:8080/" },
        { "http://127.0.0.1:8080/\n",       "http://127.0.0.1:8080/" },
        { "  http://127.0.0.1:9/shop/\r\n", "http://127.0.0.1:9/shop/" },
        { "\n",                             WebAddresses::defaultStoreBaseUrl },
        { "http://127.0.0.1:8080/\xfb",     WebAddresses::defaultStoreBaseUrl },
    };

    for (const auto& c : cases)
    {
        const auto file = programFolder().getChildFile (FileNames::localConfigFileName);
        // The cases share one program folder, so the file of the previous case has to go first.
        file.deleteFile();

        if (c.fileText != nullptr)
        {
            programFolder().createDirectory();
            // Writes the raw bytes, because a text write could change the line ends or the invalid
            // byte under test.
            ASSERT_TRUE (file.replaceWithData (c.fileText, std::strlen (c.fileText)));
        }

        buildController();
        const juce::String base (c.expectedBase);

        SCOPED_TRACE (c.fileText != nullptr ? c.fileText : "(no file)");
        EXPECT_EQ (gStoreBaseUrl, base);
        // The paths are joined without adding a slash, so the base address has to end in one.
        EXPECT_EQ (gServiceBaseUrl, base + "modules/riDodudare/");
        EXPECT_EQ (gApiBaseUrl, base + "modules/riDodudare/api.php?device=remote&ver=3.2.0.0");
        EXPECT_EQ (gDataBaseUrl, base + "veldmark_data/rmp/");
    }
}

TEST_F (ControllerTest, ListenersAreKeptOnceAndCalledLastFirst)
{
    auto& controller = buildController();
    CountingListener a, b;

    // With no listener registered, the call must simply do nothing.
    controller.notifyListeners();

    controller.addListener (&a);
    controller.addListener (&a);
    controller.addListener (nullptr);
    controller.addListener (&b);
    // Four calls leave two entries: the repeated and the null listener are not stored.
    EXPECT_EQ (controller.mListeners.size(), 2);
    EXPECT_EQ (controller.getListener (0), &a);
    EXPECT_EQ (controller.getListener (2), nullptr);
    EXPECT_EQ (controller.getListener (-1), nullptr);

    controller.notifyListeners();
    // One call each, although a was added twice; the notification sent before they were added
    // reached neither.
    EXPECT_EQ (a.calls, 1);
    EXPECT_EQ (b.calls, 1);

    // Both listeners are locals, whereas the fixture keeps the controller, so they must be removed
    // before they go out of scope.
    controller.removeListener (&a);
    controller.removeListener (&b);
    EXPECT_TRUE (controller.mListeners.isEmpty());
}

TEST_F (ControllerTest, LaunchCommandLine)
{
    struct Case
    {
        const char* commandLine;
        int launchedForUnit;
        const char* serial;
        int productType;
        int launchArgument;
    };

    // The fields are separated by # and may be missing from the end, which leaves 0 or an empty
    // serial. Numbers are read from their leading digits: "2abc#S#4x" gives unit 2, serial S and
    // product type 4, while "four" gives 0.
    const Case cases[] = {
        { "",                 0, "",          0, 0 },
        { "1#6012345#6#0",    1, "6012345",   6, 0 },
        { "1#3000777#3#42",   1, "3000777",   3, 42 },
        { "7",                7, "",          0, 0 },
        { "x#ABC#four#9",     0, "ABC",       0, 9 },
        { "2abc#S#4x",        2, "S",         4, 0 },
    };

    for (const auto& c : cases)
    {
        // A new controller per case, so that a missing field cannot show a value from the case
        // before.
        auto& controller = buildController();
        controller.applyLaunchCommandLine (c.commandLine);

        SCOPED_TRACE (c.commandLine);
        EXPECT_EQ (controller.mLaunchedForUnit, c.launchedForUnit);
        EXPECT_EQ (controller.mSerial, juce::String (c.serial));
        EXPECT_EQ (controller.mProductType.load(), c.productType);
        EXPECT_EQ (controller.mLaunchArgument, c.launchArgument);
    }
}

TEST_F (ControllerTest, ConstructionLeavesNoUnitKnown)
{
    auto& controller = buildController();

    EXPECT_EQ (controller.mProductType.load(), 0);
    EXPECT_TRUE (controller.mSerial.isEmpty());
    // 255 marks a version byte that has not been read from a unit; 0 could be a real one.
    EXPECT_EQ (controller.mFirmwareVersion[0].load(), 255);
    EXPECT_EQ (controller.mFirmwareVersion[3].load(), 255);
    EXPECT_EQ (controller.mUserImpulseNames.size(), MainTraitement::maxUserImpulseNames);
    EXPECT_EQ (controller.mPresetNames.size(), MainTraitement::numPresetNames);
    EXPECT_EQ (controller.mKRCabinetSlotsIncoming[0].bytes[61], 8);
    EXPECT_EQ (controller.mUserImpulseSlots[3][127].bytes[95], 255);
    EXPECT_FLOAT_EQ (controller.mStoreSavedParameters[34], -1.0f);
    // Starts at least five seconds in the past, so that a new controller does not look as if it
    // had just seen a unit.
    EXPECT_LE (controller.mLastSeenTime.load(), LinkClock::nowMs() - 5000);

    // No preview held: the empty record, which sends nothing.
    const auto preview = controller.getPreviewCabinetRecord();
    EXPECT_TRUE (preview.name.isEmpty());
    EXPECT_EQ (preview.instrument, -1);
    EXPECT_TRUE (preview.data.isEmpty());
    // The empty braces set every byte to zero, so the whole header is checked, not just its size.
    EXPECT_EQ (preview.header, (std::array<uint8_t, CabinetRecord::headerSize> {}));
}
