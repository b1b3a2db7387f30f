#pragma once

#include "usb/USBThread.h"

/** What the user is told of a transfer that did not end well: the item and where it
    was going, numbered as the lists number them. Empty for a transfer that closed. */
namespace TransferMessages
{
    juce::String title (const USBThread::TransferRecord& ended);
    juce::String text (const USBThread::TransferRecord& ended);
}
