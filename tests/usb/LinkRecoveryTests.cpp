// The link when the unit says something the program cannot read, or nothing to the link
// opening: the report is refused and the link goes on as it was; an opening left unanswered
// is asked again, then the link is opened afresh. Through simulated units on sockets, every
// report read by the reader's own thread.
#include "LinkFixture.h"

#include "device/FileNames.h"
#include "usb/MirrorAccess.h"

#include <algorithm>
#include <functional>
#include <ostream>

namespace
{
    using Model = SimUnitModel::Model;
    using namespace ReportCodec;

    bool isLinkOpening (const Report& r) { return r[1] == Type::command && r[2] == Command::linkOpen; }

    Report deviceInfo (int linkMode, int model)
    {
        Report r {};
        DeviceInfo info;
        info.linkMode = linkMode;
        info.version = { 1, 0, 3, 20 };
        info.model = model;
        encodeDeviceInfo (r, info);
        return r;
    }

    /** What the program holds of the unit, as the reports write it. */
    struct Picture
    {
        int productType = 0, linkMode = 0, firmwareMajor = 0, instance = 0;
        float progress = 0.0f;
        bool blockReceived = false;
        std::string texts;
        std::vector<int> mirror;
        std::vector<uint8_t> records;

        bool operator== (const Picture&) const = default;
    };

    void PrintTo (const Picture& p, std::ostream* out)
    {
        *out << "model " << p.productType << ", link mode " << p.linkMode << ", firmware " << p.firmwareMajor
             << ", instance " << p.instance << ", progress " << p.progress << ", block " << p.blockReceived
             << ", texts \"" << p.texts << "\"";
    }

    Picture pictureOf (const MainTraitement& c, const USBThreadR& reader)
    {
        Picture p;
        p.productType = c.mProductType.load();
        p.linkMode = c.mLinkMode.load();
        p.firmwareMajor = c.mFirmwareVersion[2].load();
        p.instance = c.mCurrentInstance.load();
        p.progress = reader.getProgress();
        p.blockReceived = reader.blockReceived.load();
        p.texts = (reader.getLastName() + "|" + reader.getCabinetName() + "|" + reader.getCabinetName (0) + "|"
                   + reader.getCabinetName (1)).toStdString();

        for (int i = 0; i < 256; ++i)
            p.mirror.push_back (MirrorAccess::value (i));

        auto add = [&p] (const auto& records)
        {
            for (const auto& record : records)
                p.records.insert (p.records.end(), record.bytes.begin(), record.bytes.end());
        };

        add (c.mKRCabinetSlotsIncoming);
        add (c.mVantaCabinetSlotsIncoming);

        for (const auto& bank : c.mUserImpulseSlotsIncoming)
            add (bank);

        return p;
    }

    /** A report the program cannot read, and what may change by it (nothing when empty). */
    struct OddReport
    {
        const char* what;
        std::function<Report()> build;
        std::function<void (Picture&)> bounded;
    };

    class LinkRecoveryTest : public LinkFixture
    {
    protected:
        static int linkOpenings (const SimUnitServer& unit)
        {
            const auto log = unit.receivedReports();
            return (int) std::count_if (log.begin(), log.end(), isLinkOpening);
        }

        int refusalsLogged() const
        {
            const auto text = programFolder().getChildFile (FileNames::logFileName).loadFileAsString();
            int count = 0;

            for (int at = text.indexOf ("Refused a report from the unit"); at >= 0; at = text.indexOf (at + 1, "Refused a report from the unit"))
                ++count;

            return count;
        }

        /** The unit turns a parameter: once the value is in the mirror, the reader has handled
            all the unit sent before it. */
        static bool markerComesBack (SimUnitServer& unit, int marker, int value)
        {
            Report turned {};
            encodeUnitParameter (turned, marker, value);
            unit.inject (turned);
            return eventually ([&] { return MirrorAccess::value (marker) == value; }, 5000);
        }

        /** Until what the link asked for has come in: settled when nothing but the turned
            parameter changed while it came back. */
        bool settle (SimUnitServer& unit, int marker, std::array<int, 2> markerValues)
        {
            auto& controller = *MainTraitement::getInstance();

            for (int round = 0; round < 100; ++round)
            {
                auto* reader = findUsbReadThread();

                if (reader == nullptr)
                    return false;

                auto before = pictureOf (controller, *reader);
                const int value = markerValues[(size_t) (round % 2)];

                if (! markerComesBack (unit, marker, value))
                    return false;

                before.mirror[(size_t) marker] = value;

                if (pictureOf (controller, *reader) == before)
                    return true;
            }

            return false;
        }

