#include "ui/UsbParameterSender.h"

#include "usb/USBThread.h"

void UsbParameterSender::sendParameter (int number, int value)
{
    // Without a writer the link is down, and such a request is dropped.
    if (auto* writer = findUsbWriteThread())
        writer->setParameter (number, value);
}

UsbParameterSender& UsbParameterSender::getInstance()
{
    static UsbParameterSender sender;
    return sender;
}
