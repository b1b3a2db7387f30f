/*
 * Runs one download at a time on a worker thread. An owner sets the address and destination, then
 * calls startDownload(); run() copies those settings under settingsLock, so changing them later
 * affects the next pass and not the current one. WebTransfer does the fetching and reports back
 * through callbacks, and its outcome is translated into success, mDownloadStatus and, for most
 * failures, a log code before the listeners are told. Owners can poll the atomics from other
 * threads meanwhile.
 */
#include "web/DownloadThread.h"

#include "device/Log.h"
#include "web/UrlEncoding.h"
#include "web/WebTransfer.h"

namespace
{
    juce::URL withEncodedSpaces (const juce::URL& address)
    {
        // Built without parsing, so the address stays as encoded instead of being split into
        // parameters again.
        return juce::URL::createWithoutParsing (UrlEncoding::withEncodedSpaces (address.toString (true)));
    }
}

DownloadThread::DownloadThread (const juce::String& threadName, int threadPriority)
    : juce::Thread (threadName), priority (threadPriority)
{
}

DownloadThread::~DownloadThread()
{
    stopThread (destructionTimeoutMs);
}

void DownloadThread::setFileDownload (const juce::URL& newAddress, const juce::File& file, juce::int64 maxBytes)
{
    const juce::ScopedLock sl (settingsLock);
    kind = toFile;
    address = withEncodedSpaces (newAddress);
    destinationFile = file;
    limit = maxBytes;
}

void DownloadThread::setMemoryDownload (const juce::URL& newAddress, const juce::String& newName, juce::MemoryBlock* block,
                                        juce::int64 maxBytes)
{
    const juce::ScopedLock sl (settingsLock);
    kind = toMemory;
    name = newName;
    address = withEncodedSpaces (newAddress);
    destinationBlock = block;
    limit = maxBytes;
}

juce::String DownloadThread::getDownloadName() const
{
    const juce::ScopedLock sl (settingsLock);
    return name;
}

juce::URL DownloadThread::getAddress() const
{
    const juce::ScopedLock sl (settingsLock);
    return address;
}

void DownloadThread::startDownload()
{
    // startThread() does nothing while the thread still runs, so the old pass has to end first.
    // This can block the caller for up to 5 seconds.
    if (isThreadRunning())
        stopThread (stopTimeoutMs);

    // The priority is a hint that threads without privileges cannot take on Linux.
    juce::ignoreUnused (priority);
    startThread();
}

void DownloadThread::addListener (Listener* listener)
{
    listeners.add (listener);
}

void DownloadThread::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void DownloadThread::run()
{
    // success starts each pass false, while mDownloadStatus keeps the previous pass's value until
    // this one sets it.
    success = false;
    int passKind = nothingSet;
    juce::URL url;
    juce::File file;
    juce::MemoryBlock* block = nullptr;
    juce::int64 maxBytes = 0;

    {
        const juce::ScopedLock sl (settingsLock);
        passKind = kind;
        url = address;
        file = destinationFile;
        // Just the pointer is copied: the caller's block must outlive the pass.
        block = destinationBlock;
        maxBytes = limit;
    }

    if (passKind == toFile)
        downloadToFile (url, file, maxBytes);
    else if (passKind == toMemory)
        downloadToMemory (url, block, maxBytes);

    // Reached with nothingSet too: the round then follows a pass that fetched nothing, with
    // success false.
    notifyListeners();
}

void DownloadThread::notifyListeners()
{
    // The first registered first; a stop request ends the round.
    listeners.callEach (false, [] (Listener& l) { l.downloadFinished(); },
                        [this] { return threadShouldExit(); });
}

namespace
{
    WebTransfer::Progress progressOf (juce::Thread& thread, std::atomic<double>& progress)
    {
        return { [&progress] (juce::int64 received, juce::int64 total)
                 {
                     // Without a known total the fraction stays where it is, at 0. With 16384 of
                     // 65536 bytes received it becomes 0.25.
                     if (total > 0)
                         progress = (double) received / (double) total;
                 },
                 [&thread] { return thread.threadShouldExit(); },
                 {} };
    }
}

void DownloadThread::downloadToFile (const juce::URL& url, const juce::File& file, juce::int64 maxBytes)
{
    using WebTransfer::Outcome;
    mProgress = 0.0;
    const auto result = WebTransfer::toFile (url, file, maxBytes, progressOf (*this, mProgress));

    switch (result.outcome)
    {
        case Outcome::complete:
            // Also covers a reply of unknown length, whose progress has not moved.
            mProgress = 1.0;
            // Set before the status, so an owner that sees complete for this pass also sees
            // success.
            success = true;
            mDownloadStatus = complete;
            return;

        case Outcome::noStream:      debugLog ("Err 801"); mDownloadStatus = failed; break;
        case Outcome::emptyReply:    debugLog ("Err 802"); mDownloadStatus = failed; break;
        case Outcome::notWritable:   debugLog ("Err 803"); mDownloadStatus = notWritable; break;
        // A reply cut short and one over the limit look alike to owners: both give endedEarly.
        case Outcome::incomplete:
        case Outcome::tooLarge:      debugLog ("Err 805"); mDownloadStatus = endedEarly; break;
        case Outcome::cannotOpen:
        case Outcome::notVerified:
        case Outcome::notRenamed:    debugLog ("Err 804"); mDownloadStatus = failed; break;
    }

    success = false;
}

void DownloadThread::downloadToMemory (const juce::URL& url, juce::MemoryBlock* block, juce::int64 maxBytes)
{
    using WebTransfer::Outcome;
    mProgress = 0.0;

    // success is still false from run() here, so leaving early is enough.
    if (block == nullptr)
    {
        debugLog ("Err 808");
        mDownloadStatus = failed;
        return;
    }

    const auto result = WebTransfer::toMemory (url, *block, maxBytes, progressOf (*this, mProgress));

    switch (result.outcome)
    {
        case Outcome::complete:
            mProgress = 1.0;
            success = true;
            mDownloadStatus = complete;
            return;

        case Outcome::noStream:      debugLog ("Err 806"); mDownloadStatus = failed; break;
        // Unlike in downloadToFile(), an empty reply is not logged here.
        case Outcome::emptyReply:    mDownloadStatus = failed; break;
        case Outcome::incomplete:
        case Outcome::tooLarge:      debugLog ("Err 809"); mDownloadStatus = endedEarly; break;
        case Outcome::notWritable:
        case Outcome::cannotOpen:
        case Outcome::notVerified:
        case Outcome::notRenamed:    debugLog ("Err 808"); mDownloadStatus = failed; break;
    }

    success = false;
}
