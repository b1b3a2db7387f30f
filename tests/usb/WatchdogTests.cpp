/*
 * Checks how the controller finds, loses, retries and switches units. The first test lets timers
 * and threads run for real and pumps the message loop until the link comes or goes. The others
 * shorten the wait: they move the controller's stored times into the past and call its timer
 * directly, or run the link steps until they settle. The shared signal is mReconnectRequested,
 * which the tests set to zero before an action whenever an earlier step could have raised it. The
 * last test covers the enumeration pass on its own.
 */
#include "LinkFixture.h"

#include "usb/USBList.h"
#include "usb/LinkClock.h"

namespace
{
    using Model = SimUnitModel::Model;

    class WatchdogTest : public LinkFixture
    {
    protected:
        /** Runs the message loop until the condition holds; false on time-out. */
        template <typename Condition>
        static bool pumpUntil (Condition condition, int timeoutMs)
        {
            // The condition is tested before the deadline, so one that already holds returns true
            // without running the loop at all.
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (! condition())
            {
                if (juce::Time::getMillisecondCounter() > end)
                    return false;

                // Runs in slices of 20 ms so that timers and messages are delivered between two
                // checks. A plain sleep would block the very work being waited for.
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            }

            return true;
        }

        // Open threads are not enough: the third firmware version number must also have moved away
        // from 255, which happens only after the unit's data has come in.
        static bool linked (const MainTraitement& controller)
        {
            auto* reader = findUsbReadThread();
            auto* writer = findUsbWriteThread();
            return reader != nullptr && writer != nullptr && reader->connected && writer->connected
                   && controller.mFirmwareVersion[2].load() != 255;
        }

        static juce::int64 nowMs() { return LinkClock::nowMs(); }
    };
}

TEST_F (WatchdogTest, UnitIsLinkedAtStartLostWhenUnpluggedAndFoundAgain)
{
    // Turns manual passes off, so the link has to come about through the controller's own timers
    // and threads.
    USBThread::setManualPassesForTests (false);
    auto& unit = addUnit (settingsFor (Model::kr404));
    auto& controller = buildController();
    controller.start();

    const auto started = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (pumpUntil ([&] { return linked (controller); }, 4000));
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 3000u); // the first enumeration comes at 1 s
    EXPECT_EQ (controller.getSerial(), juce::String (unit.getSerial()));
    EXPECT_EQ (controller.mProductType.load(), 1);
    ASSERT_TRUE (pumpUntil ([&] { return controller.mPresetNamesReceived.load() != 0; }, 3000));
    EXPECT_EQ (controller.getPresetName (3), "PRESET 3");

    unit.vanish();
    // A product type of 0 means that no unit is in use, so this waits until the controller has
    // noticed the loss by itself.
    ASSERT_TRUE (pumpUntil ([&] { return controller.mProductType.load() == 0; }, 9000));
    EXPECT_EQ (controller.mDeviceCount.load(), 0);

    ASSERT_TRUE (unit.reappear());
    // Asks for the product type as well, because the loss above had set it to 0 and a link without
    // it would be incomplete.
    ASSERT_TRUE (pumpUntil ([&] { return linked (controller) && controller.mProductType.load() == 1; }, 6000));
}

TEST_F (WatchdogTest, SilenceRestartsTheKR404FamilyOnly)
{
    struct Case { Model model; int productType; bool restarted; };
    // The same silence leads to a reconnect request for types 1 and 6, but leaves type 3 alone.
    const Case cases[] = { { Model::kr404, 1, true }, { Model::orrel, 6, true }, { Model::vanta, 3, false } };

    for (const auto& c : cases)
    {
        auto& controller = buildController();
        auto& unit = addUnit (settingsFor (c.model, 2));
        ASSERT_TRUE (link (controller, unit, c.productType));

        // Puts the last message six seconds into the past, which stands for silence without the
        // test having to wait for it.
        controller.mLastMessageTime = nowMs() - 6000;
        controller.timerCallback (MainTraitement::watchdogTimerId);
        EXPECT_EQ (controller.mReconnectRequested.load() != 0, c.restarted) << "model " << c.productType;

        // Each case needs its own controller and unit, or the flag and link of the previous family
        // would carry over.
        destroyController();
        units.clear();
    }
}

