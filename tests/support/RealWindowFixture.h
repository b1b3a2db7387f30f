#pragma once

#include "support/ControllerFixture.h"
#include "support/MouseDriver.h"
#include "support/StandInServer.h"
#include "support/UserScript.h"

#include "SimUnitServer.h"
#include "app/GuiNotifier.h"
#include "app/MainComponent.h"
#include "app/RemoteWindow.h"

#include <functional>
#include <memory>
#include <vector>

/** The program as a user meets it: the main window on the desktop with its menu bar, the
    controller with its own timers and USB threads, simulated units behind sockets that can
    be pulled and plugged back, the web stand-in when a test wants one, and a hand on the
    mouse and the keys that goes through each window's peer, the way the display's events do.

    Nothing here calls a screen's methods: a test clicks, drags and types, and reads what
    the windows show. */
class RealWindowFixture : public ControllerFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    //==============================================================================
    // The units and the web
    /** A unit on a socket of its own, listening before the program starts (or plugged in
        later: the program finds it on its next look for units). */
    SimUnitServer& addUnit (SimUnitModel::Model model, const std::function<void (SimUnitModel::Settings&)>& adjust = {});
    /** The unit's cable out: its socket closes. */
    static void pull (SimUnitServer& unit)           { unit.vanish(); }
    /** The same unit plugged in again on the same socket. */
    static bool plugBack (SimUnitServer& unit)       { return unit.reappear(); }

    /** The web stand-in serving a copy of root, set as the program's web address; before
        startProgram(). Requests give up after requestTimeoutMs. */
    bool startWeb (const juce::File& root, int requestTimeoutMs = 5000);
    StandInServer web;

    //==============================================================================
    // The program
    /** The configuration a returning user has, written before startProgram(): the welcome
        windows and the preset conversion offer already seen, no update offer unless asked for
        (the check for updates as the program starts); more: further settings as XML elements. */
    void writeReturningUserSettings (const juce::String& more = {}, bool checkForUpdates = false);
    /** Builds the controller and the main window as the application does, and shows it. With
        asItMaps, that runs the moment the window is viewable on the display, and the window is
        then left to find its focus, and the pointer its place, on their own. */
    void startProgram (const std::function<void()>& asItMaps = {});
    /** The program's close sequence, as the window's close button runs it (nothing when the
        program has already closed its window). */
    void closeProgram();
    /** True once the main window's own close sequence has ended, where the program quits. */
    bool hasProgramQuit() const              { return programQuit; }

    RemoteWindow& window() const             { return *mainWindow; }
    MainComponent& shell() const;
    juce::Component* screen() const;
    /** The idle view's text, or empty when another view shows. */
    juce::String idleText() const;

    template <typename Screen>
    Screen* screenAs() const                 { return dynamic_cast<Screen*> (screen()); }

    /** Pumps until a screen of that type shows, linked to a unit. */
    template <typename Screen>
    Screen* waitForScreen (int timeoutMs = 15000)
    {
        waitFor ([this] { return screenAs<Screen>() != nullptr; }, timeoutMs);
        return screenAs<Screen>();
    }

    /** Pumps until a view other than the idle one shows. */
    bool waitForLinkedScreen (int timeoutMs = 20000);

    /** Pumps until the program has told what it tells of the transfers that have ended: the
        controller's watchdog takes their ends on its tick, except while the link restarts; once
        the link is not restarting, a tick of it goes by and the window it opens is shown. */
    static bool letTransferEndsBeTold();

    template <typename Condition>
    static bool waitFor (Condition condition, int timeoutMs = 5000)
    {
        return MouseDriver::waitFor (condition, timeoutMs);
    }

    //==============================================================================
    // The hand
    /** The main window's mouse. */
    MouseDriver& mouse()                     { return *mainMouse; }

    /** Clicks a component where it shows (its centre unless told), through its own window's peer. */
    static void click (juce::Component& component, std::optional<juce::Point<int>> local = {});
    /** Clicks the button of a window whose text (or name) is given; false when there is none. */
    static bool clickButton (juce::Component& window, const juce::String& text);
    /** Types text as key presses into the window that holds the keyboard focus. */
    static void type (const juce::String& text);
    static void press (const juce::KeyPress& key);
    /** The close button of a window's frame, as the window manager reports it. */
    static void pressCloseButton (juce::Component& window);

    /** Opens a menu of the menu bar by clicking its name, then clicks the item. False when the
        menu or the item is not there, or the item is disabled. */
    bool chooseMenuItem (const juce::String& menu, const juce::String& item);
    /** Opens a list (a combo box) by clicking it, then clicks the item; false as above. */
    static bool chooseFromList (juce::Component& box, const juce::String& item);
    /** Opens a menu by clicking its name; the texts of its items ("" for separators) once open. */
    juce::StringArray openMenu (const juce::String& menu);
    /** Closes any open popup menu (a click outside). */
    static void dismissMenus();

    /** S, M or XL through the View menu; true once the screen shown, which follows the scale
        on its own tick, and the window around it have taken that size, on the display too. */
    bool setScale (const juce::String& size);

    //==============================================================================
    // What shows
    /** A window on the desktop other than the main window whose name, or title, is text. */
    static juce::Component* findWindow (const juce::String& text);
    /** The open window that holds the keyboard's and the mouse's attention (the topmost modal one). */
    static juce::Component* topModalWindow();
    /** The first child (at any depth) that satisfies the test. */
    static juce::Component* findChild (juce::Component& root, const std::function<bool (juce::Component&)>& test);
    static juce::Component* findChildNamed (juce::Component& root, const juce::String& name);
    static juce::Button* findButton (juce::Component& root, const juce::String& text);
    /** Every text a window shows in its labels and text editors, one per line. */
    static juce::String visibleText (juce::Component& root);
    /** What the topmost window shows, or "" with none. */
    static juce::String topText();
    /** The text of each of the program's message windows showing now, one per window. */
    static juce::StringArray messageWindowTexts();
    /** The program's stop messages ("Warning" windows) showing now. */
    static juce::Array<juce::AlertWindow*> warnings();
    /** What each of those says, without its title. */
    static juce::StringArray warningTexts();

    std::vector<std::unique_ptr<SimUnitServer>> units;

private:
    static void parkPointer();
    /** Clicks the item of the newest open menu; false when it is not there or disabled. */
    static bool chooseOpenMenuItem (const juce::String& item);
    static void forgetStoreSession();

    std::unique_ptr<GuiNotifier> notifier;
    std::unique_ptr<RemoteWindow> mainWindow;
    std::unique_ptr<MouseDriver> mainMouse;
    std::function<int (juce::Component&)> previousUnscriptedHandler;
    juce::File webCopy;
    bool programQuit = false;
};