        /** Each report through the linked unit's socket, then the turned parameter behind it. */
        void feedOddReports (SimUnitServer& unit, const std::vector<OddReport>& rows, int marker, std::array<int, 2> markerValues)
        {
            auto& controller = *MainTraitement::getInstance();
            int round = 0;

            for (const auto& row : rows)
            {
                SCOPED_TRACE (row.what);
                auto* reader = findUsbReadThread();
                ASSERT_NE (reader, nullptr);
                auto expected = pictureOf (controller, *reader);

                const int value = markerValues[(size_t) (round++ % 2)];
                unit.inject (row.build());
                ASSERT_TRUE (markerComesBack (unit, marker, value)) << "the reader read nothing after it";

                expected.mirror[(size_t) marker] = value;

                if (row.bounded)
                    row.bounded (expected);

                EXPECT_EQ (pictureOf (controller, *reader), expected);
                EXPECT_TRUE (usbLinkConnected());
            }
        }

        /** The link still carries an edit to the unit and its echo back. */
        void expectLinkWorks (SimUnitServer& unit, int number, int value)
        {
            unit.clearLog();
            findUsbWriteThread()->setParameter (number, value);
            pass();
            EXPECT_TRUE (unit.waitForReport ([=] (const Report& r) { return r[1] == Type::parameter && r[2] == number && r[3] == value; }, 2000));
            unit.withModel ([=] (SimUnitModel& m) { EXPECT_EQ (m.parameters[(size_t) number], value); });
        }
    };
}

TEST_F (LinkRecoveryTest, ReportsTheProgramCannotReadAreRefusedAndTheLinkGoesOn)
{
    std::array<uint8_t, CabinetSlotRecord::size> record {};
    record.fill (9);
    int values[krBlockLength] {};
    std::fill (std::begin (values), std::end (values), 7);

    // The bytes are copied: an initializer list's array ends with the row that wrote it.
    auto raw = [] (std::initializer_list<int> list)
    {
        return [bytes = std::vector<int> (list)]
        {
            Report r {};
            size_t i = 1;

            for (int b : bytes)
                r[i++] = (uint8_t) b;

            return r;
        };
    };

    auto with = [] (std::function<void (Report&)> encode)
    {
        return [encode]
        {
            Report r {};
            encode (r);
            return r;
        };
    };

    const std::vector<OddReport> vantaRows = {
        { "a device information naming model 0", [] { return deviceInfo (2, 0); }, {} },
        { "a device information naming model 2, named but driven by no family", [] { return deviceInfo (2, 2); }, {} },
        { "a device information naming model 5", [] { return deviceInfo (2, 5); }, {} },
        { "a device information naming model 255", [] { return deviceInfo (2, 255); }, {} },
        { "a device information in link mode 0", [] { return deviceInfo (0, 3); }, {} },
        { "a device information in link mode 7", [] { return deviceInfo (7, 3); }, {} },
        { "a device information cut after its type", raw ({ Type::deviceInfo }), {} },
        { "a preset name of slot 200", with ([] (Report& r) { encodeUnitPresetName (r, NameLayout::vanta32Arcade, 200, true, "NOWHERE"); }), {} },
        { "a preset block of slot 250", with ([&] (Report& r) { encodeUnitPresetBlock (r, Family::vanta, 250, 0, values); }), {} },
        { "a cabinet record of slot 32", with ([&] (Report& r) { encodeSlotPiece (r, 0, 32, 0, record.data(), (int) record.size()); }), {} },
        { "a user impulse record of slot 128", with ([&] (Report& r) { encodeSlotPiece (r, 1, 128, 1, record.data(), 96); }), {} },
        { "a record piece past the record's end", raw ({ Type::slotPiece, 0, 5, 9, 0, 1, 2, 3, 4, 5, 6 }), {} },
        { "a progress out of no total", with ([] (Report& r) { encodeState (r, 1, 5, 3, 0); }), {} },
        { "a progress past its total", with ([] (Report& r) { encodeState (r, 1, 5, 9, 4); }),
          [] (Picture& p) { p.progress = 1.0f; } },
        { "a message type the unit never sends", raw ({ 200, 255, 255, 255, 255 }), {} },
    };

    const std::vector<OddReport> krRows = {
        { "a device information naming model 2, named but driven by no family", [] { return deviceInfo (2, 2); }, {} },
        { "a device information naming model 5", [] { return deviceInfo (2, 5); }, {} },
        { "a device information naming model 7", [] { return deviceInfo (2, 7); }, {} },
        { "a device information naming model 0, link mode 0", [] { return deviceInfo (0, 0); }, {} },
        { "a cabinet name of instance 2", with ([] (Report& r) { encodeCabinetNameEvent (r, Family::kr404, 2, "THIRD"); }), {} },
        { "an instance the unit does not have", with ([] (Report& r) { encodeEvent (r, Event::instance, 5); }), {} },
        { "a preset block of part 2", with ([&] (Report& r) { encodeUnitPresetBlock (r, Family::kr404, currentParametersSlot, 2, values); }), {} },
        { "a cabinet record of slot 50", with ([&] (Report& r) { encodeSlotPiece (r, 0, 50, 0, record.data(), (int) record.size()); }), {} },
    };

    struct Family { Model model; int productType; const std::vector<OddReport>* rows; int marker; std::array<int, 2> markerValues; };
    const Family families[] = { { Model::vanta, 3, &vantaRows, 14, { 20, 21 } }, { Model::kr404, 1, &krRows, 5, { 10, 11 } } };

    for (const auto& f : families)
    {
        SCOPED_TRACE (f.productType);
        auto& unit = linkedUnpacedUnit (f.model, f.productType);
        auto& controller = *MainTraitement::getInstance();
        ASSERT_TRUE (eventually ([&] { pass(); return controller.mPresetNamesReceived.load() != 0; }, 10000));
        ASSERT_TRUE (settle (unit, f.marker, f.markerValues)) << "what the link asked for kept coming";

        const int refusalsBefore = refusalsLogged();
        feedOddReports (unit, *f.rows, f.marker, f.markerValues);

        // The unit is still the one it said it was, the link still carries edits, and the
        // refusals took one line of the log.
        EXPECT_EQ (controller.mProductType.load(), f.productType);
        expectLinkWorks (unit, f.marker, f.markerValues[0] + 5);
        EXPECT_EQ (refusalsLogged() - refusalsBefore, 1);

        destroyController();
        units.clear();
    }
}

