// The menu bar of the real window under a window manager, clicked through the display as a
// user clicks it: the first click the moment the window maps, with the pointer arriving or
// already resting on the bar, on the idle view of each family and with the editor shown; clicks
// while a unit links or is pulled; sliding along the bar with a menu open; Left and Right with the
// pointer resting on the clicked name; a click into another program with a menu open, and one
// that the program hears of only after a click on a greyed item before it; the window
// manager's answers with the pointer resting on the window; an item chosen only where the button
// goes up over it; File, Exit.
// A menu counts as opened only once its window is mapped on top where the user sees it.
#include "support/DisplayHand.h"
#include "support/DisplayQueries.h"
#include "support/OtherProgramWindow.h"
#include "support/RealWindowFixture.h"
#include "support/RunningWindowManager.h"

#include "ProgramProcess.h"

#include "ui/CorvPopupMenuWindow.h"

#include <map>

using Model = SimUnitModel::Model;

namespace
{
    const juce::StringArray barNames { "File", "Device", "Managers", "User", "View", "Folders", "Help" };

    class MenuBarUnderWindowManager : public RealWindowFixture
    {
    protected:
        void SetUp() override
        {
            RealWindowFixture::SetUp();
            ASSERT_TRUE (windowManagerRuns()) << "run through scripts/with-display.sh (ctest does)";
            writeReturningUserSettings();
        }

        /** The other program keeps the keys while the program's timers tick thirty times (they
            are looked at all along), and a line typed then reaches it. */
        static void expectTheKeysKeptBy (OtherProgramWindow& other)
        {
            unsigned long keysLeftFor = 0;
            MouseDriver::TickCounter ticks (50);
            waitFor ([&]
            {
                if (! other.hasKeys() && keysLeftFor == 0)
                    keysLeftFor = DisplayQueries::focusedWindow();

                return ticks.fired >= 30;
            }, 20000);
            EXPECT_EQ (keysLeftFor, 0ul) << "the keys left the other program";

            ASSERT_TRUE (typeOnDisplay ("echo hi"));
            ASSERT_TRUE (pressKeysOnDisplay ("Return"));
            EXPECT_TRUE (waitFor ([&] { return other.typed() == "echo hi\n"; })) << "the other program got \"" << other.typed() << "\"";
        }

        /** Where a name of the bar shows on the screen; empty when the bar has no such name. */
        juce::Rectangle<int> nameOnScreen (const juce::String& menu) const
        {
            if (auto* bar = window().getMenuBarComponent())
                for (auto* name : bar->getChildren())
                    if (auto* handler = name->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == menu)
                        return DisplayHand::screenBoundsOf (*name);

            return {};
        }

        /** The newest open menu window, or null. */
        static juce::Component* openMenuWindow()
        {
            auto& desktop = juce::Desktop::getInstance();

            for (int i = desktop.getNumComponents(); --i >= 0;)
                if (auto* menu = desktop.getComponent (i); menu != nullptr && menu->isShowing() && menu->getName() == "menu")
                    return menu;

            return nullptr;
        }

        /** True once the menu of that name is open under its name and the user sees it: its
            window is mapped, with nothing of another window above it. */
        bool menuSeen (const juce::String& menu)
        {
            const auto name = nameOnScreen (menu);

            return ! name.isEmpty() && waitFor ([&]
            {
                auto* open = openMenuWindow();
                return open != nullptr && open->getScreenX() == name.getX() && DisplayHand::isSeenOnDisplay (*open);
            });
        }

        static bool noMenuOpen()
        {
            return waitFor ([] { return openMenuWindow() == nullptr; });
        }

        /** The menu of that name opens and is still the one open, at its name, after a quiet
            moment: what the program hears meanwhile (the pointer resting on another name) has
            not put another menu there. */
        bool menuSeenAndKept (const juce::String& menu)
        {
            if (! menuSeen (menu))
                return false;

            MouseDriver::letTicksPass (50, 10);
            auto* open = openMenuWindow();
            return open != nullptr && open->getScreenX() == nameOnScreen (menu).getX() && openMenuCount() == 1;
        }

