// Firmware packages in the "Binaries" folder and the controller's firmware check.
#include "support/ControllerFixture.h"

#include "device/FactoryCabinetNames.h"
#include "device/FirmwarePackages.h"
#include "web/DownloadUpdateThread.h"
#include "web/InternetInfosThread.h"

#include <functional>
#include <sys/stat.h>
#include <vector>

namespace
{
    // Lays packages in the controller's own folder, so the FirmwarePackages functions, which are
    // handed a folder, and the controller's checks, which take none, judge the same files.
    class FirmwareFolder : public ControllerFixture
    {
    protected:
        void SetUp() override
        {
            folder = buildController().mBinariesFolder;
            folder.createDirectory();
        }

        // Writes the two halves of a KR-404 style package, whose model and version are read from
        // the file name; the contents are mere filler. Without the second image the pair is
        // incomplete and must not count.
        void addPair (const juce::String& baseName, bool withSecondImage = true)
        {
            folder.getChildFile (baseName + ".kfa").replaceWithText ("first image");

            if (withSecondImage)
                folder.getChildFile (baseName + ".kfb").replaceWithText ("second image");
        }

        // Here the model and version go into the package header, so the file name can be anything.
        void addKfu (const juce::String& name, int productType, int major, int minor)
        {
            const uint8_t image[] = { 0x10, 0x20 };
            const auto package = FirmwarePackages::makePackage (productType, { major, minor }, image, sizeof (image));
            folder.getChildFile (name).replaceWithData (package.getData(), package.getSize());
        }

        // Sets the model and version as if a unit had reported them, then runs the search. The
        // result is 0 when the model has no minimum, 1 when the unit is below it and a good enough
        // package is there, 2 when it is below without one, and 3 when no update is called for.
        // The model stays set for later calls on the same controller.
        int checkUnit (int productType, int major, int minor)
        {
            auto& c = *MainTraitement::getInstance();
            c.mProductType = productType;
            c.mFirmwareVersion[2] = (uint8_t) major;
            c.mFirmwareVersion[3] = (uint8_t) minor;
            return c.findFirmwarePackages();
        }

        juce::File folder;
    };
}

TEST_F (FirmwareFolder, NewestCompletePackageOfTheModel)
{
    addPair ("Corvane_KR404_v3_5");
    // The highest version of the model, but without its second image, so 3.5 has to win.
    addPair ("Corvane_KR404_v3_12", false);
    addPair ("Corvane_KR404_v2_40");
    addPair ("Corvane_Orrel_v4_1");
    addPair ("Corvane_KR404_vX_1");
    addPair ("Corvane_Orrel_v4_2rc");   // leading digits: 4.2
    addKfu ("a.kfu", 3, 2, 9);
    // Minors compare as numbers: 3.12 beats the 3.4 below, although "4" sorts after "12" as text.
    addKfu ("b.kfu", 3, 3, 12);
    addKfu ("c.kfu", 3, 3, 4);
    addKfu ("d.kfu", 4, 5, 0);
    // Two bytes cannot hold a header; the search has to pass over such a file and still find the
    // others.
    folder.getChildFile ("short.kfu").replaceWithText ("ab");

    struct Case { int productType; int major; int minor; };

    for (auto c : { Case { 1, 3, 5 }, Case { 6, 4, 2 }, Case { 3, 3, 12 }, Case { 4, 5, 0 } })
    {
        const auto newest = FirmwarePackages::findNewest (folder, c.productType, {});
        ASSERT_TRUE (newest.has_value()) << "model " << c.productType;
        EXPECT_EQ (newest->major, c.major) << "model " << c.productType;
        EXPECT_EQ (newest->minor, c.minor) << "model " << c.productType;
    }

    // Nothing in the folder belongs to model 2, so the result is empty rather than the newest
    // package of another model.
    EXPECT_FALSE (FirmwarePackages::findNewest (folder, 2, {}).has_value());
}

