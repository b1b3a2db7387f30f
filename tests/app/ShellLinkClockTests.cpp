// The shell's waits on the unit are measured on the link's clock, the one its reports are
// stamped with: held by the test far from the computer's date (as after the date was set),
// they end when that clock has moved, and only then.
#include "app/ShellFixture.h"

#include "app/UnitWatch.h"
#include "support/RunUntil.h"
#include "support/StandingLinkClock.h"
#include "support/TestTimeScale.h"

#include <vector>

namespace
{
    // Far from any time the computer's own clock could give.
    constexpr juce::int64 dateStepMs = 400LL * 24 * 3600 * 1000;

    class ShellLinkClock : public ShellFixture
    {
    protected:
        void SetUp() override
        {
            ShellFixture::SetUp();
            clock.advance (dateStepMs);
        }

        /** The unit's first report after its link opened comes now. */
        static void firstReportNow() { getUsbReadThread (false)->firstReportTime = LinkClock::nowMs(); }

        StandingLinkClock clock;
    };
}

// The lists of a KR-404 that has just linked get two seconds to come before its editor shows.
TEST_F (ShellLinkClock, TheListsGraceEndsWhenTheLinksClockHasMovedOn)
{
    connect ({ 1 }, false);
    firstReportNow();
    tick();
    EXPECT_EQ (idleText(), "Waiting for connection...");

    clock.advance (1999);
    tick();
    EXPECT_EQ (idleText(), "Waiting for connection...");

    clock.advance (1);
    tick();
    EXPECT_EQ (currentViewName(), "KRComponent");
}

// A window about one unit hears that another took its place only once that one has reported
// for a while: just linked, it may not have said yet which model it is.
TEST_F (ShellLinkClock, AnotherUnitReplacesTheWatchedOneOnceItHasSettledOnTheLinksClock)
{
    connect ({ 1, "A1", "Left" });
    firstReportNow();

    std::vector<UnitWatch::Change> changes;
    UnitWatch watch ([&changes] (UnitWatch::Change change) { changes.push_back (change); });

    // The other unit comes in its place and reports from now on.
    disconnectAll();
    connect ({ 6, "B2", "Right" });
    firstReportNow();

    ASSERT_TRUE (runUntil ([&changes] { return ! changes.empty(); }, TestTimeScale::ms (5000)));
    EXPECT_EQ (changes, std::vector<UnitWatch::Change> { UnitWatch::Change::gone });

    clock.advance (UnitWatch::settleMs);
    ASSERT_TRUE (runUntil ([&changes] { return changes.size() > 1; }, TestTimeScale::ms (5000)));
    EXPECT_EQ (changes, (std::vector<UnitWatch::Change> { UnitWatch::Change::gone, UnitWatch::Change::replaced }));
}
