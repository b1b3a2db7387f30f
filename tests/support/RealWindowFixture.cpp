#include "support/RealWindowFixture.h"
#include "support/DisplayHand.h"
#include "support/UnitSockets.h"

#include "app/ShellState.h"
#include "device/AppState.h"
#include "device/UserStore.h"
#include "web/StoreSession.h"
#include "screens/IdleComponent.h"
#include "screens/store/StoreLayout.h"
#include "screens/store/StoreServices.h"
#include "usb/USBThread.h"
#include "ui/CorvPopupMenuWindow.h"
#include "ui/DialogRunner.h"
#include "support/UserScript.h"

#include <cstdlib>

namespace
{
    constexpr int menuOpenTimeoutMs = 2000;
    // A menu takes no click in its first moments (the library's and the program's alike).
    constexpr juce::uint32 menuDeafMs = 250;
    // When the newest menu window was first seen open: it was made no later.
    juce::uint32 menuSeenAt = 0;

    bool isMainWindow (juce::Component* c)
    {
        return dynamic_cast<RemoteWindow*> (c) != nullptr;
    }

    juce::Array<juce::AlertWindow*> showingAlerts()
    {
        juce::Array<juce::AlertWindow*> shown;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); alert != nullptr && alert->isShowing())
                shown.add (alert);

        return shown;
    }

    juce::String itemTitle (juce::Component& item)
    {
        // The program's own lists (a combo box's) carry their item's text.
        if (auto* own = dynamic_cast<juce::CorvPopupMenu::ItemComponent*> (&item))
            return own->item.text;

        if (auto* handler = item.getAccessibilityHandler())
            return handler->getTitle();

        return {};
    }

    /** True when the item is the one lit in its menu. */
    bool isLit (juce::Component& item)
    {
        if (auto* own = dynamic_cast<juce::CorvPopupMenu::ItemComponent*> (&item))
            return own->isHighlighted;

        // The library's menu gives its lit item the accessibility focus.
        auto* handler = item.getAccessibilityHandler();
        return handler != nullptr && handler->hasFocus (false);
    }

    bool isChoosable (juce::Component& item)
    {
        if (auto* own = dynamic_cast<juce::CorvPopupMenu::ItemComponent*> (&item))
            return own->item.canBeTriggered();

        // Disabled items and separators take no part: the library gives them no role.
        auto* handler = item.getAccessibilityHandler();
        return handler != nullptr && handler->getRole() != juce::AccessibilityRole::ignored;
    }

    /** The popup menu windows on the desktop, newest last. */
    juce::Array<juce::Component*> menuWindows()
    {
        juce::Array<juce::Component*> found;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            auto* c = desktop.getComponent (i);

            if (c != nullptr && c->isShowing() && ! isMainWindow (c) && dynamic_cast<juce::TopLevelWindow*> (c) == nullptr
                && c->getNumChildComponents() > 0 && itemTitle (*c->getChildComponent (0)).isNotEmpty())
                found.add (c);
        }

        return found;
    }
}

//==============================================================================
void RealWindowFixture::writeReturningUserSettings (const juce::String& more, bool checkForUpdates)
{
    writeProgramFile (FileNames::deviceConfigFileName,
                      "<Duzude Version=\"2\">"
                      "<ShowWelcomeMemoryManagerWindow value=\"0\"/>"
                      "<ShowWelcomePresetManagerWindow value=\"0\"/>"
                      "<ShowWelcomeVendoryWindow value=\"0\"/>"
                      "<ShowConvertPreset value=\"0\"/>"
                      "<UpdateAlert value=\"" + juce::String (checkForUpdates ? 1 : 0) + "\"/>" + more + "</Duzude>");
}

void RealWindowFixture::SetUp()
{
    // Every window runs its own loop here, answered by clicks as a user answers it.
    previousUnscriptedHandler = DialogRunner::setUnscriptedHandler ({});
    DialogRunner::clearScript();
    USBThread::setManualPassesForTests (false);
    forgetStoreSession();
    UnitSockets::publish (dataDir.getFolder());
}

void RealWindowFixture::forgetStoreSession()
{
    // A user's session lives for one run of the program; each test is a run of its own.
    gStoreLoggedIn = 0;
    gInternetReachable = 0;
    clearStoreAccountTexts();
    UserStore::deleteInstance();

    // So is the catalogue the store screens copied: a store opens empty until its own arrives,
    // and shows its welcome notice again.
    for (const bool krFamily : { true, false })
        StoreFamilyLists::get (krFamily) = {};

    StoreServices::welcomeShown() = false;
}

