/*
 * Runs the factory reset chain against a simulated unit and checks what the chain announces, what
 * it sends and what the unit holds afterwards. A test builds the controller and unit with
 * linkedVanta, shapes the unit's contents, links with linkAndSettle and only then calls
 * startCabinetCheck. From there it polls the controller: operation state 8 marks a finished reset,
 * and mChainRunning at 0 a chain that has stopped. The evidence comes from the recorded messages,
 * the unit's report log and its model.
 */
#include "support/RunUntil.h"
#include "usb/LinkFixture.h"

#include "device/FactoryCabinetNames.h"
#include "device/Notifier.h"
#include "device/VKActionBroadcaster.h"
#include "files/ComputerCabinets.h"
#include "usb/TransferEvents.h"
#include "support/TestImpulseFiles.h"

#include <cstring>

namespace
{
    // Keeps messages in a list instead of showing them, so a test can check afterwards that none,
    // or a certain one, was raised.
    class RecordingNotifier final : public Notifier
    {
    public:
        void showMessage (const juce::String& title, const juce::String& text) override { messages.add (title + ": " + text); }
        std::optional<juce::File> chooseFolder (const juce::String&, const juce::File&, const juce::String&) override { return std::nullopt; }
        juce::StringArray messages;
    };

    /** Records the chain's messages as the controller broadcasts them. */
    struct MessageLog final : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override { messages.add (message); }
        juce::StringArray messages;
    };

    class FactoryResetChainTest : public LinkFixture
    {
    protected:
        void SetUp() override
        {
            LinkFixture::SetUp();
            // These are reached without an object and would carry over from one test to the next,
            // so each test starts by clearing them.
            TransferEvents::clear();
            ComputerCabinets::setList ({});
            setNotifier (&notifier);
        }

        void TearDown() override
        {
            // The log and the notifier are members of this fixture: both are unregistered before
            // they are destroyed, or a later message would reach a dead object.
            getActionBroadcaster()->removeActionListener (&log);
            setNotifier (nullptr);
            ComputerCabinets::setList ({});
            LinkFixture::TearDown();
        }

        void addComputerCabinet (const juce::String& name)
        {
            TestImpulseFiles::addComputerCabinet (dataDir.getFolder(), name);
        }

        // Call this before linkAndSettle, which fetches the controller built here. The two used
        // user slots of the default give the erase step something to do; tests of the preset step
        // pass 0 to keep that step out.
        SimUnitServer& linkedVanta (int usedUserSlots = 2)
        {
            buildController();
            auto settings = settingsFor (SimUnitModel::Model::vanta);
            settings.usedUserSlots = usedUserSlots;
            auto& unit = addUnit (settings);
            unit.setFramePeriodMicroseconds (0);
            getActionBroadcaster()->addActionListener (&log);
            return unit;
        }

        void linkAndSettle (SimUnitServer& unit)
        {
            auto& controller = *MainTraitement::getInstance();
            ASSERT_TRUE (link (controller, unit, 3));
            USBThread::setManualPassesForTests (false);
            // Both lists must be in before a test starts the chain, because the reset judges the
            // unit by the cabinets it has listed.
            ASSERT_TRUE (runUntil ([&] { return controller.mPresetNamesReceived.load() != 0 && controller.mCabinetListReceived.load() != 0; }, 5000));
        }

        RecordingNotifier notifier;
        MessageLog log;
    };
}

