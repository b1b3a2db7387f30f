#include "device/MainTraitement.h"

#include "device/Log.h"
#include "device/Notifier.h"
#include "device/TransferMessages.h"
#include "usb/TransferEvents.h"

void MainTraitement::publishTransferEnds()
{
    for (const auto& ended : TransferEvents::takeAll())
    {
        const auto text = TransferMessages::text (ended);

        if (text.isEmpty())
            continue;

        writeLogLine (text);
        getNotifier().showMessage (TransferMessages::title (ended), text);
    }
}
