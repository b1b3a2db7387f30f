#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include "ProgramProcess.h"
#include "support/DisplayHand.h"
#include "device/FileNames.h"
#include "device/MainTraitement.h"
#include "files/CabinetTestSupport.h"
#include "support/HomeFolder.h"
#include "support/NeededTools.h"
#include "support/TestDataDir.h"
#include "support/WindowManagerClose.h"

#include "SimUnitServer.h"
#include "support/TestTimeScale.h"

#include <csignal>
#include <sys/stat.h>

namespace
{
    const juce::String windowTitle ("Corvane Duzude KR404");

    int countWindowsTitled (const juce::String& title)
    {
        juce::ChildProcess xwininfo;

        if (! xwininfo.start ("xwininfo -root -tree"))
            return -1;

        const auto listing = xwininfo.readAllProcessOutput();

        // A window that goes away while the tree is walked stops the listing half way.
        if (xwininfo.getExitCode() != 0)
            return -1;

        int count = 0;

        for (const auto& line : juce::StringArray::fromLines (listing))
            if (line.contains ("\"" + title + "\""))
                ++count;

        return count;
    }

    bool waitForWindowCount (int expected, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (juce::Time::getMillisecondCounter() < end)
        {
            if (countWindowsTitled (windowTitle) == expected)
                return true;

            juce::Thread::sleep (50);
        }

        return false;
    }
}

TEST (ProgramProcess, StartsOnceWritesItsFilesAndQuitsCleanlyOnSigterm)
{
    TestDataDir dataDir;
    const auto home = dataDir.getFolder().getChildFile ("home");
    home.createDirectory();
    const juce::String previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    const auto errors = dataDir.getFolder().getChildFile ("first-stderr.txt");
    ProgramProcess first (errors);
    ASSERT_TRUE (first.started);
    ASSERT_TRUE (waitForWindowCount (1, 15000)) << errors.loadFileAsString();

    const auto programFolder = dataDir.getProgramFolder();
    EXPECT_TRUE (programFolder.getChildFile ("RemoteKR404.cfg").existsAsFile());
    EXPECT_TRUE (programFolder.getChildFile ("RemoteKR404LogFile.txt").existsAsFile());

    // A second start finds the first and leaves without a window of its own.
    ProgramProcess second (dataDir.getFolder().getChildFile ("second-stderr.txt"));
    ASSERT_TRUE (second.started);
    EXPECT_TRUE (second.waitForExit (15000).has_value());
    EXPECT_TRUE (waitForWindowCount (1, 5000));

    // The configuration is saved on the way out: remove it and expect it back.
    programFolder.getChildFile ("RemoteKR404.cfg").deleteFile();
    first.signal (SIGTERM);
    const auto status = first.waitForExit (15000);
    ASSERT_TRUE (status.has_value());
    EXPECT_EQ (*status, 0);
    EXPECT_TRUE (programFolder.getChildFile ("RemoteKR404.cfg").existsAsFile());

    const auto errorText = errors.loadFileAsString();
    EXPECT_FALSE (errorText.contains ("Leaked objects")) << errorText;
    EXPECT_FALSE (errorText.contains ("JUCE Assertion")) << errorText;

    ::setenv ("HOME", previousHome.toRawUTF8(), 1);
}

namespace
{
    /** Cabinets on the computer as the store leaves them, listed by the program at start. */
    void writeComputerCabinets (const juce::File& folder, const juce::StringArray& names)
    {
        for (auto& name : names)
        {
            juce::XmlElement info ("Cab");
            info.setAttribute ("Version", 2);
            info.setAttribute ("Instrument", 0);
            info.setAttribute ("Size", 3);
            info.createNewChildElement ("CabDsc")->addTextElement (name);
            CabinetTestFiles::writePackage (folder.getChildFile (name + FileNames::cabinetFileExtension), info);
            const auto image = CabinetTestFiles::fullImage (name);
            folder.getChildFile (name + FileNames::cabinetLibraryExtension).replaceWithData (image.getData(), image.getSize());
        }
    }
}

