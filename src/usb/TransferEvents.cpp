#include "usb/TransferEvents.h"

#include <deque>
#include <mutex>

namespace
{
    // Enough for every transfer a queue or screen still waits for.
    constexpr size_t keptEnds = 256;

    std::mutex endsLock;
    std::deque<USBThread::TransferRecord> kept;
    std::vector<USBThread::TransferRecord> untaken;
}

namespace TransferEvents
{
    void post (const USBThread::TransferRecord& ended)
    {
        const std::lock_guard<std::mutex> lock (endsLock);
        kept.push_back (ended);

        if (kept.size() > keptEnds)
            kept.pop_front();

        if (untaken.size() < keptEnds)
            untaken.push_back (ended);
    }

    std::vector<USBThread::TransferRecord> takeAll()
    {
        const std::lock_guard<std::mutex> lock (endsLock);
        std::vector<USBThread::TransferRecord> result;
        result.swap (untaken);
        return result;
    }

    std::optional<USBThread::TransferRecord> find (int id)
    {
        const std::lock_guard<std::mutex> lock (endsLock);

        for (auto it = kept.rbegin(); it != kept.rend(); ++it)
            if (it->id == id)
                return *it;

        return std::nullopt;
    }

    std::optional<USBThread::TransferRecord> last()
    {
        const std::lock_guard<std::mutex> lock (endsLock);

        if (kept.empty())
            return std::nullopt;

        return kept.back();
    }

    void clear()
    {
        const std::lock_guard<std::mutex> lock (endsLock);
        kept.clear();
        untaken.clear();
    }
}
