#pragma once

#include "usb/USBThreadR.h"
#include "usb/hid/HidDevice.h"

#include <memory>

/** The reader over the HID layer. */
class LinuxUSBThreadR final : public USBThreadR
{
public:
    LinuxUSBThreadR() = default;
    ~LinuxUSBThreadR() override;

    void run() override;

private:
    bool keepRunning() const;
    /** Reads until a report arrives, the silence ends the link, or the loop must stop. */
    void readOne (hid::Device& device, int productType);
    void giveUpLink (const char* message);
    void noteUnitGone();
};
