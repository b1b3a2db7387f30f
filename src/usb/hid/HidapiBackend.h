#pragma once

#include "usb/hid/HidDevice.h"

/** Real units through hidapi over hidraw. */
namespace hid::hidapi
{
    std::vector<InterfaceInfo> enumerate (uint16_t vendorId, uint16_t productId);
    std::unique_ptr<Device> open (const std::string& path);
}
