#pragma once

#include "usb/hid/HidDevice.h"

/** Real units through hidapi over hidraw. */
namespace hid::hidapi
{
    std::vector<InterfaceInfo> enumerate();
    std::unique_ptr<Device> open (const std::string& path);
}