        static int openMenuCount()
        {
            auto& desktop = juce::Desktop::getInstance();
            int count = 0;

            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* menu = desktop.getComponent (i); menu != nullptr && menu->isShowing() && menu->getName() == "menu")
                    ++count;

            return count;
        }

        /** The names of the bar, first to last. */
        juce::StringArray shownNames() const
        {
            juce::StringArray shown;

            if (auto* bar = window().getMenuBarComponent())
                for (auto* name : bar->getChildren())
                    if (auto* handler = name->getAccessibilityHandler())
                        shown.add (handler->getTitle());

            return shown;
        }

        bool clickName (const juce::String& menu)
        {
            const auto name = nameOnScreen (menu);
            return ! name.isEmpty() && DisplayHand::clickAt (name.getCentre());
        }

        /** A click on the name opens its menu, which Escape closes again. */
        void clickOpensAndEscapeCloses (const juce::String& menu)
        {
            ASSERT_TRUE (clickName (menu));
            EXPECT_TRUE (menuSeen (menu)) << menu << " did not open";
            ASSERT_TRUE (DisplayHand::press ("Escape"));
            EXPECT_TRUE (noMenuOpen()) << menu << " stayed open after Escape";
        }

        /** Each click on the name opens its menu until done() holds (the link has done its work);
            gives how many clicks that took. */
        int clickAgainAndAgainUntil (const juce::String& menu, const std::function<bool()>& done)
        {
            int clicks = 0;

            for (; clicks < 100 && ! done(); ++clicks)
            {
                SCOPED_TRACE ("click " + juce::String (clicks + 1).toStdString());
                clickOpensAndEscapeCloses (menu);

                if (::testing::Test::HasFailure())
                    break;
            }

            return clicks;
        }

        bool idleShown() const    { return idleText().isNotEmpty(); }

        /** Starts the program with nothing plugged in, or with a KR-404 it links; true once the
            idle view or the editor shows. */
        bool startIdleOrLinked (bool withEditor)
        {
            if (withEditor)
                addUnit (Model::kr404);

            startProgram();
            return withEditor ? waitForLinkedScreen() : waitFor ([this] { return idleShown(); });
        }

        /** The bar's component for a name, or null. */
        juce::Component* nameComponent (const juce::String& menu) const
        {
            if (auto* bar = window().getMenuBarComponent())
                for (auto* name : bar->getChildren())
                    if (auto* handler = name->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == menu)
                        return name;

            return nullptr;
        }

        /** The row of the open menu showing that text, or null. */
        static juce::CorvPopupMenu::ItemComponent* openMenuItem (const juce::String& text)
        {
            if (auto* menu = openMenuWindow())
                for (auto* child : menu->getChildren())
                    if (auto* item = dynamic_cast<juce::CorvPopupMenu::ItemComponent*> (child); item != nullptr && item->item.text == text)
                        return item;

            return nullptr;
        }

        unsigned long mainWindowId() const
        {
            auto* peer = window().getPeer();
            return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
        }
    };
}

