#pragma once

#include "usb/USBThread.h"
#include "usb/hid/HidDevice.h"

#include <memory>
#include <mutex>

/** The writer over the HID layer. */
class LinuxUSBThread final : public USBThread
{
public:
    LinuxUSBThread() = default;
    ~LinuxUSBThread() override;

    void run() override;

protected:
    bool writeReport (const ReportCodec::Report& report) override;

private:
    bool keepRunning() const;

    void setDevice (std::unique_ptr<hid::Device> newDevice);

    // Passes may run on a test's thread while this thread idles, hence the lock.
    std::mutex deviceLock;
    std::unique_ptr<hid::Device> device;
};