TEST_F (FactoryResetChainTest, VantaWithAForeignCabinetAndTwoMissingEndsWithTheFactoryCabinetsInPlace)
{
    auto& unit = linkedVanta();
    const auto factory = getFactoryCabinetNames (3);
    ASSERT_EQ (factory.size(), 32);

    // Slot 5 holds a foreign cabinet; the last two factory cabinets are missing.
    unit.withModel ([] (SimUnitModel& m) { m.fillFactoryCabinets (2, 5); });
    // The chain can only put back cabinets it can find, so the two missing ones, the last of 32,
    // are laid on the computer.
    addComputerCabinet (factory[30]);
    addComputerCabinet (factory[31]);
    linkAndSettle (unit);
    auto& controller = *MainTraitement::getInstance();

    controller.startCabinetCheck (1);
    // Waiting for either outcome lets a failed chain end the wait early instead of after the full
    // timeout; the check of state 8 below tells the two apart.
    ASSERT_TRUE (runUntil ([&] { return controller.mOperationState.load() == 8 || controller.mChainRunning.load() == 0; }, 60000))
        << log.messages.joinIntoString (" ");
    EXPECT_EQ (controller.mOperationState.load(), 8);

    // The chain's messages, in order.
    juce::StringArray steps;

    // Other broadcasts are left out, so the order of the steps can be compared as one string.
    for (const auto& m : log.messages)
        if (m.startsWith ("Check") || m == "EraseUserCabinets")
            steps.add (m);

    EXPECT_EQ (steps.joinIntoString (" "), "CheckCabinet EraseUserCabinets CheckPreset CheckSetup");

    unit.withModel ([&] (SimUnitModel& m)
    {
        for (int i = 0; i < 32; ++i)
        {
            const auto& record = m.cabinetSlots[(size_t) i];
            // The name starts at byte 3 of the record. strnlen stops at the first zero or after 58
            // bytes, so a name without a closing zero is not read past its field.
            const auto name = std::string ((const char*) record.data() + 3, strnlen ((const char*) record.data() + 3, 58));
            EXPECT_EQ (juce::String (name), factory[i]) << "slot " << i;
        }

        for (const auto& bank : m.userSlots)
            EXPECT_EQ (bank[0][0], 0) << "user impulses erased";
    });

    EXPECT_TRUE (notifier.messages.isEmpty()) << notifier.messages.joinIntoString ("\n");
}

TEST_F (FactoryResetChainTest, VantaPresetStepWritesEveryFactoryPresetThenClosesAndAsksForTheNames)
{
    // Factory cabinets in order and no user impulses: the preset step is the first to talk to the unit.
    auto& unit = linkedVanta (0);
    unit.withModel ([] (SimUnitModel& m) { m.fillFactoryCabinets (0, -1); });
    linkAndSettle (unit);
    auto& controller = *MainTraitement::getInstance();
    settledLog (unit, 0);
    // Linking leaves reports in the log too; clearing it here makes the counts below cover the
    // reset alone.
    unit.clearLog();

    controller.startCabinetCheck (1);
    ASSERT_TRUE (runUntil ([&] { return controller.mOperationState.load() == 8 || controller.mChainRunning.load() == 0; }, 60000))
        << log.messages.joinIntoString (" ");
    ASSERT_EQ (controller.mOperationState.load(), 8);

    // What reached the unit, without the acknowledgements and the setup values that follow.
    std::vector<ReportCodec::Report> sent;

    for (const auto& r : unit.receivedReports())
        if (r[1] == ReportCodec::Type::presetName || r[1] == ReportCodec::Type::presetBlock || r[1] == ReportCodec::Type::command)
            sent.push_back (r);

    constexpr int slots = 128;
    // Three reports for each of 128 presets and two closing ones make 386. The loop below indexes
    // by this layout, so a wrong size must end the test here.
    ASSERT_EQ (sent.size(), (size_t) (3 * slots + 2)) << describe (sent);

    for (int slot = 0; slot < slots; ++slot)
    {
        // A preset's reports lie together: slot 2 has its name at index 6, its cabinet at 7 and
        // its block at 8.
        const auto& name = sent[(size_t) (3 * slot)];
        const auto& cabinet = sent[(size_t) (3 * slot + 1)];
        const auto& block = sent[(size_t) (3 * slot + 2)];
        EXPECT_EQ ((int) name[1], ReportCodec::Type::presetName) << "slot " << slot;
        EXPECT_EQ ((int) name[2], slot);
        EXPECT_EQ ((int) cabinet[1], ReportCodec::Type::command) << "slot " << slot;
        // In a command report byte 2 carries the command, so unlike the name and the block this
        // one shows no slot there.
        EXPECT_EQ ((int) cabinet[2], ReportCodec::Command::presetCabinetName) << "slot " << slot;
        EXPECT_EQ ((int) block[1], ReportCodec::Type::presetBlock) << "slot " << slot;
        EXPECT_EQ ((int) block[2], slot);
    }

    EXPECT_EQ ((int) sent[3 * slots][2], ReportCodec::Command::operationDone);
    EXPECT_EQ ((int) sent[3 * slots + 1][2], ReportCodec::Command::requestNames);

    // The unit now holds the factory presets by name, each with its cabinet.
    unit.withModel ([] (SimUnitModel& m)
    {
        EXPECT_EQ (m.presetNames[0], "CLEAN BALLADE");
        EXPECT_EQ (m.presetNames[99], "METAL 3");
        EXPECT_FALSE (m.presetCabinetNames[0][0].empty());
    });
}

