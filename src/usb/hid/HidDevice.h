#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/** What the program needs of a HID stack: enumerate, open, write and read
    65-byte reports. Two backends sit below: hidapi over hidraw for real units,
    and Unix sockets (CORVANE_HID_SOCKET) for units played by the simulator. */
namespace hid
{
    constexpr int reportSize = 65;
    using ReportBuffer = std::array<uint8_t, reportSize>;

    /** One HID interface as the enumeration sees it. */
    struct InterfaceInfo
    {
        uint16_t vendorId = 0;
        uint16_t productId = 0;
        std::string manufacturer;
        std::string product;
        std::string serial;
        std::string string4; // empty where the backend cannot read it
        std::string path;
    };

    enum class ReadResult
    {
        data,
        timeout,
        deviceGone,
        failure
    };

    /** One open handle on a unit. */
    class Device
    {
    public:
        virtual ~Device() = default;

        /** Writes one report (byte 0 = report ID 0); false when it failed. */
        virtual bool write (const ReportBuffer& report) = 0;

        /** Reads one report; byte 1 is always the message type. */
        virtual ReadResult read (ReportBuffer& report, int timeoutMs) = 0;

        /** The serial and string 4 (else the serial) of the opened unit. */
        virtual std::string getSerial() const = 0;
        virtual std::string getName() const = 0;
    };

    /** Every interface present now, from the backend in use; with ids other than 0 the
        hidapi backend lists (and opens for their names) only interfaces of that device. */
    std::vector<InterfaceInfo> enumerate (uint16_t vendorId = 0, uint16_t productId = 0);

    /** Opens the interface at that path, or null. */
    std::unique_ptr<Device> open (const std::string& path);

    /** True when CORVANE_HID_SOCKET names socket units (then hidapi is not used). */
    bool usingSocketBackend();

    /** Tests: units played inside the test process, in place of both backends. */
    class TestBackend
    {
    public:
        virtual ~TestBackend() = default;
        virtual std::vector<InterfaceInfo> enumerate() = 0;
        virtual std::unique_ptr<Device> open (const std::string& path) = 0;
    };

    /** Tests: the backend to use (not owned), or null for the real ones. */
    void setTestBackend (TestBackend* backend);
}
