#include "web/WebTestSupport.h"

#include "device/Notifier.h"
#include "files/FolderListing.h"
#include "files/CabinetPackage.h"
#include "files/ComputerCabinets.h"
#include "web/CabinetUnpack.h"
#include "web/DownloadUpdateThread.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

namespace
{
    // Keeps each message as "title: text", so that a test can compare the whole list and notice a
    // message said twice. A request to choose a folder is answered with none.
    class RecordingNotifier : public Notifier
    {
    public:
        void showMessage (const juce::String& title, const juce::String& text) override { messages.add (title + ": " + text); }
        std::optional<juce::File> chooseFolder (const juce::String&, const juce::File&, const juce::String&) override { return {}; }
        juce::StringArray messages;
    };

    class UpdateCheckTests : public ControllerWithStandIn
    {
    protected:
        void SetUp() override
        {
            ControllerWithStandIn::SetUp();
            // The account name holds a + and an @ on purpose: it goes into the address of the
            // update request, where both must be encoded.
            setStoreAccountTexts ("me+shop@example.com", "secret pass", {});
            setNotifier (&notifier);
        }

        void TearDown() override
        {
            // Both settings outlive the fixture. The notifier is a member that is about to be
            // destroyed, and an unpacker may hold a reference to a local of the test body, so
            // neither may stay set.
            setNotifier (nullptr);
            CabinetUnpack::setUnpacker (nullptr);
            ControllerWithStandIn::TearDown();
        }

        // Sets what the firmware check reads of the connected unit: bytes 2 and 3 of the version
        // are major and minor. Each is cut to one byte, so values must lie in 0 to 255.
        void unit (int model, int major, int minor)
        {
            controller().mProductType = model;
            controller().mFirmwareVersion[2] = (uint8_t) major;
            controller().mFirmwareVersion[3] = (uint8_t) minor;
        }

        /** Replaces the text of one element of the stand-in's update list. */
        void editList (const juce::String& path, const juce::String& value)
        {
            auto list = juce::parseXML (webRoot().getChildFile ("update.xml"));
            // A fatal assertion in a helper leaves only the helper; the calling test goes on.
            ASSERT_NE (list, nullptr);
            auto* element = list.get();

            for (const auto& name : juce::StringArray::fromTokens (path, "/", {}))
            {
                auto* child = element->getChildByName (name);

                // A path may name an element the list does not have yet: it is created on the way
                // down.
                if (child == nullptr)
                    child = element->createNewChildElement (name);

                element = child;
            }

            // JUCE keeps text as a child element, so the old text must go first or the new value
            // would be joined to it.
            element->deleteAllChildElements();
            element->addTextElement (value);
            ASSERT_TRUE (webRoot().getChildFile ("update.xml").replaceWithText (list->toString()));
        }

        /** A cabinet of the test's own list: the fixtures' cabinets leave it at the first one. */
        void addCabinet (const juce::String& name, const juce::String& fileUrl, const juce::String& checksum = "auto")
        {
            auto list = juce::parseXML (webRoot().getChildFile ("update.xml"));

            // Only the first call in a test drops the cabinets already listed; later calls add to
            // the test's own. The flag is a fixture member, so it starts false again for the next
            // test.
            if (! ownCabinetList)
            {
                list->deleteAllChildElementsWithTagName ("vkcab");
                ownCabinetList = true;
            }

            auto* cab = list->createNewChildElement ("vkcab");
            cab->createNewChildElement ("name")->addTextElement (name);
            cab->createNewChildElement ("fileurl")->addTextElement (fileUrl);
            // With "auto" for size and sums a served package verifies, as Good Cab does below, so
            // a test gives real values only when it wants a mismatch.
            cab->createNewChildElement ("filesize")->addTextElement ("auto");
            cab->createNewChildElement ("filechecksum")->addTextElement (checksum);
            ASSERT_TRUE (webRoot().getChildFile ("update.xml").replaceWithText (list->toString()));
        }

        /** Runs one pass of the thread and lets posted messages through. */
        void runPass()
        {
            updates.start();
            // The thread exits only when no requested task is left, so one call can cover several
            // passes. Results that the thread writes may be read without a race after this wait.
            ASSERT_TRUE (updates.waitForThreadToExit (30000));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }

        // The paths requested under the data folder. Requests for the update list itself go to
        // /modules/ and are left out, so an empty result means that no file was fetched.
        juce::StringArray fileRequests() const
        {
            juce::StringArray files;

            for (const auto& path : standIn->getRequestedPaths())
                if (path.startsWith ("/veldmark_data/"))
                    files.add (path);

            return files;
        }

        RecordingNotifier notifier;
        DownloadUpdateThread updates;

        bool ownCabinetList = false;
    };
}

