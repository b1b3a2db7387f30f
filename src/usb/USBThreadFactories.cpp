// Factories of the link threads; the accessors construct their singletons directly.
#include "usb/LinuxUSBThread.h"
#include "usb/LinuxUSBThreadR.h"

USBThread* USBThread::create()
{
    return new LinuxUSBThread();
}

USBThreadR* USBThreadR::create()
{
    return new LinuxUSBThreadR();
}
