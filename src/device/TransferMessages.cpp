/*
 * Turns the record of an ended transfer into a title and a message. Both functions first answer an
 * empty string for an end of closed or none, then separate firmware from the rest. text() builds
 * its other sentences around the wording that describe() gives the item.
 */
#include "device/TransferMessages.h"

namespace
{
    constexpr int cabinetSlotDestination = 0;
    constexpr int userAuditionDestination = 5;

    juce::String quoted (const juce::String& name) { return "\"" + name.trim() + "\""; }

    /** The item and its place: "the cabinet "X" for slot 4". */
    juce::String describe (const USBThread::TransferRecord& t)
    {
        using namespace ReportCodec::Transfer;

        if (t.kind == cabinet)
        {
            // Slots count from 0 in the record and from 1 in the message: destinationB 3 reads as
            // slot 4.
            if (t.destinationA == cabinetSlotDestination)
                return "the cabinet " + quoted (t.name) + " for slot " + juce::String (t.destinationB + 1);

            return "the cabinet " + quoted (t.name) + " for listening";
        }

        if (t.kind == userImpulse)
        {
            if (t.destinationA == userAuditionDestination)
                return "the user impulse " + quoted (t.name) + " for listening";

            // Only the slot is raised by one. The bank is shown as stored, so destinations 2 and 0
            // read as bank 2, slot 1.
            return "the user impulse " + quoted (t.name) + " for bank " + juce::String (t.destinationA)
                 + ", slot " + juce::String (t.destinationB + 1);
        }

        return "the firmware";
    }

    bool isFirmware (int kind)
    {
        return ReportCodec::Transfer::isFirmwareImage (kind) || kind == ReportCodec::Transfer::firmwarePackage;
    }
}

namespace TransferMessages
{
    juce::String title (const USBThread::TransferRecord& ended)
    {
        if (ended.end == USBThread::TransferEnd::closed || ended.end == USBThread::TransferEnd::none)
            return {};

        return isFirmware (ended.kind) ? "Firmware update" : "Transfer to the unit";
    }

    juce::String text (const USBThread::TransferRecord& ended)
    {
        if (ended.end == USBThread::TransferEnd::closed || ended.end == USBThread::TransferEnd::none)
            return {};

        if (isFirmware (ended.kind))
            return ended.end == USBThread::TransferEnd::refused
                 ? "The unit refused the firmware. It is still in its update mode: run the update again."
                 : "The firmware update did not finish. The unit is still in its update mode: reconnect it and run the update again.";

        const auto item = describe (ended);

        if (ended.end == USBThread::TransferEnd::refused)
            return "The unit refused " + item + ". Nothing was stored.";

        // An end that is neither closed, none nor refused is worded as a lost link.
        return "The link to the unit was lost while sending " + item + ". Nothing was stored; send it again once the unit is back.";
    }
}