// The first sum adds up the bytes, the second adds up the first sum after each byte; both wrap at
// 256.
TEST (UpdateSums, TwoRunningSumsModulo256)
{
    juce::TemporaryFile temp;
    const unsigned char small[] = { 1, 2, 3 };
    ASSERT_TRUE (temp.getFile().replaceWithData (small, 3));
    int s1 = -1, s2 = -1;
    EXPECT_EQ (DownloadUpdateThread::computeFileSums (temp.getFile(), s1, s2), 0);
    EXPECT_EQ (s1, 6);
    // For the bytes 1, 2, 3 the first sum runs 1, 3, 6, and the second adds these: 1 + 3 + 6 = 10.
    EXPECT_EQ (s2, 10);

    juce::MemoryBlock allMax (256);
    allMax.fillWith (255);
    ASSERT_TRUE (temp.getFile().replaceWithData (allMax.getData(), 256));
    EXPECT_EQ (DownloadUpdateThread::computeFileSums (temp.getFile(), s1, s2), 0);
    // 256 times 255 is 65280, a multiple of 256, so the first sum ends at 0. After n bytes it is
    // -n modulo 256; adding that up for n from 1 to 256 gives -32896, which is 128 modulo 256.
    EXPECT_EQ (s1, 0);
    EXPECT_EQ (s2, 128);

    ASSERT_TRUE (temp.getFile().replaceWithText (""));
    s1 = s2 = -1;
    // An empty file returns 1 and leaves the first sum as it was, so a caller must look at the
    // return value before it uses the sums.
    EXPECT_EQ (DownloadUpdateThread::computeFileSums (temp.getFile(), s1, s2), 1);
    EXPECT_EQ (s1, -1);
}

TEST_F (UpdateCheckTests, SoftwareOfferIsNewerOnlyAboveTheProgramsVersion)
{
    struct Case { const char* major; const char* middle; const char* minor; bool newer; };
    // The program is at 3.2.0. The same version is not newer, nor is 3.1.9, whose last part is
    // higher but whose middle part is lower. A major that is no number gives no offer, whatever
    // follows it.
    const Case cases[] = {
        { "3", "2", "0", false }, { "3", "1", "9", false }, { "3", "2", "1", true }, { "4", "0", "0", true },
        { "x", "9", "9", false },
    };

    for (const auto& c : cases)
    {
        {
            // Clears what the last round found, so that the state checked below comes from this
            // round's pass.
            const juce::ScopedLock sl (updates.itemLock);
            updates.programItem = {};
        }

        editList ("products/DodaveR3/vermaj", c.major);
        editList ("products/DodaveR3/verint", c.middle);
        editList ("products/DodaveR3/vermin", c.minor);
        updates.requestSoftwareCheck();
        runPass();

        const auto item = updates.getProgramItem();
        EXPECT_EQ (item.state.load(), c.newer ? DownloadItem::newerAvailable : DownloadItem::unknown) << c.major << c.middle << c.minor;

        if (c.newer)
        {
            EXPECT_EQ (item.version, juce::String (c.major) + "." + c.middle + "." + c.minor);
            // The file name comes from the listed address, not from the version: it stays 3.2.1 in
            // the round that offers 4.0.0.
            EXPECT_EQ (item.file, controller().mBinariesFolder.getChildFile ("CorvaneDuzude-3.2.1.run"));
            EXPECT_EQ (item.size, 5000);
        }
    }

    // The version is sent with four parts. The + of the account name goes as %2B, because a bare +
    // in a query is commonly read as a space.
    EXPECT_EQ (targets()[0], "/modules/riDodudare/update.php?device=remote404&ver=3.2.0.0&login=me%2Bshop%40example.com");
}

TEST_F (UpdateCheckTests, FirmwareOffersPerModelAndTheUnreportedVersionRule)
{
    struct Case { int model; int major; int minor; bool newer; const char* version; const char* firstFile; int files; };
    // A major of 255 would never be older than 3.20 in a plain comparison, yet it can lead to an
    // offer: model 3 gets one at 255 and 0, model 6 at 255 and 255, while model 2 at 255 and 0
    // gets none. Model 5 gets none even at 0.0. A unit already at the listed version is offered
    // nothing.
    const Case cases[] = {
        { 3, 3, 12, true, "3.25", "Vanta_3_25.kfu", 1 },
        { 3, 3, 25, false, "", "", 1 },
        { 3, 255, 0, true, "3.25", "Vanta_3_25.kfu", 1 },
        { 4, 1, 0, true, "3.20", "DXR_3_20.kfu", 1 },
        { 1, 2, 5, true, "3.20", "Corvane_KR404_v3_20.kfa", 2 },
        { 1, 3, 20, false, "", "", 2 },
        { 2, 255, 0, false, "", "", 2 },
        { 6, 255, 255, true, "3.20", "Corvane_Orrel_v3_20.kfa", 2 },
        { 5, 0, 0, false, "", "", 1 },
    };

    for (const auto& c : cases)
    {
        {
            const juce::ScopedLock sl (updates.itemLock);
            updates.firmwareItems = {};
        }

        unit (c.model, c.major, c.minor);
        updates.requestFirmwareCheck();
        runPass();

        const auto first = updates.getFirmwareItem (0);
        EXPECT_EQ (first.state.load(), c.newer ? DownloadItem::newerAvailable : DownloadItem::unknown) << c.model << " " << c.major;
        // The number of files follows from the model alone: two for 1, 2 and 6, one for 3, 4 and
        // 5, whether or not there is an offer.
        EXPECT_EQ (updates.getNumFirmwareFiles(), c.files) << c.model;

        if (! c.newer)
            continue;

        EXPECT_EQ (first.version, c.version) << c.model;
        EXPECT_EQ (first.file.getFileName(), c.firstFile) << c.model;
        EXPECT_EQ (first.kind, DownloadItem::firmware);

        if (c.files == 2)
        {
            // Item 0 is the .kfa half of a pair and item 1 the .kfb half.
            EXPECT_TRUE (updates.getFirmwareItem (1).file.getFileName().endsWith (".kfb"));
        }
    }
}