void RealWindowFixture::TearDown()
{
    closeProgram();
    units.clear();
    web.stop();
    ::unsetenv ("CORVANE_HID_SOCKET");
    DialogRunner::setUnscriptedHandler (std::move (previousUnscriptedHandler));

    if (webCopy.exists())
        webCopy.deleteRecursively();

    forgetStoreSession();

    ControllerFixture::TearDown();
}

SimUnitServer& RealWindowFixture::addUnit (SimUnitModel::Model model,
                                           const std::function<void (SimUnitModel::Settings&)>& adjust)
{
    SimUnitModel::Settings settings;
    settings.model = model;
    settings.serial = "RW" + std::to_string (units.size() + 1) + "000" + std::to_string ((int) model);

    if (adjust)
        adjust (settings);

    EXPECT_LT (units.size(), (size_t) UnitSockets::maxUnits);
    const auto path = UnitSockets::path (dataDir.getFolder(), (int) units.size());
    units.push_back (std::make_unique<SimUnitServer> (settings, path.getFullPathName().toStdString()));
    auto& unit = *units.back();
    EXPECT_TRUE (unit.start());
    return unit;
}

bool RealWindowFixture::startWeb (const juce::File& root, int requestTimeoutMs)
{
    // The stand-in may write into its folder: it gets a copy, never the fixtures.
    webCopy = dataDir.getFolder().getSiblingFile (dataDir.getFolder().getFileName() + "-web");
    webCopy.deleteRecursively();

    if (! root.copyDirectoryTo (webCopy) || ! web.start (webCopy, requestTimeoutMs))
        return false;

    return web.pointController (programFolder());
}

//==============================================================================
void RealWindowFixture::startProgram (const std::function<void()>& asItMaps)
{
    notifier = std::make_unique<GuiNotifier>();
    auto* controller = createMainTraitement();
    controller->start();
    programQuit = false;
    mainWindow = std::make_unique<RemoteWindow> ([this] { programQuit = true; });
    controller->mLaunchedForUnit = 0;

    ASSERT_TRUE (waitFor ([this] { return mainWindow->isShowing() && mainWindow->getPeer() != nullptr; }));
    mainMouse = std::make_unique<MouseDriver> (*mainWindow);

    if (asItMaps)
    {
        ASSERT_TRUE (waitFor ([this] { return DisplayHand::isViewable (*mainWindow); }));
        asItMaps();
        return;
    }

    // Without a window manager on the test display nothing gives the window the keyboard's
    // focus, which a user's click on it would; the program's menus close at once without it.
    mainWindow->toFront (true);
    ASSERT_TRUE (waitFor ([] { return juce::Process::isForegroundProcess(); }));

    // The display's own pointer waits outside the window, as MouseDriver::show leaves it.
    parkPointer();
}

void RealWindowFixture::closeProgram()
{
    if (mainWindow == nullptr)
    {
        destroyController();
        return;
    }

    mainMouse.reset();

    // As the close button: nothing opens any more, the open windows' loops end first, then
    // the content goes. A window that closed itself has done all that.
    if (! programQuit)
    {
        setQuitting();
        DialogRunner::endAllLoops();
        dismissMenus();
        waitFor ([] { return DialogRunner::getLoopDepth() == 0; }, 3000);

        mainWindow->setMenuBar (nullptr);
        juce::Thread::sleep (5);
    }

    mainWindow.reset();
    MouseDriver::deliverPosted();
    notifier.reset();
    destroyController();
    ShellState::requestManager (-1);
    ShellState::currentViewIndex = 0;
}

MainComponent& RealWindowFixture::shell() const
{
    return *dynamic_cast<MainComponent*> (mainWindow->getContentComponent());
}

juce::Component* RealWindowFixture::screen() const
{
    if (mainWindow == nullptr)
        return nullptr;

    auto* main = dynamic_cast<MainComponent*> (mainWindow->getContentComponent());
    return main != nullptr ? main->getCurrentView() : nullptr;
}

bool RealWindowFixture::waitForLinkedScreen (int timeoutMs)
{
    return waitFor ([this] { return screen() != nullptr && dynamic_cast<IdleComponent*> (screen()) == nullptr; }, timeoutMs);
}

bool RealWindowFixture::letTransferEndsBeTold()
{
    // A restart is started by the watchdog's own tick, after it has taken the ends.
    auto notRestarting = [] { auto* c = MainTraitement::getInstance(); return c == nullptr || ! c->isLinkRestarting(); };
    return waitFor (notRestarting, 15000) && MouseDriver::letTicksPass (MainTraitement::watchdogPeriodMs);
}

juce::String RealWindowFixture::idleText() const
{
    auto* idle = dynamic_cast<IdleComponent*> (screen());
    return idle != nullptr ? idle->getInfoText() : juce::String();
}

