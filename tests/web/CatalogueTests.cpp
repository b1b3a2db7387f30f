#include "web/WebTestSupport.h"

#include "files/CabinetPackage.h"
#include "web/CabinetUnpack.h"
#include "web/InternetInfosThread.h"
#include "web/PasswordEncryption.h"

namespace
{
    /** Writes a cabinet package as the store's packages are: zlib-compressed XML. */
    void writePackage (const juce::File& file, int version, const juce::String& infoDate, const juce::String& extra = {})
    {
        // The information date is written only when there is one, so a package can also lack the
        // attribute altogether. Whatever is passed as extra must be attributes, because it lands
        // inside the opening tag.
        juce::String xml ("<Cab Version=\"" + juce::String (version) + "\" Date=\"2020-02-03\" CrdMicX=\"11\" CrdMicY=\"22\""
                          + (infoDate.isNotEmpty() ? " InfDate=\"" + infoDate + "\"" : juce::String())
                          + " Studio=\"Blue Room\" Instrument=\"1\" Size=\"4\"" + extra + ">"
                          "<CabDsc>Green and warm</CabDsc><mics><m name=\"57\"/><m name=\"121\"/></mics></Cab>");
        file.getParentDirectory().createDirectory();
        juce::MemoryOutputStream packed;

        {
            // The compressor writes its last bytes when it is destroyed. The inner scope ends its
            // life before packed is read; otherwise the file would be cut short.
            juce::GZIPCompressorOutputStream zip (packed);
            zip.writeText (xml, false, false, nullptr);
        }

        ASSERT_TRUE (file.replaceWithData (packed.getData(), packed.getDataSize()));
    }

    struct PassRecorder : InternetInfosThread::Listener
    {
        void handleStoreInfos() override { ++passes; }
        // Atomic because the count goes up during a pass on the worker while the test thread polls
        // it.
        std::atomic<int> passes { 0 };
    };

    class CatalogueTests : public ControllerWithStandIn
    {
    protected:
        void SetUp() override
        {
            // The base comes first, since it provides the folder, the server and the controller
            // used below.
            ControllerWithStandIn::SetUp();
            setStoreAccountTexts ("user@example.com", "password", encryptPasswordForUrl ("password"));
            // Two packages of version 2 and one of version 1, which is too old to be listed. The
            // names start in different cases, so a sort that minds case would put Zeta first.
            writePackage (gCabinetFolder.getChildFile ("Zeta 4x12.vkcab"), 2, "2024-05-01");
            writePackage (gCabinetFolder.getChildFile ("alpha 2x12.vkcab"), 2, "2023-01-01");
            writePackage (gCabinetFolder.getChildFile ("Old Version.vkcab"), 1, {});
            // The picture's file has the cabinet's name with a "C" added and no extension.
            ASSERT_TRUE (gCabinetFolder.getChildFile ("Zeta 4x12C").replaceWithText ("png bytes"));
            thread.addListener (&recorder);
        }

        void TearDown() override
        {
            // The thread is stopped before its listener is removed and before the unpacker is
            // taken out, so nothing is pulled away from a running pass.
            thread.stopThread (5000);
            thread.removeListener (&recorder);
            // A test's unpacker may refer to that test's local variables, so it must not outlive
            // the test.
            CabinetUnpack::setUnpacker (nullptr);
            ControllerWithStandIn::TearDown();
        }

        // Runs one pass with just these actions and returns once its thread has ended, so the
        // results can be compared without racing the worker.
        void runPass (std::initializer_list<int> actions)
        {
            {
                // The list is shared with the worker. The lock is let go again before addAction is
                // called.
                const juce::ScopedLock sl (thread.actionLock);
                thread.mArrayListOfActions.clear();
            }

            for (auto action : actions)
                thread.addAction (action);

            // Read before the start, because a short pass could finish first and its notification
            // would then be missed.
            const auto before = recorder.passes.load();
            thread.start();

            // Waits up to 1000 times 10 ms, about 10 s, and then goes on to the assertion below,
            // so a hanging pass cannot block the test for ever.
            for (int i = 0; i < 1000 && recorder.passes.load() == before; ++i)
                juce::Thread::sleep (10);

            // The notification is sent while the thread is still running, so its end has to be
            // awaited separately.
            ASSERT_TRUE (thread.waitForThreadToExit (10000));
        }

        /** The cabinet information files asked for, in order. */
        juce::StringArray informationRequests() const
        {
            juce::StringArray paths;

            for (const auto& path : standIn->getRequestedPaths())
                if (path.endsWith (".infocab"))
                    paths.add (path);

            return paths;
        }

