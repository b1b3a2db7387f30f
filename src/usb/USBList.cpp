#include "usb/USBList.h"

#include "device/AppState.h"
#include "device/MainTraitement.h"
#include "usb/UnitDiscovery.h"

namespace
{
    constexpr int listStopTimeoutMs = 1000;
    std::unique_ptr<USBList> listInstance;
}

USBList::USBList() : juce::Thread ("USB List") {}

USBList::~USBList()
{
    stopThread (listStopTimeoutMs);
}

void USBList::run()
{
    if (! isQuitting())
        enumerateDevices();
}

void USBList::enumerateDevices()
{
    auto* controller = MainTraitement::getInstance();

    if (controller == nullptr)
        return;

    const auto interfaces = hid::enumerate (UnitDiscovery::vendorId, UnitDiscovery::productId);
    controller->setDeviceList (UnitDiscovery::mergeDeviceList (controller->getDeviceList(), interfaces));
}

std::unique_ptr<USBList> USBList::create()
{
    return std::make_unique<USBList>();
}

USBList* getUsbDeviceList()
{
    if (listInstance == nullptr && ! isQuitting())
        listInstance = USBList::create();

    return listInstance.get();
}

void stopUsbDeviceList()
{
    if (listInstance == nullptr)
        return;

    if (listInstance->stopThread (listStopTimeoutMs))
        listInstance.reset();
    else
        listInstance.release();
}
