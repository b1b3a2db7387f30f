#include "app/CorvaneRemoteApplication.h"
#include "app/GuiNotifier.h"
#include "app/QuitWaker.h"
#include "app/RemoteWindow.h"
#include "app/SignalWatcher.h"
#include "device/Folders.h"
#include "device/KeptControllers.h"
#include "device/MainTraitement.h"
#include "ui/CorvaneLookAndFeel.h"

namespace
{
    // A thread released at a stop ends within its own time-outs; one stuck for longer than
    // this is left to the process's end rather than freed under it.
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

    // The window's content is gone by now: nothing of it stays on the screen while the
    // controller stops the threads and what still runs is waited for, then freed.
    if (mMainWindow != nullptr)
        mMainWindow->setVisible (false);

    deleteMainTraitementAtExit (exitWaitMs);
    mSignalWatcher.reset();
    mQuitWaker.reset();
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
