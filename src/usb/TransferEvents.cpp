/*
 * Holds the ends of transfers behind one lock, in two views. One is a rolling history that lookups
 * read without removing anything; the other is a queue that is emptied when taken. An id told by a
 * screen is removed from the queue, or remembered until its end is posted and then used up.
 */
#include "usb/TransferEvents.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace
{
    // Enough for every transfer a queue or screen still waits for.
    constexpr size_t keptEnds = 256;

    // Guards the three containers below, which change together.
    std::mutex endsLock;
    std::deque<USBThread::TransferRecord> kept;
    std::vector<USBThread::TransferRecord> untaken;
    std::deque<int> toldElsewhere;
}

namespace TransferEvents
{
    void post (const USBThread::TransferRecord& ended)
    {
        const std::lock_guard<std::mutex> lock (endsLock);
        kept.push_back (ended);

        // The oldest end goes first, so find() no longer knows an id once 256 newer ends are
        // posted.
        if (kept.size() > keptEnds)
            kept.pop_front();

        if (const auto told = std::find (toldElsewhere.begin(), toldElsewhere.end(), ended.id); told != toldElsewhere.end())
        {
            toldElsewhere.erase (told);
            return;
        }

        // When nobody takes the ends, new ones are left out of the queue but stay in the history.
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

    void toldByScreen (int id)
    {
        if (id == 0)
            return;

        const std::lock_guard<std::mutex> lock (endsLock);
        const auto before = untaken.size();
        untaken.erase (std::remove_if (untaken.begin(), untaken.end(), [id] (const auto& t) { return t.id == id; }),
                       untaken.end());

        // Not ended yet: its end is left out when it comes.
        if (untaken.size() == before)
        {
            toldElsewhere.push_back (id);

            // Ids whose end does not come would pile up, so the oldest is forgotten.
            if (toldElsewhere.size() > keptEnds)
                toldElsewhere.pop_front();
        }
    }

    std::optional<USBThread::TransferRecord> find (int id)
    {
        const std::lock_guard<std::mutex> lock (endsLock);

        // Searches from the newest, so a repeated id gives its latest end.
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
        toldElsewhere.clear();
    }
}