        juce::StringArray requestedOptions() const
        {
            juce::StringArray options;

            // Takes the text between "opt=" and the next "&", which works wherever the key stands
            // in the query.
            for (const auto& target : targets())
                options.add (target.fromFirstOccurrenceOf ("opt=", false, false).upToFirstOccurrenceOf ("&", false, false));

            return options;
        }

        InternetInfosThread thread;
        PassRecorder recorder;
    };
}

TEST_F (CatalogueTests, APassLoadsTheListsInTheirOrders)
{
    // Categories of 5, 9 (one id bought twice) and 5 cabinets, and an empty one.
    standIn->setApiReply ("glct", "<categories>"
        "<category catID=\"1\" catName=\"British\" catDescription=\"Open backs\">"
        "<cabsBought><c>11</c></cabsBought><cabsNotBought><c>12</c><c>13</c><c>14</c><c>15</c></cabsNotBought></category>"
        "<category catID=\"2\" catName=\"American\" catDescription=\"Closed backs\">"
        "<cabsBought><c>21</c><c>21</c><c>22</c></cabsBought>"
        "<cabsNotBought><c>23</c><c>24</c><c>25</c><c>26</c><c>27</c><c>28</c><c>29</c></cabsNotBought></category>"
        "<category catID=\"3\" catName=\"Bass\" catDescription=\"Low end\">"
        "<cabsBought></cabsBought><cabsNotBought><c>31</c><c>32</c><c>33</c><c>34</c><c>35</c></cabsNotBought></category>"
        "<category catID=\"4\" catName=\"Empty\" catDescription=\"Nothing yet\"><cabsBought/><cabsNotBought/></category>"
        "</categories>");
    runPass ({ 2, 1, 0, 4, 7 });

    // An unknown action number is logged and does not spoil the pass, which still ends in state 2
    // with mDone set.
    EXPECT_EQ (thread.mState.load(), 2);
    EXPECT_TRUE (thread.mDone.load());
    EXPECT_EQ (thread.mProgress.load(), 1.0);
    EXPECT_EQ (thread.mAccountStatus.load(), 3);
    EXPECT_EQ (thread.getSoftwareVersion(), "3.2.0");
    // The account check "iul" comes first and the status poll "inl" last.
    EXPECT_EQ (requestedOptions(), juce::StringArray ({ "iul", "gbv", "gcv", "gmv", "lic", "glct", "gpi", "inl" }));
    EXPECT_TRUE (log().contains ("Error! Unknown mArrayListOfActions index"));

    const juce::ScopedLock sl (thread.listLock);

    // Store items by name, ignoring case; the hidden one silently left out, the old package logged.
    ASSERT_EQ (thread.mStoreItems.size(), 2);
    const auto& alpha = thread.mStoreItems.getReference (0);
    const auto& zeta = thread.mStoreItems.getReference (1);
    EXPECT_EQ (alpha.name, "alpha 2x12");
    EXPECT_TRUE (alpha.bought);
    EXPECT_TRUE (alpha.rated);
    EXPECT_EQ (alpha.rating, 4);
    // Prices include the tax: 8.5 with a rate of 20 per cent gives 8.5 * 1.2 = 10.2.
    EXPECT_FLOAT_EQ (alpha.price, 8.5f * 1.2f);
    EXPECT_EQ (zeta.name, "Zeta 4x12");
    EXPECT_FLOAT_EQ (zeta.price, 12.0f);
    EXPECT_EQ (zeta.rating, 4);
    EXPECT_EQ (zeta.id, 12);
    // Size, studio and description come from the local package, the picture from the file beside
    // it.
    EXPECT_EQ (zeta.sizeText, "4x12");
    EXPECT_EQ (zeta.infoText, "Blue Room");
    EXPECT_EQ (zeta.description, "Green and warm");
    EXPECT_EQ (zeta.picture.getBytes().toString(), "png bytes");
    EXPECT_EQ (thread.mTaxRate.load(), 20.0f);
    EXPECT_TRUE (log().contains ("Err 616 cabName = Old Version"));
    EXPECT_FALSE (log().contains ("Hidden 1x12"));

    ASSERT_EQ (thread.mProductRecords.size(), 2);
    const auto& record = thread.mProductRecords.getReference (0);
    EXPECT_EQ (record.name, "Zeta 4x12");
    // The package gives 11 for CrdMicX and has no back coordinates, so a missing one is treated
    // like 0 here.
    EXPECT_EQ (record.geometry[5], 11) << "a back coordinate of 0 takes the front value";
    EXPECT_EQ (record.microphones, juce::StringArray ({ "57", "121" }));

    // Discounts by id; categories by total, equal totals in reply order, empty ones dropped.
    ASSERT_EQ (thread.mDiscounts.size(), 2);
    EXPECT_EQ (thread.mDiscounts[0].discountID, 3);
    EXPECT_EQ (thread.mDiscounts[1].discountPercent, 20);
    ASSERT_EQ (thread.mCategories.size(), 3);
    EXPECT_EQ (thread.mCategories[0].catID, 2);
    // The id 21 is listed twice but counted once: 2 bought and 7 not bought make 9.
    EXPECT_EQ (thread.mCategories[0].totalCount, 9);
    EXPECT_EQ (thread.mCategories[0].boughtCount, 2);
    // The ids not yet bought come first and the bought ones after them, so the list runs from 23
    // to 22.
    EXPECT_EQ (thread.mCategories[0].cabinetIds.getFirst(), 23);
    EXPECT_EQ (thread.mCategories[0].cabinetIds.getLast(), 22);
    // Categories 1 and 3 both hold 5 cabinets, so their order depends on the sort being stable.
    EXPECT_EQ (thread.mCategories[1].catID, 1);
    EXPECT_EQ (thread.mCategories[2].catID, 3);

    EXPECT_EQ (thread.mPollStatus.load(), 1);
    const auto poll = targets()[targets().size() - 1];
    EXPECT_TRUE (poll.contains ("&opt=inl&email=user%40example.com&dateTimeUI=20")) << poll;
    // The date and time contain a blank and colons, which must arrive as %20 and %3A.
    EXPECT_TRUE (poll.contains ("%20") && poll.contains ("%3A")) << poll;
}

