/*
 * Checks what a simulated unit receives while the link opens, and how its reports are
 * acknowledged. The writer sends when a test calls pass(), whereas answers come back through the
 * reader on its own time, so each test alternates passes with waits on controller or mirror state.
 * The handshake test runs once per table row: one pass for the opening, a wait for the device
 * information, then one pass for the requests that follow from it. The remaining tests start from
 * an opened link, clear the unit's log and look at what a single pass adds.
 */
#include "LinkFixture.h"

#include "usb/MirrorAccess.h"

#include <algorithm>

namespace
{
    using Model = SimUnitModel::Model;

    struct HandshakeCase
    {
        const char* label;
        Model model;
        int productType;
        int linkMode;
        // Messages are written from report byte 1 on, as byte 0 is skipped in the comparison: { 4,
        // 8, 7 } is checked against bytes 1, 2 and 3, and later bytes are not compared.
        std::vector<std::vector<int>> atOpen;      // the first pass
        std::vector<std::vector<int>> afterInfo;   // the pass after the device information
        // Compared only in rows whose linkMode is 1.
        int acknowledgementsInUpdateMode;          // of the device information, the unit's only message
    };

    void PrintTo (const HandshakeCase& c, std::ostream* os) { *os << c.label; }


    const HandshakeCase handshakeCases[] = {
        { "KR404Normal", Model::kr404, 1, 2, { { 4, 1 }, { 4, 100, 100 } },
          { { 4, 8, 7 }, { 4, 9 }, { 4, 10 }, { 4, 11 }, { 4, 22 }, { 4, 23 }, { 4, 24 } }, 0 },
        { "OrrelNormal", Model::orrel, 6, 2, { { 4, 1 }, { 4, 100, 100 } },
          { { 4, 8, 7 }, { 4, 9 }, { 4, 10 }, { 4, 11 }, { 4, 22 }, { 4, 23 }, { 4, 24 } }, 0 },
        { "VantaNormal", Model::vanta, 3, 2, { { 4, 1 } }, { { 4, 8, 7 }, { 4, 9 }, { 4, 10 }, { 4, 11 } }, 1 },
        { "DXRNormal", Model::dxr, 4, 2, { { 4, 1 } }, { { 4, 8, 7 }, { 4, 9 }, { 4, 10 }, { 4, 11 } }, 1 },
        // Update mode: no requests; the KR-404 does not acknowledge the device information.
        { "KR404UpdateMode", Model::kr404, 1, 1, { { 4, 1 }, { 4, 100, 100 } }, {}, 0 },
        { "VantaUpdateMode", Model::vanta, 3, 1, { { 4, 1 } }, {}, 1 },
    };

    class HandshakeTest : public LinkFixture, public ::testing::WithParamInterface<HandshakeCase> {};

    bool isAck (const ReportCodec::Report& r) { return ReportCodec::isAcknowledgement (r); }

    /** Compares the unit's log without acknowledgements: an answer can come back and
        be acknowledged within the very pass that asked for it. */
    void expectLog (const SimUnitServer& unit, const std::vector<std::vector<int>>& expected)
    {
        auto log = LinkFixture::settledLog (unit, expected.size());
        log.erase (std::remove_if (log.begin(), log.end(), isAck), log.end());
        // Stops here on a different count, so the loop below cannot index past the log.
        ASSERT_EQ (log.size(), expected.size()) << LinkFixture::describe (log);

        for (size_t i = 0; i < expected.size(); ++i)
            for (size_t k = 0; k < expected[i].size(); ++k)
                EXPECT_EQ ((int) log[i][k + 1], expected[i][k]) << "report " << i << "\n" << LinkFixture::describe (log);
    }
}

TEST_P (HandshakeTest, UnitSeesTheFamilysOpeningAndRequests)
{
    const auto& c = GetParam();
    auto& controller = buildController();
    auto& unit = addUnit (settingsFor (c.model, c.linkMode));
    ASSERT_TRUE (link (controller, unit, c.productType));

    pass();
    ASSERT_TRUE (unit.waitForReport ([] (const auto& r) { return r[1] == 4 && r[2] == 1; }, 2000));
    // The third version number stays at 255 until a device information has been handled, and the
    // next pass depends on that.
    ASSERT_TRUE (eventually ([&] { return controller.mFirmwareVersion[2].load() != 255; }));
    expectLog (unit, c.atOpen);

    const auto openingLog = unit.receivedReports();
    unit.clearLog();
    pass();
    // An empty list still checks something: nothing but acknowledgements may arrive before the log
    // falls quiet.
    expectLog (unit, c.afterInfo);

    if (c.linkMode == 1)
    {
        // The acknowledgement may go out in the first pass or the second, so both logs are joined
        // before counting.
        auto all = openingLog;
        const auto later = LinkFixture::settledLog (unit, 0);
        all.insert (all.end(), later.begin(), later.end());
        EXPECT_EQ (std::count_if (all.begin(), all.end(), isAck), c.acknowledgementsInUpdateMode);
    }

    EXPECT_EQ (controller.mLinkMode.load(), c.linkMode);
    EXPECT_EQ (controller.mProductType.load(), c.productType);
}

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P (Families, HandshakeTest, ::testing::ValuesIn (handshakeCases),
                          [] (const auto& info) { return std::string (info.param.label); });

using AcknowledgementTest = LinkFixture;

TEST_F (AcknowledgementTest, SeveralUnitReportsBetweenPassesGiveOneAcknowledgement)
{
    auto& controller = buildController();
    auto& unit = addUnit (settingsFor (Model::kr404, 1));
    ASSERT_TRUE (link (controller, unit, 1));
    pass();
    ASSERT_TRUE (eventually ([&] { return controller.mFirmwareVersion[2].load() != 255; }));

    for (int value = 10; value <= 12; ++value)
    {
        ReportCodec::Report r {};
        ReportCodec::encodeUnitParameter (r, 5, value);
        unit.inject (r);
    }

    // 12 is injected last, so seeing it in the mirror means 10 and 11 were handled too, with no
    // pass run in between.
    ASSERT_TRUE (eventually ([] { return MirrorAccess::value (5) == 12; }));
    unit.clearLog();
    pass();

    expectReceived (unit, { { 126, 126, 6 } });
    // The opening adds nothing to this count, since a KR-404 in link mode 1 gets no
    // acknowledgement for its device information.
    unit.withModel ([] (SimUnitModel& m) { EXPECT_EQ (m.acknowledgements, 1); });
}

TEST_F (AcknowledgementTest, EditIsEchoedIntoTheMirrorAndAcknowledged)
{
    auto& controller = buildController();
    auto& unit = addUnit (settingsFor (Model::vanta, 2));
    ASSERT_TRUE (link (controller, unit, 3));
    pass();
    ASSERT_TRUE (eventually ([&] { return controller.mLinkMode.load() == 2; }));

    // Drops the opening's traffic, so the wait below can only match the report of this edit.
    unit.clearLog();
    findUsbWriteThread()->setParameter (14, 99);
    pass();
    ASSERT_TRUE (unit.waitForReport ([] (const auto& r) { return r[1] == 1 && r[2] == 14 && r[3] == 99; }, 1000));
    unit.withModel ([] (SimUnitModel& m) { EXPECT_EQ (m.parameters[14], 99); });
}