// Each start: the click comes the moment the window is viewable, with the pointer arriving with
// it or already resting there before the window mapped, whatever the window shows.
TEST_F (MenuBarUnderWindowManager, TheFirstClickAsTheWindowMapsOpensItsMenu)
{
    enum class Unit { none, krTooOld, vantaTooOld, krLinking, vantaLinking };
    struct Case { const char* what; Unit unit; bool pointerResting; const char* menu; };
    const Case cases[] = {
        { "no unit, the pointer arriving with the click",                 Unit::none,         false, "File" },
        { "no unit, the pointer resting on the bar",                      Unit::none,         true,  "Help" },
        { "a KR-404 whose firmware is too old",                           Unit::krTooOld,     false, "Device" },
        { "a Vanta whose firmware is too old, the pointer resting",       Unit::vantaTooOld,  true,  "Managers" },
        { "a KR-404 linking as the window maps, the pointer resting",     Unit::krLinking,    true,  "User" },
        { "a Vanta linking as the window maps",                           Unit::vantaLinking, false, "View" },
    };

    // Where each name was at the last start: the window manager puts the window at the same place.
    std::map<juce::String, juce::Rectangle<int>> lastPlaces;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (! c.pointerResting || lastPlaces.count (c.menu) != 0) << "a start without a resting pointer comes first";

        if (c.unit == Unit::krTooOld || c.unit == Unit::krLinking)
            addUnit (Model::kr404, [&] (auto& s) { if (c.unit == Unit::krTooOld) { s.firmwareMajor = 3; s.firmwareMinor = 0; } });
        else if (c.unit == Unit::vantaTooOld || c.unit == Unit::vantaLinking)
            addUnit (Model::vanta, [&] (auto& s) { if (c.unit == Unit::vantaTooOld) { s.firmwareMajor = 3; s.firmwareMinor = 12; } });

        if (c.pointerResting)
            ASSERT_TRUE (DisplayHand::moveTo (lastPlaces[c.menu].getCentre()));
        else
            ASSERT_TRUE (DisplayHand::moveTo (juce::Desktop::getInstance().getDisplays().getTotalBounds (true).getBottomRight() - juce::Point<int> (1, 1)));

        bool clicked = false;
        startProgram ([&] { clicked = clickName (c.menu); });
        ASSERT_TRUE (clicked);
        EXPECT_TRUE (menuSeen (c.menu)) << "the first click opened no menu";

        // A unit links meanwhile: its screen replaces the idle one and the window takes its
        // size, and the menu stays open until the user closes it.
        if (c.unit == Unit::krLinking || c.unit == Unit::vantaLinking)
        {
            EXPECT_TRUE (waitForLinkedScreen());
            EXPECT_TRUE (menuSeen (c.menu)) << "the menu closed when the editor came";
        }
        else if (c.unit != Unit::none)
        {
            EXPECT_TRUE (waitFor ([this] { return idleText().startsWith ("Incompatible firmware version."); }, 15000)) << idleText();
        }

        ASSERT_TRUE (DisplayHand::press ("Escape"));
        EXPECT_TRUE (noMenuOpen());

        for (const auto& name : barNames)
            lastPlaces[name] = nameOnScreen (name);

        // The next clicks open their menus as well.
        clickOpensAndEscapeCloses (c.menu);
        clickOpensAndEscapeCloses ("File");

        closeProgram();
        units.clear();
    }
}

// Clicks while a unit is plugged and links, and while it is pulled: every one opens its menu,
// and a menu held open while the screen changes stays open.
TEST_F (MenuBarUnderWindowManager, EveryClickWhileAUnitLinksOrIsPulledOpensItsMenu)
{
    struct Case { Model model; const char* menu; };
    const Case cases[] = { { Model::kr404, "File" }, { Model::vanta, "Help" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model == Model::kr404 ? "KR-404" : "Vanta");
        startProgram();
        ASSERT_TRUE (waitFor ([this] { return idleShown(); }));

        // Plugged: clicks from the plug until the editor shows.
        auto& unit = addUnit (c.model);
        EXPECT_GT (clickAgainAndAgainUntil (c.menu, [this] { return ! idleShown() && screen() != nullptr; }), 0);
        ASSERT_TRUE (waitForLinkedScreen());

        // The editor shown: a menu opened, then the unit pulled under it.
        ASSERT_TRUE (clickName ("Device"));
        ASSERT_TRUE (menuSeen ("Device"));
        pull (unit);
        ASSERT_TRUE (waitFor ([this] { return idleShown(); }, 15000));
        EXPECT_TRUE (menuSeen ("Device")) << "the menu closed when the unit was pulled";
        ASSERT_TRUE (DisplayHand::press ("Escape"));
        EXPECT_TRUE (noMenuOpen());

        // Plugged back: the clicks go on opening their menus while it links again.
        ASSERT_TRUE (plugBack (unit));
        EXPECT_GT (clickAgainAndAgainUntil (c.menu, [this] { return ! idleShown() && screen() != nullptr; }), 0);
        ASSERT_TRUE (waitForLinkedScreen());
        clickOpensAndEscapeCloses (c.menu);

        closeProgram();
        units.clear();
    }
}

