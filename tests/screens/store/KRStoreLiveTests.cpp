// The KR-404 store screen against a simulated unit behind a socket and the web stand-in:
// what the unit receives when the store opens, from the mini editor's knobs on either
// instance, from a previewed cabinet and when the store is left.
#include "support/PresetLinkFixture.h"
#include "support/StandInLinkFixture.h"

#include "device/MainTraitement.h"
#include "screens/store/KRVendoryComponent.h"
#include "screens/store/StoreLayout.h"
#include "web/StoreSession.h"

#include "StandInStore.h"

#include <algorithm>
#include <tuple>

namespace
{
    // Type, byte 2, byte 3, sorted: the writer's mailboxes send by number and code, not in the
    // order the screen queued them; a repeat would still show.
    using Wire = std::vector<std::tuple<int, int, int>>;
    constexpr int P = ReportCodec::Type::parameter, C = ReportCodec::Type::command;

    /** A linked KR-404, the stand-in behind the store addresses, a logged-in account and the
        store mode on, as the opening leaves them. */
    class KRStoreLive : public StandInLinkFixture<PresetLinkFixture>
    {
    protected:
        void SetUp() override
        {
            StandInLinkFixture::SetUp();
            gStoreLoggedIn = 1;
            gInternetReachable = 1;
            StoreFamilyLists::get (true) = {};
        }

        void TearDown() override
        {
            screen.reset();
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
            StandInLinkFixture::TearDown();
            gStoreLoggedIn = 0;
            gInternetReachable = 0;
            StoreFamilyLists::get (true) = {};
        }

        /** The unit linked with instance `instance` current at the unit and in the controller; the store mode
            entered and the unit's log cleared before the screen is built. */
        SimUnitServer& storeUnit (int instance)
        {
            pointControllerAtStandIn();
            auto& unit = linkedUnit (SimUnitModel::Model::kr404, 1, [instance] (SimUnitModel& m) { m.currentInstance = instance; });
            auto& controller = *MainTraitement::getInstance();
            controller.mShowWelcomeVendory = 0;
            controller.mReconnectRequested = 0;
            controller.mCurrentInstance = instance;
            controller.setVendoryMode (1);
            EXPECT_TRUE (pumpUntil ([&] { return storeModeAtUnit (unit) == 1; }, 5000));
            settledLog (unit, 0);
            unit.clearLog();
            return unit;
        }

        void openScreen()
        {
            screen = std::make_unique<KRVendoryComponent>();
            screen->stopTimer (0);
        }

        /** Parameters and commands the unit received, in order, once nothing more arrives. */
        static Wire received (SimUnitServer& unit, size_t atLeast)
        {
            const auto hostReports = [&]
            {
                Wire wire;

                for (const auto& r : unit.receivedReports())
                    if (r[1] == P || r[1] == C)
                        wire.emplace_back (r[1], r[2], r[3]);

                return wire;
            };

            pumpUntil ([&] { return hostReports().size() >= atLeast; }, 2000);
            settledLog (unit, 0);
            auto wire = hostReports();
            std::sort (wire.begin(), wire.end());
            return wire;
        }

        static int storeModeAtUnit (SimUnitServer& unit)
        {
            int mode = -1;
            unit.withModel ([&] (SimUnitModel& m) { mode = m.storeMode; });
            return mode;
        }

        int previewRequests (const juce::String& name) const
        {
            const auto target = "GET /veldmark_data/rmp/rmp_preview_cabinets/" + juce::URL::addEscapeChars (name, false) + ".vkcab";
            int n = 0;

            for (const auto& line : standIn->getRequestLog())
                n += line.startsWith (target) ? 1 : 0;

            return n;
        }

        std::unique_ptr<KRVendoryComponent> screen;
    };

    VendoryItem storeCabinet (int id, const char* name)
    {
        VendoryItem i;
        i.id = id;
        i.name = name;
        i.price = 9.99f;
        return i;
    }
}

TEST_F (KRStoreLive, OpeningAsksTheUnitForItsSetUpOnce)
{
    auto& unit = storeUnit (0);
    openScreen();

    // Both instances, the names and the levels; nothing else and no parameter.
    const Wire expected { { C, 10, 0 }, { C, 11, 0 }, { C, 22, 0 }, { C, 23, 0 }, { C, 24, 0 }, { C, 26, 0 } };
    auto wire = received (unit, expected.size());

    for (auto& [type, code, argument] : wire)
        argument = 0;   // one-byte messages: the byte after the code is padding

    EXPECT_EQ (wire, expected);
}