TEST_F (FirmwareFolder, AHalfThatIsNotARegularFileMakesNoPair)
{
    // A pipe would block whoever reads it: a pair with one is not there at all.
    addPair ("Corvane_KR404_v3_5");
    // The pipe takes the place of the second half in 3.9 and of the first half in 3.8. Either
    // version would beat 3.5 if it counted, so both halves are put to the test.
    folder.getChildFile ("Corvane_KR404_v3_9.kfa").replaceWithText ("first image");
    ASSERT_EQ (::mkfifo (folder.getChildFile ("Corvane_KR404_v3_9.kfb").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::mkfifo (folder.getChildFile ("Corvane_KR404_v3_8.kfa").getFullPathName().toRawUTF8(), 0600), 0);
    folder.getChildFile ("Corvane_KR404_v3_8.kfb").replaceWithText ("second image");

    const auto newest = FirmwarePackages::findNewest (folder, 1, {});
    ASSERT_TRUE (newest.has_value());
    EXPECT_EQ (newest->minor, 5);

    // The choice of files to send must skip the same pairs as the search for the newest version;
    // for a pair, first is the .kfa file.
    const auto chosen = FirmwarePackages::chooseUpdatePackage (folder, 1, {});
    ASSERT_TRUE (chosen.has_value());
    EXPECT_EQ (chosen->first.getFileName(), "Corvane_KR404_v3_5.kfa");
}

TEST_F (FirmwareFolder, ThePackageToSendIsCheckedAsTheUnitWillReadIt)
{
    const auto write = [this] (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
    };

    const uint8_t image[40] {};
    const auto vanta = FirmwarePackages::makePackage (3, { 3, 25 }, image, sizeof (image));
    auto otherModel = vanta;
    // Byte 1 holds the model XORed with the mask, so this header reads back as model 171 while the
    // rest of the package stays sound.
    otherModel[1] = (char) (uint8_t) (171 ^ FirmwarePackages::headerMask);
    // Exactly the header's bytes and not one of the image, so model and version can be read but
    // there is nothing to install.
    const juce::MemoryBlock headerOnly (vanta.getData(), (size_t) FirmwarePackages::packageHeaderSize);

    struct Case
    {
        const char* label;
        // Runs inside the loop, after the folder has been emptied. The lambdas hold references to
        // the packages above, which therefore have to outlive the table.
        std::function<void()> lay;
        int productType;
        const char* chosen;     // empty: none
        const char* reason;     // empty: sendable
    };

    const Case cases[] = {
        { "sound Vanta package", [&] { write ("v.kfu", vanta); }, 3, "v.kfu", "" },
        { "header of another model", [&] { write ("v.kfu", otherModel); }, 3, "", "No firmware file" },
        { "header without an image", [&] { write ("v.kfu", headerOnly); }, 3, "v.kfu", "cut short" },
        { "older sound package beside a broken newer one", [&]
          {
              write ("a.kfu", FirmwarePackages::makePackage (3, { 3, 20 }, image, sizeof (image)));
              write ("b.kfu", otherModel);
          }, 3, "a.kfu", "" },
        { "major 1 is never sent", [&] { write ("d.kfu", FirmwarePackages::makePackage (4, { 1, 5 }, image, sizeof (image))); }, 4, "", "No firmware file" },
        { "KR-404 pair", [&] { addPair ("Corvane_KR404_v3_30"); }, 1, "Corvane_KR404_v3_30.kfa", "" },
        { "KR-404 pair with an empty second image", [&]
          {
              addPair ("Corvane_KR404_v3_30");
              // The file exists but holds no bytes: the pair is still chosen by its names, and it
              // is the check before sending that refuses it.
              folder.getChildFile ("Corvane_KR404_v3_30.kfb").replaceWithText ({});
          }, 1, "Corvane_KR404_v3_30.kfa", "missing or empty" },
        { "KR-404 pair under the service's own name", [&] { addPair ("KR404_2_10"); }, 1, "", "No firmware file" },
    };

    auto& c = *MainTraitement::getInstance();

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.label);
        // Starts each row with an empty folder; a sound package left from an earlier row would be
        // chosen in place of the one under test.
        folder.deleteRecursively();
        folder.createDirectory();
        test.lay();

        const auto package = FirmwarePackages::chooseUpdatePackage (folder, test.productType, {});
        EXPECT_EQ (package.has_value() ? package->first.getFileName() : juce::String(), test.chosen);

        // checkFirmwarePackage takes no argument and goes by the controller's model, so this must
        // be set first.
        c.mProductType = test.productType;
        const auto result = c.checkFirmwarePackage();
        EXPECT_EQ (result.wasOk(), juce::String (test.reason).isEmpty()) << result.getErrorMessage();
        EXPECT_TRUE (result.getErrorMessage().contains (test.reason)) << result.getErrorMessage();
    }
}

