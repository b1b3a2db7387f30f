#include "files/FilterThread.h"

#include <memory>

FilterThread::FilterThread (int priority)
    : juce::Thread ("FilterThread")
{
}

FilterThread::~FilterThread()
{
    stopThread (3000);
}

void FilterThread::setInstrumentFilter (int kind, bool on)
{
    if (juce::isPositiveAndBelow (kind, 3))
        instrumentFilters[kind] = on;
}

bool FilterThread::getInstrumentFilter (int kind) const
{
    return juce::isPositiveAndBelow (kind, 3) && instrumentFilters[kind].load();
}

void FilterThread::setSourceFilter (int source, bool on)
{
    if (juce::isPositiveAndBelow (source, 3))
        sourceFilters[source] = on;
}

bool FilterThread::getSourceFilter (int source) const
{
    return juce::isPositiveAndBelow (source, 3) && sourceFilters[source].load();
}

void FilterThread::setUserImpulseFolder (const juce::File& folder)
{
    const juce::ScopedLock sl (folderLock);
    userImpulseFolder = folder;
}

juce::File FilterThread::getUserImpulseFolder() const
{
    const juce::ScopedLock sl (folderLock);
    return userImpulseFolder;
}

void FilterThread::startFiltering (int)
{
    if (isThreadRunning())
        return;

    startThread();
}

void FilterThread::stopAndReset (bool)
{
    stopThread (5000);
}

void FilterThread::clearLists()
{
}

void FilterThread::addListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);

    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void FilterThread::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

void FilterThread::run()
{
    for (int i = listeners.size(); --i >= 0;)
    {
        Listener* listener = nullptr;

        {
            const juce::ScopedLock sl (listenerLock);
            listener = listeners[i];
        }

        if (listener != nullptr)
            listener->filterThreadFinished (this);
    }
}

namespace
{
    std::unique_ptr<FilterThread> globalFilterThread;
}

FilterThread& getGlobalFilterThread()
{
    if (globalFilterThread == nullptr)
        globalFilterThread = std::make_unique<FilterThread>();

    return *globalFilterThread;
}

void deleteGlobalFilterThread()
{
    globalFilterThread.reset();
}