TEST_F (CatalogueTests, ARefusedOrUnreachableAccountSkipsTheActions)
{
    standIn->setApiReply ("iul", "false");
    runPass ({ 2, 1, 0, 4 });
    // The status poll is still made although the account was refused; the list requests are not.
    EXPECT_EQ (requestedOptions(), juce::StringArray ({ "iul", "inl" }));
    EXPECT_FALSE (thread.mDone.load());
    EXPECT_EQ (thread.mState.load(), 2);
    EXPECT_EQ (recorder.passes.load(), 1);
    EXPECT_TRUE (log().contains ("warning 603"));

    // With the server gone the status is 0 rather than refused, and a different warning is logged.
    // Listeners are notified all the same, which runPass relies on.
    standIn->stop();
    runPass ({ 2, 1, 0, 4 });
    EXPECT_EQ (thread.mAccountStatus.load(), 0);
    EXPECT_FALSE (thread.mDone.load());
    EXPECT_EQ (recorder.passes.load(), 2);
    EXPECT_TRUE (log().contains ("warning 602"));
}

TEST_F (CatalogueTests, StatusPollRepliesMapToStatuses)
{
    struct Case { const char* reply; int status; const char* logLine; };
    // "0" and "update" give the same status, but only the latter leaves a log line. Blanks around
    // a reply are removed before it is logged, so " odd \n" appears as "odd".
    const Case cases[] = {
        { "0", 1, nullptr }, { "update", 1, "plug-in update" }, { "-1", 2, "Err 306" }, { "1", 2, nullptr },
        { "-2", 4, "Err 307" }, { "2", 5, "Err 308" }, { " odd \n", 6, "Err 309 str =odd" }, { "", 0, "Err 305" },
    };

    for (const auto& c : cases)
    {
        standIn->setApiReply ("inl", c.reply);
        runPass ({ 4 });
        EXPECT_EQ (thread.mPollStatus.load(), c.status) << c.reply;

        if (c.logLine != nullptr)
        {
            // The log keeps growing over the cases, so this works only because each row looks for
            // a different text.
            EXPECT_TRUE (log().contains (c.logLine)) << c.logLine;
        }
    }
}

