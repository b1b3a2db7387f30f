/*
 * Polls the controller and compares the linked unit with the one remembered, reporting at most one
 * change per tick. Each tick takes a snapshot through linkedUnit, then tests it against the stored
 * serial, presence and loss count, which are updated before the callback runs.
 */
#include "app/UnitWatch.h"

#include "app/ControllerAccess.h"
#include "usb/LinkClock.h"

namespace
{
    struct LinkedUnit
    {
        juce::String serial;   // the selected unit, when the list of units holds it
        bool reporting = false;
        bool settled = false;
    };

    bool isListed (const MainTraitement& c, const juce::String& serial)
    {
        for (const auto& entry : ControllerAccess::getDeviceList (c))
            if (entry.serial == serial)
                return true;

        return false;
    }

    LinkedUnit linkedUnit (const MainTraitement& c)
    {
        LinkedUnit unit;
        const auto serial = ControllerAccess::getSerial (c);

        // A serial missing from the list counts as no unit at all, so the result stays empty.
        if (serial.isEmpty() || ! isListed (c, serial))
            return unit;

        unit.serial = serial;
        unit.reporting = c.mDeviceInfoReceived.load() != 0;
        const auto firstReport = ControllerAccess::getFirstReportTime();
        // With a first report at 5000 ms, the unit is settled from 6000 ms on.
        unit.settled = unit.reporting && firstReport != 0
                    && LinkClock::nowMs() - firstReport >= UnitWatch::settleMs;
        return unit;
    }
}

UnitWatch::UnitWatch (Callback callbackToUse)
    : callback (std::move (callbackToUse))
{
    if (auto* c = MainTraitement::getInstance())
    {
        const auto unit = linkedUnit (*c);
        serial = unit.serial;
        present = serial.isNotEmpty();
        // Losses from before the watch started are not reported.
        losses = c->mUnitLosses.load();
    }

    startTimer (periodMs);
}

UnitWatch::~UnitWatch()
{
    stopTimer();
}

void UnitWatch::timerCallback()
{
    auto* c = MainTraitement::getInstance();

    if (c == nullptr || callback == nullptr)
        return;

    const auto unit = linkedUnit (*c);
    const auto lossesNow = c->mUnitLosses.load();
    const bool lostSinceLastLook = lossesNow != losses;
    // Stored on every tick, so one loss is not seen twice.
    losses = lossesNow;

    // The callback may end the window and this watch with it: it comes last.
    if (serial.isEmpty())
    {
        if (! unit.reporting)
            return;

        serial = unit.serial;
        present = true;
        callback (Change::arrived);
        return;
    }

    // Settled is set only along with a serial, so an empty one never passes for a replacement.
    if (unit.settled && unit.serial != serial)
    {
        serial = unit.serial;
        present = true;
        callback (Change::replaced);
        return;
    }

    // The count catches a link lost and reopened between two ticks: this tick says gone, a later
    // one back.
    if (present && (lostSinceLastLook || ! isListed (*c, serial)))
    {
        present = false;
        callback (Change::gone);
        return;
    }

    if (! present && unit.reporting && unit.serial == serial)
    {
        present = true;
        callback (Change::back);
    }
}