// With a menu open the pointer slides along the bar: each name it reaches opens its menu; a
// click on the open name closes it, and the next click opens it again.
TEST_F (MenuBarUnderWindowManager, SlidingAlongTheBarWithAMenuOpenOpensEachNextMenu)
{
    for (const bool withEditor : { false, true })
    {
        SCOPED_TRACE (withEditor ? "the KR-404 editor" : "the idle view");

        ASSERT_TRUE (startIdleOrLinked (withEditor));

        ASSERT_TRUE (clickName (barNames[0]));
        ASSERT_TRUE (menuSeen (barNames[0]));

        for (int i = 1; i < barNames.size(); ++i)
        {
            SCOPED_TRACE (barNames[i].toStdString());
            ASSERT_TRUE (DisplayHand::slideTo (nameOnScreen (barNames[i - 1]).getCentre(), nameOnScreen (barNames[i]).getCentre()));
            EXPECT_TRUE (menuSeen (barNames[i])) << "the slide did not open it";
        }

        const auto last = barNames[barNames.size() - 1];
        ASSERT_TRUE (clickName (last));
        EXPECT_TRUE (noMenuOpen()) << "a click on the open name left its menu open";
        clickOpensAndEscapeCloses (last);

        closeProgram();
        units.clear();
    }
}

// A menu left open when the user turns to another program goes: it would stay over that
// program's window otherwise.
TEST_F (MenuBarUnderWindowManager, AnOpenMenuClosesWhenAnotherProgramTakesTheKeyboard)
{
    startProgram();
    ASSERT_TRUE (waitFor ([this] { return idleShown(); }));
    OtherProgramWindow other ({ 900, 600, 300, 200 });
    ASSERT_TRUE (waitFor ([&] { return other.isViewable(); }));

    ASSERT_TRUE (clickName ("Help"));
    ASSERT_TRUE (menuSeen ("Help"));
    ASSERT_TRUE (DisplayHand::activate (other.getId()));
    EXPECT_TRUE (noMenuOpen());

    // Back in the program, the bar opens its menus as before.
    window().toFront (true);
    ASSERT_TRUE (waitFor ([] { return juce::Process::isForegroundProcess(); }));
    clickOpensAndEscapeCloses ("Help");
}

// "File" opened by a click, the pointer left resting on it as the hand turns to the keys: Right
// and Left go from menu to menu, wrapping at both ends, and the pointer resting on "File" does not
// bring the bar back to it.
TEST_F (MenuBarUnderWindowManager, LeftAndRightMoveBetweenTheMenusWhileThePointerRestsOnTheClickedName)
{
    for (const bool withEditor : { false, true })
    {
        SCOPED_TRACE (withEditor ? "the KR-404 editor" : "the idle view");

        ASSERT_TRUE (startIdleOrLinked (withEditor));

        const auto names = shownNames();
        ASSERT_GE (names.size(), 3);
        const auto first = names[0], second = names[1], third = names[2], last = names[names.size() - 1];

        ASSERT_TRUE (clickName (first));
        ASSERT_TRUE (menuSeenAndKept (first));

        struct Step { const char* key; juce::String opens; };
        const Step steps[] = {
            { "Right", second }, { "Right", third }, { "Left", second }, { "Left", first },
            { "Left", last },    { "Right", first }, { "Left", last },
        };

        for (const auto& step : steps)
        {
            SCOPED_TRACE (juce::String (step.key) + " to " + step.opens);
            ASSERT_TRUE (DisplayHand::press (step.key));
            EXPECT_TRUE (menuSeenAndKept (step.opens)) << "the open menu is not " << step.opens;
        }

        ASSERT_TRUE (DisplayHand::press ("Escape"));
        EXPECT_TRUE (noMenuOpen());

        // The pointer still rests on the first name: a click there opens it as before.
        clickOpensAndEscapeCloses (first);

        closeProgram();
        units.clear();
    }
}