// A unit still starting up misses the link opening, yet answers whatever comes later.
TEST_F (LinkRecoveryTest, AnUnansweredLinkOpeningIsAskedAgainThenTheLinkIsOpenedAfresh)
{
    struct Case
    {
        const char* label;
        Model model;
        int productType;
        int missedRequests;   // the requests the unit takes without answering
        bool oddAnswer;       // the first opening is answered with a model the program does not know
        int openings;         // link openings the unit receives in all
        bool openedAfresh;
    };

    const Case cases[] = {
        { "Vanta, the first opening missed", Model::vanta, 3, 1, false, 2, false },
        { "Vanta, the first opening answered with model 5", Model::vanta, 3, 1, true, 2, false },
        { "Vanta, both openings missed", Model::vanta, 3, 2, false, 3, true },
        // 04 01 and 04 64 64 go together, then 04 01 again.
        { "KR-404, both openings missed", Model::kr404, 1, 3, false, 3, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto& controller = buildController();
        auto& unit = addUnit (settingsFor (c.model));
        unit.ignoreRequests (c.missedRequests);
        ASSERT_TRUE (link (controller, unit, c.productType));
        auto* firstReader = findUsbReadThread();
        auto* writer = findUsbWriteThread();

        pass();
        ASSERT_TRUE (unit.waitForReport (isLinkOpening, 2000));

        if (c.oddAnswer)
            unit.inject (deviceInfo (2, 5));

        // Unanswered, the opening is asked again.
        ASSERT_TRUE (eventually ([&] { return writer->isCommandPending (Command::linkOpen); }, 5000));
        pass();

        if (c.openedAfresh)
        {
            // Unanswered again, the link is given up, and the watchdog opens it afresh.
            ASSERT_TRUE (eventually ([&] { return controller.mReconnectRequested.load() != 0; }, 5000));
            restart (controller);
            ASSERT_TRUE (usbLinkConnected());
            pass();
        }

        ASSERT_TRUE (eventually ([&] { return controller.mFirmwareVersion[2].load() != 255; }, 5000));
        EXPECT_EQ (controller.mProductType.load(), c.productType);
        EXPECT_EQ (controller.mLinkMode.load(), 2);
        EXPECT_EQ (linkOpenings (unit), c.openings);

        if (! c.openedAfresh)
        {
            EXPECT_EQ (findUsbReadThread(), firstReader);
            EXPECT_EQ (controller.mReconnectRequested.load(), 0);
        }

        // The link goes on to the unit's lists as any other.
        ASSERT_TRUE (eventually ([&] { pass(); return controller.mPresetNamesReceived.load() != 0; }, 10000));

        destroyController();
        units.clear();
    }
}

// The unit in use taken as a model no family drives (a command line naming it, or what an
// older unit on the same serial said): the link still opens, and the unit says what it is.
TEST_F (LinkRecoveryTest, AUnitTakenAsAModelNoFamilyDrivesIsOpenedAsAnyUnitFound)
{
    struct Case { const char* label; Model model; int takenAs; int reported; };

    const Case cases[] = {
        { "a KR-404 taken as model 2", Model::kr404, 2, 1 },
        { "a Vanta taken as model 2", Model::vanta, 2, 3 },
        { "an Orrel taken as model 9", Model::orrel, 9, 6 },
        { "a D.X.R. taken as no model", Model::dxr, 0, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto& controller = buildController();
        auto& unit = addUnit (settingsFor (c.model));
        ASSERT_TRUE (link (controller, unit, c.takenAs));

        pass();
        ASSERT_TRUE (unit.waitForReport (isLinkOpening, 2000)) << "no link opening went out";
        ASSERT_TRUE (eventually ([&] { pass(); return controller.mLinkMode.load() == 2; }, 5000));
        EXPECT_EQ (controller.mProductType.load(), c.reported);
        ASSERT_TRUE (eventually ([&] { pass(); return controller.mPresetNamesReceived.load() != 0; }, 10000));

        destroyController();
        units.clear();
    }
}
