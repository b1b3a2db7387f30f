/*
 * Routes enumeration and opening to one backend, chosen anew on each call: the test backend if
 * set, else sockets if the environment variable exists, else hidapi. Both calls choose in the same
 * order, so a path goes back to the backend that listed it while the choice stands.
 */
#include "usb/hid/HidDevice.h"

#include "usb/hid/HidapiBackend.h"
#include "usb/hid/SocketBackend.h"

#include <atomic>
#include <cstdlib>

namespace hid
{
    namespace
    {
        constexpr const char* socketVariable = "CORVANE_HID_SOCKET";
        std::atomic<TestBackend*> testBackend { nullptr };

        std::vector<std::string> socketPaths()
        {
            std::vector<std::string> paths;
            const char* value = std::getenv (socketVariable);

            if (value == nullptr)
                return paths;

            std::string all (value);
            size_t start = 0;

            // A trailing colon leaves start equal to the size, which substr accepts; the empty
            // part is dropped. "/a::/b" gives "/a" and "/b".
            while (start <= all.size())
            {
                const auto end = all.find (':', start);
                auto part = all.substr (start, end == std::string::npos ? std::string::npos : end - start);

                if (! part.empty())
                    paths.push_back (part);

                if (end == std::string::npos)
                    break;

                start = end + 1;
            }

            return paths;
        }
    }

    bool usingSocketBackend()
    {
        // A variable that is set but empty still selects the sockets, with no paths to list.
        return std::getenv (socketVariable) != nullptr;
    }

    void setTestBackend (TestBackend* backend)
    {
        // Release pairs with the acquire loads below, so a thread that sees the pointer also sees
        // the backend fully built.
        testBackend.store (backend, std::memory_order_release);
    }

    std::vector<InterfaceInfo> enumerate (uint16_t vendorId, uint16_t productId)
    {
        if (auto* backend = testBackend.load (std::memory_order_acquire))
            return backend->enumerate();

        if (usingSocketBackend())
            return sockets::enumerate (socketPaths());

        return hidapi::enumerate (vendorId, productId);
    }

    std::unique_ptr<Device> open (const std::string& path)
    {
        if (auto* backend = testBackend.load (std::memory_order_acquire))
            return backend->open (path);

        if (usingSocketBackend())
            return sockets::open (path);

        return hidapi::open (path);
    }
}