// A menu open, the user clicks into another program and types there: the menu goes, and the
// keys stay with the other program, the line typed reaching it and nothing of it the program.
TEST_F (MenuBarUnderWindowManager, AClickIntoAnotherProgramWithAMenuOpenLeavesItTheKeys)
{
    for (const bool withEditor : { false, true })
    {
        SCOPED_TRACE (withEditor ? "the KR-404 editor" : "the idle view");

        ASSERT_TRUE (startIdleOrLinked (withEditor));

        OtherProgramWindow terminal ({ 1300, 500, 400, 300 });
        ASSERT_TRUE (terminal.isOpen());
        ASSERT_TRUE (waitFor ([&] { return terminal.isViewable(); }));

        // The program has the keys as the menu opens.
        ASSERT_TRUE (clickName ("Help"));
        ASSERT_TRUE (menuSeen ("Help"));
        ASSERT_TRUE (waitFor ([] { return juce::Process::isForegroundProcess(); }));

        ASSERT_TRUE (clickOnDisplay (terminal.getArea().getCentreX(), terminal.getArea().getCentreY()));
        ASSERT_TRUE (waitFor ([&] { return terminal.hasKeys(); })) << "the click did not give the other program the keys";
        EXPECT_TRUE (noMenuOpen()) << "the menu stayed open over the other program";

        // Whatever the program does as its menu goes has its time.
        expectTheKeysKeptBy (terminal);
        EXPECT_TRUE (terminal.hasKeys());
        EXPECT_TRUE (noMenuOpen());

        closeProgram();
        units.clear();
    }
}

// The user clicks a greyed item of an open menu, then into another program, while the program,
// busy, has yet to hear of the first click: it hears of the press on the item only once the other
// program has the keys. What the program asks for on that press comes later than the user's turn
// to the other program: the keys stay there, the line typed reaches it, and the menu goes.
TEST_F (MenuBarUnderWindowManager, APressOnAGreyedItemHeardOnlyAfterAClickIntoAnotherProgramLeavesItTheKeys)
{
    // The idle view: the managers are greyed.
    startProgram();
    ASSERT_TRUE (waitFor ([this] { return idleShown(); }));

    OtherProgramWindow terminal ({ 1300, 500, 400, 300 });
    ASSERT_TRUE (terminal.isOpen());
    ASSERT_TRUE (waitFor ([&] { return terminal.isViewable(); }));

    ASSERT_TRUE (clickName ("Managers"));
    ASSERT_TRUE (menuSeen ("Managers"));
    ASSERT_TRUE (waitFor ([] { return juce::Process::isForegroundProcess(); }));
    auto* greyed = openMenuItem ("Memory manager");
    ASSERT_NE (greyed, nullptr);
    ASSERT_FALSE (greyed->item.isActive);
    const auto onGreyed = DisplayHand::screenBoundsOf (*greyed).getCentre();

    // Both clicks go through the display with the program's loop held: it reads neither yet,
    // until the window manager has given the other program the keys.
    ASSERT_TRUE (clickOnDisplay (onGreyed.x, onGreyed.y));
    ASSERT_TRUE (clickOnDisplay (terminal.getArea().getCentreX(), terminal.getArea().getCentreY()));
    const auto heldUntil = juce::Time::getMillisecondCounter() + (juce::uint32) TestTimeScale::ms (10000);

    while (! terminal.hasKeys() && juce::Time::getMillisecondCounter() < heldUntil)
        juce::Thread::sleep (5);

    ASSERT_TRUE (terminal.hasKeys()) << "the click did not give the other program the keys";

    // The program hears both now.
    expectTheKeysKeptBy (terminal);
    EXPECT_TRUE (noMenuOpen()) << "the menu stayed open over the other program";
}

