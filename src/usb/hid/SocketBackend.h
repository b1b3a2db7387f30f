#pragma once

#include "usb/hid/HidDevice.h"

/** Units behind Unix sockets: each path is one unit. The unit side sends one
    descriptor frame (4-byte big-endian length, then key=value lines), then
    both sides exchange 65-byte report frames. */
namespace hid::sockets
{
    std::vector<InterfaceInfo> enumerate (const std::vector<std::string>& paths);
    std::unique_ptr<Device> open (const std::string& path);

    /** Parses the text of a descriptor frame into an interface description. */
    InterfaceInfo parseDescriptor (const std::string& text, const std::string& path);
}
