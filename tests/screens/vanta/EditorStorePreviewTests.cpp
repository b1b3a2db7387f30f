#include "support/StandInLinkFixture.h"

#include "device/CabinetInfo.h"
#include "device/MainTraitement.h"
#include "screens/vanta/CabinetLoading.h"

#include "StandInStore.h"

namespace
{
    /** A linked Vanta and the web stand-in behind the controller's store addresses. */
    class EditorStorePreview : public StandInLinkFixture<LinkFixture>
    {
    protected:
        // Counts over the whole request log, so the result is a running total: a second download
        // would make it 2. The name's space is matched in its encoded form, %20.
        int previewRequests() const
        {
            int n = 0;

            for (const auto& line : standIn->getRequestLog())
                n += line.contains ("GET /veldmark_data/rmp/rmp_preview_cabinets/Green%204x12.vkcab") ? 1 : 0;

            return n;
        }
    };
}

TEST_F (EditorStorePreview, AStoreCabinetIsDownloadedOnceAndPlayedFromTheUnitsPreviewSlot)
{
    ASSERT_TRUE (StandInStore::addPreviewCabinet (webRoot(), "Green 4x12"));
    auto& unit = unitOnStandIn (SimUnitModel::Model::vanta, 3);
    // A fatal failure inside a helper ends only that helper, so the test has to stop here itself
    // before it uses the unit.
    ASSERT_FALSE (HasFailure());
    auto& controller = *MainTraitement::getInstance();

    CabinetInfo entry;
    entry.name = "Green 4x12";
    entry.flag = 1;
    entry.source = CabinetInfo::sourceOnline;
    controller.mCabinetInfos[0] = entry;

    // Starts at 0 so that the 7 expected after the load can only have been written through the
    // editor.
    int simulationMode = 0;
    juce::StringArray waitTexts;
    std::vector<std::pair<int, int>> sent;
    CabinetLoading::Editor editor { .peekParameter = [] (int) { return 0; },
                                    .sendParameter = [&] (int n, int v) { sent.emplace_back (n, v); },
                                    .showWaitText = [&] (const juce::String& text) { waitTexts.add (text); },
                                    .simulationMode = simulationMode,
                                    .afterComputerCabinet = {} };

    // The count is copied out inside withModel and is never reset here, so the first load waits
    // for 1 and the second for 2.
    const auto landed = [&]
    {
        int count = 0;
        unit.withModel ([&] (SimUnitModel& m) { count = m.landedCount; });
        return count;
    };

    // First pick: downloaded, then sent into the preview slot.
    ASSERT_TRUE (CabinetLoading::load (entry, editor));
    EXPECT_EQ (simulationMode, 7);
    EXPECT_EQ (waitTexts.joinIntoString ("|"), "Connecting to server...");
    ASSERT_TRUE (runUntil ([&] { return landed() == 1; }, 15000));
    EXPECT_EQ (previewRequests(), 1);
    unit.withModel ([] (SimUnitModel& m) { EXPECT_EQ (m.landed.destinationA, 7); EXPECT_EQ (m.landed.destinationB, 0); });

    // Picked again: played from memory, no second download.
    ASSERT_TRUE (CabinetLoading::load (entry, editor));
    // An index past the end of a StringArray gives an empty string, so a missing second text fails
    // this comparison and does not crash.
    EXPECT_EQ (waitTexts[1], "Loading cabinet...");
    ASSERT_TRUE (runUntil ([&] { return landed() == 2; }, 15000));
    EXPECT_EQ (previewRequests(), 1);
}

// A preview whose download failed: the editor plays again what played before it, or else the
// unit's own slot, and says so; a cabinet picked since the preview stays as it is.
TEST (EditorPreviewFallback, PutsBackWhatPlayedBeforeUnlessAnotherCabinetWasPicked)
{
    const auto cabinet = [] (const char* name, int source)
    {
        CabinetInfo info;
        info.name = name;
        info.flag = 1;
        info.source = source;
        return info;
    };

    const auto preview = cabinet ("Green 4x12", CabinetInfo::sourceOnline);
    const auto before = cabinet ("Old 2x12", CabinetInfo::sourceComputer);
    const auto picked = cabinet ("Picked 1x12", CabinetInfo::sourceUnit);

    // An empty played means that no cabinet may be played; told also decides whether the wait
    // label must be hidden.
    struct Case { const char* what; CabinetInfo shown, playedBefore; const char* played; bool unitSlot, told; };
    const Case cases[] = {
        { "something played before", preview, before, "Old 2x12", false, true },
        { "nothing played before", preview, {}, "", true, true },
        { "another cabinet picked since", picked, before, "", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A copy, because the call may overwrite the shown cabinet while the table's rows are
        // const.
        auto shown = c.shown;
        int simulationMode = 7, refreshes = 0;
        juce::String played, told;
        std::vector<std::pair<int, int>> sent;
        juce::Label wait;
        wait.setVisible (true);

        CabinetLoading::previewDownloadFailed ({ shown, c.playedBefore, &wait, simulationMode,
                                                 [&] (int n, int v) { sent.emplace_back (n, v); },
                                                 [&] (const CabinetInfo& entry) { played = entry.name; },
                                                 [&] { ++refreshes; },
                                                 [&] (const juce::String& text) { told = text; } });

        EXPECT_EQ (played, juce::String (c.played));
        // The shown cabinet changes only when one is played again: the first row ends on "Old
        // 2x12", the second keeps "Green 4x12" and the third "Picked 1x12".
        EXPECT_EQ (shown.name, juce::String (c.played).isNotEmpty() ? c.played : c.shown.name);
        // One pair, number 7 with value 0, is expected in the second row alone; the other rows
        // must send nothing and leave the mode at 7.
        const std::vector<std::pair<int, int>> unitSlot { { 7, 0 } };
        EXPECT_EQ (sent, c.unitSlot ? unitSlot : decltype (sent) {});
        EXPECT_EQ (simulationMode, c.unitSlot ? 0 : 7);
        EXPECT_EQ (refreshes, c.unitSlot ? 1 : 0);
        EXPECT_EQ (wait.isVisible(), ! c.told);
        EXPECT_EQ (told.contains ("The preview of Green 4x12 could not be downloaded."), c.told) << told;
    }
}