TEST (ProgramProcess, ClosedWithAMenuOpenAndCabinetsListedItExitsWithNothingLeftBehind)
{
    ASSERT_TRUE (toolsInstalled ({ "xdotool" }));

    TestDataDir dataDir;
    const auto home = dataDir.getFolder().getChildFile ("home");
    home.createDirectory();
    const juce::String previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    writeComputerCabinets (dataDir.getFolder().getChildFile (FileNames::cabinetsFolderName), { "Blue 1x12", "Brit 2x12" });

    // Under AddressSanitizer the program counts what it leaves behind at its end, whatever
    // the test program itself is told (it keeps the display libraries' allocations).
    const juce::String previousAsanOptions = juce::SystemStats::getEnvironmentVariable ("ASAN_OPTIONS", {});
    ::setenv ("ASAN_OPTIONS", "detect_leaks=1", 1);

    const auto errors = dataDir.getFolder().getChildFile ("stderr.txt");
    ProgramProcess program (errors);
    ::setenv ("HOME", previousHome.toRawUTF8(), 1);

    if (previousAsanOptions.isEmpty())
        ::unsetenv ("ASAN_OPTIONS");
    else
        ::setenv ("ASAN_OPTIONS", previousAsanOptions.toRawUTF8(), 1);
    ASSERT_TRUE (program.started);
    ASSERT_TRUE (waitForWindowCount (1, 15000)) << errors.loadFileAsString();

    // The File menu opened by a click on its name, and left open: a window of its own.
    const auto programWindows = [&] (const juce::String& name) { return DisplayHand::windowsOf (program.pid, name); };

    ASSERT_TRUE (waitUntil (15000, [&] { return ! programWindows ("^" + windowTitle).isEmpty(); })) << errors.loadFileAsString();
    const auto id = programWindows ("^" + windowTitle)[0];
    const auto menuIsOpen = [&] { return ! programWindows ("^menu$").isEmpty(); };

    // A window only just mapped may not take the first click yet: click again until it does.
    for (int attempt = 0; attempt < 10 && ! menuIsOpen(); ++attempt)
    {
        runTool ({ "xdotool", "mousemove", "--window", id, "20", "12" });
        runTool ({ "xdotool", "click", "1" });
        waitUntil (1500, menuIsOpen);
    }

    ASSERT_TRUE (menuIsOpen()) << "the menu did not open";
    // The quit signal takes the close button's road.
    program.signal (SIGTERM);
    const auto status = program.waitForExit (TestTimeScale::ms (15000));
    ASSERT_TRUE (status.has_value());
    EXPECT_EQ (*status, 0);

    // Nothing of the program is left alive at its end, and nothing was refused on the way out:
    // a debug build of the library says so in the error output or in the program's log.
    const auto said = errors.loadFileAsString() + "\n"
                    + dataDir.getProgramFolder().getChildFile ("RemoteKR404LogFile.txt").loadFileAsString();

    for (auto* text : { "Leaked objects", "JUCE Assertion", "LeakSanitizer", "AddressSanitizer" })
        EXPECT_FALSE (said.contains (text)) << said;
}

namespace
{
    /** A picture of the window as the display shows it now; null when it cannot be taken. */
    juce::Image windowPicture (const juce::String& windowId, const juce::File& file)
    {
        file.deleteFile();

        if (runTool ({ "import", "-window", windowId, file.getFullPathName() }); ! file.existsAsFile())
            return {};

        return juce::ImageFileFormat::loadFrom (file);
    }

    /** Pixels of the area much darker than the menu bar's light background: its letters. */
    int darkPixels (const juce::Image& picture, juce::Rectangle<int> area)
    {
        int count = 0;
        area = area.getIntersection (picture.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (picture.getPixelAt (x, y).getBrightness() < 0.35f)
                    ++count;

        return count;
    }
}

// With no font the library can find (the font path naming an empty folder), the program still
// starts, draws its menu bar's names with its own faces, and ends as usual.
TEST (ProgramProcess, WithNoFontOnTheMachineItStartsAndDrawsItsMenusWithItsOwnFaces)
{
    ASSERT_TRUE (toolsInstalled ({ "xdotool", "import" }));

    TestDataDir dataDir;
    const auto home = dataDir.getFolder().getChildFile ("home");
    home.createDirectory();
    const auto noFonts = dataDir.getFolder().getChildFile ("no-fonts");
    noFonts.createDirectory();
    const juce::String previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const juce::String previousFontPath = juce::SystemStats::getEnvironmentVariable ("JUCE_FONT_PATH", {});
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("JUCE_FONT_PATH", noFonts.getFullPathName().toRawUTF8(), 1);

    const auto errors = dataDir.getFolder().getChildFile ("stderr.txt");
    ProgramProcess program (errors);
    ::setenv ("HOME", previousHome.toRawUTF8(), 1);

    if (previousFontPath.isEmpty())
        ::unsetenv ("JUCE_FONT_PATH");
    else
        ::setenv ("JUCE_FONT_PATH", previousFontPath.toRawUTF8(), 1);

    ASSERT_TRUE (program.started);
    ASSERT_TRUE (waitForWindowCount (1, TestTimeScale::ms (15000))) << errors.loadFileAsString();

    juce::String id;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) TestTimeScale::ms (15000);
    const auto picture = dataDir.getFolder().getChildFile ("window.png");
    int menuLetters = 0;