TEST_F (UpdateCheckTests, AFirmwareIsOfferedOnlyWhenTheUpdateScreenCanWriteIt)
{
    // The files land under the last segment of their addresses; the update screen takes a
    // pair named for the model from major 3, a package from major 2.
    struct Case
    {
        const char* what;
        int model;
        const char* element;
        const char* major;
        const char* minor;
        const char* first;
        const char* second;
        bool offered;
    };

    // Both halves must carry the name of the unit's own model and the same version, each in its
    // own place: 3_30 beside 3_31, or .kfb where .kfa belongs, is refused although the listed
    // version is newer than the unit's.
    const Case cases[] = {
        { "a pair named as the screen takes it", 1, "KR404V3", "3", "30", "Corvane_KR404_v3_30.kfa", "Corvane_KR404_v3_30.kfb", true },
        { "a pair under another name", 1, "KR404V3", "2", "10", "KR404_2_10.kfa", "KR404_2_10.kfb", false },
        { "a pair of a major below 3", 1, "KR404V3", "2", "10", "Corvane_KR404_v2_10.kfa", "Corvane_KR404_v2_10.kfb", false },
        { "two halves of different pairs", 1, "KR404V3", "3", "30", "Corvane_KR404_v3_30.kfa", "Corvane_KR404_v3_31.kfb", false },
        { "halves swapped", 1, "KR404V3", "3", "30", "Corvane_KR404_v3_30.kfb", "Corvane_KR404_v3_30.kfa", false },
        { "an Orrel offered a KR-404 pair", 6, "ORREL", "3", "30", "Corvane_KR404_v3_30.kfa", "Corvane_KR404_v3_30.kfb", false },
        { "an Orrel pair", 6, "ORREL", "3", "30", "Corvane_Orrel_v3_30.kfa", "Corvane_Orrel_v3_30.kfb", true },
        { "a package of major 1", 3, "VantaV3", "1", "50", "Vanta_1_50.kfu", nullptr, false },
        { "a package the screen does not list", 3, "VantaV3", "3", "30", "Vanta_3_30.bin", nullptr, false },
        { "a package of major 3", 3, "VantaV3", "3", "30", "Vanta_3_30.kfu", nullptr, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        {
            const juce::ScopedLock sl (updates.itemLock);
            updates.firmwareItems = {};
        }

        // Each row writes the version and the addresses it depends on, so an earlier row's edits
        // to the same element cannot decide its result.
        const juce::String element = juce::String ("firmware/") + c.element + "/";
        editList (element + "vermaj", c.major);
        editList (element + "vermin", c.minor);
        // A pair is listed with two addresses, fileurl_kfa and fileurl_kfb; a single package has
        // only fileurl. A null second name marks the package rows.
        editList (element + (c.second != nullptr ? "fileurl_kfa" : "fileurl"), juce::String ("firmware/") + c.first);

        if (c.second != nullptr)
            editList (element + "fileurl_kfb", juce::String ("firmware/") + c.second);

        // The unit is at 2.5, so a listed 3.30 is newer in each row that has it, and a refusal
        // there comes from the file names.
        unit (c.model, 2, 5);
        updates.requestFirmwareCheck();
        runPass();

        EXPECT_EQ (updates.getFirmwareItem (0).state.load(), c.offered ? DownloadItem::newerAvailable : DownloadItem::unknown);
    }

    // The D.X.R.'s minor is written with two digits.
    {
        const juce::ScopedLock sl (updates.itemLock);
        updates.firmwareItems = {};
    }
    // The major is left at the fixtures' 3, so minor 5 must read 3.05 and not 3.5.
    editList ("firmware/DXRV3/vermin", "5");
    unit (4, 2, 5);
    updates.requestFirmwareCheck();
    runPass();
    EXPECT_EQ (updates.getFirmwareItem (0).version, "3.05");
}

// Runs check and download twice: first with no image on disk, then with the image the first run
// left.
TEST_F (UpdateCheckTests, FirmwareDownloadLandsVerifiedAndIsNotFetchedAgain)
{
    unit (3, 3, 12);
    // Both requests are served by one run: the check fills the item, and the download then fetches
    // the file that item names.
    updates.requestFirmwareCheck();
    updates.requestFirmwareDownload();
    runPass();

    const auto item = updates.getFirmwareItem (0);
    EXPECT_EQ (item.state.load(), DownloadItem::verified);
    EXPECT_TRUE (updates.mFirmwareResult.load());
    EXPECT_TRUE (item.file.hasIdenticalContentTo (dataFile ("firmware/Vanta_3_25.kfu")));
    EXPECT_EQ (item.file.getParentDirectory(), controller().mBinariesFolder);
    EXPECT_EQ (fileRequests(), juce::StringArray ({ "/veldmark_data/rmp/firmware/Vanta_3_25.kfu" }));
    EXPECT_EQ (updates.mProgress.load(), 1.0f);
    EXPECT_TRUE (notifier.messages.isEmpty());

    // Present with its size and sums: the next check marks it verified and nothing is fetched.
    standIn->clearRequestLog();
    {
        const juce::ScopedLock sl (updates.itemLock);
        // With the items emptied, the second check can learn that the image is here only from the
        // disk, not from the state the download left.
        updates.firmwareItems = {};
    }
    updates.requestFirmwareCheck();
    updates.requestFirmwareDownload();
    runPass();
    EXPECT_EQ (updates.getFirmwareItem (0).state.load(), DownloadItem::verified);
    EXPECT_TRUE (fileRequests().isEmpty());
}

// Whatever goes wrong on the way, the image that was there before must survive. Each part requests
// a new check, because the check takes in the edited size or sums.
TEST_F (UpdateCheckTests, WrongSumsOrAMissingFileKeepTheOldImageAndSayDownloadError)
{
    unit (3, 3, 12);
    controller().mBinariesFolder.createDirectory();
    const auto target = controller().mBinariesFolder.getChildFile ("Vanta_3_25.kfu");
    ASSERT_TRUE (target.replaceWithText ("old image"));

    // The two sums are listed as "first;second". The file arrives whole here, but its sums differ
    // from these.
    editList ("firmware/VantaV3/filechecksum", "1;2");
    updates.requestFirmwareCheck();
    updates.requestFirmwareDownload();
    runPass();

    EXPECT_EQ (updates.getFirmwareItem (0).state.load(), DownloadItem::failed);
    EXPECT_FALSE (updates.mFirmwareResult.load());
    // A download replaces the target only after it has verified, so the old contents are still
    // there.
    EXPECT_EQ (target.loadFileAsString(), "old image");
    EXPECT_EQ (notifier.messages, juce::StringArray ({ "Download error: An error occured, restart download later." }));

    // Truncated on the way: the same.
    notifier.messages.clear();
    editList ("firmware/VantaV3/filechecksum", "auto");
    // The sums are right again, so this failure comes from the cut reply alone.
    standIn->setFault ("/veldmark_data/rmp/firmware/Vanta_3_25.kfu", { WebStandIn::FaultKind::truncated });
    updates.requestFirmwareCheck();
    updates.requestFirmwareDownload();
    runPass();
    EXPECT_EQ (updates.getFirmwareItem (0).state.load(), DownloadItem::failed);
    EXPECT_EQ (target.loadFileAsString(), "old image");
    EXPECT_EQ (notifier.messages.size(), 1);

    // Longer than the list announced, or without end: ended at the announced size, the same.
    for (const auto fault : { WebStandIn::FaultKind::chunked, WebStandIn::FaultKind::endless })
    {
        notifier.messages.clear();
        standIn->setFault ("/veldmark_data/rmp/firmware/Vanta_3_25.kfu", { fault });
        // The announced size is one byte less than the real file, so a chunked reply also runs
        // past it. Without the limit the endless reply would keep the pass from finishing.
        editList ("firmware/VantaV3/filesize", juce::String (dataFile ("firmware/Vanta_3_25.kfu").getSize() - 1));
        updates.requestFirmwareCheck();
        updates.requestFirmwareDownload();
        runPass();
        EXPECT_EQ (updates.getFirmwareItem (0).state.load(), DownloadItem::failed) << (int) fault;
        EXPECT_EQ (target.loadFileAsString(), "old image");
        EXPECT_EQ (notifier.messages.size(), 1);
        // The count includes hidden files: the one file left is the old image, so no partial file
        // stayed behind.
        EXPECT_EQ (controller().mBinariesFolder.getNumberOfChildFiles (juce::File::findFiles), 1);
    }
}

// Either image of a KR-404 pair may fail, or both: the failure is said once for the download,
// an image the server never sent leaves its item as the check left it, and the binaries folder
// holds only whole images.
TEST_F (UpdateCheckTests, AFailingFirmwarePairIsSaidOnceAndLeavesOnlyWholeImages)
{
    using Kind = WebStandIn::FaultKind;
    const juce::String first ("firmware/Corvane_KR404_v3_20.kfa"), second ("firmware/Corvane_KR404_v3_20.kfb");

    struct Case
    {
        const char* name;
        Kind firstFault, secondFault;
        int firstState, secondState;
    };

    // A reply of zero length counts as a download that came and was wrong, so its item fails; a
    // file not found leaves its item on offer. One half's failure does not stop the other from
    // being fetched and verified.
    const Case cases[] = {
        { "first not found",  Kind::notFound,  Kind::none,     DownloadItem::newerAvailable, DownloadItem::verified },
        { "second not found", Kind::none,      Kind::notFound, DownloadItem::verified,       DownloadItem::newerAvailable },
        { "both not found",   Kind::notFound,  Kind::notFound, DownloadItem::newerAvailable, DownloadItem::newerAvailable },
        { "first truncated",  Kind::truncated, Kind::none,     DownloadItem::failed,         DownloadItem::verified },
        { "both empty",       Kind::zeroLength, Kind::zeroLength, DownloadItem::failed,      DownloadItem::failed },
    };

    unit (1, 2, 5);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // An image left whole by the last round would be found on disk and not fetched again, so
        // its fault would have no effect.
        controller().mBinariesFolder.deleteRecursively();
        notifier.messages.clear();
        standIn->clearFaults();
        standIn->setFault ("/veldmark_data/rmp/" + first, { c.firstFault });
        standIn->setFault ("/veldmark_data/rmp/" + second, { c.secondFault });

        // The items are not cleared here, so the check itself must set them anew: the first row
        // leaves item 1 verified, and the second expects it on offer again.
        updates.requestFirmwareCheck();
        updates.requestFirmwareDownload();
        runPass();

        // Joined into one string, a second message would show up after the bar; with both halves
        // failing there must still be just one.
        EXPECT_EQ (notifier.messages.joinIntoString (" | "), "Download error: An error occured, restart download later.");
        EXPECT_EQ (updates.getFirmwareItem (0).state.load(), c.firstState);
        EXPECT_EQ (updates.getFirmwareItem (1).state.load(), c.secondState);

        // Hidden files too: nothing but the images that came whole.
        for (const auto& file : controller().mBinariesFolder.findChildFiles (juce::File::findFiles, false))
            EXPECT_TRUE (file.hasIdenticalContentTo (dataFile ("firmware/" + file.getFileName()))) << file.getFileName();

        // The loop above would also pass on an empty folder, so the count is checked too: one file
        // for "first not found", none for "both empty".
        const auto whole = (c.firstState == DownloadItem::verified ? 1 : 0) + (c.secondState == DownloadItem::verified ? 1 : 0);
        EXPECT_EQ (controller().mBinariesFolder.getNumberOfChildFiles (juce::File::findFiles), whole);
    }
}

