// The simulated Vanta-family unit as the real window shows it: meters that move with the
// clip LEDs dark at a normal level, and factory cabinets that read their own kind and size.
#include "screens/vanta/VantaWindowFixture.h"

#include "screens/vanta/VantaImpulseManager.h"
#include "ui/CorvaneVUMeter.h"

#include <set>

namespace
{
    class SimulatedVanta : public VantaWindow
    {
    protected:
        /** The editor's meters in the order it builds them: the two input meters, then the two output meters. */
        static std::vector<CorvaneVUMeter*> meters (VantaComponent& editor)
        {
            std::vector<CorvaneVUMeter*> found;

            for (auto* child : editor.getChildren())
                if (auto* meter = dynamic_cast<CorvaneVUMeter*> (child))
                    found.push_back (meter);

            return found;
        }

        static bool clipLit (const CorvaneVUMeter& meter)
        {
            const auto* led = meter.getLed (0);
            return led != nullptr && led->isVisible();
        }
    };
}

TEST_F (SimulatedVanta, MetersMoveWithTheClipLedsDarkAtANormalLevel)
{
    auto& unit = addVanta();
    unit.setMeterPeriodMs (50);
    startProgram();
    auto* editor = waitForScreen<VantaComponent>();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (waitForLinkedScreen());

    const auto all = meters (*editor);
    ASSERT_EQ (all.size(), 4u);
    auto* input = all[0];
    auto* output = all[2];

    std::set<int> inputLevels, outputLevels;
    int clipsSeen = 0;

    // Watched until both meters have shown three levels; no clip LED lights meanwhile.
    EXPECT_TRUE (waitFor ([&]
    {
        inputLevels.insert (input->getDisplayedLevel());
        outputLevels.insert (output->getDisplayedLevel());

        for (auto* meter : all)
            clipsSeen += clipLit (*meter) ? 1 : 0;

        return inputLevels.size() >= 3 && outputLevels.size() >= 3;
    }, 10000)) << inputLevels.size() << " input and " << outputLevels.size() << " output levels";
    EXPECT_EQ (clipsSeen, 0);

    // A clip the unit reports does light its own meter's LED, and only that one.
    unit.setMeterPeriodMs (0);
    ASSERT_TRUE (MouseDriver::letTicksPass (VantaComponent::timerPeriodMs, 3)); // what was on its way is shown
    unit.reportLevels (200, 120, false, true);
    EXPECT_TRUE (waitFor ([&] { return clipLit (*output); }));
    EXPECT_FALSE (clipLit (*input));
}

TEST_F (SimulatedVanta, FactoryCabinetsReadTheirOwnKindAndSize)
{
    addVanta (Model::dxr, 0, 5);
    startProgram();
    ASSERT_NE (waitForScreen<VantaComponent>(), nullptr);
    ASSERT_TRUE (chooseMenuItem ("Managers", "Memory manager"));
    auto* manager = waitForScreen<VantaImpulseManager>();
    ASSERT_NE (manager, nullptr);

    const auto& rows = manager->mDeviceList.mRows;
    // The unit's 32 slots: the foreign cabinet at slot 5 pushes the last factory one out.
    ASSERT_TRUE (waitFor ([&] { return rows.size() >= factoryNames().size(); }, 15000)) << rows.size();

    struct Case { const char* name; const char* category; const char* size; };
    const Case cases[] = {
        { "1x12 Open Alnico",         "Guitar", "1x12" },
        { "4x12 Closed V30",          "Guitar", "4x12" },
        { "1x18 Closed Sub Bass",     "Bass",   "1x18" },
        { "8x10 Closed Bass Fridge",  "Bass",   "8x10" },
        { "4x6 Closed Micro",         "Guitar", "4x6" },
        { "1x15 Closed Bass Classic", "Bass",   "1x15" },
        { "FOREIGN",                  "Guitar", " -- " },
    };

    for (const auto& c : cases)
    {
        const auto* row = std::find_if (rows.begin(), rows.end(), [&] (const auto& r) { return r.name == c.name; });
        ASSERT_NE (row, rows.end()) << c.name;
        EXPECT_EQ (row->category, c.category) << c.name;
        EXPECT_EQ (row->sizeName, c.size) << c.name;
    }
}