TEST_F (CatalogueTests, RefreshFetchesOnlyOlderOrMissingInformation)
{
    // The server gets newer information for two cabinets. Hidden 1x12 is left without any, so its
    // download must fail.
    for (const auto* name : { "alpha 2x12", "Old Version" })
        writePackage (webRoot().getChildFile ("veldmark_data/cabinets_info").getChildFile (juce::String (name) + ".infocab"),
                      2, "2024-06-01");

    juce::StringArray unpacked;
    // Replaces the real unpacking by a rename: the downloaded file takes the place of the old
    // package, and the call is noted with its mode.
    CabinetUnpack::setUnpacker ([&unpacked] (const juce::File& info, bool informationOnly)
    {
        unpacked.add (info.getFileName() + (informationOnly ? " (info)" : ""));
        return info.moveFileTo (info.withFileExtension (".vkcab"));
    });

    // The first pass loads the store's list, which the refresh then works from. Clearing the log
    // leaves only the refresh's own requests to compare.
    runPass ({ 2 });
    standIn->clearRequestLog();
    runPass ({ 3 });

    const auto infoRequests = informationRequests();

    // Zeta is not asked for, as its local information is recent enough. Hidden 1x12 is asked for
    // because it has no package here.
    EXPECT_EQ (infoRequests, juce::StringArray ({ "/veldmark_data/cabinets_info/alpha%202x12.infocab",
                                                  "/veldmark_data/cabinets_info/Hidden%201x12.infocab",
                                                  "/veldmark_data/cabinets_info/Old%20Version.infocab" }));
    // Hidden 1x12 is absent, since a failed download never reaches the unpacker.
    EXPECT_EQ (unpacked, juce::StringArray ({ "alpha 2x12.infocab (info)", "Old Version.infocab (info)" }));
    EXPECT_TRUE (log().contains ("Err 625 Hidden 1x12"));

    // The refreshed package is read again; the old version now qualifies.
    const juce::ScopedLock sl (thread.listLock);
    int alphaRecords = 0;

    for (const auto& record : thread.mProductRecords)
        alphaRecords += record.name == "alpha 2x12" ? 1 : 0;

    // Reading a package again must replace its record and not add a second one.
    EXPECT_EQ (alphaRecords, 1);
    // Old Version joins the other two, because its package is now of version 2.
    EXPECT_EQ (thread.mStoreItems.size(), 3);
}

TEST_F (CatalogueTests, AStoreListFetchesTheInformationThisComputerHasNever)
{
    // A new user: no package of the store's cabinets here yet.
    for (const auto* name : { "Zeta 4x12", "alpha 2x12", "Old Version" })
        ASSERT_TRUE (gCabinetFolder.getChildFile (juce::String (name) + ".vkcab").deleteFile());

    // Uses the real unpacking this time, so the downloaded files must be proper packages for the
    // items to appear.
    CabinetUnpack::setUnpacker ([] (const juce::File& info, bool informationOnly)
    {
        bool checksumMatches = true;
        return unpackCabinetPackage (info, informationOnly, checksumMatches, {});
    });

    runPass ({ 2 });

    const auto infoRequests = informationRequests();

    // Only what is on sale or bought, and each once.
    EXPECT_EQ (infoRequests, juce::StringArray ({ "/veldmark_data/cabinets_info/Zeta%204x12.infocab",
                                                  "/veldmark_data/cabinets_info/alpha%202x12.infocab",
                                                  "/veldmark_data/cabinets_info/Old%20Version.infocab" }));
    const juce::ScopedLock sl (thread.listLock);
    juce::StringArray names;

    for (const auto& item : thread.mStoreItems)
        names.add (item.name);

    // The items are sorted without regard to case, whatever order the information arrived in.
    EXPECT_EQ (names, juce::StringArray ({ "alpha 2x12", "Old Version", "Zeta 4x12" }));
    EXPECT_TRUE (gCabinetFolder.getChildFile ("Zeta 4x12.vkcab").existsAsFile());
    // The picture was written during set-up and not deleted above, so it has to survive the
    // arrival of the new package.
    EXPECT_TRUE (gCabinetFolder.getChildFile ("Zeta 4x12C").existsAsFile());
}

TEST_F (CatalogueTests, StartingAtTheEndOfAPassRunsAnotherOne)
{
    struct Restarter : InternetInfosThread::Listener
    {
        explicit Restarter (InternetInfosThread& t) : thread (t) {}
        void handleStoreInfos() override
        {
            // Only the first call starts another pass; without the comparison the thread would
            // restart itself endlessly.
            if (++passes == 1)
                thread.start();
        }

        InternetInfosThread& thread;
        std::atomic<int> passes { 0 };
    };

    Restarter restarter (thread);
    thread.addListener (&restarter);
    // Returns after the first notification, when the second pass may still be ahead or under way.
    runPass ({ 4 });

    // Waits for both the second notification and the end of the thread, since the count alone goes
    // up before the thread has left.
    for (int i = 0; i < 1000 && (restarter.passes.load() < 2 || thread.isThreadRunning()); ++i)
        juce::Thread::sleep (10);

    // The listener is a local object, so it must be removed before it goes out of scope.
    thread.removeListener (&restarter);
    EXPECT_EQ (restarter.passes.load(), 2);
    EXPECT_EQ (thread.mState.load(), 2);
    EXPECT_FALSE (thread.isThreadRunning());
}
