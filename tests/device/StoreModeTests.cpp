#include "support/StandInLinkFixture.h"

#include "device/FileNames.h"
#include "device/ParameterMirror.h"
#include "files/FilterThread.h"
#include "support/LogCapture.h"
#include "support/RecordingNotifier.h"
#include "web/StoreSession.h"

#include "StandInStore.h"

namespace
{
    // Expected byte counts of the preview image that lands on each model. The preview test
    // compares them with the landed bytes, so a change of image layout has to be followed here.
    constexpr size_t vantaPositionImage = 12184;
    constexpr size_t krPositionImage = 71976;

    /** A linked unit and the web stand-in behind the controller's store addresses. */
    class StoreModeTest : public StandInLinkFixture<LinkFixture>
    {
    protected:
        // The reachability flag is a global that outlives the fixture, and the catalogue test sets
        // it to 1. It goes back to 0 after the base tear-down so that the next test starts
        // offline.
        void TearDown() override
        {
            StandInLinkFixture::TearDown();
            gInternetReachable = 0;
        }

        // Looks the instance up on each call instead of keeping a reference, since some tests
        // destroy the controller and build another halfway through.
        static MainTraitement& controller() { return *MainTraitement::getInstance(); }

        // Runs the message loop for a fixed time, with no condition to wait for. It serves checks
        // that something did not happen: an unwanted message gets time to arrive before the test
        // looks.
        static void settle (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

        // Reads inside withModel and hands out a copy, so no reference into the model leaves the
        // callback. T must be default constructible and assignable, and callers have to name it,
        // because it cannot be deduced from a lambda through std::function.
        template <typename T>
        static T fromUnit (SimUnitServer& unit, std::function<T (SimUnitModel&)> read)
        {
            T value {};
            unit.withModel ([&] (SimUnitModel& m) { value = read (m); });
            return value;
        }

        // Belongs to the fixture, so each test starts with a fresh one. The damaged preview test
        // counts its texts.
        RecordingNotifier notifier;
    };
}

TEST_F (StoreModeTest, VantaEntrySetsTheNeutralSoundAndLeavingRestoresTheUnit)
{
    for (const bool arcade : { false, true })
    {
        SCOPED_TRACE (arcade ? "arcade preset" : "simulation preset");
        // Pairs of parameter number and value. The first four differ from what entry sets (7 goes
        // from 2 to 7, 25 and 17 from 1 to 0, 6 from 0 to 1), so the wait after entry cannot
        // succeed before the change. Parameter 34 starts at 1 in the arcade pass and at 0 in the
        // other.
        const std::pair<int, int> before[] = { { 7, 2 }, { 25, 1 }, { 17, 1 }, { 6, 0 }, { 34, arcade ? 1 : 0 } };

        // The unit holds the values when the link opens and reports them into the mirror.
        auto& unit = unitOnStandIn (SimUnitModel::Model::vanta, 3, [&] (SimUnitModel& m)
        {
            for (const auto& [number, value] : before)
                m.parameters[(size_t) number] = value;
        });

        // Asserted before the store opens: the later checks of restored values mean nothing if the
        // mirror did not start from these numbers.
        for (const auto& [number, value] : before)
            ASSERT_EQ (getParameter (number, 0).value, value) << "parameter " << number;

        // Set by hand to agree with parameter 34, and before the entry call, which is when the
        // arcade state matters.
        controller().mPresetIsArcade = arcade ? 1 : 0;
        controller().setVendoryMode (1);
        ASSERT_TRUE (runUntil ([&] { return fromUnit<int> (unit, [] (auto& m) { return m.storeMode; }) == 1; }));
        // The arcade switch is queued before the neutral sound but may share a writer pass with it,
        // which sends by number: all five are waited for.
        ASSERT_TRUE (runUntil ([&] { return fromUnit<bool> (unit, [] (auto& m)
        {
            return m.parameters[6] == 1 && m.parameters[7] == 7 && m.parameters[17] == 0 && m.parameters[25] == 0
                   && m.parameters[34] == 0;
        }); })) << "arcade switched off too";

        // Entering asks a Vanta for the set-up once; the KR test below expects no such request.
        EXPECT_EQ (fromUnit<int> (unit, [] (auto& m) { return m.storeSetUpRequests; }), 1);

        controller().setVendoryMode (0);
        ASSERT_TRUE (runUntil ([&] { return fromUnit<int> (unit, [] (auto& m) { return m.storeMode; }) == 0; }));
        // The mode flag turning 0 does not prove that the values are back, so they are waited for
        // separately. Parameter 34 must return to the value of this pass: 1 after an arcade
        // preset, 0 otherwise.
        ASSERT_TRUE (runUntil ([&] { return fromUnit<bool> (unit, [arcade] (auto& m)
        {
            return m.parameters[6] == 0 && m.parameters[7] == 2 && m.parameters[17] == 1 && m.parameters[25] == 1
                   && m.parameters[34] == (arcade ? 1 : 0);
        }); })) << "arcade as it was";

        // The second pass needs a link opened from scratch. The controller goes first so that it
        // does not outlive the units it is linked to.
        destroyController();
        units.clear();
    }
}

TEST_F (StoreModeTest, LeavingTheKRStoreSendsStoreModeOffAndTheUnitPutsBackWhatItPlayed)
{
    // Index 46. The test never sends this parameter, so finding its 2 at the end shows that the
    // visit left it alone.
    constexpr int simuModeOfB = 7 + 39;
    auto& unit = unitOnStandIn (SimUnitModel::Model::kr404, 1);
    // Written straight into the model once the link is open, not sent by the controller. These are
    // the values the unit must hold again after the store closes.
    unit.withModel ([] (SimUnitModel& m) { m.parameters[7] = 3; m.parameters[simuModeOfB] = 2; });

    controller().setVendoryMode (1);
    ASSERT_TRUE (runUntil ([&] { return fromUnit<int> (unit, [] (auto& m) { return m.storeMode; }) == 1; }));

    // The store plays its previews on instance A.
    controller().sendParameter (7, 0, 4.0f);
    // Two waits, because the unit and the mirror change at different times. The mirror has to show
    // 4 first, otherwise the later wait for 3 could pass on an old value rather than on the unit's
    // report after leaving.
    ASSERT_TRUE (runUntil ([&] { return fromUnit<int> (unit, [] (auto& m) { return m.parameters[7]; }) == 4; }));
    ASSERT_TRUE (runUntil ([] { return getParameterEntry (7).value == 4; }));

    controller().setVendoryMode (0);
    ASSERT_TRUE (runUntil ([&] { return fromUnit<int> (unit, [] (auto& m) { return m.storeMode; }) == 0; }));

    // The program touches no parameter; the unit restores its own and says so.
    EXPECT_TRUE (runUntil ([] { return getParameterEntry (7).value == 3; })) << getParameterEntry (7).value;
    // Gives a stray write from the controller time to reach the unit before the values are
    // compared for the last time.
    settle (100);
    EXPECT_EQ (controller().mStoreModeEntered.load(), 0);
    unit.withModel ([] (SimUnitModel& m)
    {
        EXPECT_EQ (m.storeSetUpRequests, 0);
        EXPECT_EQ (m.parameters[7], 3);
        EXPECT_EQ (m.parameters[simuModeOfB], 2);
    });
}

TEST_F (StoreModeTest, PreviewLandsInThePreviewSlotOfEachFamily)
{
    struct Case { SimUnitModel::Model model; int productType; int destination; size_t size; };
    const Case cases[] = {
        { SimUnitModel::Model::vanta, 3, 7, vantaPositionImage },
        { SimUnitModel::Model::kr404, 1, 6, krPositionImage },
    };

    ASSERT_TRUE (StandInStore::addPreviewCabinet (webRoot(), "Green 4x12"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.productType);
        // The log would still hold the GET of the first pass, which asks for the same path, and
        // the check below would then pass without a download.
        standIn->clearRequestLog();
        auto& unit = unitOnStandIn (c.model, c.productType);
        // A copy of the slot records before the preview, compared byte for byte once it has
        // landed.
        const auto slotsBefore = fromUnit<std::vector<std::array<uint8_t, SimUnitModel::cabinetRecordSize>>> (
            unit, [] (auto& m) { return m.cabinetSlots; });

        // Store mode and the name in entry 1 come before the download, because a finished preview
        // is taken only if it matches that entry; a later test shows a mismatch being dropped.
        controller().setVendoryMode (1);
        controller().mCabinetInfos[1].name = "Green 4x12";
        controller().startPreviewDownload ("Green 4x12");

        // The longer limit covers the whole path: download, building the image and sending it to
        // the unit.
        ASSERT_TRUE (runUntil ([&] { return fromUnit<int> (unit, [] (auto& m) { return m.landedCount; }) == 1; }, 15000));
        // The log holds the path as requested, so the space in the name appears as %20.
        EXPECT_EQ (standIn->getRequestLog().joinIntoString ("\n").contains (
                       "GET /veldmark_data/rmp/rmp_preview_cabinets/Green%204x12.vkcab"), true)
            << standIn->getRequestLog().joinIntoString ("\n");

        unit.withModel ([&] (SimUnitModel& m)
        {
            EXPECT_EQ (m.landed.destinationA, c.destination);
            EXPECT_EQ (m.landed.destinationB, 0);
            EXPECT_EQ (m.landed.bytes.size(), c.size);
            EXPECT_EQ (m.auditionName, "Green 4x12");
            EXPECT_TRUE (m.cabinetSlots == slotsBefore) << "no slot of the unit is touched";
        });

        EXPECT_EQ (controller().getPreviewCabinetName(), "Green 4x12");
        // Index 4 and number 5 differ, so an index copied into the number would show.
        const auto& mic = controller().mMicrophoneTable.at (MicrophoneTable::previewBlock, 4);
        EXPECT_EQ (mic.number, 5) << "the header's number of microphone 4";
        EXPECT_EQ (mic.name, StandInStore::previewMicrophoneName (4));
        EXPECT_EQ (mic.kind, 3) << "a kind above 3 is taken as 3";

        destroyController();
        units.clear();
    }
}

TEST_F (StoreModeTest, FailedOrDamagedPreviewSendsNothingAndCanBeRetried)
{
    auto& unit = unitOnStandIn (SimUnitModel::Model::vanta, 3);
    controller().setVendoryMode (1);
    controller().mCabinetInfos[1].name = "Green 4x12";
    const auto file = webRoot().getChildFile (StandInStore::previewFolder).getChildFile ("Green 4x12.vkcab");
    // The reference stays good for the whole test, as the controller is not rebuilt in it.
    auto& thread = *controller().mPreviewDownloadThread;

    // Waits for the thread to end, not for success, which each caller checks for itself. The pause
    // afterwards lets the message loop handle whatever the finished download posted.
    auto downloadOnce = [&]
    {
        controller().startPreviewDownload ("Green 4x12");
        EXPECT_TRUE (runUntil ([&] { return ! thread.isThreadRunning(); }, 5000));
        settle (100);
    };

    // 404: nothing sent; the cabinet is not taken for the preview.
    downloadOnce();
    // No cabinet has been added to the web root at this point, which is what makes the server
    // answer 404.
    EXPECT_FALSE (thread.isSuccessful());

    // Truncated by the server: the download fails.
    ASSERT_TRUE (StandInStore::addPreviewCabinet (webRoot(), "Green 4x12"));
    // The fault is keyed by the encoded request path, not by the file name on disk.
    standIn->setFault ("/veldmark_data/rmp/rmp_preview_cabinets/Green%204x12.vkcab", { WebStandIn::FaultKind::truncated, 0 });
    downloadOnce();
    EXPECT_FALSE (thread.isSuccessful());
    standIn->clearFaults();

    // Whole, but not a package: refused with a message.
    ASSERT_TRUE (file.replaceWithText ("not a package"));
    downloadOnce();
    // Success here means that the transfer completed. The content is judged later, so a damaged
    // package still leaves the thread successful.
    EXPECT_TRUE (thread.isSuccessful());
    // Exactly one text after three attempts: the 404 and the truncated download raised no message.
    ASSERT_EQ (notifier.texts.size(), 1) << notifier.texts.joinIntoString ("|");
    EXPECT_TRUE (notifier.texts[0].contains ("Green 4x12"));

    // Covers the three attempts together, since the count is not reset between them.
    EXPECT_EQ (fromUnit<int> (unit, [] (auto& m) { return m.landedCount; }), 0);
    EXPECT_EQ (controller().getPreviewCabinetName(), "");

    // The same cabinet again, now served whole.
    ASSERT_TRUE (StandInStore::addPreviewCabinet (webRoot(), "Green 4x12"));
    // The name is the one that failed before, so this also shows that a failed attempt is not
    // remembered as the current preview.
    controller().startPreviewDownload ("Green 4x12");
    ASSERT_TRUE (runUntil ([&] { return fromUnit<int> (unit, [] (auto& m) { return m.landedCount; }) == 1; }, 15000));
    EXPECT_EQ (controller().getPreviewCabinetName(), "Green 4x12");
}

TEST_F (StoreModeTest, APreviewGoesOnlyWhereTheStoreOrEditorWantsIt)
{
    ASSERT_TRUE (StandInStore::addPreviewCabinet (webRoot(), "Green 4x12"));

    // KR-404 out of store mode: the image is built and logged, nothing sent.
    {
        auto& unit = unitOnStandIn (SimUnitModel::Model::kr404, 1);
        controller().startPreviewDownload ("Green 4x12");
        ASSERT_TRUE (runUntil ([&] { return ! controller().mPreviewDownloadThread->isThreadRunning(); }));
        settle (100);
        EXPECT_EQ (controller().getPreviewCabinetName(), "") << "not taken: the store is closed";

        // Calls the send directly with device store mode off and an emptied preview. It must
        // report false, and the unit's count must stay at 0.
        controller().setDeviceStoreMode (0);
        controller().mPreviewCabinet = {};
        EXPECT_FALSE (controller().sendPreviewCabinet (controller().mPreviewCabinet, 0, 0));
        EXPECT_EQ (fromUnit<int> (unit, [] (auto& m) { return m.landedCount; }), 0);
        destroyController();
        units.clear();
    }

    // Vanta in the store: a download for another cabinet than the store's preview entry is dropped.
    auto& unit = unitOnStandIn (SimUnitModel::Model::vanta, 3);
    controller().setVendoryMode (1);
    controller().mCabinetInfos[1].name = "Other Cab";
    controller().startPreviewDownload ("Green 4x12");
    ASSERT_TRUE (runUntil ([&] { return ! controller().mPreviewDownloadThread->isThreadRunning(); }));
    // Without this pause the count could be read before a wrongly sent image had time to land.
    settle (100);
    EXPECT_EQ (fromUnit<int> (unit, [] (auto& m) { return m.landedCount; }), 0);
}

TEST_F (StoreModeTest, LeavingWithAStoreCabinetInTheEditorSendsItsPreviewAgainWithoutDownloading)
{
    ASSERT_TRUE (StandInStore::addPreviewCabinet (webRoot(), "Green 4x12"));
    auto& unit = unitOnStandIn (SimUnitModel::Model::vanta, 3);
    controller().setVendoryMode (1);
    controller().mCabinetInfos[1].name = "Green 4x12";
    controller().startPreviewDownload ("Green 4x12");
    ASSERT_TRUE (runUntil ([&] { return fromUnit<int> (unit, [] (auto& m) { return m.landedCount; }) == 1; }, 15000));

    // Entry 0 is the editor's and entry 1 the store's preview. Giving both the same name, with an
    // online source, sets up the case where leaving must send the preview again.
    auto& editor = controller().mCabinetInfos[0];
    editor.name = "Green 4x12";
    editor.flag = 1;
    editor.source = CabinetInfo::sourceOnline;
    // Cleared after the first download, so that an entry found at the end can only come from
    // leaving the store.
    standIn->clearRequestLog();

    controller().setVendoryMode (0);
    // The count is cumulative: 1 from the store's preview, 2 once it is sent again on leaving.
    ASSERT_TRUE (runUntil ([&] { return fromUnit<int> (unit, [] (auto& m) { return m.landedCount; }) == 2; }, 15000));
    EXPECT_EQ (fromUnit<int> (unit, [] (auto& m) { return m.storeMode; }), 0);
    EXPECT_TRUE (standIn->getRequestLog().isEmpty()) << "the preview in memory is sent again";
}

TEST_F (StoreModeTest, EndOfACataloguePassHandsTheStoreCabinetsToTheListBuilder)
{
    pointControllerAtStandIn();
    auto& c = buildController();
    auto& catalogue = getInternetInfosThread();
    auto& filter = getGlobalFilterThread();
    // The filter thread is reached through a global accessor and may hold cabinets from earlier
    // use, which would make the check for none fail.
    filter.clearLists();

    CabinetRecord record;
    record.name = "Green 4x12";

    {
        // The records are shared with the catalogue thread, so they are replaced under its list
        // lock. The scope releases the lock before handleStoreInfos is called.
        const juce::ScopedLock sl (catalogue.listLock);
        catalogue.mProductRecords = { record };
    }

    // The action and the status are set once for both calls below. The offline call therefore has
    // to leave them in place for the online call to find.
    catalogue.addAction (2);
    catalogue.mPollStatus = 5;

    gInternetReachable = 0;
    c.handleStoreInfos();
    EXPECT_FALSE (filter.hasStoreCabinets());

    // Created after the offline call, so the status line must come from the online one.
    const LogCapture log;
    gInternetReachable = 1;
    c.handleStoreInfos();
    EXPECT_TRUE (filter.hasStoreCabinets());
    EXPECT_TRUE (log.contains ("IIS Status Arg1 = 5"));

    // An empty list shows that the online call used up the queued action.
    const juce::ScopedLock sl (catalogue.actionLock);
    EXPECT_TRUE (catalogue.mArrayListOfActions.isEmpty());
}

TEST_F (StoreModeTest, KRStoreSetUpRequestsBringTheMetersLevels)
{
    auto& unit = unitOnStandIn (SimUnitModel::Model::kr404, 1);
    // The values differ from one another, so a swapped table entry shows up.
    unit.withModel ([] (SimUnitModel& m) { m.krLevels = { 200, 150, 100, 50 }; m.krFirstLeds = { true, false, true, false }; });

    for (const uint8_t request : { 10, 11, 26, 22, 23, 24 })
        findUsbWriteThread()->sendMessage (1, &request);

    // Levels come back at even table indexes: the first (200) at 0, the third (100) at 4, the
    // fourth (50) at 6. The LED flags follow one by one from 8, so the third is at 10.
    ASSERT_TRUE (runUntil ([] { return getIntTableValue (4) == 100 && getIntTableValue (10) == 1; }));
    EXPECT_EQ (getIntTableValue (0), 200);
    EXPECT_EQ (getIntTableValue (6), 50);
    EXPECT_EQ (getIntTableValue (8), 1);
    EXPECT_EQ (getIntTableValue (9), 0);

    // While the unit plays, it reports its levels by itself.
    unit.reportKRLevels ({ 10, 20, 30, 40 }, { false, true, false, true });
    // The last level moves from 50 to 40, which tells the new report from the earlier answer; the
    // second flag likewise turns from 0 to 1.
    ASSERT_TRUE (runUntil ([] { return getIntTableValue (6) == 40; }));
    EXPECT_EQ (getIntTableValue (9), 1);
}

TEST_F (StoreModeTest, AUnitPulledInTheStoreComesBackOutsideItAndTheStoreOpensAgain)
{
    // Found and watched by the program itself, as in use.
    USBThread::setManualPassesForTests (false);
    pointControllerAtStandIn();
    auto& unit = addUnit (settingsFor (SimUnitModel::Model::vanta));
    unit.setFramePeriodMicroseconds (0);
    buildController().start();
    ASSERT_TRUE (runUntil ([] { return controller().mProductType.load() == 3 && controller().mPresetNamesReceived.load() != 0; }, 9000));
    controller().setVendoryMode (1);
    ASSERT_TRUE (runUntil ([&] { return fromUnit<int> (unit, [] (auto& m) { return m.storeMode; }) == 1; }));

    unit.vanish();
    // The loss must be noticed before the unit returns. Otherwise the next wait, which has the
    // same condition as the one before the store was opened, could pass on the old state.
    ASSERT_TRUE (runUntil ([] { return controller().mProductType.load() == 0; }, 9000));
    ASSERT_TRUE (unit.reappear());
    ASSERT_TRUE (runUntil ([] { return controller().mProductType.load() == 3 && controller().mPresetNamesReceived.load() != 0; }, 9000));

    EXPECT_EQ (controller().mStoreModeEntered.load(), 0) << "the store button would do nothing";
    EXPECT_EQ (controller().mStoreModeOn.load(), 0);

    controller().setVendoryMode (1);
    EXPECT_TRUE (runUntil ([&] { return fromUnit<int> (unit, [] (auto& m) { return m.storeMode; }) == 1; }));
}
