#pragma once

#include "usb/USBThread.h"

#include <optional>
#include <vector>

/** The ends of transfers, as the writers post them (any thread). A writer may be
    replaced while its transfer runs, so the ends live here rather than in it. */
namespace TransferEvents
{
    void post (const USBThread::TransferRecord& ended);

    /** Every end posted since the last call, oldest first, but those a screen tells itself. */
    std::vector<USBThread::TransferRecord> takeAll();

    /** The screen that started the transfer with that identity tells its end to the user
        itself, in its own words: takeAll() leaves that end out. */
    void toldByScreen (int id);

    /** The end of the transfer with that identity, when it has ended. */
    std::optional<USBThread::TransferRecord> find (int id);

    /** The last end posted, when there is one. */
    std::optional<USBThread::TransferRecord> last();

    void clear();
}
