#include "files/PresetSendSteps.h"

#include "device/Log.h"
#include "usb/ReportCodec.h"
#include "usb/USBThread.h"

namespace PresetSendSteps
{
    USBThread* connectedWriter (const char* sender)
    {
        auto* writer = findUsbWriteThread();

        if (writer == nullptr || ! writer->connected.load() || writer->linkDown.load())
        {
            debugLog ("%s: the unit is not connected", sender);
            return nullptr;
        }

        return writer;
    }

    bool waitTaken (USBThread& writer, int commandCode, int pauseMs, const char* sender)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) takeTimeoutMs;

        while (writer.isPresetNamePending() || writer.isPresetBlockPending()
               || (commandCode >= 0 && writer.isCommandPending (commandCode)))
        {
            // A writer whose link has dropped sends nothing more: it forgets what is pending when
            // it links again. Its flag of the failed write is lowered as it goes back to waiting
            // for the unit, so a link no longer connected counts as dropped too.
            if (writer.linkDown.load() || ! writer.connected.load())
            {
                debugLog ("%s: the link to the unit went down", sender);
                return false;
            }

            if (juce::Time::getMillisecondCounter() > deadline)
            {
                debugLog ("%s: the unit did not take the preset", sender);
                return false;
            }

            juce::Thread::sleep (1);
        }

        if (pauseMs > 0)
            juce::Thread::sleep (pauseMs);

        return true;
    }

    void copyCabinetName (const juce::String& name, uint8_t* destination)
    {
        for (int i = 0; i < ReportCodec::cabinetNameLength; ++i)
            destination[i] = i < name.length() ? (uint8_t) (name[i] & 0xff) : 0;
    }
}