TEST_F (FirmwareFolder, ControllerCheckAgainstTheMinimum)
{
    // The minimum is 3.4 for model 1 and 3.14 for model 3, so 3.3 and 3.13 fall just short. A
    // version of 255.255 stands for one not yet reported and asks for no update. Major 4 passes
    // whatever its minor.
    struct Case { const char* label; int productType; int major; int minor; int expected; };
    const Case cases[] = {
        { "no rule",             2, 1, 0,     0 },
        { "at the minimum",      1, 3, 4,     3 },
        { "not reported",        3, 255, 255, 3 },
        { "major above 3",       4, 4, 0,     3 },
        { "below, no package",   1, 3, 3,     2 },
        { "below, no package",   3, 3, 13,    2 },
    };

    // The folder holds no package yet, so a unit below its minimum can only give 2 here.
    for (const auto& c : cases)
        EXPECT_EQ (checkUnit (c.productType, c.major, c.minor), c.expected) << c.label;

    // Only the complete pair counts.
    addPair ("Corvane_KR404_v3_5", false);
    EXPECT_EQ (checkUnit (1, 3, 3), 2);
    addPair ("Corvane_KR404_v3_5");
    EXPECT_EQ (checkUnit (1, 3, 3), 1);
    // The search leaves the version it found in these fields; 3.5 is enough because the minimum is
    // 3.4.
    EXPECT_EQ (MainTraitement::getInstance()->mPackageFirmwareMajor, 3);
    EXPECT_EQ (MainTraitement::getInstance()->mPackageFirmwareMinor, 5);

    // 3.12 is the newest Vanta package but still below 3.14.
    addKfu ("a.kfu", 3, 2, 9);
    addKfu ("b.kfu", 3, 3, 12);
    // The unit's 2.50 is below 3.14 because the major decides first. Of the packages 2.9 and 3.12,
    // neither reaches the minimum, so installing one would not help.
    EXPECT_EQ (checkUnit (3, 2, 50), 2);
    addKfu ("c.kfu", 3, 3, 14);
    EXPECT_EQ (checkUnit (3, 2, 50), 1);
}