    while (juce::Time::getMillisecondCounter() < end && menuLetters < 40)
    {
        if (id.isEmpty())
            id = DisplayHand::windowsOf (program.pid, "^" + windowTitle)[0];

        // The menu bar's names (File, Device, ...) along the window's top.
        if (id.isNotEmpty())
            if (auto image = windowPicture (id, picture); image.isValid())
                menuLetters = darkPixels (image, { 0, 0, 320, 24 });

        if (program.waitForExit (200).has_value())
            break;
    }

    ASSERT_FALSE (program.exited) << errors.loadFileAsString();
    EXPECT_GE (menuLetters, 40) << "the menu bar shows no letters";

    program.signal (SIGTERM);
    const auto status = program.waitForExit (TestTimeScale::ms (15000));
    ASSERT_TRUE (status.has_value());
    EXPECT_EQ (*status, 0) << errors.loadFileAsString();
}

// The main window closed while the "Log Out" question is open, with no unit and with one the
// program is still linking: the question ends as cancelled and the program ends at once,
// without waiting for the user to touch the mouse or the keys, leaving nothing behind.
TEST (ProgramProcess, ClosedWhileTheLogOutQuestionIsOpenItEndsWithinASecond)
{
    ASSERT_TRUE (toolsInstalled ({ "xdotool" }));

    // Without them the program's window takes no close request from the display.
    ASSERT_TRUE (defineWindowManagerAtoms());

    for (const bool withUnit : { false, true })
    {
        SCOPED_TRACE (withUnit ? "a unit being linked" : "no unit");
        TestDataDir dataDir;
        const auto home = dataDir.getFolder().getChildFile ("home");
        home.createDirectory();

        // An account kept from the last run: Log Out is offered.
        createMainTraitement()->storeAcceptedLogin ("me@example.com", "secret pass");
        deleteMainTraitement();

        SimUnitModel::Settings settings;
        settings.model = SimUnitModel::Model::kr404;
        settings.serial = "PP10004";
        SimUnitServer unit (settings, dataDir.getFolder().getChildFile ("unit.sock").getFullPathName().toStdString());
        ASSERT_TRUE (unit.start());
        const auto socket = withUnit ? juce::String (unit.getSocketPath()) : dataDir.getFolder().getChildFile ("no-unit.sock").getFullPathName();

        const juce::String previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        const juce::String previousSocket = juce::SystemStats::getEnvironmentVariable ("CORVANE_HID_SOCKET", {});
        const juce::String previousAsanOptions = juce::SystemStats::getEnvironmentVariable ("ASAN_OPTIONS", {});
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv ("CORVANE_HID_SOCKET", socket.toRawUTF8(), 1);
        // Under AddressSanitizer the program counts what it leaves unfreed at its end.
        ::setenv ("ASAN_OPTIONS", "detect_leaks=1", 1);
        const auto errors = dataDir.getFolder().getChildFile ("stderr.txt");
        ProgramProcess program (errors);
        ::setenv ("HOME", previousHome.toRawUTF8(), 1);

        if (previousAsanOptions.isEmpty())
            ::unsetenv ("ASAN_OPTIONS");
        else
            ::setenv ("ASAN_OPTIONS", previousAsanOptions.toRawUTF8(), 1);

        if (previousSocket.isEmpty())
            ::unsetenv ("CORVANE_HID_SOCKET");
        else
            ::setenv ("CORVANE_HID_SOCKET", previousSocket.toRawUTF8(), 1);

        ASSERT_TRUE (program.started);
        ASSERT_TRUE (waitUntil (15000, [&] { return ! DisplayHand::windowsOf (program.pid, "^" + windowTitle).isEmpty(); })) << errors.loadFileAsString();
        const auto id = DisplayHand::windowsOf (program.pid, "^" + windowTitle)[0];
        const auto questionIsOpen = [&] { return ! DisplayHand::windowsOf (program.pid, "^Log Out$").isEmpty(); };

        // User, then its first item that can be chosen (Log In is not, with an account): Log Out.
        // A window only just mapped may not take the first click yet: try again until it does.
        for (int attempt = 0; attempt < 10 && ! questionIsOpen(); ++attempt)
        {
            runTool ({ "xdotool", "mousemove", "--window", id, "255", "10" });
            runTool ({ "xdotool", "click", "1" });

            if (! waitUntil (1500, [&] { return ! DisplayHand::windowsOf (program.pid, "^menu$").isEmpty(); }))
                continue;

            runTool ({ "xdotool", "key", "Down" });
            runTool ({ "xdotool", "key", "Return" });
            waitUntil (1500, questionIsOpen);
        }

        ASSERT_TRUE (questionIsOpen()) << "the question did not open";

        // A slow build may still be opening the link: the close is meant to come while it talks.
        if (withUnit)
        {
            ASSERT_TRUE (waitUntil (5000, [&] { return ! unit.receivedReports().empty(); }));
        }

        // The window manager's close button; nothing touches the window after it.
        ASSERT_TRUE (askWindowToClose ((unsigned long) id.getLargeIntValue()));
        const auto status = program.waitForExit (TestTimeScale::ms (1000));
        ASSERT_TRUE (status.has_value()) << "the program was still running a second after the close";
        EXPECT_EQ (*status, 0);

        // The program did talk to the unit before the close.
        EXPECT_EQ (unit.receivedReports().empty(), ! withUnit);

        // Nothing of the program is left unfreed at its end: a debug build of the library says so.
        const auto said = errors.loadFileAsString();

        for (auto* text : { "Leaked objects", "LeakSanitizer", "AddressSanitizer" })
            EXPECT_FALSE (said.contains (text)) << said;
    }
}

