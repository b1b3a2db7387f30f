#include "usb/USBThreadR.h"
#include "device/AppState.h"

#include <memory>
#include <mutex>
#include <vector>

namespace
{
    constexpr int readerStopTimeoutMs = 5000;

    std::mutex readerMutex;
    std::unique_ptr<USBThreadR> readerInstance;
    std::vector<std::unique_ptr<USBThreadR>> retiredReaders;

    void signalStop (USBThreadR& reader)
    {
        reader.stopFlag = true;
        reader.signalThreadShouldExit();
    }
}

USBThreadR::USBThreadR() : juce::Thread ("USB Thread R") {}

USBThreadR::~USBThreadR()
{
    stopThread (readerStopTimeoutMs);
}

void USBThreadR::run()
{
    while (! threadShouldExit() && ! stopFlag && ! isQuitting())
        wait (10);

    connected = false;
}

USBThreadR* getUsbReadThread (bool restart)
{
    const std::lock_guard<std::mutex> lock (readerMutex);

    if (restart && readerInstance != nullptr)
    {
        signalStop (*readerInstance);
        readerInstance->stopThread (readerStopTimeoutMs);
        retiredReaders.push_back (std::move (readerInstance));
    }

    if (readerInstance == nullptr)
        readerInstance = std::make_unique<USBThreadR>();

    if (! readerInstance->isThreadRunning() && ! isQuitting())
        readerInstance->startThread();

    return readerInstance.get();
}

USBThreadR* findUsbReadThread()
{
    const std::lock_guard<std::mutex> lock (readerMutex);
    return readerInstance.get();
}

void stopUsbReadThread()
{
    const std::lock_guard<std::mutex> lock (readerMutex);

    if (readerInstance == nullptr)
        return;

    signalStop (*readerInstance);

    if (readerInstance->stopThread (readerStopTimeoutMs))
        readerInstance.reset();
    else
        retiredReaders.push_back (std::move (readerInstance));
}

void deleteRetiredUsbReadThreads()
{
    const std::lock_guard<std::mutex> lock (readerMutex);

    // A reader still running past its wait is kept alive rather than deleted under its feet.
    for (auto& reader : retiredReaders)
        if (reader != nullptr && reader->isThreadRunning())
            reader.release();

    retiredReaders.clear();
}
