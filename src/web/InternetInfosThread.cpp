#include "web/InternetInfosThread.h"

#include <memory>

InternetInfosThread::InternetInfosThread()
    : juce::Thread ("InternetInfosThread")
{
    reset();
}

InternetInfosThread::~InternetInfosThread()
{
    stopThread (5000);
}

void InternetInfosThread::addListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);

    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void InternetInfosThread::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

void InternetInfosThread::reset()
{
    stopThread (5000);
}

void InternetInfosThread::clearStoreLists()
{
}

void InternetInfosThread::run()
{
}

namespace
{
    std::unique_ptr<InternetInfosThread> globalInternetInfosThread;
}

InternetInfosThread& getInternetInfosThread()
{
    if (globalInternetInfosThread == nullptr)
        globalInternetInfosThread = std::make_unique<InternetInfosThread>();

    return *globalInternetInfosThread;
}

void deleteInternetInfosThread()
{
    globalInternetInfosThread.reset();
}
