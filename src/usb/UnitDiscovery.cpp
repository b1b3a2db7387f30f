/*
 * Picks the supported units out of the enumerated HID interfaces, merges them into the previous
 * device list by serial, and opens one by serial. Merging marks the entries found in this pass,
 * then drops the unmarked ones. Opening enumerates afresh and uses the path found then, not the
 * one stored in the list. Both sides compare serials after the same text conversion, so a listed
 * serial can be matched again.
 */
#include "usb/UnitDiscovery.h"

#include "files/Utf8Text.h"

namespace UnitDiscovery
{
    namespace
    {
        constexpr const char* makerStrings[] = { "Veldmark", "Veldmark Audio Engineering" };
        constexpr const char* productPrefixes[] = { "Corvane KR-404", "Corvane KR404" };

        bool hasIdentity (const hid::InterfaceInfo& info)
        {
            return info.vendorId == vendorId && info.productId == productId;
        }

        // A unit behind a socket sends its strings as it likes: checked as the unit's names are.
        juce::String textOf (const std::string& bytes)
        {
            return Utf8Text::fromField (bytes.data(), bytes.size());
        }
    }

    bool isUnit (const hid::InterfaceInfo& info)
    {
        if (! hasIdentity (info))
            return false;

        bool makerMatches = false;

        for (auto* maker : makerStrings)
            makerMatches = makerMatches || info.manufacturer == maker;

        bool productMatches = false;

        // rfind with position 0 can match only at the start, so "Corvane KR-404 X" passes and "My
        // Corvane KR-404" does not.
        for (auto* prefix : productPrefixes)
            productMatches = productMatches || info.product.rfind (prefix, 0) == 0;

        return makerMatches && productMatches && ! info.serial.empty();
    }

    juce::Array<USBDeviceEntry> mergeDeviceList (const juce::Array<USBDeviceEntry>& previous,
                                                 const std::vector<hid::InterfaceInfo>& interfaces)
    {
        auto list = previous;

        for (auto& entry : list)
            entry.seen = 0;

        for (const auto& info : interfaces)
        {
            if (! isUnit (info))
                continue;

            const auto serial = textOf (info.serial);
            bool known = false;

            // The search includes entries added earlier in this pass, so two interfaces with one
            // serial give one entry, with the first one's path. A known entry is only marked; its
            // name and path stay as they were.
            for (auto& entry : list)
            {
                if (entry.serial == serial)
                {
                    entry.seen = 1;
                    known = true;
                    break;
                }
            }

            if (known)
                continue;

            USBDeviceEntry entry;
            entry.deviceType = discoveredDeviceType;
            entry.serial = serial;
            entry.devicePath = juce::String (info.path);
            entry.name = info.string4.empty() ? serial : textOf (info.string4);
            entry.seen = 1;
            list.add (entry);
        }

        // Runs backwards because a removal shifts the later entries down, and those have already
        // been checked.
        for (int i = list.size(); --i >= 0;)
            if (list.getReference (i).seen == 0)
                list.remove (i);

        for (auto& entry : list)
            entry.seen = 0;

        return list;
    }

    std::unique_ptr<hid::Device> openUnit (const juce::String& serial)
    {
        if (serial.isEmpty())
            return {};

        // The identity is checked again because only the hidapi backend is given the ids to filter
        // by.
        for (const auto& info : hid::enumerate (vendorId, productId))
            if (hasIdentity (info) && ! info.serial.empty() && textOf (info.serial) == serial)
                return hid::open (info.path);

        return {};
    }
}