// A package one of whose files the check refuses is left out: the newest of the others counts,
// and is the one the update screen sends.
TEST_F (FirmwareFolder, APackageWithAFileTheCheckRefusesIsLeftOut)
{
    addPair ("Corvane_KR404_v3_30");
    addPair ("Corvane_KR404_v3_20");
    addKfu ("b.kfu", 3, 3, 30);
    addKfu ("a.kfu", 3, 3, 20);

    struct Case
    {
        const char* refused;    // empty: none
        int productType;
        const char* chosen;
        int minor;
    };

    const Case cases[] = {
        { "", 1, "Corvane_KR404_v3_30.kfa", 30 },
        { "Corvane_KR404_v3_30.kfb", 1, "Corvane_KR404_v3_20.kfa", 20 },
        { "Corvane_KR404_v3_30.kfa", 1, "Corvane_KR404_v3_20.kfa", 20 },
        { "", 3, "b.kfu", 30 },
        { "b.kfu", 3, "a.kfu", 20 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.productType) + " refusing " + c.refused);
        const auto refused = folder.getChildFile (c.refused);
        // Refuses one file and accepts the others. Either half of a pair must be enough to rule
        // out the whole pair, which is why the table refuses the .kfb in one row and the .kfa in
        // another.
        const FirmwarePackages::FileCheck check = [&] (const juce::File& file) { return file != refused; };

        const auto newest = FirmwarePackages::findNewest (folder, c.productType, check);
        ASSERT_TRUE (newest.has_value());
        EXPECT_EQ (newest->minor, c.minor);

        // Gets the same check as findNewest, so the version that is announced and the files that
        // are sent belong to one package.
        const auto package = FirmwarePackages::chooseUpdatePackage (folder, c.productType, check);
        ASSERT_TRUE (package.has_value());
        EXPECT_EQ (package->first.getFileName(), c.chosen);
        EXPECT_EQ (package->version.minor, c.minor);
    }
}

// A unit below the minimum: a package the update service's list names is counted, and sent,
// only as the list names it (its size and sums); one the list does not name, as it is.
TEST_F (FirmwareFolder, APackageTheListNamesCountsOnlyAsTheListNamesIt)
{
    addPair ("Corvane_KR404_v3_20");
    addKfu ("Vanta_3_25.kfu", 3, 3, 25);

    // Adds a list entry for a file on disk. The sums are computed from that file and only the size
    // is shifted, so a refusal can come from the size alone. The sums are worked out before the
    // lock is taken, which keeps it short.
    const auto listAs = [this] (const juce::String& name, int sizeChange)
    {
        const auto file = folder.getChildFile (name);
        DownloadItem item (DownloadItem::firmware);
        item.file = file;
        item.size = (int) file.getSize() + sizeChange;
        DownloadUpdateThread::computeFileSums (file, item.sum1, item.sum2);
        auto& updates = getDownloadUpdateThread();
        const juce::ScopedLock sl (updates.itemLock);
        updates.listedFirmware.add (item);
    };

    struct Case
    {
        const char* what;
        int productType;
        std::vector<std::pair<const char*, int>> listed;   // name, size change
        int expected;
    };

    const Case cases[] = {
        { "KR-404, no list", 1, {}, 1 },
        { "KR-404, the pair as listed", 1, { { "Corvane_KR404_v3_20.kfa", 0 }, { "Corvane_KR404_v3_20.kfb", 0 } }, 1 },
        { "KR-404, the second image listed longer", 1, { { "Corvane_KR404_v3_20.kfa", 0 }, { "Corvane_KR404_v3_20.kfb", 5 } }, 2 },
        { "KR-404, the first image listed shorter", 1, { { "Corvane_KR404_v3_20.kfa", -1 } }, 2 },
        { "Vanta, no list", 3, {}, 1 },
        { "Vanta, the package as listed", 3, { { "Vanta_3_25.kfu", 0 } }, 1 },
        { "Vanta, the package listed longer", 3, { { "Vanta_3_25.kfu", 100 } }, 2 },
    };

    auto& c = *MainTraitement::getInstance();

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.what);
        {
            // The list belongs to a shared object and would keep the entries of the row before.
            // The inner scope gives the lock back before listAs does its work.
            auto& updates = getDownloadUpdateThread();
            const juce::ScopedLock sl (updates.itemLock);
            updates.listedFirmware.clear();
        }

        for (const auto& [name, sizeChange] : test.listed)
            listAs (name, sizeChange);

        // Version 2.5 is below the minimum of both models, while the packages 3.20 and 3.25 are
        // above it, so the result depends only on whether the package counts.
        EXPECT_EQ (checkUnit (test.productType, 2, 5), test.expected);
        // Uses the model that checkUnit has just set. A package that is not counted must not be
        // sendable either, so both answers have to agree.
        const auto sendable = c.checkFirmwarePackage();
        EXPECT_EQ (sendable.wasOk(), test.expected == 1) << sendable.getErrorMessage();
    }
}