//==============================================================================
void RealWindowFixture::click (juce::Component& component, std::optional<juce::Point<int>> local)
{
    auto* top = component.getTopLevelComponent();
    MouseDriver hand (*top);
    hand.click (MouseDriver::on (component, local.value_or (component.getLocalBounds().getCentre())));
}

bool RealWindowFixture::clickButton (juce::Component& window, const juce::String& text)
{
    auto* button = findButton (window, text);

    if (button == nullptr || ! button->isEnabled() || ! button->isShowing())
        return false;

    click (*button);
    return true;
}

void RealWindowFixture::type (const juce::String& text)
{
    for (auto ch : text)
    {
        if (ch == '\n')
            press (juce::KeyPress (juce::KeyPress::returnKey));
        else
            press (juce::KeyPress ((int) ch, {}, ch));
    }
}

void RealWindowFixture::press (const juce::KeyPress& key)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* target = focused != nullptr ? focused : topModalWindow();

    if (target == nullptr)
        return;

    if (auto* peer = target->getPeer())
        peer->handleKeyPress (key);

    MouseDriver::pump();
}

juce::StringArray RealWindowFixture::openMenu (const juce::String& menu)
{
    dismissMenus();
    auto* bar = mainWindow->getMenuBarComponent();

    if (bar == nullptr)
        return {};

    // The bar's names are drawn by the bar; its item components carry them for accessibility.
    auto* name = findChild (*bar, [&] (juce::Component& c) { return itemTitle (c) == menu; });

    if (name == nullptr)
        return {};

    // An open menu follows the display's own pointer too: it goes where the hand goes.
    const auto before = menuWindows().size();
    MouseDriver::movePointer (MouseDriver::on (*name, name->getLocalBounds().getCentre()));
    click (*name);

    if (! waitFor ([&] { return menuWindows().size() > before; }, menuOpenTimeoutMs))
        return {};

    menuSeenAt = juce::Time::getMillisecondCounter();

    juce::StringArray texts;
    auto* popup = menuWindows().getLast();

    for (auto* item : popup->getChildren())
        texts.add (itemTitle (*item));

    return texts;
}

bool RealWindowFixture::chooseMenuItem (const juce::String& menu, const juce::String& item)
{
    if (openMenu (menu).isEmpty())
        return false;

    return chooseOpenMenuItem (item);
}

void RealWindowFixture::pressCloseButton (juce::Component& window)
{
    if (auto* peer = window.getPeer())
        peer->handleUserClosingWindow();

    MouseDriver::pump();
}

bool RealWindowFixture::chooseFromList (juce::Component& box, const juce::String& item)
{
    dismissMenus();
    const auto before = menuWindows().size();
    bool chosen = false;

    // The list runs in a loop of its own until an item is chosen: the hand picks it from there.
    UserScript hand;
    hand.waitUntil ("the list", [before] { return menuWindows().size() > before; })
        .then ("its item", [&chosen, item]
        {
            menuSeenAt = juce::Time::getMillisecondCounter();
            chosen = chooseOpenMenuItem (item);
        });
    hand.start (menuOpenTimeoutMs);
    MouseDriver::movePointer (MouseDriver::on (box, box.getLocalBounds().getCentre()));
    click (box);
    return hand.finish() && chosen;
}

bool RealWindowFixture::chooseOpenMenuItem (const juce::String& item)
{
    juce::Component::SafePointer<juce::Component> popup (menuWindows().getLast());

    if (popup == nullptr)
    {
        ADD_FAILURE() << "no menu is open to choose \"" << item << "\" from";
        return false;
    }

    for (auto* child : popup->getChildren())
    {
        if (itemTitle (*child) != item)
            continue;

        if (! isChoosable (*child))
            return false;

        // A popup item acts when the button comes up over it, after the pointer has moved there.
        MouseDriver hand (*popup);
        const auto at = MouseDriver::on (*child, child->getLocalBounds().getCentre());
        // The menu follows the pointer: it lights the item the pointer rests on, takes no click
        // in its first moments, and acts when it sees the button come up.
        MouseDriver::movePointer (at);
        hand.moveTo (at);
        juce::Component::SafePointer<juce::Component> pointed (child);
        waitFor ([pointed] { return pointed != nullptr && isLit (*pointed) && juce::Time::getMillisecondCounter() - menuSeenAt > menuDeafMs; },
                 menuOpenTimeoutMs);

        // Nobody clicked meanwhile: a menu gone now closed by itself, and there is nothing to click.
        if (pointed == nullptr || popup == nullptr || ! popup->isShowing())
        {
            ADD_FAILURE() << "the menu closed by itself before \"" << item << "\" was clicked";
            return false;
        }

        hand.press (at);
        MouseDriver::pump (20);
        hand.release();
        waitFor ([] { return menuWindows().isEmpty(); }, menuOpenTimeoutMs);
        parkPointer();
        return true;
    }

    dismissMenus();
    return false;
}

