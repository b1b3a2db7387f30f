#include "usb/USBThread.h"
#include "device/AppState.h"
#include "device/ParameterMirror.h"

#include <memory>
#include <mutex>

namespace
{
    constexpr int writerStopTimeoutMs = 1000;

    std::mutex writerMutex;
    std::unique_ptr<USBThread> writerInstance;

    void stopWriter (std::unique_ptr<USBThread>& writer)
    {
        if (writer == nullptr)
            return;

        writer->stopFlag = true;
        writer->signalThreadShouldExit();

        // A thread that does not end in time must not be deleted under its own feet.
        if (writer->stopThread (writerStopTimeoutMs))
            writer.reset();
        else
            writer.release();
    }
}

USBThread::USBThread() : juce::Thread ("USB Thread")
{
    for (auto& pending : mPendingParameters)
        pending = -1;
}

void USBThread::setParameter (int number, int value)
{
    if (linkDown || number < 0 || number >= (int) mPendingParameters.size())
        return;

    if (getParameterEntry (number).value == value)
        return;

    setParameterFromDevice (number, value);
    mPendingParameters[(size_t) number] = value;
    mParametersPending = true;
}

USBThread::~USBThread()
{
    stopThread (writerStopTimeoutMs);
}

void USBThread::run()
{
    while (! threadShouldExit() && ! stopFlag && ! isQuitting())
        wait (10);

    connected = false;
}

USBThread* getUsbWriteThread (bool restart)
{
    const std::lock_guard<std::mutex> lock (writerMutex);

    if (restart)
        stopWriter (writerInstance);

    if (writerInstance == nullptr)
        writerInstance = std::make_unique<USBThread>();

    if (! writerInstance->isThreadRunning() && ! isQuitting())
        writerInstance->startThread();

    return writerInstance.get();
}

USBThread* findUsbWriteThread()
{
    const std::lock_guard<std::mutex> lock (writerMutex);
    return writerInstance.get();
}

void stopUsbWriteThread()
{
    const std::lock_guard<std::mutex> lock (writerMutex);
    stopWriter (writerInstance);
}