// The update window waits for the end of the passes to know that a download whose file never
// came is over: a download asked for while a pass runs has run once they have ended.
TEST_F (UpdateCheckTests, ThePassesEndOnlyOnceADownloadAskedForMeanwhileHasRun)
{
    unit (3, 3, 12);
    // A first pass puts the firmware on offer, so that the later request has an item to download.
    updates.requestFirmwareCheck();
    runPass();
    ASSERT_EQ (updates.getFirmwareItem (0).state.load(), DownloadItem::newerAvailable);

    standIn->clearRequestLog();
    // The list's reply is held back for 300 ms, which keeps the first pass busy while the download
    // is requested and start is called again.
    standIn->setFault ("/modules/riDodudare/update.php", { WebStandIn::FaultKind::slow, 300 });
    standIn->setFault ("/veldmark_data/rmp/firmware/Vanta_3_25.kfu", { WebStandIn::FaultKind::notFound });
    updates.requestSoftwareCheck();
    updates.start();
    EXPECT_TRUE (updates.isPassActive());

    updates.requestFirmwareDownload();
    updates.start();

    // The time limit turns a pass that never ends into a failed test instead of one that hangs.
    const auto until = juce::Time::getMillisecondCounter() + 20000;

    while (updates.isPassActive() && juce::Time::getMillisecondCounter() < until)
        juce::Thread::sleep (1);

    ASSERT_FALSE (updates.isPassActive());
    // Exactly one file request: the download ran before the passes ended, and it ran once.
    EXPECT_EQ (fileRequests(), juce::StringArray ({ "/veldmark_data/rmp/firmware/Vanta_3_25.kfu" }));
    EXPECT_EQ (updates.getFirmwareItem (0).state.load(), DownloadItem::newerAvailable);
}

