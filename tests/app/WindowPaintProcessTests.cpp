// The program's real window on the display, read back pixel by pixel: when the window
// grows (the unit links, a larger UI scale), every part of it is painted without the
// pointer having to move. Needs xdotool and ImageMagick's import.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ProgramProcess.h"
#include "SimUnitServer.h"
#include "support/NeededTools.h"
#include "support/TestDataDir.h"
#include "support/TestTimeScale.h"

namespace
{
    juce::String run (const juce::StringArray& arguments)
    {
        juce::ChildProcess process;
        return process.start (arguments) ? process.readAllProcessOutput() : juce::String();
    }

    template <typename Condition>
    bool eventually (Condition condition, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::Thread::sleep (50);
        }

        return true;
    }

    /** The program's main window on the display, seen from outside. */
    class ScreenWindow
    {
    public:
        explicit ScreenWindow (juce::File folder) : grabFile (folder.getChildFile ("grab.png")) {}

        /** The shown window whose title starts so (the program replaces its first one at start-up). */
        bool find (const juce::String& titleStart)
        {
            for (const auto& candidate : juce::StringArray::fromLines (run ({ "xdotool", "search", "--onlyvisible", "--name", "^" + titleStart })))
            {
                if (candidate.trim().isNotEmpty()
                    && run ({ "xwininfo", "-id", candidate.trim() }).contains ("IsViewable"))
                {
                    id = candidate.trim();
                    return true;
                }
            }

            return false;
        }

        juce::String getTitle() const { return run ({ "xdotool", "getwindowname", id }).trim(); }

        juce::Rectangle<int> getSize() const
        {
            const auto info = run ({ "xwininfo", "-id", id });
            auto field = [&] (const char* name)
            {
                return info.fromFirstOccurrenceOf (name, false, false).trim().getIntValue();
            };
            return { field ("Width:"), field ("Height:") };
        }

        /** Clicks at a point of the window, the pointer left where it clicked. */
        void click (int x, int y) const
        {
            // Moved there first: a menu takes a click only on the item the pointer has shown it.
            run ({ "xdotool", "mousemove", "--window", id, juce::String (x), juce::String (y) });
            juce::Thread::sleep (200);
            run ({ "xdotool", "click", "1" });
        }

        /** Areas of 16 x 16 pixels of the window that are pure black: nothing was drawn there. */
        juce::StringArray unpaintedAreas()
        {
            grabFile.deleteFile();
            run ({ "import", "-window", id, grabFile.getFullPathName() });
            const auto image = juce::ImageFileFormat::loadFrom (grabFile);

            if (! image.isValid())
                return { "(no picture of the window)" };

            constexpr int cell = 16;
            juce::StringArray areas;

            for (int y = 0; y + cell <= image.getHeight(); y += cell)
                for (int x = 0; x + cell <= image.getWidth(); x += cell)
                    if (isBlack (image, x, y, cell))
                        areas.add (juce::String (x) + "," + juce::String (y));

            return areas;
        }

    private:
        static bool isBlack (const juce::Image& image, int x0, int y0, int cell)
        {
            for (int y = y0; y < y0 + cell; ++y)
                for (int x = x0; x < x0 + cell; ++x)
                    if ((image.getPixelAt (x, y).getARGB() & 0xffffff) != 0)
                        return false;

            return true;
        }

        juce::File grabFile;
        juce::String id;
    };

    /** The program's windows shown on the display. */
    int shownWindows (const ProgramProcess& program)
    {
        auto ids = juce::StringArray::fromLines (run ({ "xdotool", "search", "--onlyvisible", "--pid", juce::String (program.pid) }));
        ids.removeEmptyStrings();
        return ids.size();
    }

    /** Clicks a menu bar title until its menu shows (one more window of the program than
        before), then waits through the menu's first quarter second, when it takes no click. A
        loaded program can take a click before its menu bar follows the pointer, and opens nothing. */
    void openMenu (const ScreenWindow& window, const ProgramProcess& program, int x, int y)
    {
        constexpr int menuDeafMs = 250;
        const auto windowsBefore = shownWindows (program);
        bool shown = false;

        for (int attempt = 0; attempt < 6 && ! shown; ++attempt)
        {
            window.click (x, y);
            shown = eventually ([&] { return shownWindows (program) > windowsBefore; }, TestTimeScale::ms (10000));
        }

        EXPECT_TRUE (shown) << "no menu";
        juce::Thread::sleep (menuDeafMs);
    }

    /** Opens a menu and clicks one of its items until the menu has gone. A slow program can
        show the menu's window before the menu follows the pointer, and then takes no click. */
    void chooseMenuItem (const ScreenWindow& window, const ProgramProcess& program, juce::Point<int> title, juce::Point<int> item)
    {
        const auto windowsBefore = shownWindows (program);
        openMenu (window, program, title.x, title.y);
        bool chosen = false;

        for (int attempt = 0; attempt < 6 && ! chosen; ++attempt)
        {
            window.click (item.x, item.y);
            chosen = eventually ([&] { return shownWindows (program) <= windowsBefore; }, TestTimeScale::ms (5000));
        }

        EXPECT_TRUE (chosen) << "the menu stayed open";
    }

    /** Waits for the window to take a size other than the one it had, then for it to be painted. */
    void expectGrownAndPainted (ScreenWindow& window, juce::Rectangle<int> before, const char* step)
    {
        ASSERT_TRUE (eventually ([&] { return window.getSize() != before; }, TestTimeScale::ms (15000)))
            << step << ": the window kept " << before.toString();

        juce::StringArray unpainted;
        const bool painted = eventually ([&] { unpainted = window.unpaintedAreas(); return unpainted.isEmpty(); }, TestTimeScale::ms (20000));
        EXPECT_TRUE (painted) << step << ": " << window.getSize().toString() << " still unpainted at "
                              << unpainted.joinIntoString (" ").substring (0, 400);
    }
}

