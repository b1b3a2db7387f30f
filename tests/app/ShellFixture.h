#pragma once

#include "support/ControllerFixture.h"
#include "support/MouseDriver.h"

#include "app/MainComponent.h"
#include "app/ShellState.h"
#include "screens/CorvaneUpdateComponent.h"
#include "screens/IdleComponent.h"
#include "screens/kr/KRComponent.h"
#include "screens/kr/KRImpulseManager.h"
#include "screens/kr/KRPresetManager.h"
#include "screens/store/KRVendoryComponent.h"
#include "screens/SetupComponent.h"
#include "screens/vanta/VantaArcadeComponent.h"
#include "screens/vanta/VantaComponent.h"
#include "screens/vanta/VantaImpulseManager.h"
#include "screens/vanta/VantaPresetManager.h"
#include "screens/store/VantaVendoryComponent.h"
#include "device/ParameterMirror.h"
#include "usb/USBThreadR.h"
#include "device/ProgramVersion.h"
#include "web/StoreSession.h"
#include "web/WebAddresses.h"
#include "usb/LinkClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A controller and a main component without a window; a unit is "connected"
    by writing what the USB threads would have written. The tests run the
    supervisor by calling its tick. */
class ShellFixture : public ControllerFixture
{
protected:
    struct Unit
    {
        int productType = 1;
        juce::String serial { "K0001" };
        juce::String name { "Stage Rig" };
        int linkMode = 2;
        int major = 3;
        int minor = 20;
    };

    void SetUp() override
    {
        auto& c = buildController();
        // The unit is written by the test here, not found by the link.
        c.stopTimer (MainTraitement::watchdogTimerId);
        c.stopTimer (MainTraitement::deviceListTimerId);
        c.mUpdateAlert = 0;
        gStoreLoggedIn = 0;
        // Requests the shell makes on its own go to a closed local port, never out.
        WebAddresses::setFromBase ("http://127.0.0.1:1/", gProgramVersionText);
        main = std::make_unique<MainComponent> (nullptr);
        main->stopTimer();
    }

    void TearDown() override
    {
        main.reset();
        ShellState::requestManager (-1);
        ShellState::currentViewIndex = 0;
        gStoreLoggedIn = 0;
        ControllerFixture::TearDown();
    }

    MainTraitement& controller() { return *MainTraitement::getInstance(); }

    /** The unit as the link leaves it once the unit has reported everything. */
    void connect (const Unit& unit, bool listsComplete = true)
    {
        auto& c = controller();
        auto units = c.getDeviceList();
        units.add ({ unit.productType, unit.serial, unit.name, "/dev/unit-" + unit.serial });
        c.setDeviceList (units);
        c.selectUnit (unit.serial, unit.productType, unit.name, "/dev/unit-" + unit.serial);
        c.mDeviceInfoReceived = 1;
        c.mLinkMode = unit.linkMode;
        c.mFirmwareVersion[2] = (uint8_t) unit.major;
        c.mFirmwareVersion[3] = (uint8_t) unit.minor;
        c.mCabinetListReceived = listsComplete ? 1 : 0;
        c.mPresetNamesReceived = listsComplete ? 1 : 0;

        for (auto& flag : c.mUserBankReceived)
            flag = listsComplete ? 1 : 0;

        c.mParameterReceived = 1;
        c.mAskDefaultCabinets = 0;
        getUsbReadThread (false)->firstReportTime = LinkClock::nowMs() - 3000;
    }

    void disconnectAll()
    {
        controller().setDeviceList ({});
    }

    void tick() { main->timerCallback(); }

    /** Delivers what has been posted so far: queued messages and modal callbacks. */
    static void pump()
    {
        MouseDriver::deliverPosted();
    }

    juce::String idleText() const
    {
        auto* idle = main->getIdleView();
        return idle != nullptr && idle == main->getCurrentView() ? idle->getInfoText() : juce::String ("(no idle view)");
    }

    /** The class of the view in place, by name. */
    juce::String currentViewName() const
    {
        auto* view = main->getCurrentView();

        if (view == nullptr)
            return "(none)";

        #define CORVANE_VIEW_CLASS(Class) if (dynamic_cast<Class*> (view) != nullptr) return #Class;
        CORVANE_VIEW_CLASS (IdleComponent)
        CORVANE_VIEW_CLASS (SetupComponent)
        CORVANE_VIEW_CLASS (KRComponent)
        CORVANE_VIEW_CLASS (KRImpulseManager)
        CORVANE_VIEW_CLASS (KRPresetManager)
        CORVANE_VIEW_CLASS (KRVendoryComponent)
        CORVANE_VIEW_CLASS (VantaComponent)
        CORVANE_VIEW_CLASS (VantaImpulseManager)
        CORVANE_VIEW_CLASS (VantaPresetManager)
        CORVANE_VIEW_CLASS (VantaArcadeComponent)
        CORVANE_VIEW_CLASS (VantaVendoryComponent)
        CORVANE_VIEW_CLASS (CorvaneUpdateComponent)
        #undef CORVANE_VIEW_CLASS
        return "(other)";
    }

    std::unique_ptr<MainComponent> main;
};
