#pragma once

// A simulated Vanta in-process, linked, its preset names known, with the preset manager open on
// it; the unit's names and the list read back for the tests of the preset manager.
#include "usb/LinkFixture.h"

#include "device/MainTraitement.h"
#include "screens/vanta/VantaPresetManager.h"
#include "ui/DialogRunner.h"
#include "ui/ReplaceDialogComponent.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

using Model = SimUnitModel::Model;

namespace
{
    class VantaPresetLive : public LinkFixture
    {
    protected:
        void TearDown() override
        {
            screen.reset();
            DialogRunner::clearScript();
            LinkFixture::TearDown();
        }

    public:
        void open()
        {
            auto& controller = buildController();
            controller.mWelcomePresetManagerShown = 1;
            controller.mUpdateAlert = 0;
            controller.mGuiSize = 1.0f;
            controller.mPresetFolder = presetTree();
            unit = &addUnit (settingsFor (Model::vanta, 2, 3, 20));
            unit->setFramePeriodMicroseconds (0);
            unit->withModel ([] (SimUnitModel& m)
            {
                for (int i = 0; i < 8; ++i)
                    m.presetNames[(size_t) i] = "P" + std::to_string (i);
            });
            ASSERT_TRUE (link (controller, *unit, 3));
            controller.mReconnectRequested = 0;
            const uint8_t names[] = { ReportCodec::Command::requestNames };
            findUsbWriteThread()->sendMessage (1, names);
            ASSERT_TRUE (eventually ([&] { pass(); return controller.getPresetName (7).trimEnd() == "P7"
                                                        && controller.getPresetName (127).isNotEmpty(); }, 4000));

            screen = std::make_unique<VantaPresetManager>();
            screen->stopTimer();
            screen->showStopMessage = [this] (const juce::String& m) { shownMessages.add (m); };
            settledLog (*unit, 0);
            unit->clearLog();
        }

        /** The folder the screen's file tree shows. */
        juce::File presetTree() const
        {
            auto folder = dataDir.getFolder().getChildFile ("preset tree");
            folder.createDirectory();
            return folder;
        }

        /** Ticks until the queue has ended and a tick has given the list back to the user: a
            drop on a list still disabled is not taken. */
        bool runQueue (int timeoutMs = 6000)
        {
            return eventually ([&]
            {
                screen->timerCallback();
                pass();
                return screen->mQueue.isEmpty() && screen->mStepIndex == 0 && screen->mDeviceList.isEnabled();
            }, timeoutMs);
        }

        juce::String unitNames (int count)
        {
            juce::StringArray names;
            unit->withModel ([&] (SimUnitModel& m)
            {
                for (int i = 0; i < count; ++i)
                    names.add (m.presetNames[(size_t) i]);
            });
            return names.joinIntoString (",");
        }

        juce::String listNames (int count)
        {
            // The rebuilt list follows the names the unit sends back.
            eventually ([&]
            {
                screen->timerCallback();
                pass();

                return listNamesNow (count) == unitNames (count);
            });
            return listNamesNow (count);
        }

        juce::String listNamesNow (int count)
        {
            juce::StringArray names;

            for (int i = 0; i < count; ++i)
                names.add (screen->mDeviceList.mRows[i].name.trimEnd());

            return names.joinIntoString (",");
        }

        juce::int64 now = 1000;
        juce::StringArray shownMessages;
        SimUnitServer* unit = nullptr;
        std::unique_ptr<VantaPresetManager> screen;
    };
}
