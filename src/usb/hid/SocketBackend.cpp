/*
 * Talks to units over Unix stream sockets. A new connection first yields a length-prefixed
 * descriptor, which is parsed into an InterfaceInfo; after that the same stream carries fixed-size
 * report frames with no markers between them, so a reader that loses its place cannot recover and
 * the connection is given up. enumerate() connects just long enough to read the descriptor, while
 * open() shares one Connection per path among its SocketDevice handles, found through a registry
 * guarded by registryMutex.
 */
#include "usb/hid/SocketBackend.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace hid::sockets
{
    namespace
    {
        constexpr int descriptorTimeoutMs = 2000;
        constexpr uint32_t maxDescriptorBytes = 4096;
        constexpr int frameCompletionTimeoutMs = 1000;

        int connectTo (const std::string& path)
        {
            sockaddr_un address {};

            // sun_path must keep a terminating zero, which the zeroed address supplies after the
            // copy. On Linux it holds 108 bytes, so a path of 107 characters fits and one of 108
            // is refused.
            if (path.size() >= sizeof (address.sun_path))
                return -1;

            const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

            if (fd < 0)
                return -1;

            address.sun_family = AF_UNIX;
            std::memcpy (address.sun_path, path.c_str(), path.size());

            if (::connect (fd, (sockaddr*) &address, sizeof (address)) != 0)
            {
                ::close (fd);
                return -1;
            }

            return fd;
        }

        enum class Fill { complete, timeout, closed };

        /** Reads exactly count bytes; the first byte within timeoutMs, the rest soon after. */
        Fill readExactly (int fd, uint8_t* destination, size_t count, int timeoutMs)
        {
            size_t done = 0;

            while (done < count)
            {
                pollfd p { fd, POLLIN, 0 };
                // timeoutMs covers only the wait for the first byte. Later waits get 1000 ms each,
                // which bounds a gap between bytes rather than the whole frame.
                const int ready = ::poll (&p, 1, done == 0 ? timeoutMs : frameCompletionTimeoutMs);

                if (ready < 0 && errno == EINTR)
                    continue;

                // Silence before the first byte loses nothing and can be tried again. With, say,
                // 10 of 65 bytes taken, a timeout would make the next read start at byte 11 of the
                // old frame, so it counts as closed.
                if (ready == 0)
                    return done == 0 ? Fill::timeout : Fill::closed;

                if (ready < 0)
                    return Fill::closed;

                const auto got = ::recv (fd, destination + done, count - done, 0);

                if (got < 0 && (errno == EINTR || errno == EAGAIN))
                    continue;

                if (got <= 0)
                    return Fill::closed;

                done += (size_t) got;
            }

            return Fill::complete;
        }

        bool readDescriptor (int fd, std::string& text)
        {
            uint8_t lengthBytes[4] {};

            if (readExactly (fd, lengthBytes, 4, descriptorTimeoutMs) != Fill::complete)
                return false;

            // Big-endian: 00 00 01 2C gives 256 + 44 = 300. The casts keep the shifts unsigned, as
            // a byte of 0x80 or more shifted by 24 would not fit an int.
            const uint32_t length = ((uint32_t) lengthBytes[0] << 24) | ((uint32_t) lengthBytes[1] << 16)
                                  | ((uint32_t) lengthBytes[2] << 8) | lengthBytes[3];

            // Checked before the buffer is made, so a wrong length cannot ask for up to 4 GB.
            if (length > maxDescriptorBytes)
                return false;

            std::string buffer (length, '\0');

            if (length > 0 && readExactly (fd, (uint8_t*) buffer.data(), length, descriptorTimeoutMs) != Fill::complete)
                return false;

            text = std::move (buffer);
            return true;
        }

        /** One connection per unit, shared by every handle of the process that has it open. */
        class Connection
        {
        public:
            Connection (int f, InterfaceInfo i) : fd (f), info (std::move (i)) {}
            ~Connection() { ::close (fd); }

            bool write (const ReportBuffer& report)
            {
                // Held for the whole frame: send() may take just part of it, and a second handle
                // writing in between would mix two frames. Reads have their own mutex, so a
                // waiting read does not hold up a write.
                const std::lock_guard<std::mutex> lock (writeMutex);
                size_t done = 0;

                while (done < report.size())
                {
                    // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE
                    // would end the process by default.
                    const auto sent = ::send (fd, report.data() + done, report.size() - done, MSG_NOSIGNAL);

                    if (sent < 0 && errno == EINTR)
                        continue;

                    if (sent <= 0)
                    {
                        dead = true;
                        return false;
                    }

                    done += (size_t) sent;
                }

                return true;
            }

            ReadResult read (ReportBuffer& report, int timeoutMs)
            {
                const std::lock_guard<std::mutex> lock (readMutex);
                report.fill (0);

                switch (readExactly (fd, report.data(), report.size(), timeoutMs))
                {
                    case Fill::complete: report[0] = 0; return ReadResult::data;
                    case Fill::timeout:  return ReadResult::timeout;
                    case Fill::closed:   break;
                }

                dead = true;
                return ReadResult::deviceGone;
            }

            const int fd;
            const InterfaceInfo info;
            std::atomic<bool> dead { false }; // a later open makes a fresh connection

        private:
            std::mutex writeMutex, readMutex;
        };

        std::mutex registryMutex;
        // Weak, so the socket closes with the last handle; the map entry stays and is found
        // expired by the next open().
        std::map<std::string, std::weak_ptr<Connection>> registry;

        class SocketDevice final : public Device
        {
        public:
            explicit SocketDevice (std::shared_ptr<Connection> c) : connection (std::move (c)) {}

            bool write (const ReportBuffer& report) override { return connection->write (report); }
            ReadResult read (ReportBuffer& report, int timeoutMs) override { return connection->read (report, timeoutMs); }
            std::string getSerial() const override { return connection->info.serial; }

            std::string getName() const override
            {
                return connection->info.string4.empty() ? connection->info.serial : connection->info.string4;
            }

        private:
            std::shared_ptr<Connection> connection;
        };

        uint16_t parseHex (const std::string& text)
        {
            try
            {
                return (uint16_t) std::stoul (text, nullptr, 16);
            }
            catch (...)
            {
                return 0;
            }
        }
    }

    InterfaceInfo parseDescriptor (const std::string& text, const std::string& path)
    {
        InterfaceInfo info;
        info.path = path;
        std::istringstream lines (text);
        std::string line;

        while (std::getline (lines, line))
        {
            if (! line.empty() && line.back() == '\r')
                line.pop_back();

            // Splits at the first '=', so "product=A=B" gives the value "A=B". Lines without one
            // and unknown keys are skipped; a repeated key keeps its last value.
            const auto equals = line.find ('=');

            if (equals == std::string::npos)
                continue;

            const auto key = line.substr (0, equals);
            const auto value = line.substr (equals + 1);

            if (key == "vid")               info.vendorId = parseHex (value);
            else if (key == "pid")          info.productId = parseHex (value);
            else if (key == "manufacturer") info.manufacturer = value;
            else if (key == "product")      info.product = value;
            else if (key == "serial")       info.serial = value;
            else if (key == "string4")      info.string4 = value;
        }

        return info;
    }

    std::vector<InterfaceInfo> enumerate (const std::vector<std::string>& paths)
    {
        std::vector<InterfaceInfo> result;

        for (const auto& path : paths)
        {
            const int fd = connectTo (path);

            if (fd < 0)
                continue;

            std::string text;

            if (readDescriptor (fd, text))
                result.push_back (parseDescriptor (text, path));

            ::close (fd);
        }

        return result;
    }

    std::unique_ptr<Device> open (const std::string& path)
    {
        // Held through connecting and reading the descriptor, so two simultaneous opens of one
        // path cannot make two connections. Opens of other paths wait as well.
        const std::lock_guard<std::mutex> lock (registryMutex);
        auto connection = registry[path].lock();

        // Handles that still hold a dead connection keep it; this open replaces just the registry
        // entry.
        if (connection == nullptr || connection->dead)
        {
            const int fd = connectTo (path);

            if (fd < 0)
                return {};

            std::string text;

            if (! readDescriptor (fd, text))
            {
                ::close (fd);
                return {};
            }

            connection = std::make_shared<Connection> (fd, parseDescriptor (text, path));
            registry[path] = connection;
        }

        return std::make_unique<SocketDevice> (connection);
    }
}
