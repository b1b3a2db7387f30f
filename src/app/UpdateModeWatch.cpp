#include "app/UpdateModeWatch.h"

#include "app/ControllerAccess.h"
#include "device/ProductType.h"
#include "screens/CorvaneUpdateComponent.h"

namespace
{
    constexpr int normalLinkMode = 2;
    constexpr int updateLinkMode = 1;

}

juce::String UpdateModeWatch::leftText (int model, bool whileWriting)
{
    const auto unitName = "Your Corvane " + getProductModelName (model);

    if (whileWriting)
        return unitName + " was disconnected while its firmware was written: the update did not finish.\n"
                          "Connect it again in its update mode to write the firmware again.";

    return unitName + " was disconnected in its update mode, before its firmware was written: it was not updated.\n"
                      "Connect it again to go on with the update.";
}

UpdateModeWatch& UpdateModeWatch::forShell()
{
    static UpdateModeWatch watch;
    return watch;
}

void UpdateModeWatch::follow (const MainTraitement& c, juce::Component* view)
{
    const auto serial = ControllerAccess::getSerial (c);
    const auto losses = c.mUnitLosses.load();
    const auto linkMode = c.mLinkMode.load();
    const bool linked = c.mDeviceInfoReceived.load() != 0;

    // The mode the unit last reported stays after its link is lost: a unit that linked in its
    // update mode and went between two ticks is seen so all the same.
    if (serial.isNotEmpty() && linkMode == updateLinkMode)
    {
        if (! unit.has_value() || unit->serial != serial || (linked && unit->losses != losses))
            unit = Unit { serial, c.mProductType.load(), losses };
        else if (linked)
            // Seen first as the link opened, the unit may have been taken for the model every
            // unit found is taken for until it says its own.
            unit->model = c.mProductType.load();
    }
    else if (serial.isNotEmpty() && linked && linkMode == normalLinkMode)
    {
        // In normal use: what follows is told by its own screens.
        unit.reset();
    }

    if (! unit.has_value())
        return;

    // A short write can start and be cut off between two looks: the screen keeps the cut.
    if (auto* update = dynamic_cast<CorvaneUpdateComponent*> (view))
    {
        unit->written = unit->written || update->hasWritten();
        unit->writing = unit->writing || update->isWriting() || update->wasCutOff();
    }
}

juce::String UpdateModeWatch::waitingText (const MainTraitement& c, const juce::String& waiting) const
{
    if (! unit.has_value() || unit->written)
        return waiting;

    // Linked again, or its link only opening again: nothing to say of it.
    if (c.mDeviceInfoReceived.load() != 0 && ControllerAccess::getSerial (c) == unit->serial)
        return waiting;

    bool listed = false;

    for (const auto& entry : ControllerAccess::getDeviceList (c))
        listed = listed || entry.serial == unit->serial;

    // Its link lost, or no longer among the units found: it went.
    if (c.mUnitLosses.load() == unit->losses && listed)
        return waiting;

    return leftText (unit->model, unit->writing);
}
