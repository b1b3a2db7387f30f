/*
 * Lists and opens HID units through hidapi. Both entry points first make sure the library has
 * started, then work on device paths: enumerate() opens each interface briefly to read one extra
 * string, while open() hands the handle to a HidapiDevice that keeps it until destroyed. Reports
 * carry a leading ID byte on this side, which write() passes on and read() puts back, since hidapi
 * leaves it out of unnumbered input reports.
 */
#include "usb/hid/HidapiBackend.h"

#include <hidapi/hidapi.h>

#include <cwchar>
#include <mutex>
#include <unistd.h>

namespace hid::hidapi
{
    namespace
    {
        constexpr int nameStringIndex = 4;
        constexpr size_t maxStringChars = 256;

        bool initialise()
        {
            static std::once_flag once;
            static bool ok = false;
            // hid_init() runs once per process, even with callers on several threads. A failure is
            // not retried: ok stays false, so enumerate() keeps returning an empty list and open()
            // null.
            std::call_once (once, [] { ok = hid_init() == 0; });
            return ok;
        }

        std::string narrow (const wchar_t* text)
        {
            std::string result;

            if (text == nullptr)
                return result;

            // The units' strings are plain ASCII; anything else is kept as '?'.
            for (; *text != 0; ++text)
                result += (*text > 0 && *text < 128) ? (char) *text : '?';

            return result;
        }

        std::string readIndexedString (hid_device* device, int index)
        {
            wchar_t buffer[maxStringChars] = {};

            if (hid_get_indexed_string (device, index, buffer, maxStringChars) != 0)
                return {};

            return narrow (buffer);
        }

        class HidapiDevice final : public Device
        {
        public:
            HidapiDevice (hid_device* d, std::string p) : device (d), path (std::move (p))
            {
                wchar_t buffer[maxStringChars] = {};

                if (hid_get_serial_number_string (device, buffer, maxStringChars) == 0)
                    serial = narrow (buffer);

                name = readIndexedString (device, nameStringIndex);

                // The string is optional: a unit that has none, or fails to give it, goes by its
                // serial, which can be empty too.
                if (name.empty())
                    name = serial;
            }

            ~HidapiDevice() override { hid_close (device); }

            bool write (const ReportBuffer& report) override
            {
                // The count hidapi returns includes the ID byte, so a full write equals
                // report.size(); the -1 of a failure does not.
                return hid_write (device, report.data(), report.size()) == (int) report.size();
            }

            ReadResult read (ReportBuffer& report, int timeoutMs) override
            {
                report.fill (0);

                // hidapi hands unnumbered reports over without their ID: put the 0 back.
                const int count = hid_read_timeout (device, report.data() + 1, report.size() - 1, timeoutMs);

                if (count > 0)
                    return ReadResult::data;

                if (count == 0)
                    return ReadResult::timeout;

                // A negative count alone does not tell an unplugged unit from a failed read. If
                // the device node has vanished the unit is gone; if it is still there the caller
                // gets failure.
                return ::access (path.c_str(), F_OK) == 0 ? ReadResult::failure : ReadResult::deviceGone;
            }

            std::string getSerial() const override { return serial; }
            std::string getName() const override { return name; }

        private:
            hid_device* device;
            std::string path, serial, name;
        };
    }

    std::vector<InterfaceInfo> enumerate (uint16_t vendorId, uint16_t productId)
    {
        std::vector<InterfaceInfo> result;

        if (! initialise())
            return result;

        // Only the unit's own interfaces: every other HID device (keyboards, mice) would be
        // opened for its name once a second otherwise.
        auto* list = hid_enumerate (vendorId, productId);

        for (auto* info = list; info != nullptr; info = info->next)
        {
            InterfaceInfo entry;
            entry.vendorId = info->vendor_id;
            entry.productId = info->product_id;
            entry.manufacturer = narrow (info->manufacturer_string);
            entry.product = narrow (info->product_string);
            entry.serial = narrow (info->serial_number);
            entry.path = info->path != nullptr ? info->path : "";

            // A unit that cannot be opened, for lack of rights for instance, is still listed, with
            // string4 left empty.
            if (auto* device = hid_open_path (info->path))
            {
                entry.string4 = readIndexedString (device, nameStringIndex);
                hid_close (device);
            }

            result.push_back (std::move (entry));
        }

        hid_free_enumeration (list);
        return result;
    }

    std::unique_ptr<Device> open (const std::string& path)
    {
        if (! initialise() || path.empty())
            return {};

        if (auto* device = hid_open_path (path.c_str()))
            return std::make_unique<HidapiDevice> (device, path);

        return {};
    }
}
