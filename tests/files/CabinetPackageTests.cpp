/*
 * Checks how cabinet packages, which are zlib-compressed XML with hex data inside, are unpacked
 * into sibling files, read as records and read as previews. Most tests are tables: a package is
 * built in memory, written to a fresh TestDataDir or handed over as bytes, and the result, the
 * logged error, the folder and the rewritten package are compared with the row. Unpacking changes
 * its input, since it takes elements out of the package and may rename or delete it, so a package
 * has to be written again before it is unpacked for a comparison. The last test feeds damaged
 * bytes to all three readers.
 */
#include <gtest/gtest.h>

#include "files/CabinetTestSupport.h"
#include "files/NameRules.h"
#include "support/TestDataDir.h"

#include <juce_cryptography/juce_cryptography.h>

#include <functional>
#include <random>

using namespace CabinetTestFiles;

namespace
{
    // Used both as the content of the packages and for the expected MD5, so the two agree by
    // construction.
    const juce::MemoryBlock impulseBytes = fakePng (200, 300);

    /** A downloaded package: the impulse inside unless told otherwise, and the pictures named. */
    std::unique_ptr<juce::XmlElement> downloadedPackage (bool withImpulse, juce::StringArray pictures)
    {
        // The caller owns the tree and may add elements before it is written, as several cases
        // below do.
        auto root = std::make_unique<juce::XmlElement> ("Cab");
        root->setAttribute ("Date", "2021-03-04");
        root->setAttribute ("Hauteur", 208);

        if (withImpulse)
        {
            // With ext "0" the impulse is inside, as hex in Data. The cases with ext "1" carry no
            // Data and rely on a Cab.rmp beside the package.
            auto* rmp = root->createNewChildElement ("Rmp");
            rmp->setAttribute ("ext", "0");
            rmp->setAttribute ("Data", hex (impulseBytes));
        }

        // Counts up per picture, so that a mix-up between pictures would show in the bytes. The
        // first one named gets fakePng (1), which UnpackedFilesHoldTheDecodedBytes counts on.
        uint8_t tag = 1;

        for (const auto& picture : pictures)
            root->createNewChildElement (picture)->setAttribute ("Data", hex (fakePng (tag++)));

        return root;
    }

    // Tag names in document order. A file that cannot be parsed gives the same empty list as a
    // root without children, so a caller has to check separately that the file is there.
    juce::StringArray childNames (const juce::File& package)
    {
        juce::StringArray names;

        if (auto root = CabinetPackage::parseFile (package))
            for (auto* child : root->getChildIterator())
                names.add (child->getTagName());

        return names;
    }

    // Names of files and folders directly inside, links not followed. Sorted with case because the
    // order of a directory search is not fixed; '.' sorts before the letters, so Cab.rmp comes
    // before CabB.
    juce::StringArray folderNames (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            names.add (file.getFileName());

        names.sort (false);
        return names;
    }

    // One row of the unpacking table: what to write, how to set up the folder, and what should be
    // there afterwards.
    struct UnpackCase
    {
        const char* label;
        const char* packageName;
        bool infoOnly;
        // A function and not a tree, because the package is built a second time for rows that
        // expect the checksum result untouched.
        std::function<std::unique_ptr<juce::XmlElement>()> content;
        // Runs once, after the package is written and before it is first unpacked. May be null.
        std::function<void (const juce::File& folder)> prepare;
        // Handed to the unpacking as the MD5 the impulse should have. Empty and "0" both mean that
        // there is nothing to check.
        juce::String expectedChecksum;
        bool expectedResult;
        int expectedChecksumResult; // -1: left untouched
        const char* expectedLog;    // empty: nothing logged
        const char* expectedFiles;  // the folder afterwards, names sorted, "|" between
        const char* packageElements;// what the package holds afterwards, "|" between
    };

    juce::String md5Of (const juce::MemoryBlock& bytes) { return juce::MD5 (bytes).toHexString(); }