// A menu open and the pointer resting on the window, away from the bar and the menu: what the
// window manager does to the window meanwhile (the window taking the editor's size as a unit links,
// raised, activated) leaves the menu open; the user taking the window away (minimised, moved by its
// title bar) closes it, as it would otherwise hang where the window was.
TEST_F (MenuBarUnderWindowManager, AMenuStaysThroughTheWindowManagersAnswersWithThePointerRestingOnTheWindow)
{
    enum class Change { unitLinks, raised, activated, minimised, moved };
    struct Case { const char* what; Change change; bool stays; };
    const Case cases[] = {
        { "a unit links and the window takes the editor's size", Change::unitLinks, true },
        { "the window manager raises the window",                Change::raised,    true },
        { "the window manager activates the window",             Change::activated, true },
        { "the user minimises the window",                       Change::minimised, false },
        { "the user moves the window by its title bar",          Change::moved,     false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        startProgram();
        ASSERT_TRUE (waitFor ([this] { return idleShown(); }));
        ASSERT_TRUE (clickName ("Device"));
        ASSERT_TRUE (menuSeen ("Device"));

        // The pointer goes from the bar to the right half of the window, clear of the menu.
        const auto area = DisplayHand::screenBoundsOf (window());
        ASSERT_TRUE (DisplayHand::moveTo (area.getCentre() + juce::Point<int> (area.getWidth() / 4, 0)));
        ASSERT_TRUE (menuSeenAndKept ("Device")) << "the menu closed as the pointer left the bar";

        const auto id = mainWindowId();

        switch (c.change)
        {
            case Change::unitLinks:
                addUnit (Model::kr404);
                ASSERT_TRUE (waitForLinkedScreen());
                ASSERT_TRUE (waitFor ([&] { return DisplayHand::screenBoundsOf (window()).getWidth() != area.getWidth(); }))
                    << "the window kept its size";
                break;
            case Change::raised:     ASSERT_TRUE (DisplayHand::raise (id)); break;
            case Change::activated:  ASSERT_TRUE (DisplayHand::activate (id)); break;
            case Change::minimised:  ASSERT_TRUE (DisplayHand::minimise (id)); break;
            case Change::moved:      ASSERT_TRUE (DisplayHand::moveWindow (id, area.getPosition() + juce::Point<int> (80, 60))); break;
        }

        // What the window manager did reaches the program in its own time.
        MouseDriver::deliverDisplayEvents();
        MouseDriver::letTicksPass (50, 4);

        if (c.stays)
        {
            EXPECT_TRUE (menuSeenAndKept ("Device")) << "the menu closed";
            ASSERT_TRUE (DisplayHand::press ("Escape"));
        }

        EXPECT_TRUE (noMenuOpen()) << (c.stays ? "Escape left the menu open" : "the menu stayed where the window was");

        closeProgram();
        units.clear();
    }
}

// An item is chosen only where the button goes up over it. A click on the name that the program,
// busy for a moment, takes in only once the hand rests on an item chooses nothing there: the
// button went up on the name. A press on the name held and let go over the item chooses it.
TEST_F (MenuBarUnderWindowManager, AnItemIsChosenOnlyWhereTheButtonGoesUpOverIt)
{
    struct Case { const char* what; bool heldOntoTheItem; };
    const Case cases[] = {
        { "a click on the name, the program busy as the hand goes to the item", false },
        { "a press on the name held and let go over the item",                  true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The editor shown at its usual size: the other sizes can be chosen.
        writeReturningUserSettings();
        addUnit (Model::kr404);
        startProgram();
        ASSERT_TRUE (waitForLinkedScreen());
        MouseDriver::deliverDisplayEvents();
        const auto scaleBefore = shell().uiScale;
        ASSERT_NE (scaleBefore, 0.5f);

        auto* name = nameComponent ("View");
        ASSERT_NE (name, nullptr);
        const auto onName = MouseDriver::on (*name, name->getLocalBounds().getCentre());
        MouseDriver::movePointer (onName);
        mouse().press (onName);

        if (! c.heldOntoTheItem)
            mouse().release();

        // Busy past the time a menu takes no release, the program hears nothing meanwhile.
        juce::Thread::sleep (juce::CorvPopupMenu::Window::mouseUpDelayMs + 100);

        juce::Component::SafePointer<juce::CorvPopupMenu::ItemComponent> item (openMenuItem ("S"));
        ASSERT_NE (item, nullptr) << "View did not open";
        const auto onItem = MouseDriver::on (*item, item->getLocalBounds().getCentre());
        MouseDriver::movePointer (onItem);

        if (c.heldOntoTheItem)
        {
            mouse().moveTo (onItem);
            ASSERT_TRUE (waitFor ([&] { return item != nullptr && item->isHighlighted; })) << "the item did not light up";
            mouse().release (onItem);
        }
        else
        {
            MouseDriver::letTicksPass (50, 6);
            EXPECT_EQ (shell().uiScale, scaleBefore) << "the item the pointer rests on was chosen without a click";
            auto* menu = openMenuWindow();
            ASSERT_NE (menu, nullptr) << "the menu closed by itself";

            MouseDriver hand (*menu);
            hand.click (onItem);
        }

        EXPECT_TRUE (waitFor ([this] { return shell().uiScale == 0.5f; })) << "S was not chosen";
        EXPECT_TRUE (noMenuOpen());

        closeProgram();
        units.clear();
    }
}

// The program as its own process: File, then Exit, and it ends, as the user asked.
TEST_F (MenuBarUnderWindowManager, FileExitEndsTheProgram)
{
    const auto errors = dataDir.getFolder().getChildFile ("stderr.txt");
    ProgramProcess program (errors);
    ASSERT_TRUE (program.started);

    juce::String menuId;
    const auto menuOpen = [&] { menuId = DisplayHand::windowsOf (program.pid, "^menu$")[0]; return menuId.isNotEmpty(); };

    // The first click, the moment the window shows. A window found as the program starts can be
    // one the library replaces at once: the hand then finds the window again, and clicks again
    // only when no menu has opened meanwhile (a second click on File would close it).
    ASSERT_TRUE (waitFor ([&]
    {
        if (menuOpen())
            return true;

        const auto mainId = DisplayHand::windowsOf (program.pid, "^Corvane")[0];

        if (mainId.isEmpty())
            return false;

        // A click that went through before the tool failed opens the menu a moment later.
        return DisplayHand::moveInto (mainId, { 20, 12 }, true) || waitFor (menuOpen, 1000);
    }, 15000)) << errors.loadFileAsString();

    ASSERT_TRUE (waitFor (menuOpen)) << "File did not open";

    // A menu takes no click in its first quarter second: the pointer rests on Exit a little longer.
    ASSERT_TRUE (DisplayHand::moveInto (menuId, { 20, 10 }, false));
    juce::Thread::sleep (TestTimeScale::ms (400));
    ASSERT_TRUE (DisplayHand::moveInto (menuId, { 20, 10 }, true));

    const auto status = program.waitForExit (TestTimeScale::ms (15000));
    ASSERT_TRUE (status.has_value()) << "the program was still running after File, Exit";
    EXPECT_EQ (*status, 0) << errors.loadFileAsString();
}