bool RealWindowFixture::setScale (const juce::String& size)
{
    const float to = size == "S" ? 0.5f : size == "M" ? 0.75f : size == "XL" ? 1.0f : 0.0f;
    juce::Component::SafePointer<juce::Component> view (screen());
    const auto baseWidth = view != nullptr ? (float) view->getWidth() / shell().uiScale : 0.0f;

    if (to == 0.0f || ! chooseMenuItem ("View", size))
        return false;

    // A screen built anew is built at the new scale; the one shown takes it on its tick.
    const auto taken = waitFor ([&]
    {
        if (view == nullptr || view.getComponent() != screen())
            return true;

        const auto wanted = baseWidth * to;
        return std::abs ((float) view->getWidth() - wanted) <= juce::jmax (2.0f, wanted / 100.0f)
            && shell().getWidth() == view->getWidth() && shell().getHeight() == view->getHeight();
    });

    // The window's new size reaches the display a moment later, and what the resize posted
    // (repaints, layouts done asynchronously) later still: a pointer or a picture taken before
    // would meet the old window.
    MouseDriver::deliverDisplayEvents();
    return taken && MouseDriver::deliverPosted();
}

void RealWindowFixture::dismissMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    juce::CorvPopupMenu::dismissAllActiveMenus();
    waitFor ([] { return menuWindows().isEmpty(); }, menuOpenTimeoutMs);
    parkPointer();
}

void RealWindowFixture::parkPointer()
{
    // The menu bar hears that its menu closed in a message after the window goes.
    MouseDriver::deliverPosted();
    const auto area = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    MouseDriver::movePointer (area.getBottomRight() - juce::Point<int> (1, 1));
}

//==============================================================================
juce::Component* RealWindowFixture::findWindow (const juce::String& text)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        auto* c = desktop.getComponent (i);

        if (c == nullptr || isMainWindow (c) || ! c->isShowing())
            continue;

        if (c->getName() == text || c->getTitle() == text)
            return c;
    }

    return nullptr;
}

juce::Component* RealWindowFixture::topModalWindow()
{
    auto* modal = juce::Component::getCurrentlyModalComponent();
    return modal != nullptr ? modal->getTopLevelComponent() : nullptr;
}

juce::Component* RealWindowFixture::findChild (juce::Component& root, const std::function<bool (juce::Component&)>& test)
{
    for (auto* child : root.getChildren())
    {
        if (test (*child))
            return child;

        if (auto* found = findChild (*child, test))
            return found;
    }

    return nullptr;
}

juce::Component* RealWindowFixture::findChildNamed (juce::Component& root, const juce::String& name)
{
    return findChild (root, [&] (juce::Component& c) { return c.getName() == name; });
}

juce::Button* RealWindowFixture::findButton (juce::Component& root, const juce::String& text)
{
    return dynamic_cast<juce::Button*> (findChild (root, [&] (juce::Component& c)
    {
        auto* button = dynamic_cast<juce::Button*> (&c);
        return button != nullptr && c.isVisible() && (button->getButtonText() == text || c.getName() == text);
    }));
}

juce::String RealWindowFixture::visibleText (juce::Component& root)
{
    juce::StringArray lines;

    findChild (root, [&] (juce::Component& c)
    {
        if (! c.isShowing())
            return false;

        if (auto* label = dynamic_cast<juce::Label*> (&c))
            lines.add (label->getText());
        else if (auto* editor = dynamic_cast<juce::TextEditor*> (&c))
            lines.add (editor->getText());

        return false;
    });

    return lines.joinIntoString ("\n");
}

juce::StringArray RealWindowFixture::messageWindowTexts()
{
    juce::StringArray texts;

    for (auto* alert : showingAlerts())
        texts.add (alert->getDescription());

    return texts;
}

juce::Array<juce::AlertWindow*> RealWindowFixture::warnings()
{
    auto shown = showingAlerts();
    shown.removeIf ([] (juce::AlertWindow* alert) { return alert->getName() != "Warning"; });
    return shown;
}

juce::StringArray RealWindowFixture::warningTexts()
{
    juce::StringArray texts;

    // A message window describes itself as its title, ". " and its text.
    for (auto* warning : warnings())
        texts.add (warning->getDescription().fromFirstOccurrenceOf (warning->getName() + ". ", false, false));

    return texts;
}

juce::String RealWindowFixture::topText()
{
    auto* top = topModalWindow();
    return top != nullptr ? visibleText (*top) : juce::String();
}