// A download cut short before its end (the program killed on the way) leaves its partial file:
// the firmware screen's look for packages, which lists the folder by extension, never sees it.
TEST_F (UpdateCheckTests, AFirmwareUnderWayIsNoPackageToTheFirmwareScreen)
{
    unit (3, 3, 12);
    // The slow reply keeps the download open for up to 20 seconds, long enough to look at the
    // folder while the partial file is in it.
    standIn->setFault ("/veldmark_data/rmp/firmware/Vanta_3_25.kfu", { WebStandIn::FaultKind::slow, 20000 });
    const auto binaries = controller().mBinariesFolder;
    updates.requestFirmwareCheck();
    updates.requestFirmwareDownload();
    updates.start();

    const auto until = juce::Time::getMillisecondCounter() + 20000;

    while (binaries.getNumberOfChildFiles (juce::File::findFiles) == 0 && juce::Time::getMillisecondCounter() < until)
        juce::Thread::sleep (1);

    // Without a partial file on disk the pattern checks below would pass for no reason.
    ASSERT_EQ (binaries.getNumberOfChildFiles (juce::File::findFiles), 1) << "no download under way";

    // The partial file's name goes on after the package extension, as in ".Vanta_3_25.kfu.part",
    // so none of these patterns matches it.
    for (const auto* pattern : { "*.kfu", "*.kfa", "*.kfb" })
        EXPECT_TRUE (FolderListing::findChildFiles (binaries, juce::File::findFiles, pattern).isEmpty()) << pattern;

    // The thread must stop within 5 seconds although the reply may take 20, and it must remove its
    // partial file on the way out.
    ASSERT_TRUE (updates.stopThread (5000));
    EXPECT_EQ (binaries.getNumberOfChildFiles (juce::File::findFiles), 0);
}

