// The link as a user meets it in the real window: the cable pulled with the editor shown
// and plugged back, two units and the Device menu, and the unit keys while the look for
// units hangs in the HID layer. The window answers throughout.
#include "support/RealWindowFixture.h"
#include "support/TestTimeScale.h"

#include "device/ThreadStops.h"
#include "screens/kr/KRComponent.h"
#include "usb/UnitDiscovery.h"
#include "usb/hid/HidDevice.h"

#include <condition_variable>
#include <mutex>

using Model = SimUnitModel::Model;

namespace
{
    const juce::String waitingText ("Waiting for connection...");
    // Well under the 5000 ms silence rule that caught a pull before, and loose enough for a
    // loaded machine (a sanitizer build's slower still, yet under that rule); the time itself
    // is printed by the stall benchmark.
    constexpr juce::uint32 unplugNoticedMs = TestTimeScale::slowdown > 1 ? 4500 : 2500;

    class LinkLossWindow : public RealWindowFixture
    {
    protected:
        SimUnitServer& addNamedUnit (const char* name)
        {
            return addUnit (Model::kr404, [name] (SimUnitModel::Settings& s) { s.name = name; });
        }
    };

    /** A HID layer whose look for units hangs until the test lets it go, and that lists no unit. */
    class HangingBackend final : public hid::TestBackend
    {
    public:
        std::vector<hid::InterfaceInfo> enumerate() override
        {
            std::unique_lock<std::mutex> lock (mutex);
            ++waiting;
            released.wait (lock, [this] { return letGo; });
            --waiting;
            return {};
        }

        std::unique_ptr<hid::Device> open (const std::string&) override { return {}; }

        void release()
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                letGo = true;
            }

            released.notify_all();
        }

        bool isHanging()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return waiting > 0;
        }

    private:
        std::mutex mutex;
        std::condition_variable released;
        bool letGo = false;
        int waiting = 0;
    };

    class HangingLook : public LinkLossWindow
    {
    protected:
        void TearDown() override
        {
            backend.release();
            LinkLossWindow::TearDown();
            hid::setTestBackend (nullptr);
        }

        HangingBackend backend;
    };
}

TEST_F (LinkLossWindow, ThePulledUnitShowsWaitingAtOnceAndTheEditorComesBackWhenPluggedIn)
{
    auto& unit = addUnit (Model::kr404);
    startProgram();
    ASSERT_NE (waitForScreen<KRComponent>(), nullptr) << idleText();

    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE (round);
        const auto pulledAt = juce::Time::getMillisecondCounter();
        pull (unit);
        ASSERT_TRUE (waitFor ([this] { return idleText() == waitingText; }, 5000));
        EXPECT_LT (juce::Time::getMillisecondCounter() - pulledAt, unplugNoticedMs);

        // While the program looks for the unit, the window answers.
        EXPECT_FALSE (openMenu ("File").isEmpty());
        dismissMenus();

        ASSERT_TRUE (plugBack (unit));
        EXPECT_NE (waitForScreen<KRComponent>(), nullptr) << idleText();
    }
}

TEST_F (LinkLossWindow, TheDeviceMenuListsBothUnitsAndTakesTheOther)
{
    addNamedUnit ("Left rig");
    addNamedUnit ("Right rig");
    startProgram();
    ASSERT_NE (waitForScreen<KRComponent>(), nullptr) << idleText();
    ASSERT_TRUE (waitFor ([this] { return window().getName() == "Corvane KR-404 - Left rig"; })) << window().getName();

    // The menu shows the units the last look found; the program keeps looking meanwhile.
    ASSERT_TRUE (waitFor ([this]
    {
        const auto items = openMenu ("Device");
        dismissMenus();
        return items == juce::StringArray { "Left rig - KR-404", "Right rig - KR-404" };
    }, 5000));

    ASSERT_TRUE (chooseMenuItem ("Device", "Right rig - KR-404"));
    EXPECT_TRUE (waitFor ([this] { return window().getName() == "Corvane KR-404 - Right rig" && screenAs<KRComponent>() != nullptr; },
                          10000))
        << window().getName();

    // And back to the first, by the menu again.
    ASSERT_TRUE (chooseMenuItem ("Device", "Left rig - KR-404"));
    EXPECT_TRUE (waitFor ([this] { return window().getName() == "Corvane KR-404 - Left rig" && screenAs<KRComponent>() != nullptr; },
                          10000))
        << window().getName();
}

// Page Down looks for units on a thread of its own. When that look hangs in the HID layer
// the window keeps answering; the look is given up in time and its thread let go, never
// stopped by force (which ends the process), and it ends once the layer returns.
TEST_F (HangingLook, AUnitKeyWhoseLookForUnitsHangsNeitherFreezesNorKillsTheProgram)
{
    hid::setTestBackend (&backend);
    startProgram();
    ASSERT_TRUE (waitFor ([this] { return idleText() == waitingText; }));

    // A click in the window, then the key.
    click (*screen());
    press (juce::KeyPress (juce::KeyPress::pageDownKey));
    ASSERT_TRUE (waitFor ([&] { return backend.isHanging(); }));

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE (openMenu ("Help").isEmpty()) << i;
        dismissMenus();
        MouseDriver::pump (1000);
    }

    backend.release();
    EXPECT_TRUE (waitFor ([] { return ! ThreadStops::releasedThreadsRunning(); }, 5000));
    EXPECT_FALSE (openMenu ("File").isEmpty());
    dismissMenus();

}