TEST_F (FactoryResetChainTest, VantaPresetStepWaitsForTheUnitsEndReportBeforeTheNextPreset)
{
    auto& unit = linkedVanta (0);
    unit.withModel ([] (SimUnitModel& m)
    {
        m.fillFactoryCabinets (0, -1);
        // From slot 3 on, the unit holds back its end report, so slots 0 to 2 complete and the
        // chain has to stop at slot 3.
        m.unfinishedFromPresetSlot = 3;
    });
    linkAndSettle (unit);
    auto& controller = *MainTraitement::getInstance();
    settledLog (unit, 0);
    unit.clearLog();

    controller.startCabinetCheck (1);
    // Gives the slot of the latest preset report, or -1 before the first. Names and blocks both
    // carry their slot in byte 2.
    auto lastPresetSlot = [&unit]
    {
        int slot = -1;

        for (const auto& r : unit.receivedReports())
            if (r[1] == ReportCodec::Type::presetName || r[1] == ReportCodec::Type::presetBlock)
                slot = r[2];

        return slot;
    };

    ASSERT_TRUE (runUntil ([&] { return lastPresetSlot() >= 3; }, 10000));
    // The condition never holds, so this simply lets time pass in which a chain that did not wait
    // would send slot 4.
    runUntil ([] { return false; }, 300);
    EXPECT_EQ (lastPresetSlot(), 3) << "nothing for slot 4 before the unit reports slot 3 done";
    // State 5 instead of 8: the chain is still in its preset step.
    EXPECT_EQ (controller.mOperationState.load(), 5);
}

TEST_F (FactoryResetChainTest, UnitVanishingMidSendEndsTheResetAndIsLinkedAgain)
{
    auto& unit = linkedVanta();
    const auto factory = getFactoryCabinetNames (3);
    // One cabinet is missing, which forces a cabinet transfer, and the unit disappears at piece
    // 200 of it.
    unit.withModel ([&] (SimUnitModel& m)
    {
        m.fillFactoryCabinets (1, -1);
        m.transferFault = { SimUnitModel::TransferFault::Kind::vanishAtPiece, 200 };
    });

    addComputerCabinet (factory[31]);
    linkAndSettle (unit);
    auto& controller = *MainTraitement::getInstance();

    controller.startCabinetCheck (1);
    // Success is not expected here, so only the end of the chain is awaited; the operation state
    // must then be back at 0.
    ASSERT_TRUE (runUntil ([&] { return controller.mChainRunning.load() == 0; }, 15000));
    EXPECT_EQ (controller.mOperationState.load(), 0);
    ASSERT_FALSE (notifier.messages.isEmpty());
    EXPECT_TRUE (notifier.messages.joinIntoString ("\n").contains ("The factory reset did not finish. Reconnect the unit and run it again."));

    ASSERT_TRUE (unit.reappear());
    EXPECT_TRUE (runUntil ([&]
    {
        // Each poll calls the watchdog's callback directly, so linking again does not depend on
        // its timer. Reading and writing have separate threads, and the link counts only when both
        // exist and are connected.
        controller.timerCallback (MainTraitement::watchdogTimerId);
        auto* reader = findUsbReadThread();
        auto* writer = findUsbWriteThread();
        return reader != nullptr && writer != nullptr && reader->connected && writer->connected;
    }, 8000));
}
