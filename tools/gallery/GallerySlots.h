/*
 * Fills a whole slot record in one call, replacing whatever it held.
 */
#pragma once

// A cabinet slot record as a Vanta unit reports it, for the gallery's editor pages.
#include "device/SlotRecords.h"

#include <cstring>
#include <initializer_list>

namespace GallerySlots
{
    inline void writeSlot (CabinetSlotRecord& record, const char* name, int sizeCode, int kind,
                           std::initializer_list<const char*> microphones)
    {
        // The texts below are copied without their ending zero, so these zeros end them.
        record.bytes.fill (0);
        record.bytes[0] = 1;
        std::memcpy (record.bytes.data() + CabinetSlotRecord::nameOffset, name, std::strlen (name));
        record.bytes[CabinetSlotRecord::sizeCodeOffset] = (uint8_t) sizeCode;
        record.bytes[CabinetSlotRecord::kindOffset] = (uint8_t) kind;
        int i = 0;

        for (const char* mic : microphones)
        {
            // The third microphone, i = 2, has its byte at 78 and its text at 108. Beyond eight,
            // the bytes would run into the texts at 84.
            record.bytes[(size_t) (76 + i)] = (uint8_t) (i % 4);
            std::memcpy (record.bytes.data() + 84 + 12 * i, mic, std::strlen (mic));
            ++i;
        }
    }
}