TEST_F (KRStoreLive, MiniEditorKnobsReachTheScreensInstance)
{
    struct Case
    {
        const char* label;
        int instance;
        const char* knob;
        bool shift;
        double value;
        Wire expected;
    };

    // Percent knobs go through the send table; 35 and 36 name their instance explicitly and,
    // with Shift, reach the other one as well.
    const Case cases[] = {
        { "distance on A",          0, "Distance Slider", false, 50,  { { P, 11, 64 } } },
        { "distance on B",          1, "Distance Slider", false, 50,  { { P, 50, 64 } } },
        { "tilmix on B",            1, "Tilmix Slider",   false, 100, { { P, 53, 100 } } },
        { "output on B",            1, "output volume",   false, -10, { { P, 75, 85 } } },
        { "output on A with Shift", 0, "output volume",   true,  -10, { { P, 36, 85 }, { P, 75, 85 } } },
        { "output on B with Shift", 1, "output volume",   true,  -20, { { P, 75, 75 }, { P, 36, 75 } } },
        { "input on B with Shift",  1, "input volume",    true,  5,   { { P, 74, 100 }, { P, 35, 100 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto& unit = storeUnit (c.instance);
        openScreen();
        received (unit, 6);
        unit.clearLog();

        auto* knob = dynamic_cast<juce::Slider*> (screen->findChild (c.knob));
        ASSERT_NE (knob, nullptr);

        if (c.shift)
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);

        knob->setValue (c.value, juce::sendNotificationSync);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        auto expected = c.expected;
        std::sort (expected.begin(), expected.end());
        EXPECT_EQ (received (unit, expected.size()), expected);

        screen.reset();
        destroyController();
        units.clear();
    }
}

TEST_F (KRStoreLive, APreviewPlaysFromTheKRPreviewSlotAndLeavingOnlySwitchesTheStoreOff)
{
    ASSERT_TRUE (StandInStore::addPreviewCabinet (webRoot(), "Green 4x12"));
    auto& unit = storeUnit (1);
    std::vector<std::array<uint8_t, SimUnitModel::cabinetRecordSize>> slotsBefore;
    unit.withModel ([&] (SimUnitModel& m) { slotsBefore = m.cabinetSlots; });
    openScreen();
    received (unit, 6);

    const auto landed = [&]
    {
        int count = 0;
        unit.withModel ([&] (SimUnitModel& m) { count = m.landedCount; });
        return count;
    };

    // The row's download: one request, the image into (6, 0), no cabinet slot touched.
    const auto cabinet = storeCabinet (41, "Green 4x12");
    screen->startPreviewDownload (cabinet);
    ASSERT_TRUE (pumpUntil ([&] { return landed() == 1 && screen->isPreviewCabinet (cabinet); }, 15000));
    EXPECT_EQ (previewRequests ("Green 4x12"), 1);

    unit.withModel ([&] (SimUnitModel& m)
    {
        EXPECT_EQ (m.landed.destinationA, 6);
        EXPECT_EQ (m.landed.destinationB, 0);
        EXPECT_EQ (m.auditionName, "Green 4x12");
        EXPECT_TRUE (m.cabinetSlots == slotsBefore) << "no slot of the unit is touched";
    });

    EXPECT_EQ (screen->mCabPreviewLabel->isVisible(), true);
    EXPECT_TRUE (screen->mCabPreviewLabel->getText().startsWith ("Green 4x12 : "));

    // The same cabinet again: nothing downloaded, nothing sent.
    screen->startPreviewDownload (cabinet);
    pumpUntil ([] { return false; }, 100);
    EXPECT_EQ (previewRequests ("Green 4x12"), 1);
    EXPECT_EQ (landed(), 1);

    // Leaving: the store mode off at the unit, and nothing else.
    settledLog (unit, 0);
    unit.clearLog();
    screen->buttonClicked (screen->mVendoryButton.get());
    EXPECT_EQ (received (unit, 1), (Wire { { C, 25, 0 } }));
    EXPECT_EQ (storeModeAtUnit (unit), 0);
    EXPECT_EQ (MainTraitement::getInstance()->mStoreModeOn.load(), 0);
}