//==============================================================================
using FactoryCabinetState = ControllerFixture;

// Covers the states getFactoryCabinetState can tell apart here: 0 for nothing to judge, including
// a free slot 0; 3 as soon as a foreign cabinet is present; 1 and 2 when some are missing, with
// the rest in their own slots or not; 5 and 4 when all are there, in their own slots or not.
TEST_F (FactoryCabinetState, ComparesTheSlotsWithTheFactoryList)
{
    auto& c = buildController();
    // The markers are negative so that they cannot be taken for a slot or an index into the name
    // list.
    constexpr int all = -1;  // every factory cabinet in its own slot
    constexpr int swap = -2; // every factory cabinet, slots 0 and 1 swapped
    constexpr int foreign = -3;

    struct Case
    {
        const char* what;
        int model;
        std::vector<std::pair<int, int>> slots; // slot, factory index (or a marker above)
        int expected;
    };

    const Case cases[] = {
        { "nothing listed yet", 3, {}, 0 },
        { "slot 0 free", 3, { { 1, 1 } }, 0 },
        { "only foreign cabinets", 3, { { 0, foreign }, { 1, foreign } }, 3 },
        { "a foreign cabinet among factory ones", 3, { { 0, 0 }, { 1, foreign } }, 3 },
        { "some missing, the rest in their own slots", 3, { { 0, 0 }, { 3, 3 } }, 1 },
        { "some missing, one after the others but not in its own slot", 3, { { 0, 0 }, { 5, 3 } }, 2 },
        { "some missing, two exchanged", 3, { { 0, 3 }, { 3, 0 } }, 2 },
        { "all in their own slots", 3, { { all, 0 } }, 5 },
        { "all, two exchanged", 3, { { swap, 0 } }, 4 },
        { "D.X.R. with all in their own slots", 4, { { all, 0 } }, 5 },
        { "Orrel, all in their own slots", 6, { { all, 0 } }, 5 },
        { "Orrel, some missing in their own slots", 6, { { 0, 0 }, { 49, 49 } }, 1 },
        { "KR-404 with a foreign cabinet", 1, { { 0, foreign } }, 3 },
        { "a model without factory cabinets", 2, { { 0, foreign } }, 0 },
    };

    for (const auto& test : cases)
    {
        c.mProductType = test.model;
        const auto names = getFactoryCabinetNames (test.model);
        // Models 1, 2 and 6 are laid out in the KR table and the others in the Vanta table. The
        // rest of the loop works through a pointer and a count, so it serves both.
        const bool kr = test.model == 1 || test.model == 6 || test.model == 2;
        auto* slots = kr ? c.mKRCabinetSlots.data() : c.mVantaCabinetSlots.data();
        const int count = kr ? (int) c.mKRCabinetSlots.size() : (int) c.mVantaCabinetSlots.size();

        // The controller is shared by the rows, so cabinets of the row before have to go first.
        // The zeros also end the names that put copies without their closing zero.
        for (int i = 0; i < count; ++i)
            slots[i].bytes.fill (0);

        auto put = [&] (int slot, const juce::String& name)
        {
            slots[slot].bytes[0] = 1;
            // The length counts characters, which equals the number of bytes only for plain ASCII
            // names.
            std::memcpy (slots[slot].bytes.data() + CabinetSlotRecord::nameOffset, name.toRawUTF8(), (size_t) name.length());
        };

        for (const auto& [slot, index] : test.slots)
        {
            if (slot == all || slot == swap)
            {
                // With the swap marker, 1 - i gives slot 0 the name 1 and slot 1 the name 0; from
                // slot 2 on, each name keeps its own slot.
                for (int i = 0; i < names.size(); ++i)
                    put (i, names[slot == swap && i < 2 ? 1 - i : i]);
            }
            else
            {
                put (slot, index == foreign ? juce::String ("Somebody's cabinet") : names[index]);
            }
        }

        EXPECT_EQ (c.getFactoryCabinetState(), test.expected) << test.what;
    }
}

