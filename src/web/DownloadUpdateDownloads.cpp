// The update thread's downloads: installer, firmware images and the cabinet collection.
#include "web/DownloadUpdateThread.h"

#include "device/Log.h"
#include "device/Notifier.h"
#include "web/CabinetUnpack.h"
#include "web/WebTransfer.h"

#include <juce_events/juce_events.h>

namespace
{
    void showDownloadError()
    {
        // The notifier lives on the message thread; the worker only posts the message.
        juce::MessageManager::callAsync ([]
        {
            getNotifier().showMessage ("Download error", "An error occured, restart download later.");
        });
    }
}

bool DownloadUpdateThread::downloadItem (DownloadItem& item, float progressStart, float progressShare)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    mBytesReceived = 0;
    mBytesTotal = -1;
    mSecondsRemaining = -1.0;
    RunningSums sums;

    WebTransfer::Progress progress {
        [this, started, progressStart, progressShare] (juce::int64 received, juce::int64 total)
        {
            mBytesReceived = received;
            mBytesTotal = total;

            if (total > 0)
            {
                mProgress = progressStart + progressShare * (float) ((double) received / (double) total);
                const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

                if (received > 0 && elapsed > 0.0)
                    mSecondsRemaining = elapsed * (double) (total - received) / (double) received;
            }
        },
        [this] { return threadShouldExit(); },
        // The sums of the bytes written, taken on the way rather than by reading the file again.
        [&sums] (const void* data, size_t size) { sums.add (data, size); }
    };

    const auto expectedSize = (juce::int64) item.size;
    const auto sum1 = item.sum1, sum2 = item.sum2;

    // Checked before the temporary file replaces anything: an empty file never verifies.
    auto verify = [expectedSize, sum1, sum2, &sums] (const juce::File& file)
    {
        return file.getSize() == expectedSize && expectedSize > 0 && sums.first() == sum1 && sums.second() == sum2;
    };

    // No more than the list announced: a longer reply could never verify.
    const auto result = WebTransfer::toFile (item.url, item.file, juce::jmax ((juce::int64) 0, expectedSize), progress, verify);

    if (result.total < 0)
        mProgress = progressStart + progressShare;

    if (result.outcome == WebTransfer::Outcome::noStream)
        return false;

    item.state = result.ok() ? DownloadItem::verified : DownloadItem::failed;
    return true;
}

void DownloadUpdateThread::downloadSoftware()
{
    mProgress = 0.0f;
    auto item = getProgramItem();

    if (item.state == DownloadItem::verified || item.kind != DownloadItem::program || item.url.isEmpty())
        return;

    const auto hadStream = downloadItem (item, 0.0f, 1.0f);
    mProgress = 1.0f;
    mInstallerResult = hadStream && item.state == DownloadItem::verified;

    // A verified installer is kept in the binaries folder for the user; it is never started.
    if (hadStream)
    {
        const juce::ScopedLock sl (itemLock);
        programItem = item;
    }
}

void DownloadUpdateThread::downloadFirmware()
{
    bool anyFailed = false;

    for (int i = 0; i < getNumFirmwareFiles() && ! threadShouldExit(); ++i)
    {
        mProgress = 0.0f;
        auto item = getFirmwareItem (i);

        if (item.state == DownloadItem::verified || item.kind != DownloadItem::firmware || item.url.isEmpty())
            continue;

        // The half of a pair an earlier download left here whole is kept: only the other comes.
        const auto keptWhole = isPresentAndVerified (item);
        const auto hadStream = keptWhole || downloadItem (item, 0.0f, 1.0f);
        mProgress = 1.0f;

        if (keptWhole)
            item.state = DownloadItem::verified;

        if (hadStream)
        {
            const juce::ScopedLock sl (itemLock);
            firmwareItems[(size_t) i] = item;
        }

        anyFailed = anyFailed || item.state != DownloadItem::verified;
    }

    // A success only when every file of it is whole: a pair with one half is none.
    mFirmwareResult = ! anyFailed && ! threadShouldExit();

    // One message for the download, however many of its files failed.
    if (anyFailed && ! threadShouldExit())
        showDownloadError();
}

void DownloadUpdateThread::downloadImpulses()
{
    mProgress = 0.0f;
    DownloadItemArray items;

    {
        const juce::ScopedLock sl (itemLock);
        installedItems.clear();
        items = cabinetItems;
    }

    if (items.isEmpty())
    {
        mNothingToInstall = true;
        return;
    }

    mNothingToInstall = false;
    const auto n = (float) items.size();
    juce::Array<int> installed;

    for (int i = 0; i < items.size() && ! threadShouldExit(); ++i)
    {
        auto& item = items.getReference (i);

        if (item.state == DownloadItem::verified)
            continue;

        if (! downloadItem (item, (float) i / n, 1.0f / n))
            continue;

        const auto fileName = item.file.getFileName();

        if (item.state != DownloadItem::verified)
        {
            debugLog ("Err 917 [%s]", fileName.toRawUTF8());
            continue;
        }

        if (! item.file.hasFileExtension (".vkcab"))
        {
            debugLog ("Err 916 [%s]", fileName.toRawUTF8());
            item.file.deleteFile();
            installed.add (i);
        }
        else if (CabinetUnpack::unpack (item.file, false))
        {
            installed.add (i);
        }
        else
        {
            // Not installed: it stays queued for a later download.
            item.state = DownloadItem::failed;
        }
    }

    const juce::ScopedLock sl (itemLock);

    // The list is only edited by this thread; items are matched by position.
    for (int i = 0; i < items.size() && i < cabinetItems.size(); ++i)
        cabinetItems.getReference (i).state = items.getReference (i).state.load();

    for (int i = installed.size(); --i >= 0;)
        cabinetItems.remove (installed[i]);

    installedItems = installed;
    mProgress = 1.0f;
}
