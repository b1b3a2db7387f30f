#include "web/DownloadUpdateThread.h"

#include <memory>

DownloadUpdateThread::DownloadUpdateThread()
    : juce::Thread ("DownloadUpdateThread")
{
}

DownloadUpdateThread::~DownloadUpdateThread()
{
    stopThread (5000);
}

void DownloadUpdateThread::addListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);

    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void DownloadUpdateThread::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

void DownloadUpdateThread::run()
{
}

namespace
{
    std::unique_ptr<DownloadUpdateThread> globalDownloadUpdateThread;
}

DownloadUpdateThread& getDownloadUpdateThread()
{
    if (globalDownloadUpdateThread == nullptr)
        globalDownloadUpdateThread = std::make_unique<DownloadUpdateThread>();

    return *globalDownloadUpdateThread;
}

void deleteDownloadUpdateThread()
{
    globalDownloadUpdateThread.reset();
}
