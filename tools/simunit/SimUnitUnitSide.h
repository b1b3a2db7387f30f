#pragma once

#include <array>
#include <cstdint>
#include <string>

/** Fills the cabinet's own part of a KR-404-family slot record: every third cabinet
    is a bass cabinet (byte 63), and each has eight microphones with a kind (bytes
    76-83) and a 12-character name (from byte 84). */
void describeCabinet (std::array<uint8_t, 217>& record, int slot);

/** A factory cabinet's own size and kind, read from its name ("4x12 Closed V30",
    "1x15 Closed Bass Classic"), and the unit's microphones. */
void describeFactoryCabinet (std::array<uint8_t, 217>& record, int slot, const std::string& name);
