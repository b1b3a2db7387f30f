#pragma once

#include "device/MainTraitement.h"

/** The few controller values the shell reads that the USB threads write,
    read the way the controller guards them. */
namespace ControllerAccess
{
    juce::String getSerial (const MainTraitement& controller);
    juce::String getDeviceName (const MainTraitement& controller);
    juce::Array<USBDeviceEntry> getDeviceList (const MainTraitement& controller);

    /** When the USB reader got its first report after the link opened, on LinkClock; 0 before. */
    juce::int64 getFirstReportTime();

    /** Takes a unit: mirror reset, its identity into the controller, link re-opened. */
    void selectUnit (MainTraitement& controller, const USBDeviceEntry& entry);

    /** Queues a raw message for the unit in the USB writer's mailbox of its first byte. */
    void sendMessage (int length, const uint8_t* bytes);

    /** Starts a pass of the controller's enumerator without waiting for it: the device
        menu shows what the last pass that ended found. */
    void refreshUnitList();

    /** One enumeration pass on an enumerator of its own, followed without waiting (the
        unit keys): the owner looks at it from a timer. */
    class UnitListPass
    {
    public:
        UnitListPass();
        /** An enumerator still in its pass is let go (never stopped by force). */
        ~UnitListPass();

        /** Starts a pass unless one runs; false when none could start. */
        bool start();
        bool isRunning() const noexcept  { return enumerator != nullptr; }

        /** True, once, when the pass has ended (the controller's device list is then up to
            date) or has run past its time and been given up (the list is as it was). */
        bool takeEnd();

    private:
        std::unique_ptr<USBList> enumerator;
        juce::uint32 startedAt = 0;

        JUCE_DECLARE_NON_COPYABLE (UnitListPass)
    };
}
