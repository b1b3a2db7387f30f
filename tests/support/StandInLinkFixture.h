#pragma once

#include "support/StandInServer.h"
#include "usb/LinkFixture.h"

#include "device/ParameterMirror.h"

#include <functional>

/** A linked-unit fixture (Base: LinkFixture or one of its own) with the web stand-in behind
    the controller's store addresses. The stand-in serves the data folder's "web" folder,
    empty until a test lays files in it. */
template <typename Base>
class StandInLinkFixture : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        TransferEvents::clear();
        ASSERT_TRUE (webRoot().createDirectory());
        ASSERT_TRUE (standIn.start (webRoot()));
    }

    void TearDown() override
    {
        Base::TearDown();
        standIn.stop();
    }

    juce::File webRoot() const { return this->dataDir.getFolder().getChildFile ("web"); }

    /** The controller built next reads the stand-in's address. */
    void pointControllerAtStandIn() { ASSERT_TRUE (standIn.pointController (this->programFolder())); }

    /** A controller on the stand-in linked to a unit of that model (prepared first, when asked)
        which takes reports as they come; the writer runs its own passes. Back once the unit's
        link answers are in: its names, and its current values in the mirror, so that none of
        them lands over a later edit. */
    SimUnitServer& unitOnStandIn (SimUnitModel::Model model, int productType,
                                  const std::function<void (SimUnitModel&)>& prepare = nullptr)
    {
        pointControllerAtStandIn();
        auto& controller = this->buildController();
        auto& unit = this->addUnit (Base::settingsFor (model));
        unit.setFramePeriodMicroseconds (0);

        if (prepare != nullptr)
            unit.withModel (prepare);

        EXPECT_TRUE (this->link (controller, unit, productType));
        USBThread::setManualPassesForTests (false);
        EXPECT_TRUE (runUntil ([&] { return controller.mPresetNamesReceived.load() != 0 && linkAnswersIn(); }));
        return unit;
    }

    StandInServer standIn;

private:
    /** The unit answers the link's requests in order, its status after its current values, and
        the link opening leaves the status table at -1 (the parameters at 0, which a unit may hold). */
    static bool linkAnswersIn() { return getIntTableValue (0) != -1; }
};
