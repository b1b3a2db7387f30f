#pragma once

// A transfer device for the editors' tests: it records each write, and a catalogue
// cabinet lands in the simulated unit's slot as the unit would store it.
#include "screens/vanta/CabinetTransferChain.h"
#include "SimUnitServer.h"
#include "usb/USBThreadR.h"

#include <cstring>

struct RecordingDevice : CabinetTransferDevice
{
    bool sendCabinetFromCatalogue (const juce::File& file, int bank, int slot, const juce::String& name) override
    {
        calls.add (file.getFileName() + " " + juce::String (bank) + " " + juce::String (slot) + " " + name);
        unit->withModel ([&] (SimUnitModel& m)
        {
            auto& record = m.cabinetSlots[(size_t) slot];
            record.fill (0);
            record[0] = 1;
            std::memcpy (record.data() + 3, name.toRawUTF8(), (size_t) name.getNumBytesAsUTF8());
        });
        findUsbReadThread()->operationFinished = true;
        return true;
    }

    juce::Result writeUserImpulse (const juce::File& file, int bank, int slot, const juce::String& name) override
    {
        calls.add (file.getFileName() + " " + juce::String (bank) + " " + juce::String (slot) + " " + name);
        return juce::Result::ok();
    }

    bool sendCabinetFile (const juce::File& file, int microphone, int side) override
    {
        calls.add ("play " + file.getFileName() + " " + juce::String (microphone) + " " + juce::String (side));
        return true;
    }

    SimUnitServer* unit = nullptr;
    juce::StringArray calls;
};