// A name from the server becomes a file name on this computer. One that could lead out of the
// target folder drops its entry, and the entries after it are still taken.
TEST_F (UpdateCheckTests, UnsafeServerNamesAreSkippedAndLogged)
{
    unit (3, 3, 12);
    // The last segment of the address gives the file name; here that is "..", the parent folder.
    editList ("firmware/VantaV3/fileurl", "firmware/..");
    updates.requestFirmwareCheck();

    addCabinet ("../escape", "vkcab/escape.vkcab");
    // JUCE takes a path that starts with ~ as absolute on Linux and macOS, so getChildFile would
    // leave the cabinet folder.
    addCabinet ("~escape", "vkcab/escape.vkcab");
    addCabinet ("Fine Cab", "vkcab/fine.vkcab");
    ASSERT_TRUE (dataFile ("vkcab/escape.vkcab").replaceWithText ("x"));
    ASSERT_TRUE (dataFile ("vkcab/fine.vkcab").replaceWithText ("y"));
    updates.requestFactoryImpulseCheck();
    runPass();

    EXPECT_EQ (updates.getFirmwareItem (0).state.load(), DownloadItem::unknown);
    ASSERT_EQ (updates.getNumCabinetItems(), 1);
    EXPECT_EQ (updates.cabinetItems.getItem (0).file, gCabinetFolder.getChildFile ("Fine Cab.vkcab"));
    // An index past the end gives an empty item, not a failure.
    EXPECT_EQ (updates.cabinetItems.getItem (5).name, "");
    EXPECT_TRUE (log().contains ("Err 918 unsafe file name [..]"));
    EXPECT_TRUE (log().contains ("Err 918 unsafe file name [../escape]"));
    EXPECT_TRUE (log().contains ("Err 918 unsafe file name [~escape]"));
}

// Takes five listed cabinets through one download: one installs, one has wrong sums, one fails to
// unpack, one is here already and one has no name.
TEST_F (UpdateCheckTests, CollectionDownloadInstallsWhatVerifiesAndKeepsTheRestQueued)
{
    for (const auto* name : { "good", "badsums", "unpackfails", "installed" })
        ASSERT_TRUE (dataFile (juce::String ("vkcab/") + name + ".vkcab").replaceWithText (juce::String ("package ") + name));

    addCabinet ("Good Cab", "vkcab/good.vkcab");
    addCabinet ("Bad Sums", "vkcab/badsums.vkcab", "9;9");
    addCabinet ("Unpack Fails", "vkcab/unpackfails.vkcab");
    addCabinet ("Installed", "vkcab/installed.vkcab");
    addCabinet ("", "vkcab/good.vkcab");
    gCabinetFolder.createDirectory();
    // The files here are enough for the cabinet to count as installed, although their contents are
    // not those of the served package.
    ASSERT_TRUE (gCabinetFolder.getChildFile ("Installed.vkcab").replaceWithText ("p"));
    ASSERT_TRUE (gCabinetFolder.getChildFile ("Installed.rmp").replaceWithText ("r"));

    juce::StringArray unpacked;
    // Stands in for the real unpacking and notes each call; a package asked for its information
    // only would show up with " info". Returning false is how an unpacker reports failure.
    CabinetUnpack::setUnpacker ([&unpacked] (const juce::File& package, bool informationOnly)
    {
        unpacked.add (package.getFileName() + (informationOnly ? " info" : ""));
        return package.getFileName() != "Unpack Fails.vkcab";
    });

    updates.requestFactoryImpulseCheck();
    updates.requestImpulseDownload();
    runPass();

    // The package with wrong sums never reaches the unpacker, and a failed unpacking before or
    // after does not end the run.
    EXPECT_EQ (unpacked, juce::StringArray ({ "Good Cab.vkcab", "Unpack Fails.vkcab" }));
    // The index is the cabinet's place before installed ones were taken out of the queue: 0 means
    // Good Cab here, although item 0 is Bad Sums by now.
    EXPECT_EQ (updates.installedItems, juce::Array<int> ({ 0 }));
    EXPECT_FALSE (updates.mNothingToInstall.load());
    EXPECT_TRUE (log().contains ("Err 917 [Bad Sums.vkcab]"));
    EXPECT_FALSE (gCabinetFolder.getChildFile ("Bad Sums.vkcab").exists());

    ASSERT_EQ (updates.getNumCabinetItems(), 2);
    EXPECT_EQ (updates.cabinetItems.getItem (0).name, "Bad Sums");
    EXPECT_EQ (updates.cabinetItems.getItem (0).state.load(), DownloadItem::failed);
    EXPECT_EQ (updates.cabinetItems.getItem (1).name, "Unpack Fails");
    EXPECT_EQ (updates.cabinetItems.getItem (1).state.load(), DownloadItem::failed);
    // Failed items stay in the queue, but the request itself is over; they are not tried again
    // until another download is requested.
    EXPECT_FALSE (updates.isImpulseDownloadPending());
}

TEST_F (UpdateCheckTests, ATaskRequestedDuringAPassRunsInAFollowingPass)
{
    struct Requester : DownloadUpdateThread::Listener
    {
        explicit Requester (DownloadUpdateThread& t) : thread (t) {}

        void downloadFinished() override
        {
            // Only the first pass asks for more. A request from each pass would lead to another
            // pass without end.
            if (++passes == 1)
                thread.requestSoftwareCheck();
        }

        DownloadUpdateThread& thread;
        std::atomic<int> passes { 0 };
    };

    Requester requester (updates);
    updates.addListener (&requester);
    unit (3, 3, 12);
    updates.requestFirmwareCheck();
    runPass();
    // The listener is a local of this test, so it must be taken off before it goes out of scope.
    updates.removeListener (&requester);

    // The first pass did the firmware check and the second the software check; the thread went on
    // by itself, without another start.
    EXPECT_EQ (requester.passes.load(), 2);
    EXPECT_EQ (updates.getProgramItem().state.load(), DownloadItem::newerAvailable);
    EXPECT_EQ (updates.getFirmwareItem (0).state.load(), DownloadItem::newerAvailable);
}

