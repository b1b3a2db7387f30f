#include "web/DownloadThread.h"

DownloadThread::DownloadThread (const juce::String& threadName, int)
    : juce::Thread (threadName)
{
}

DownloadThread::~DownloadThread()
{
    stopThread (3000);
}

void DownloadThread::addListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);

    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void DownloadThread::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

void DownloadThread::run()
{
}
