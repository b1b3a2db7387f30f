#include "app/CorvaneRemoteApplication.h"
#include "app/RemoteWindow.h"
#include "device/MainTraitement.h"
#include "ui/CorvaneLookAndFeel.h"

CorvaneRemoteApplication::CorvaneRemoteApplication() = default;

CorvaneRemoteApplication::~CorvaneRemoteApplication()
{
    mMainWindow.reset();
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
    return false;
}

void CorvaneRemoteApplication::initialise (const juce::String& commandLine)
{
    auto* controller = createMainTraitement();
    controller->start();

    mMainWindow = std::make_unique<RemoteWindow>();

    controller->mLaunchedForUnit = 0;
    controller->applyLaunchCommandLine (commandLine);
}

void CorvaneRemoteApplication::shutdown()
{
    // The window's content is gone by now; the controller stops the threads.
    deleteMainTraitement();
}

void CorvaneRemoteApplication::anotherInstanceStarted (const juce::String&)
{
}

void CorvaneRemoteApplication::systemRequestedQuit()
{
    if (mMainWindow != nullptr)
        mMainWindow->closeButtonPressed();
    else
        quit();
}

juce::JUCEApplicationBase* createApplication()
{
    return new CorvaneRemoteApplication();
}
