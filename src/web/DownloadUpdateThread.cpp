#include "web/DownloadUpdateThread.h"

#include "device/MainTraitement.h"
#include "device/ProductType.h"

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

int DownloadUpdateThread::getNumFirmwareFiles() const
{
    auto* controller = MainTraitement::getInstance();
    const auto productType = controller != nullptr ? controller->mProductType.load() : 0;
    return productType == 1 || productType == 2 || productType == 6 ? 2 : 1;
}

int DownloadUpdateThread::getNumCabinetItems() const
{
    const juce::ScopedLock sl (cabinetItemLock);
    return cabinetItems.size();
}

void DownloadUpdateThread::run()
{
    // The checks and downloads themselves belong to the web client; a pass
    // still ends the way its listeners expect.
    {
        const juce::ScopedLock sl (listenerLock);

        for (int i = listeners.size(); --i >= 0;)
            if (! threadShouldExit())
                listeners.getUnchecked (i)->downloadFinished();
    }

    clearRequests();
}

void DownloadUpdateThread::clearRequests()
{
    softwareCheckRequested = false;
    firmwareCheckRequested = false;
    impulseCheckRequested = false;
    softwareDownloadRequested = false;
    firmwareDownloadRequested = false;
    impulseDownloadRequested = false;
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