TEST (WindowPainting, GrownWindowIsPaintedEverywhere)
{
    ASSERT_TRUE (toolsInstalled ({ "xdotool", "import" }));

    TestDataDir dataDir;
    const auto home = dataDir.getFolder().getChildFile ("home");
    home.createDirectory();
    const juce::String previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    SimUnitModel::Settings settings;
    settings.model = SimUnitModel::Model::kr404;
    SimUnitServer unit (settings, dataDir.getFolder().getChildFile ("unit.sock").getFullPathName().toStdString());
    ::setenv ("CORVANE_HID_SOCKET", unit.getSocketPath().c_str(), 1);

    ProgramProcess program (dataDir.getFolder().getChildFile ("stderr.txt"));
    ::unsetenv ("CORVANE_HID_SOCKET");
    ::setenv ("HOME", previousHome.toRawUTF8(), 1);
    ASSERT_TRUE (program.started);

    // The unit is plugged in once the program waits for it.
    ScreenWindow window (dataDir.getFolder());
    ASSERT_TRUE (eventually ([&] { return window.find ("Corvane Duzude KR404"); }, 15000));
    const auto idleSize = window.getSize();
    ASSERT_TRUE (unit.start());

    // The link replaces the idle view with the larger editor.
    ASSERT_TRUE (eventually ([&] { return window.find ("Corvane KR-404"); }, 15000));
    expectGrownAndPainted (window, idleSize, "link");

    // Managers / Setup manager, then View / XL: the setup screen grows with the scale.
    const auto editorSize = window.getSize();
    chooseMenuItem (window, program, { 170, 12 }, { 200, 112 });
    expectGrownAndPainted (window, editorSize, "setup screen");

    const auto setupSize = window.getSize();
    chooseMenuItem (window, program, { 304, 12 }, { 310, 80 });
    expectGrownAndPainted (window, setupSize, "scale XL");
}
