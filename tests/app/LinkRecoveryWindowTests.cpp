// The link in the real window when the unit stumbles: a report the program cannot read, a
// unit that misses the link opening, and the window's title when the cable is pulled.
#include "support/RealWindowFixture.h"

#include "screens/kr/KRComponent.h"
#include "screens/vanta/VantaComponent.h"

#include <algorithm>
#include <vector>

using Model = SimUnitModel::Model;

namespace
{
    const juce::String waitingText ("Waiting for connection...");
    const juce::String noUnitTitle ("Corvane Duzude KR404");

    bool isLinkOpening (const ReportCodec::Report& r)
    {
        return r[1] == ReportCodec::Type::command && r[2] == ReportCodec::Command::linkOpen;
    }

    int acknowledgementsOf (SimUnitServer& unit)
    {
        int count = 0;
        unit.withModel ([&count] (SimUnitModel& m) { count = m.acknowledgements; });
        return count;
    }

    using LinkRecoveryWindow = RealWindowFixture;
}

namespace
{
    struct OddReports
    {
        Model model;
        const char* title;
        std::vector<int> models; // each named in turn by a device information, then a replug
    };

    void PrintTo (const OddReports& c, std::ostream* out) { *out << c.title; }

    class OddDeviceReport : public RealWindowFixture,
                            public ::testing::WithParamInterface<OddReports>
    {
    protected:
        bool editorShown() const { return screenAs<KRComponent>() != nullptr || screenAs<VantaComponent>() != nullptr; }
    };
}

// Model 2 has a name but no screens; 0, 5 and 255 name nothing; neither drives the unit.
TEST_P (OddDeviceReport, NeitherDropsTheUnitNorKeepsItFromLinkingAgain)
{
    const auto& c = GetParam();
    auto& unit = addUnit (c.model, [] (SimUnitModel::Settings& s) { s.name = "Rig"; });
    startProgram();
    ASSERT_TRUE (waitFor ([&] { return editorShown() && window().getName() == c.title; }, 20000)) << window().getName();

    for (const int model : c.models)
    {
        SCOPED_TRACE (model);
        ReportCodec::Report odd {}, beat {};
        ReportCodec::DeviceInfo info;
        info.linkMode = 2;
        info.version = { 1, 0, 3, 20 };
        info.model = model;
        ReportCodec::encodeDeviceInfo (odd, info);
        ReportCodec::encodeHeartbeat (beat);

        // The unit hears from the program after the odd report: the program still reads it,
        // and still takes it for what it was.
        const int acknowledged = acknowledgementsOf (unit);
        unit.inject (odd);
        unit.inject (beat);
        ASSERT_TRUE (waitFor ([&] { return acknowledgementsOf (unit) > acknowledged; })) << "nothing read after the odd report";
        EXPECT_TRUE (editorShown()) << idleText();
        EXPECT_EQ (window().getName(), c.title);

        // Pulled and plugged back, it links again.
        pull (unit);
        ASSERT_TRUE (waitFor ([this] { return idleText() == waitingText; }, 10000)) << idleText();
        ASSERT_TRUE (plugBack (unit));
        EXPECT_TRUE (waitFor ([&] { return editorShown() && window().getName() == c.title; }, 20000))
            << idleText() << " / " << window().getName();
    }
}

INSTANTIATE_TEST_SUITE_P (Units, OddDeviceReport,
                          ::testing::Values (OddReports { Model::kr404, "Corvane KR-404 - Rig", { 2, 255 } },
                                             OddReports { Model::vanta, "Corvane Vanta - Rig", { 2, 5, 0 } }),
                          [] (const auto& info) { return std::string (info.param.model == Model::vanta ? "Vanta" : "KR404"); });

namespace
{
    struct MissedOpening
    {
        const char* label;
        Model model;
        int missedRequests;
    };

    void PrintTo (const MissedOpening& c, std::ostream* out) { *out << c.label; }

    class MissedLinkOpening : public RealWindowFixture,
                              public ::testing::WithParamInterface<MissedOpening>
    {
    };
}

// A unit still starting up takes the program's first requests without answering them,
// then answers all the rest; it gets its screen all the same.
TEST_P (MissedLinkOpening, TheUnitIsAskedAgainAndGetsItsScreen)
{
    const auto& c = GetParam();
    auto& unit = addUnit (c.model);
    unit.ignoreRequests (c.missedRequests);
    startProgram();

    EXPECT_TRUE (waitForLinkedScreen()) << idleText();
    const auto log = unit.receivedReports();
    EXPECT_GE (std::count_if (log.begin(), log.end(), isLinkOpening), 2);
}

INSTANTIATE_TEST_SUITE_P (Units, MissedLinkOpening,
                          ::testing::Values (MissedOpening { "the Vanta missing its first request", Model::vanta, 1 },
                                             // 04 01 and 04 64 64, then the opening asked again
                                             MissedOpening { "the KR-404 missing three requests", Model::kr404, 3 }),
                          [] (const auto& info) { return std::string (info.param.model == Model::vanta ? "Vanta" : "KR404"); });

// The window stops naming a pulled unit with the idle view that says it is waiting, not once
// the program has given the unit up after its retries.
TEST_F (LinkRecoveryWindow, TheTitleStopsNamingAPulledUnitWithTheIdleView)
{
    auto& unit = addUnit (Model::kr404, [] (SimUnitModel::Settings& s) { s.name = "Stage Rig"; });
    startProgram();
    ASSERT_NE (waitForScreen<KRComponent>(), nullptr) << idleText();
    ASSERT_TRUE (waitFor ([this] { return window().getName() == "Corvane KR-404 - Stage Rig"; })) << window().getName();

    pull (unit);
    ASSERT_TRUE (waitFor ([this] { return idleText() == waitingText; }, 10000)) << idleText();

    bool unitStillSought = false;
    ASSERT_TRUE (waitFor ([&]
    {
        if (window().getName() != noUnitTitle)
            return false;

        // Both the idle view and the title: the program still tries the unit it lost.
        unitStillSought = MainTraitement::getInstance()->mProductType.load() != 0 && idleText() == waitingText;
        return true;
    }, 10000)) << window().getName();
    EXPECT_TRUE (unitStillSought) << "the title named the pulled unit until the program had given it up";

    ASSERT_TRUE (plugBack (unit));
    EXPECT_TRUE (waitFor ([this] { return window().getName() == "Corvane KR-404 - Stage Rig" && screenAs<KRComponent>() != nullptr; },
                          15000))
        << window().getName();
}
