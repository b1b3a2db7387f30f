#pragma once

// The plain value records that travel between the controller, the file code,
// the web clients and the screens, and the copying accessors of their arrays.
#include "device/CabinetInfo.h"
#include "device/CabinetRecord.h"
#include "device/RecordArrays.h"
#include "device/SlotRecords.h"
#include "device/USBDeviceEntry.h"
