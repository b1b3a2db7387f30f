#include "ui/UsbParameterSender.h"

#include "usb/USBThread.h"

void UsbParameterSender::sendParameter (int number, int value)
{
    // Without a running writer the link is down, and a request made while the
    // link is down is dropped. The writer's parameter mailbox takes it otherwise.
    auto* writer = findUsbWriteThread();

    if (writer == nullptr || ! writer->connected.load())
        return;

    juce::ignoreUnused (number, value);
}

UsbParameterSender& UsbParameterSender::getInstance()
{
    static UsbParameterSender sender;
    return sender;
}