// A request made as a pass ends, after its last look at the tasks but before its thread has
// gone, is run all the same: the caller's start finds the thread on its way out.
TEST_F (UpdateCheckTests, ARequestAsAPassEndsIsNeverLost)
{
    struct Counter : DownloadUpdateThread::Listener
    {
        void downloadFinished() override { ++passes; }
        // Counted on the update thread and read on the test's, so it must be atomic. The wait
        // below runs no message loop, yet the count rises.
        std::atomic<int> passes { 0 };
    };

    // Whether a request meets the thread on its way out depends on timing, so the attempt is made
    // many times.
    constexpr int rounds = 40;
    Counter counter;
    updates.addListener (&counter);

    for (int round = 1; round <= rounds; ++round)
    {
        updates.requestSoftwareCheck();
        updates.start();

        // Straight after the pass tells its listener: its thread is still leaving.
        const auto until = juce::Time::getMillisecondCounter() + 10000;

        // Yielding instead of sleeping lets the next request follow the end of the pass as closely
        // as possible.
        while (counter.passes.load() < round && juce::Time::getMillisecondCounter() < until)
            std::this_thread::yield();

        ASSERT_EQ (counter.passes.load(), round) << "the request of round " << round << " was lost";
    }

    // The counter may be removed and destroyed only once the thread can no longer call it.
    EXPECT_TRUE (updates.waitForThreadToExit (10000));
    updates.removeListener (&counter);
}

// Three ways to get no usable list: a wrong root element, a reply without end and a stopped
// server. Each must leave the item as it was.
TEST_F (UpdateCheckTests, NoListOrAWrongRootChangesNothing)
{
    {
        const juce::ScopedLock sl (updates.itemLock);
        // The state serves as a marker: if it is still declined after a pass, the pass did not
        // overwrite it.
        updates.programItem.state = DownloadItem::declined;
    }

    ASSERT_TRUE (webRoot().getChildFile ("update.xml").replaceWithText ("<other><products/></other>"));
    updates.requestSoftwareCheck();
    runPass();
    EXPECT_EQ (updates.getProgramItem().state.load(), DownloadItem::declined);

    // A list that announces 10 GB and never ends is no list.
    ASSERT_TRUE (webRoot().getChildFile ("update.xml").replaceWithText (TestDataDir::fixture ("web/update.xml").loadFileAsString()));
    standIn->setFault ("/modules/riDodudare/update.php", { WebStandIn::FaultKind::endless });
    updates.requestSoftwareCheck();
    runPass();
    EXPECT_EQ (updates.getProgramItem().state.load(), DownloadItem::declined);

    standIn->stop();
    updates.requestSoftwareCheck();
    runPass();
    EXPECT_EQ (updates.getProgramItem().state.load(), DownloadItem::declined);
}

// Runs the real unpacking instead of a recording one, from the served list to the cabinets a
// folder scan finds.
TEST_F (UpdateCheckTests, TheStandInsCollectionInstallsAsComputerCabinets)
{
    // The fixtures' own list: three factory cabinets this computer lacks.
    CabinetUnpack::setUnpacker ([] (const juce::File& package, bool informationOnly)
    {
        bool checksumMatches = true;
        // The return value alone decides whether the cabinet counts as installed; the checksum
        // result is not looked at here.
        return unpackCabinetPackage (package, informationOnly, checksumMatches, {});
    });

    updates.requestFactoryImpulseCheck();
    runPass();
    ASSERT_EQ (updates.getNumCabinetItems(), 3);

    updates.requestImpulseDownload();
    runPass();
    // Installed cabinets leave the queue, so an empty queue means that all three were unpacked.
    EXPECT_EQ (updates.getNumCabinetItems(), 0);

    const auto cabinets = ComputerCabinets::scanFolder (gCabinetFolder);
    juce::StringArray names;

    for (const auto& cabinet : cabinets)
    {
        names.add (cabinet.name);
        EXPECT_TRUE (isValidImpulseHeader (cabinet.header)) << cabinet.name;
        EXPECT_GT (cabinet.pictureC.getSize(), 0u) << cabinet.name;
    }

    // The comparison covers the order in which the scan returns the cabinets as well as their
    // names.
    EXPECT_EQ (names, juce::StringArray ({ "2x10 Closed Bass Mid", "2x18 Closed Bass Thunder", "4x6 Closed Micro" }));
    CabinetUnpack::setUnpacker (nullptr);
}