namespace
{
    /** The window's map state as the display has it ("IsViewable", "IsUnMapped"), or empty
        when the display has no such window. */
    juce::String mapStateOf (const juce::String& windowId)
    {
        for (const auto& line : juce::StringArray::fromLines (runTool ({ "xwininfo", "-id", windowId })))
            if (line.trim().startsWith ("Map State:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim();

        return {};
    }

    /** The unit has stopped taking reports: what the program writes to it piles up until the
        program's writer waits in a write. Once it does, the pile no longer grows, though each
        of the unit's reports is answered: a quiet moment at the unit tells. */
    bool writerWaitsInAWrite (const SimUnitServer& unit)
    {
        constexpr int quietMomentMs = 300;
        const auto before = unit.bytesWaiting();
        juce::Thread::sleep (TestTimeScale::ms (quietMomentMs));
        return before > 0 && unit.bytesWaiting() == before;
    }

    juce::String lastLineOf (const juce::File& file)
    {
        const auto lines = juce::StringArray::fromLines (file.loadFileAsString().trimEnd());
        return lines[lines.size() - 1];
    }
}

// The program closed while a unit's writer waits in a write that does not return (the unit's
// endpoint has stalled): the window leaves the screen at once, while the program still waits
// for its threads; past that wait it ends with its usual code, the log written to its last line,
// without freeing what the writer still uses. A writer let go during the wait ends, and the
// program ends the ordinary way, leaving nothing behind.
TEST (ProgramProcess, ClosedWithAUnitsWriterStuckItLeavesTheScreenAtOnceAndEndsAfterItsWait)
{
    ASSERT_TRUE (toolsInstalled ({ "xdotool", "xwininfo" }));

    // Without them the program's window takes no close request from the display.
    ASSERT_TRUE (defineWindowManagerAtoms());
    const juce::String givenUp ("The exit waited 10000 ms for a thread that is still running: the program ends without it");

    const struct { const char* what; bool letGoDuringTheWait; } cases[] = {
        { "the write never returns", false },
        { "the unit takes the write during the exit's wait", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestDataDir dataDir;
        const HomeFolder home (dataDir.getFolder().getChildFile ("home"));

        SimUnitModel::Settings settings;
        settings.model = SimUnitModel::Model::kr404;
        settings.serial = "PP10005";
        SimUnitServer unit (settings, dataDir.getFolder().getChildFile ("unit.sock").getFullPathName().toStdString());
        ASSERT_TRUE (unit.start());

        const auto errors = dataDir.getFolder().getChildFile ("stderr.txt");
        // Under AddressSanitizer the program counts what it leaves unfreed at its end.
        ProgramProcess program (errors, { "CORVANE_HID_SOCKET=" + juce::String (unit.getSocketPath()), "ASAN_OPTIONS=detect_leaks=1" });
        ASSERT_TRUE (program.started);

        // Linked: the window names the unit.
        const juce::String linkedTitle ("^Corvane KR-404 - ");
        // On a busy machine the window can be named a moment before the display shows it.
        juce::String id;
        ASSERT_TRUE (waitUntil (30000, [&]
        {
            const auto found = DisplayHand::windowsOf (program.pid, linkedTitle);
            id = found.isEmpty() ? juce::String() : found[0];
            return id.isNotEmpty() && mapStateOf (id) == "IsViewable";
        })) << id << " " << mapStateOf (id) << errors.loadFileAsString();

        // The unit stops taking reports and reports often, each report answered by the program.
        unit.setStalled (true);
        unit.setHeartbeatPeriodMs (1);
        ASSERT_TRUE (waitUntil (30000, [&] { return writerWaitsInAWrite (unit); })) << unit.bytesWaiting() << " bytes wait";
        // Slow again: what the unit sends must not fill the link once the program reads no more.
        unit.setHeartbeatPeriodMs (1000);

        ASSERT_TRUE (askWindowToClose ((unsigned long) id.getLargeIntValue()));
        EXPECT_TRUE (waitUntil (5000, [&] { return mapStateOf (id) == "IsUnMapped"; })) << mapStateOf (id);
        EXPECT_TRUE (program.isRunning()) << "ended before its wait for the writer";

        if (c.letGoDuringTheWait)
            unit.setStalled (false);

        const auto status = program.waitForExit (TestTimeScale::ms (60000));
        ASSERT_TRUE (status.has_value()) << "still running a minute after the close";
        EXPECT_EQ (*status, 0);

        EXPECT_EQ (lastLineOf (dataDir.getProgramFolder().getChildFile ("RemoteKR404LogFile.txt")) == givenUp, ! c.letGoDuringTheWait)
            << lastLineOf (dataDir.getProgramFolder().getChildFile ("RemoteKR404LogFile.txt"));

        const auto said = errors.loadFileAsString();

        for (auto* text : { "Leaked objects", "JUCE Assertion", "LeakSanitizer", "AddressSanitizer" })
            EXPECT_FALSE (said.contains (text)) << said;
    }
}

// Named pipes where the program reads files: as its local configuration, which it reads before
// its window shows, and among the cabinets its scan reads as it starts. The window shows, the
// pipes are named in the log, and the quit signal ends the program at once, nothing of it left
// waiting on a pipe.
TEST (ProgramProcess, WithPipesWhereItReadsFilesItShowsItsWindowAndQuitsAtOnce)
{
    TestDataDir dataDir;
    const auto home = dataDir.getFolder().getChildFile ("home");
    home.createDirectory();
    const auto programFolder = dataDir.getProgramFolder();
    const auto cabinets = dataDir.getFolder().getChildFile (FileNames::cabinetsFolderName);
    ASSERT_TRUE (programFolder.createDirectory());
    ASSERT_TRUE (cabinets.createDirectory());
    writeComputerCabinets (cabinets, { "Blue 1x12" });

    const juce::File pipes[] = { programFolder.getChildFile (FileNames::localConfigFileName),
                                 cabinets.getChildFile (juce::String ("Pipe") + FileNames::cabinetFileExtension),
                                 CabinetPackage::getPictureFile (cabinets, "Blue 1x12", 'T') };

    for (const auto& pipe : pipes)
        ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0) << pipe.getFullPathName();

    const juce::String previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    const auto errors = dataDir.getFolder().getChildFile ("stderr.txt");
    ProgramProcess program (errors);
    ::setenv ("HOME", previousHome.toRawUTF8(), 1);

    ASSERT_TRUE (program.started);
    ASSERT_TRUE (waitForWindowCount (1, TestTimeScale::ms (15000))) << errors.loadFileAsString();

    const auto logFile = programFolder.getChildFile (FileNames::logFileName);
    const auto logged = [&] (const juce::File& pipe)
    {
        return logFile.loadFileAsString().contains ("Skipped " + pipe.getFullPathName() + ": not a regular file (a named pipe)");
    };

    for (const auto& pipe : pipes)
        EXPECT_TRUE (waitUntil (15000, [&] { return logged (pipe); })) << pipe.getFullPathName() << "\n"
                                                                        << logFile.loadFileAsString();

    // A quit takes a fraction of a second; a scan waiting on a pipe held it for many seconds.
    program.signal (SIGTERM);
    const auto status = program.waitForExit (TestTimeScale::ms (5000));
    ASSERT_TRUE (status.has_value()) << "still running after the quit signal";
    EXPECT_EQ (*status, 0) << errors.loadFileAsString();
}
