#pragma once

#include "support/RunUntil.h"
#include "usb/LinkFixture.h"

#include "device/ParameterMirror.h"

#include <functional>

/** A linked simulated unit whose writer runs its own passes, as in the program:
    the preset senders wait for the writer to take each request. */
class PresetLinkFixture : public LinkFixture
{
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        USBThread::setManualPassesForTests (false);
    }

    /** Builds the controller, links a unit of the model (prepared first, when asked) and
        waits for its preset names. */
    SimUnitServer& linkedUnit (SimUnitModel::Model model, int productType,
                               const std::function<void (SimUnitModel&)>& prepare = nullptr)
    {
        auto& controller = buildController();
        auto& unit = addUnit (settingsFor (model, 2, 3, 20));

        if (prepare != nullptr)
            unit.withModel (prepare);

        EXPECT_TRUE (link (controller, unit, productType));
        EXPECT_TRUE (eventually ([&] { return controller.mPresetNamesReceived.load() != 0; }, 5000));
        return unit;
    }

    /** Runs the message loop until the condition holds; false after timeoutMs. */
    template <typename Condition>
    static bool pumpUntil (Condition condition, int timeoutMs) { return runUntil (condition, timeoutMs, 5); }

    /** The KR-404 unit reports its preset setting (parameter 93) last of its link answers:
        once the mirror holds this value, the unit's current values are in. */
    static bool krLinkAnswersIn (int presetSetting)
    {
        return eventually ([&] { return getParameterEntry (93).value == presetSetting; });
    }

    /** The reports the unit received, acknowledgements left out. */
    static std::vector<ReportCodec::Report> sentReports (const SimUnitServer& unit, size_t atLeast)
    {
        std::vector<ReportCodec::Report> sent;

        for (const auto& r : settledLog (unit, atLeast))
            if (r[1] != ReportCodec::Type::acknowledgement)
                sent.push_back (r);

        return sent;
    }

    /** Asks the unit for a slot's block and waits until the reader holds it. */
    static bool requestBlock (int slot)
    {
        auto* reader = findUsbReadThread();
        reader->blockReceived = false;
        const uint8_t message[] = { ReportCodec::Command::presetRequest, (uint8_t) slot };
        findUsbWriteThread()->sendMessage (2, message);
        return eventually ([&] { return reader->blockReceived.load() && reader->blockSlot.load() == slot; });
    }
};