// A pair one of whose halves never came is no pair: the next check (Help > Check for updates,
// or the next start) offers it again, the download fetches only the missing half, and once
// both are whole the check finds the firmware here.
TEST_F (UpdateCheckTests, AHalfPairIsOfferedUntilBothHalvesAreWholeAndOnlyTheMissingHalfComes)
{
    const juce::String names[] = { "firmware/Corvane_KR404_v3_20.kfa", "firmware/Corvane_KR404_v3_20.kfb" };
    unit (1, 2, 5);

    // The index into names is also the item's index, so each half is missing once: first the .kfb,
    // then the .kfa.
    for (const int missing : { 1, 0 })
    {
        SCOPED_TRACE ("missing " + names[missing]);
        controller().mBinariesFolder.deleteRecursively();
        standIn->clearFaults();
        standIn->setFault ("/veldmark_data/rmp/" + names[missing], { WebStandIn::FaultKind::notFound });
        updates.requestFirmwareCheck();
        updates.requestFirmwareDownload();
        runPass();
        ASSERT_EQ (controller().mBinariesFolder.getNumberOfChildFiles (juce::File::findFiles), 1);
        EXPECT_FALSE (updates.mFirmwareResult.load()) << "half a pair reported as downloaded";

        // Empties the items before the check, as after a new start, so that the result rests on
        // the list and the files on disk.
        const auto check = [this]
        {
            {
                const juce::ScopedLock sl (updates.itemLock);
                updates.firmwareItems = {};
            }

            updates.requestFirmwareCheck();
            runPass();
        };

        check();
        // The offer is for the pair: the half that is already whole goes back on offer together
        // with the missing one.
        EXPECT_EQ (updates.getFirmwareItem (0).state.load(), DownloadItem::newerAvailable);
        EXPECT_EQ (updates.getFirmwareItem (1).state.load(), DownloadItem::newerAvailable);

        standIn->clearFaults();
        standIn->clearRequestLog();
        // No new check is requested: the download works from the items the last check left, and it
        // passes over the half that is already whole on disk.
        updates.requestFirmwareDownload();
        runPass();
        EXPECT_EQ (fileRequests().joinIntoString (", "), "/veldmark_data/rmp/" + names[missing]);
        EXPECT_EQ (updates.getFirmwareItem (0).state.load(), DownloadItem::verified);
        EXPECT_EQ (updates.getFirmwareItem (1).state.load(), DownloadItem::verified);
        EXPECT_TRUE (updates.mFirmwareResult.load());

        // The server keeps the images under firmware/, the binaries folder holds them directly, so
        // that part of the name is cut off.
        for (const auto& name : names)
            EXPECT_TRUE (controller().mBinariesFolder.getChildFile (name.fromFirstOccurrenceOf ("/", false, false))
                             .hasIdenticalContentTo (dataFile (name))) << name;

        check();
        EXPECT_EQ (updates.getFirmwareItem (0).state.load(), DownloadItem::verified);
        EXPECT_EQ (updates.getFirmwareItem (1).state.load(), DownloadItem::verified);
    }
}

// The list's word on the model's firmware files is kept whether or not they are offered, and
// the check is pending from its request until that word is in.
TEST_F (UpdateCheckTests, TheListsWordOnTheFirmwareFilesIsKeptWhateverTheUnitRuns)
{
    const auto binaries = controller().mBinariesFolder;
    const juce::String names[] = { "Corvane_KR404_v3_20.kfa", "Corvane_KR404_v3_20.kfb" };

    // At 3.20 the unit is up to date and is offered nothing; at 3.5 it gets the offer. The listed
    // sizes and sums must be there in both rounds.
    for (const int minor : { 20, 5 })
    {
        SCOPED_TRACE ("unit at 3." + juce::String (minor));
        {
            const juce::ScopedLock sl (updates.itemLock);
            updates.firmwareItems = {};
            // The kept entries are cleared as well, or the second round could pass on what the
            // first one stored.
            updates.listedFirmware.clear();
        }

        unit (1, 3, minor);
        updates.requestFirmwareCheck();
        // The thread has not been started yet: the request alone makes the check pending.
        EXPECT_TRUE (updates.isFirmwareCheckPending());
        runPass();
        EXPECT_FALSE (updates.isFirmwareCheckPending());
        EXPECT_EQ (updates.getFirmwareItem (0).state.load(), minor == 20 ? DownloadItem::unknown : DownloadItem::newerAvailable);

        for (const auto& name : names)
        {
            // The entry is looked up by the path the image would have in the binaries folder.
            // Nothing is downloaded in this test, so the file need not exist.
            const auto listed = updates.findListedFirmware (binaries.getChildFile (name));
            ASSERT_TRUE (listed.has_value()) << name;
            int s1 = 0, s2 = 0;
            ASSERT_EQ (DownloadUpdateThread::computeFileSums (dataFile ("firmware/" + name), s1, s2), 0);
            EXPECT_EQ ((juce::int64) listed->size, dataFile ("firmware/" + name).getSize()) << name;
            EXPECT_EQ (listed->sum1, s1) << name;
            EXPECT_EQ (listed->sum2, s2) << name;
        }
    }

    // A later list's word on the same file replaces the earlier one.
    editList ("firmware/KR404V3/filechecksum_b", "1;2");
    // Only the .kfb half's sums were changed, so that is the entry looked up below.
    updates.requestFirmwareCheck();
    runPass();
    const auto listed = updates.findListedFirmware (binaries.getChildFile (names[1]));
    ASSERT_TRUE (listed.has_value());
    EXPECT_EQ (listed->sum1, 1);
    EXPECT_EQ (listed->sum2, 2);
    // Still one entry for each half: the new word took the place of the old one and was not added
    // beside it.
    EXPECT_EQ (updates.listedFirmware.size(), 2);
}