TEST_F (FactoryCabinetState, CabinetLoadStateLooksAtTheFamilysSlotsThenTheStoreList)
{
    auto& c = buildController();
    c.mProductType = 1;
    auto& catalogue = getInternetInfosThread();
    // Replaces the store list with the given number of blank records, under the lock that guards
    // it. Only the count matters to this test.
    const auto setStoreList = [&catalogue] (int count)
    {
        const juce::ScopedLock lock (catalogue.listLock);
        catalogue.mProductRecords.clear();

        for (int i = 0; i < count; ++i)
            catalogue.mProductRecords.add (CabinetRecord());
    };

    setStoreList (0);
    // The answer is 1 with no used slot and no store list, 2 once the store list has an entry, and
    // 3 once a slot of the unit's own family is used.
    EXPECT_EQ (c.getCabinetLoadState(), 1);

    setStoreList (1);
    EXPECT_EQ (c.getCabinetLoadState(), 2);

    // A used slot of the other family's table is not this unit's.
    c.mVantaCabinetSlots[0].bytes[0] = 1;
    EXPECT_EQ (c.getCabinetLoadState(), 2);

    c.mKRCabinetSlots[49].bytes[0] = 1;
    EXPECT_EQ (c.getCabinetLoadState(), 3);

    c.mProductType = 3;
    // With the KR slot cleared, the 3 below can only come from Vanta slot 0, which was set earlier
    // and starts to count with the change of model.
    c.mKRCabinetSlots[49].bytes[0] = 0;
    EXPECT_EQ (c.getCabinetLoadState(), 3);

    // The catalogue is shared beyond this test, so it is left empty for the next one.
    setStoreList (0);
}

TEST (FirmwarePackageHeader, OnlyModelAndVersionBytesAreMasked)
{
    const uint8_t image[] = { 0x77 };
    const auto package = FirmwarePackages::makePackage (4, { 3, 14 }, image, sizeof (image));
    const auto* bytes = static_cast<const uint8_t*> (package.getData());

    // 19 header bytes and one image byte make 20. The size has to be right before the bytes below
    // are read.
    ASSERT_EQ (package.getSize(), 20u);
    // Byte 1 is the model and bytes 4 and 5 the version, each XORed with 0xA5: 4 becomes 0xA1, 3
    // becomes 0xA6 and 14 becomes 0xAB. The bytes between them stay 0.
    const uint8_t expected[] = { 0x00, 4 ^ 0xA5, 0x00, 0x00, 3 ^ 0xA5, 14 ^ 0xA5, 0x00 };

    for (size_t i = 0; i < sizeof (expected); ++i)
        EXPECT_EQ (bytes[i], expected[i]) << "byte " << i;

    // The image follows the header unmasked, so its first byte sits at index 19 as it was given.
    EXPECT_EQ (bytes[19], 0x77);

    // A maker's header with other bytes set still reads as its model and version.
    const uint8_t header[] = { 0x5C, 3 ^ 0xA5, 0x12, 0x34, 2 ^ 0xA5, 20 ^ 0xA5 };
    // Applying the same XOR again restores a value: 20 ^ 0xA5 ^ 0xA5 is 20. Bytes 0, 2 and 3 are
    // not zero here and must have no effect on the result.
    const auto read = FirmwarePackages::readPackageHeader (header);
    EXPECT_EQ (read.productType, 3);
    EXPECT_EQ (read.version.major, 2);
    EXPECT_EQ (read.version.minor, 20);
}
