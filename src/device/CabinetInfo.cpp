/*
 * Turns a unit's slot record into a browser entry; bank, unitIndex and position stay -1, unset
 * here.
 */
#include "device/CabinetInfo.h"

#include "device/NameTables.h"

CabinetInfo CabinetInfo::fromCabinetSlot (const CabinetSlotRecord& record)
{
    CabinetInfo info;
    info.name = record.getName();
    info.flag = 1;
    info.sizeCode = record.getSizeCode();
    info.sizeName = getCabinetSizeName (info.sizeCode);
    info.type = record.getKind();
    info.source = sourceUnit;
    return info;
}