TEST_F (WatchdogTest, LostLinkIsRetriedWithTheSameSerialInsideItsWindow)
{
    auto& controller = buildController();
    controller.setSerial ("0112345");
    // A serial and a product type are set but no unit is added, so the controller looks like one
    // whose link has gone.
    controller.mProductType = 1;

    struct Case { juce::int64 sinceSeenMs; bool retried; };
    // A retry is due only inside a window: 1.5 s after the unit was last seen is too early, 3 s is
    // inside, and 4.5 s is too late.
    const Case cases[] = { { 1500, false }, { 3000, true }, { 4500, false } };

    for (const auto& c : cases)
    {
        // Cleared for each row, otherwise the request raised at 3 s would still stand when 4.5 s
        // is checked.
        controller.mReconnectRequested = 0;
        controller.mLastSeenTime = nowMs() - c.sinceSeenMs;
        controller.timerCallback (MainTraitement::watchdogTimerId);
        EXPECT_EQ (controller.mReconnectRequested.load() != 0, c.retried) << c.sinceSeenMs;
        EXPECT_EQ (controller.getSerial(), "0112345");
    }
}

TEST_F (WatchdogTest, SteppingAmongThreeUnitsWrapsAround)
{
    SimUnitModel::Settings a = settingsFor (Model::kr404), b = a, c = a;
    a.serial = "01AAA";
    b.serial = "01BBB";
    c.serial = "01CCC";
    addUnit (a);
    addUnit (b);
    addUnit (c);
    auto& controller = buildController();
    USBList::enumerateDevices();
    const auto list = controller.getDeviceList();
    ASSERT_EQ (list.size(), 3);

    // Selects a unit by its index, passing the path exactly as listed, since stepping finds its
    // starting point by more than the serial.
    auto take = [&] (int i) { controller.selectUnit (list[i].serial, list[i].deviceType, list[i].name, list[i].devicePath); };

    struct Case { int from; int direction; const char* expected; };
    // Rows are start index, direction and result. From index 2 a step forward wraps to 0, "01AAA";
    // from 0 a step back wraps to 2, "01CCC".
    const Case cases[] = { { 1, 1, "01CCC" }, { 1, -1, "01AAA" }, { 2, 1, "01AAA" }, { 0, -1, "01CCC" } };

    for (const auto& step : cases)
    {
        take (step.from);
        // Cleared after the selection, so that a request found later belongs to the step and not
        // to take.
        controller.mReconnectRequested = 0;

        if (step.direction > 0)
            controller.selectNextUnit();
        else
            controller.selectPreviousUnit();

        ASSERT_TRUE (runLinkStepsUntilSettled (controller, 3000));

        EXPECT_EQ (controller.getSerial(), step.expected) << step.from << " " << step.direction;
        EXPECT_EQ (controller.mReconnectRequested.load(), 1);
    }

    // A unit in use whose path is not the listed one is not found: nothing changes.
    controller.selectUnit ("01BBB", 1, "B", "");
    controller.mReconnectRequested = 0;
    controller.selectNextUnit();
    ASSERT_TRUE (runLinkStepsUntilSettled (controller, 3000));
    EXPECT_EQ (controller.getSerial(), "01BBB");
    EXPECT_EQ (controller.mReconnectRequested.load(), 0);
}

TEST_F (WatchdogTest, SteppingWithOneUnitOnlyEnumerates)
{
    auto& unit = addUnit (settingsFor (Model::vanta));
    auto& controller = buildController();
    USBList::enumerateDevices();
    const auto entry = controller.getDeviceList()[0];
    controller.selectUnit (entry.serial, entry.deviceType, entry.name, entry.devicePath);
    controller.mReconnectRequested = 0;
    // A name set by hand acts as a marker: it must still be there afterwards, as nothing was
    // switched.
    controller.setPresetName (1, "KEPT");

    controller.selectNextUnit();
    ASSERT_TRUE (runLinkStepsUntilSettled (controller, 3000));
    EXPECT_EQ (controller.getSerial(), juce::String (unit.getSerial()));
    EXPECT_EQ (controller.getPresetName (1), "KEPT");
    EXPECT_EQ (controller.mReconnectRequested.load(), 0);
}

TEST_F (WatchdogTest, EnumerationWaitEndsWithItsOwnPass)
{
    SimUnitModel::Settings a = settingsFor (Model::kr404), b = a;
    // The serials must differ, because a second unit with the same serial would be merged into the
    // first entry.
    a.serial = "01AAA";
    b.serial = "01BBB";
    addUnit (a);
    auto& controller = buildController();
    USBList enumerator;

    EXPECT_TRUE (enumerator.waitForPass (0)); // nothing started: nothing to wait for
    ASSERT_TRUE (enumerator.startPass());
    ASSERT_TRUE (enumerator.waitForPass (3000));
    EXPECT_EQ (controller.getDeviceList().size(), 1);

    // Started again at once, while the first pass's thread may still be leaving: the wait
    // must not end on the earlier pass, so the unit added in between is listed.
    addUnit (b);
    ASSERT_TRUE (enumerator.startPass());
    ASSERT_TRUE (enumerator.waitForPass (3000));
    EXPECT_EQ (controller.getDeviceList().size(), 2);
}
