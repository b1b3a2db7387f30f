// The link as a user meets it in the real window: the cable pulled with the editor shown
// and plugged back, two units and the Device menu, and the unit keys while the look for
// units hangs in the HID layer. The window answers throughout.
#include "support/RealWindowFixture.h"
#include "support/StandingLinkClock.h"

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

        {
            // The link's clock stands still: no silence can end the link, only the read that
            // ends with the cable. How long that takes is printed by the stall benchmark.
            StandingLinkClock clock;
            pull (unit);
            ASSERT_TRUE (waitFor ([this] { return idleText() == waitingText; }, 5000));
        }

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

    // No thread of before is still on its way out: the one let go below is this look's.
    ASSERT_TRUE (waitFor ([] { return ! ThreadStops::releasedThreadsRunning(); }, 10000));

    // A click in the window, then the key.
    click (*screen());
    press (juce::KeyPress (juce::KeyPress::pageDownKey));
    ASSERT_TRUE (waitFor ([&] { return backend.isHanging(); }));

    // The window answers until the look is given up and its thread let go, still hanging.
    int menusOpened = 0;
    EXPECT_TRUE (waitFor ([&]
    {
        EXPECT_FALSE (openMenu ("Help").isEmpty()) << menusOpened;
        dismissMenus();
        ++menusOpened;
        return ThreadStops::releasedThreadsRunning();
    }, 15000)) << "the hanging look is never given up";
    EXPECT_TRUE (backend.isHanging());

    backend.release();
    EXPECT_TRUE (waitFor ([] { return ! ThreadStops::releasedThreadsRunning(); }, 5000));
    EXPECT_FALSE (openMenu ("File").isEmpty());
    dismissMenus();
}