    // Blocks a file from being written under this name: a folder cannot be overwritten by a file,
    // and the entry inside keeps it from simply being deleted first.
    void nonEmptyFolder (const juce::File& folder) { folder.createDirectory(); folder.getChildFile ("x").replaceWithText ("x"); }
}

// A picture or impulse that was written as a sibling leaves the package, and one that could not be
// written stays in it. A failed impulse makes the whole call fail; a failed picture is only
// reported, so the call still returns true.
TEST (CabinetPackageTest, UnpackingWritesSiblingsAndRewritesThePackage)
{
    // In the first row the impulse goes to Cab.rmp and the four pictures to CabF, CabT, CabB and
    // CabC, which leaves the root empty. An information file keeps its Rmp element and gets no
    // Cab.rmp; with a picture it becomes Cab.vkcab, without one it keeps its name. A missing
    // impulse file deletes the package, while one that cannot be written keeps it whole. A wrong
    // checksum does not fail the call: it only sets the result to false and adds no Rmpmd5
    // element.
    const UnpackCase cases[] = {
        { "impulse and four pictures", "Cab.vkcab", false,
          [] { return downloadedPackage (true, { "Image", "Image_t", "Image_b", "Image_c" }); }, nullptr,
          {}, true, -1, "", "Cab.rmp|Cab.vkcab|CabB|CabC|CabF|CabT", "" },
        { "impulse said to be beside and there", "Cab.vkcab", false,
          [] { auto root = downloadedPackage (false, {}); root->createNewChildElement ("Rmp")->setAttribute ("ext", "1"); return root; },
          [] (const juce::File& folder) { folder.getChildFile ("Cab.rmp").replaceWithText ("old"); },
          {}, true, -1, "", "Cab.rmp|Cab.vkcab", "" },
        { "impulse said to be beside but missing", "Cab.vkcab", false,
          [] { auto root = downloadedPackage (false, { "Image" }); root->createNewChildElement ("Rmp")->setAttribute ("ext", "1"); return root; },
          nullptr, {}, false, -1, "Err 234 Cab.vkcab", "", "" },
        { "information file without pictures", "Cab.infocab", true,
          [] { return downloadedPackage (true, {}); }, nullptr,
          {}, true, -1, "", "Cab.infocab", "Rmp" },
        { "information file with one picture", "Cab.infocab", true,
          [] { return downloadedPackage (true, { "Image_t" }); }, nullptr,
          {}, true, -1, "", "Cab.vkcab|CabT", "Rmp" },
        { "impulse file cannot be written", "Cab.vkcab", false,
          [] { return downloadedPackage (true, { "Image" }); },
          [] (const juce::File& folder) { nonEmptyFolder (folder.getChildFile ("Cab.rmp")); },
          {}, false, -1, "Err 235 Cab.vkcab", "Cab.rmp|Cab.vkcab", "Rmp|Image" },
        { "front picture cannot be written", "Cab.vkcab", false,
          [] { return downloadedPackage (true, { "Image", "Image_c" }); },
          [] (const juce::File& folder) { nonEmptyFolder (folder.getChildFile ("CabF")); },
          {}, true, -1, "Err 236  Cab.vkcab", "Cab.rmp|Cab.vkcab|CabC|CabF", "Image" },
        { "matching checksum", "Cab.vkcab", false,
          [] { return downloadedPackage (true, {}); }, nullptr,
          md5Of (impulseBytes), true, 1, "", "Cab.rmp|Cab.vkcab", "Rmpmd5" },
        { "wrong checksum", "Cab.vkcab", false,
          [] { return downloadedPackage (true, {}); }, nullptr,
          "0123456789abcdef0123456789abcdef", true, 0, "", "Cab.rmp|Cab.vkcab", "" },
        { "checksum element brought along proves nothing", "Cab.vkcab", false,
          [] { auto root = downloadedPackage (true, {}); root->createNewChildElement ("Rmpmd5")->setAttribute ("time", "x"); return root; },
          nullptr, "0123456789abcdef0123456789abcdef", true, 0, "", "Cab.rmp|Cab.vkcab", "Rmpmd5" },
        { "checksum 0 is no checksum", "Cab.vkcab", false,
          [] { return downloadedPackage (true, {}); }, nullptr,
          "0", true, -1, "", "Cab.rmp|Cab.vkcab", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A new folder per row, so that files left by one row cannot show up in the listing of the
        // next.
        TestDataDir dir;
        const auto folder = dir.getFolder().getChildFile ("Cabinets");
        folder.createDirectory();
        const auto package = folder.getChildFile (c.packageName);
        writePackage (package, *c.content());

        if (c.prepare)
            c.prepare (folder);

        LogCapture log;
        // Starts as true, so a row expecting 0 passes only if the call writes false.
        // ChecksumElementIsAddedOnce starts from false for the opposite case.
        bool checksum = true;
        bool untouched = true;
        juce::String reason;
        const auto result = unpackCabinetPackage (package, c.infoOnly, checksum, c.expectedChecksum, &reason);

        // The result is left alone when there is nothing to check: seen by trying both starts.
        if (c.expectedChecksumResult == -1)
        {
            bool other = false;
            // Written again because the first call has already emptied, renamed or deleted the
            // package. The checks on the folder further down therefore see the outcome of this
            // second call; prepare is not repeated, as what it set up is still there.
            writePackage (package, *c.content());
            unpackCabinetPackage (package, c.infoOnly, other, c.expectedChecksum);
            // One variable started as true and the other as false. A call that wrote either value
            // to both would change one of them.
            untouched = checksum && ! other;
        }

        EXPECT_EQ (result, c.expectedResult);

        if (c.expectedChecksumResult >= 0)
            EXPECT_EQ (checksum, c.expectedChecksumResult == 1);
        else
            EXPECT_TRUE (untouched);

        // The reason handed back is the logged line word for word, down to the two spaces after
        // 236, and empty if nothing was logged.
        EXPECT_EQ (reason, juce::String (c.expectedLog));

        if (juce::String (c.expectedLog).isNotEmpty())
        {
            EXPECT_TRUE (log.containsLine (c.expectedLog)) << log.lines().joinIntoString ("\n");
        }

        EXPECT_EQ (folderNames (folder).joinIntoString ("|"), juce::String (c.expectedFiles));

        const juce::String files (c.expectedFiles);
        // The package may have changed its name. If the row expects no file at all, as with Err
        // 234, this names a file that does not exist and the content checks are skipped.
        const auto after = folder.getChildFile (files.contains ("Cab.vkcab") ? "Cab.vkcab" : "Cab.infocab");

        if (after.existsAsFile())
        {
            // What is rewritten is a zlib stream (no gzip header) that parses again.
            const auto bytes = readBytes (after);
            // Has to stop the test on failure, since the next line reads the first byte.
            ASSERT_GT (bytes.getSize(), 2u);
            // 0x78 is the usual first byte of a zlib stream, deflate with a 32 KB window. A gzip
            // file would begin with 0x1f.
            EXPECT_EQ ((uint8_t) bytes[0], 0x78);
            EXPECT_EQ (childNames (after).joinIntoString ("|"), juce::String (c.packageElements));
        }
    }
}

TEST (CabinetPackageTest, UnpackedFilesHoldTheDecodedBytes)
{
    TestDataDir dir;
    const auto package = dir.getFolder().getChildFile ("Cab.vkcab");
    // Image_t is the only picture named here, so it gets tag 1, and CabT has to hold fakePng (1).
    auto root = downloadedPackage (true, { "Image_t" });
    // Hex in either case, with characters between the pairs skipped.
    root->createNewChildElement ("Image")->setAttribute ("Data", "0a1B");
    root->createNewChildElement ("Image_b")->setAttribute ("Data", "0a:1B");
    writePackage (package, *root);

    bool checksum = false;
    ASSERT_TRUE (unpackCabinetPackage (package, false, checksum, {}));

    // Both "0a1B" and "0a:1B" decode to these two bytes: case makes no difference and the colon is
    // skipped.
    const uint8_t expected[] = { 0x0a, 0x1b };
    EXPECT_EQ (readBytes (dir.getFolder().getChildFile ("CabF")), juce::MemoryBlock (expected, 2));
    EXPECT_EQ (readBytes (dir.getFolder().getChildFile ("CabB")), juce::MemoryBlock (expected, 2));
    EXPECT_EQ (readBytes (dir.getFolder().getChildFile ("CabT")), fakePng (1));
    EXPECT_EQ (readBytes (dir.getFolder().getChildFile ("Cab.rmp")), impulseBytes);
}

TEST (CabinetPackageTest, ChecksumElementIsAddedOnce)
{
    TestDataDir dir;
    const auto package = dir.getFolder().getChildFile ("Cab.vkcab");
    writePackage (package, *downloadedPackage (true, {}));

    // The second round works on the package that the first one rewrote, where the impulse is no
    // longer inside. The checksum still has to come out as true, and the Rmpmd5 element must not
    // be added twice.
    for (int round = 0; round < 2; ++round)
    {
        // Fresh and false in each round, so true has to be written by the call itself.
        bool checksum = false;
        ASSERT_TRUE (unpackCabinetPackage (package, false, checksum, md5Of (impulseBytes)));
        EXPECT_TRUE (checksum);
        EXPECT_EQ (childNames (package).joinIntoString ("|"), "Rmpmd5");
    }
}

TEST (CabinetPackageTest, UnreadablePackagesFailWithTheirCode)
{
    struct Case
    {
        const char* label;
        std::function<void (const juce::File&)> write;
        const char* log;
        // Whether the package is still on disk after the failure.
        bool kept;
    };

    // A whole, valid stream that the rows below damage in one place at a time.
    const auto complete = compress ("<Cab Date=\"2020-01-01\"/>");

    // A zlib stream ends with a four-byte Adler-32, so taking off 3 bytes leaves the compressed
    // data whole and cuts only the checksum, and flipping one bit of the last byte makes only the
    // checksum wrong. Both have to fail. The inner braces in the gzip row end the compressor's
    // life, which flushes it before the buffer is read. A stream that does not decompress is kept
    // with Err 232; one that does but holds no XML is deleted with Err 233.
    const Case cases[] = {
        { "no file", [] (const juce::File&) {}, "Err 230 Cab.vkcab", false },
        { "cut short", [&] (const juce::File& f) { f.replaceWithData (complete.getData(), complete.getSize() - 3); }, "Err 232  Cab.vkcab", true },
        { "wrong Adler-32", [&] (const juce::File& f) { auto b = complete; b[b.getSize() - 1] = (char) (b[b.getSize() - 1] ^ 1); f.replaceWithData (b.getData(), b.getSize()); }, "Err 232  Cab.vkcab", true },
        { "gzip is not read", [] (const juce::File& f) { juce::MemoryOutputStream out; { juce::GZIPCompressorOutputStream z (out, -1, juce::GZIPCompressorOutputStream::windowBitsGZIP); z.writeText ("<Cab/>", false, false, nullptr); } f.replaceWithData (out.getData(), out.getDataSize()); }, "Err 232  Cab.vkcab", true },
        { "empty file", [] (const juce::File& f) { f.create(); }, "Err 232  Cab.vkcab", true },
        { "complete stream without root", [] (const juce::File& f) { auto b = compress ("  no xml here "); f.replaceWithData (b.getData(), b.getSize()); }, "Err 233 Cab.vkcab", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TestDataDir dir;
        const auto package = dir.getFolder().getChildFile ("Cab.vkcab");
        c.write (package);
        LogCapture log;
        bool checksum = false;
        juce::String reason;

        EXPECT_FALSE (unpackCabinetPackage (package, false, checksum, {}, &reason));
        EXPECT_TRUE (log.containsLine (c.log)) << log.lines().joinIntoString ("\n");
        // The caller gets the same text as the log, so the code in it can be shown without reading
        // the log.
        EXPECT_EQ (reason, juce::String (c.log));
        EXPECT_EQ (package.existsAsFile(), c.kept);
    }
}

TEST (CabinetPackageTest, HeaderCheck)
{
    struct Case { int offset; uint8_t value; bool valid; };
    // Each row changes one byte of an accepted header. Byte 60 shows its upper limit from both
    // sides, 128 passing and 129 failing; byte 61 passes with 1 and fails with 2. Byte 0 may be 0.
    const Case cases[] = { { 1, 215, false }, { 60, 129, false }, { 61, 2, false }, { 62, 2, false },
                           { 60, 128, true }, { 61, 1, true }, { 0, 0, true } };

    for (const auto& c : cases)
    {
        auto bytes = header ("X");
        bytes[(size_t) c.offset] = (char) c.value;
        EXPECT_EQ (isValidImpulseHeader (bytes), c.valid) << c.offset << " = " << (int) c.value;
    }

    // The length alone is not enough: 100 zero bytes are refused.
    EXPECT_FALSE (isValidImpulseHeader (juce::MemoryBlock (100, true)));
}

TEST (CabinetPackageTest, InfoFileReadsBothVersions)
{
    TestDataDir dir;
    const auto folder = dir.getFolder();

    // The same attributes are written for both versions, so the differences checked at the end
    // come from the Version number alone.
    for (auto version : { 1, 2 })
    {
        SCOPED_TRACE (version);
        // The root's tag name plays no part in the reading.
        juce::XmlElement root ("Anything");
        root.setAttribute ("Version", version);
        root.setAttribute ("Date", "2019-12-31");
        root.setAttribute ("InfDate", "2022-02-03");
        root.setAttribute ("Hauteur", 208);
        root.setAttribute ("HauteurCm", 76);
        root.setAttribute ("OffsetY", 265);
        root.setAttribute ("CrdMicX", 120);
        root.setAttribute ("CrdMicY", 200);
        // Only a y is given for this second position. The expected geometry has 120 in its sixth
        // place, the same x as CrdMicX.
        root.setAttribute ("CrdMicY_b", 190);
        root.setAttribute ("Studio", "Blue Room");
        root.setAttribute ("Size", 7);
        root.setAttribute ("Instrument", 1);
        root.setAttribute ("Open", 5);
        root.setAttribute ("OnSale", 0);
        root.createNewChildElement ("CabDsc")->addTextElement ("Warm and green");
        auto* mics = root.createNewChildElement ("mics");
        mics->createNewChildElement ("m")->setAttribute ("name", "SM57");
        mics->createNewChildElement ("m")->setAttribute ("name", "R121");
        root.createNewChildElement ("catgs")->createNewChildElement ("c")->setAttribute ("name", "Vintage");
        writePackage (folder.getChildFile ("Green.vkcab"), root);

        // The pictures lie beside the package as separate files, as they do after unpacking. The
        // letter doubles as the tag, so swapped pictures would be noticed.
        for (auto letter : { 'F', 'T', 'B', 'C' })
            CabinetPackage::getPictureFile (folder, "Green", letter).replaceWithData (fakePng ((uint8_t) letter).getData(), 64);

        juce::Array<CabinetRecord> records;
        CabinetRecord older;
        older.name = "Green";
        older.size = 2;
        // A nameless record comes first, so the right one has to be found by its name and not by
        // its position.
        records.add (CabinetRecord());
        records.add (older);
        juce::Array<DatedName> dated;
        dated.add ({ "Green", juce::Time() });
        dated.add ({ "Other", juce::Time() });

        // Fills the record called Green, after the file's name, and sets the date of the entry
        // with that name in the dated list.
        CabinetRecord::readInfoFile (folder.getChildFile ("Green.vkcab"), records, dated);

        // Still two: the existing record was filled in and no third one added.
        ASSERT_EQ (records.size(), 2);
        const auto& r = records.getReference (1);
        // juce::Time counts months from 0, so 11 is December.
        EXPECT_EQ (r.date, juce::Time (2019, 11, 31, 0, 0, 0, 0, true));
        EXPECT_EQ (dated[0].date, r.date);
        EXPECT_EQ (dated[1].date, juce::Time());
        EXPECT_EQ (r.geometry, (std::array<int, 7> { 208, 76, 265, 120, 200, 120, 190 }));
        EXPECT_EQ (r.description, "Warm and green");
        EXPECT_EQ (r.pictureF, fakePng ('F'));
        EXPECT_EQ (r.pictureT, fakePng ('T'));
        EXPECT_EQ (r.pictureB, fakePng ('B'));
        EXPECT_EQ (r.storeFlag, 0);

        // Version 1 leaves out fields that are in the file: its Size of 7 does not replace the 2,
        // the microphones and picture C stay empty, and onSale is 1 although OnSale says 0.
        if (version == 1)
        {
            EXPECT_TRUE (r.pictureC.isEmpty());
            EXPECT_EQ (r.size, 2); // kept from the list's record
            EXPECT_TRUE (r.microphones.isEmpty());
            EXPECT_EQ (r.onSale, 1);
        }
        else
        {
            EXPECT_EQ (r.pictureC, fakePng ('C'));
            EXPECT_EQ (r.size, 7);
            EXPECT_EQ (r.instrument, 1);
            // The file says 5; the value comes out as 1.
            EXPECT_EQ (r.open, 1);
            EXPECT_EQ (r.onSale, 0);
            EXPECT_EQ (r.recordingStudio, "Blue Room");
            EXPECT_EQ (r.microphones, juce::StringArray ({ "SM57", "R121" }));
            EXPECT_EQ (r.categories, juce::StringArray ({ "Vintage" }));
            EXPECT_EQ (r.infoDate, juce::Time (2022, 1, 3, 0, 0, 0, 0, true));
        }
    }
}

TEST (CabinetPackageTest, InfoFileThatCannotBeReadChangesNothing)
{
    TestDataDir dir;
    const auto folder = dir.getFolder();
    folder.getChildFile ("Bad.vkcab").replaceWithText ("not a zlib stream");
    juce::Array<CabinetRecord> records;
    juce::Array<DatedName> dated;

    CabinetRecord::readInfoFile (folder.getChildFile ("Bad.vkcab"), records, dated);
    CabinetRecord::readInfoFile (folder.getChildFile ("Missing.vkcab"), records, dated);

    // Neither a damaged nor a missing file adds a record to the list.
    EXPECT_TRUE (records.isEmpty());
}

TEST (CabinetPackageTest, PreviewPackages)
{
    const auto image = fullImage ("Preview Cab");

    struct Case
    {
        const char* label;
        std::function<juce::MemoryBlock()> bytes;
        const char* name;
        bool result;
        const char* log;
        // Not the same as an empty string, which means that the record's name was cleared.
        const char* recordName; // nullptr: the record is left as it was
    };

    // Builds a compressed preview around what fill adds. The date, microphone position and
    // description are common to the rows, and the last two are checked for the full preview.
    auto package = [] (std::function<void (juce::XmlElement&)> fill)
    {
        juce::XmlElement root ("Preview");
        root.setAttribute ("Date", "2020-05-06");
        root.setAttribute ("CrdMicX", 120);
        root.createNewChildElement ("CabDsc")->addTextElement ("Dark");
        fill (root);
        return CabinetPackage::compress (root);
    };

    // The tag is the length of the element's name: "Image" gives 5 and "Image_t" gives 7, which is
    // the tag expected for pictureT below.
    auto pictures = [] (juce::XmlElement& root, juce::StringArray names)
    {
        for (const auto& name : names)
            root.createNewChildElement (name)->setAttribute ("Data", hex (fakePng ((uint8_t) name.length())));
    };

    // Errors come in two strengths. A bad stream or a bad impulse returns false and leaves the
    // record alone, while a missing thumbnail is logged but still returns true. A preview without
    // an impulse succeeds with an empty name. An empty requested name returns false without an
    // error and clears the record.
    const Case cases[] = {
        { "full preview", [&] { return package ([&] (juce::XmlElement& r) { r.createNewChildElement ("Rmp")->setAttribute ("Data", hex (image)); pictures (r, { "Image", "Image_t", "Image_b" }); }); },
          "Preview Cab", true, "", "Preview Cab" },
        { "no impulse", [&] { return package ([&] (juce::XmlElement& r) { pictures (r, { "Image", "Image_t", "Image_b" }); }); },
          "Preview Cab", true, "", "" },
        { "bad header", [&] { auto bad = image; bad[1] = (char) 215; return package ([&] (juce::XmlElement& r) { r.createNewChildElement ("Rmp")->setAttribute ("Data", hex (bad)); }); },
          "Preview Cab", false, "Err 222", nullptr },
        { "shorter than a full image", [&] { auto cut = image; cut.setSize (12184); return package ([&] (juce::XmlElement& r) { r.createNewChildElement ("Rmp")->setAttribute ("Data", hex (cut)); }); },
          "Preview Cab", false, "Err 222", nullptr },
        { "thumbnail missing", [&] { return package ([&] (juce::XmlElement& r) { pictures (r, { "Image", "Image_b" }); }); },
          "Preview Cab", true, "Err 224", "" },
        { "nothing downloaded", [] { return juce::MemoryBlock(); }, "Preview Cab", false, "Err 220", nullptr },
        { "not a stream", [] { return juce::MemoryBlock ("garbage", 7); }, "Preview Cab", false, "Err 221", nullptr },
        { "no name clears", [&] { return package ([] (juce::XmlElement&) {}); }, "", false, "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        CabinetRecord record;
        // Values that no preview here would give, so that a record left alone can be told from one
        // that was cleared or filled.
        record.name = "before";
        record.instrument = 5;
        LogCapture log;

        EXPECT_EQ (readPreviewCabinet (c.bytes(), c.name, record), c.result);

        if (juce::String (c.log).isNotEmpty())
        {
            EXPECT_TRUE (log.containsLine (c.log)) << log.lines().joinIntoString ("\n");
        }

        if (c.recordName == nullptr)
        {
            EXPECT_EQ (record.name, "before");
            EXPECT_EQ (record.instrument, 5);
            // The checks below are for records that were written, so a row that expects no change
            // ends here.
            continue;
        }

        EXPECT_EQ (record.name, juce::String (c.recordName));

        if (c.result && juce::String (c.recordName).isNotEmpty())
        {
            EXPECT_EQ (record.data, image);
            EXPECT_EQ (record.size, 3);
            EXPECT_EQ (record.open, 1);
            EXPECT_EQ (record.instrument, 0);
            // Marks the difference from readInfoFile, which leaves this flag at 0.
            EXPECT_EQ (record.storeFlag, 1);
            // The sixth place again, filled from CrdMicX alone.
            EXPECT_EQ (record.geometry[5], 120);
            EXPECT_EQ (record.description, "Dark");
            EXPECT_EQ (record.pictureT, fakePng (7));
        }
    }
}

TEST (CabinetPackageTest, APreviewsNameBecomesTextOnlyOnceChecked)
{
    // The name field, bytes 2 to 59, as the service sent it; a name that is not UTF-8 is read
    // as the unit's names are, each byte one character. Under AddressSanitizer the library's
    // text functions read past the name's block when it was taken as UTF-8 unchecked.
    struct Case
    {
        const char* label;
        // Raw bytes for the name field, 58 at most; more would run into the header's next fields.
        std::string field;
        // Null where the expected name is worked out below from the bytes of the field.
        const char* name; // UTF-8
        bool usableFileName;
    };

    // In the second row 0xfb opens a sequence that 0x74 does not continue, so the bytes become
    // U+00FB, 't' and U+009B, written here in UTF-8 as c3 bb 74 c2 9b. The fourth and fifth rows
    // fill all 58 bytes (57 + 1 and 58), so no zero inside the field ends the name.
    const Case cases[] = {
        { "valid UTF-8", "Gr\xc3\xbcn 4x12", "Gr\xc3\xbcn 4x12", true },
        { "a lead byte, a letter, a continuation byte", "\xfb\x74\x9b", "\xc3\xbb\x74\xc2\x9b", true },
        { "a lead byte after a name", "4x12 \xfb", "4x12 \xc3\xbb", true },
        { "a lone lead byte at the field's end", std::string (57, 'A') + "\xe2", nullptr, true },
        { "the whole field, no zero", std::string (58, 'b'), nullptr, true },
        { "empty", "", "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto image = fullImage ("");
        // Copies the bytes of the string without a terminating zero, starting where the name field
        // starts.
        image.copyFrom (c.field.data(), 2, c.field.size());
        juce::XmlElement root ("Preview");
        root.createNewChildElement ("Rmp")->setAttribute ("Data", hex (image));
        CabinetRecord record;

        ASSERT_TRUE (readPreviewCabinet (CabinetPackage::compress (root), "Preview Cab", record));

        // Unless told, the field's bytes one character each.
        juce::String expected;

        // Going through uint8_t matters where char is signed: 0xfb would otherwise turn negative
        // and not become U+00FB.
        if (c.name != nullptr)
            expected = juce::String::fromUTF8 (c.name);
        else
            for (const auto byte : c.field)
                expected += juce::String::charToString ((juce::juce_wchar) (uint8_t) byte);

        EXPECT_EQ (record.name, expected);
        EXPECT_EQ (NameRules::isUsableFileName (record.name), c.usableFileName);
        // Walks through the whole text character by character, which is where a badly formed name
        // would cause trouble.
        EXPECT_EQ (record.name.toUpperCase(), expected.toUpperCase());
    }
}

TEST (CabinetPackageTest, DamagedBytesGiveAnErrorOrSuccessAndNoStrayFile)
{
    juce::XmlElement root ("Cab");
    root.setAttribute ("Version", 2);
    root.setAttribute ("Hauteur", 100);
    root.createNewChildElement ("Rmp")->setAttribute ("Data", hex (fakePng (9, 400)));
    root.createNewChildElement ("Image")->setAttribute ("Data", hex (fakePng (1)));
    root.createNewChildElement ("Image_t")->setAttribute ("Data", hex (fakePng (2)));
    root.createNewChildElement ("mics")->createNewChildElement ("m")->setAttribute ("name", "x");
    const auto good = CabinetPackage::compress (root);
    // The package itself and the three siblings its content can give. A file may be missing, but
    // one with another name counts as stray.
    const juce::StringArray allowed { "Cab.vkcab", "Cab.rmp", "CabF", "CabT" };
    // A fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 random (1234);

    for (int round = 0; round < 150; ++round)
    {
        auto bytes = good;

        // Even rounds cut the stream to a random length, which may be 0; odd rounds overwrite
        // three random bytes, which may hit the same place twice.
        if (round % 2 == 0)
            bytes.setSize (random() % bytes.getSize());
        else
            for (int flips = 0; flips < 3; ++flips)
                bytes[random() % bytes.getSize()] = (char) random();

        TestDataDir dir;
        const auto package = dir.getFolder().getChildFile ("Cab.vkcab");
        package.replaceWithData (bytes.getData(), bytes.getSize());
        LogCapture log;
        bool checksum = false;
        // The result is not checked, because damage may happen to be harmless. The checksum "abc"
        // is not empty, so the comparison is asked for as well.
        unpackCabinetPackage (package, false, checksum, "abc");

        for (const auto& name : folderNames (dir.getFolder()))
            EXPECT_TRUE (allowed.contains (name)) << name;

        juce::Array<CabinetRecord> records;
        juce::Array<DatedName> dated;
        // Reads whatever the unpacking left behind, which may be the damaged file, a rewritten one
        // or none.
        CabinetRecord::readInfoFile (package, records, dated);

        CabinetRecord preview;
        // Takes the same damaged bytes straight from memory, so the preview reader meets them
        // before any rewriting.
        readPreviewCabinet (bytes, "Cab", preview);
    }
}
