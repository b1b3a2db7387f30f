#include "app/CorvaneRemoteApplication.h"
#include "app/DisplaySync.h"
#include "app/GuiNotifier.h"
#include "app/QuitWaker.h"
#include "app/RemoteWindow.h"
#include "app/SignalWatcher.h"
#include "device/Folders.h"
#include "device/KeptControllers.h"
#include "device/MainTraitement.h"
#include "ui/CorvaneLookAndFeel.h"

#include <cstdio>
#include <unistd.h>

namespace
{
    // A thread released at a stop ends within its own time-outs; one stuck for longer than
    // this ends with the process, which ends at once rather than free what it uses.
    constexpr int exitWaitMs = 10000;
}

CorvaneRemoteApplication::CorvaneRemoteApplication() = default;

CorvaneRemoteApplication::~CorvaneRemoteApplication()
{
    mMainWindow.reset();
    mNotifier.reset();
    CorvaneLookAndFeel::deleteInstance();
}

const juce::String CorvaneRemoteApplication::getApplicationName()
{
    return "Corvane Duzude KR404";
}

const juce::String CorvaneRemoteApplication::getApplicationVersion()
{
    return {};
}

bool CorvaneRemoteApplication::moreThanOneInstanceAllowed()
{
    // The library's own check locks one name for the whole machine, which would
    // keep a second user (or a test with its own data folder) from starting.
    // One instance per data folder is enforced in initialise instead.
    return true;
}

void CorvaneRemoteApplication::initialise (const juce::String& commandLine)
{
    mQuitWaker = std::make_unique<QuitWaker>();
    const auto dataFolder = getMakerFolder().getFullPathName();
    mInstanceLock = std::make_unique<juce::InterProcessLock> ("CorvaneRemote-" + juce::String::toHexString (dataFolder.hashCode64()));

    if (! mInstanceLock->enter (0))
    {
        // Another instance already serves this data folder.
        mInstanceLock.reset();
        quitNow();
        return;
    }

    // Made on the message thread, after the message manager, so its posts are ordered after it.
    mSignalWatcher = std::make_unique<SignalWatcher> ([this] { systemRequestedQuit(); });

    // Messages and folder questions of the core reach the user from here on.
    mNotifier = std::make_unique<GuiNotifier>();

    auto* controller = createMainTraitement();
    controller->start();

    mMainWindow = std::make_unique<RemoteWindow> ([this] { quitNow(); });

    controller->mLaunchedForUnit = 0;
    controller->applyLaunchCommandLine (commandLine);
}

void CorvaneRemoteApplication::shutdown()
{
    // Nothing opens a window while the program closes: messages go to the log only.
    mNotifier.reset();

    endWindowsLeftOpen();

    // The window's content is gone by now: nothing of it stays on the screen while the
    // controller stops the threads and what still runs is waited for, then freed. The loop
    // that would send the hiding to the display has ended: it is sent here.
    if (mMainWindow != nullptr)
    {
        mMainWindow->setVisible (false);
        syncWithDisplay();
    }

    if (! deleteMainTraitementAtExit (exitWaitMs))
        endWithThreadStillRunning();

    mSignalWatcher.reset();
    mQuitWaker.reset();
}

void CorvaneRemoteApplication::endWindowsLeftOpen()
{
    // The close has ended the windows that run a loop of their own, and the screens' windows
    // went with the main component. A message shown without waiting for its answer belongs to
    // the library's modal manager, which the library deletes among its own last deletions,
    // after the fonts and caches the message draws with: it would draw again there and build
    // them anew, never to be freed. Every window the manager still holds goes now, while the
    // library is whole, unanswered and with nothing brought forward in its place.
    juce::ModalComponentManager::deleteInstance();
}

void CorvaneRemoteApplication::endWithThreadStillRunning()
{
    // The library's and the program's static destructors would free what the thread still
    // uses. Everything the program writes is written by now: the configuration and the
    // account when the controller stopped, the log line by line, its last line included.
    std::fflush (nullptr);
    ::_exit (getApplicationReturnValue());
}

void CorvaneRemoteApplication::anotherInstanceStarted (const juce::String&)
{
}

void CorvaneRemoteApplication::systemRequestedQuit()
{
    if (mMainWindow != nullptr)
        mMainWindow->closeButtonPressed();
    else
        quitNow();
}

void CorvaneRemoteApplication::quitNow()
{
    quit();

    if (mQuitWaker != nullptr)
        mQuitWaker->wake();
}

juce::JUCEApplicationBase* createApplication()
{
    return new CorvaneRemoteApplication();
}
