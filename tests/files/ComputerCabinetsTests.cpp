/*
 * Checks how cabinets stored on the computer are found, and how they reach the global list
 * builder. The first tests call the folder scan directly; the fixture tests go through a
 * controller, wait until the builder holds the lists, run one rebuild and look at the merged
 * result. The list in ComputerCabinets and the global builder outlive a test, so the tests that
 * fill the list empty it at their end.
 */
#include <gtest/gtest.h>

#include "device/MainTraitement.h"
#include "files/CabinetTestSupport.h"
#include "files/ComputerCabinets.h"
#include "files/FilterThread.h"
#include "support/TestDataDir.h"
#include "usb/LinkFixture.h"
#include "web/CabinetUnpack.h"
#include "web/DownloadUpdateThread.h"

using namespace CabinetTestFiles;

namespace
{
    // Writes a package, its four pictures and, unless cabinetFile is null, the .rmp beside them.
    // Null gives a cabinet with a description but no data, which a scan is expected to leave out.
    void writeCabinet (const juce::File& folder, const juce::String& name, const juce::MemoryBlock* cabinetFile)
    {
        juce::XmlElement root ("Cab");
        root.setAttribute ("Version", 2);
        root.setAttribute ("Size", 6);
        root.setAttribute ("Hauteur", 200);
        writePackage (folder.getChildFile (name + ".vkcab"), root);

        // Each picture is tagged with its own letter, so comparing with fakePng ('C') tells which
        // one was loaded. The 64 matches fakePng's default size.
        for (auto letter : { 'F', 'T', 'B', 'C' })
            CabinetPackage::getPictureFile (folder, name, letter).replaceWithData (fakePng ((uint8_t) letter).getData(), 64);

        if (cabinetFile != nullptr)
            ComputerCabinets::getCabinetFile (folder, name).replaceWithData (cabinetFile->getData(), cabinetFile->getSize());
    }

    /** The form with a leading block: length, the header as that block, then the data. */
    juce::MemoryBlock blockForm (const juce::String& name)
    {
        // The length is written as four little-endian bytes, so the result is 4 + 216 + 100 = 320
        // bytes and the cabinet name starts at byte 6, not at byte 2 as in a full image.
        juce::MemoryOutputStream out;
        out.writeInt (CabinetRecord::headerSize);
        out << header (name);
        out.writeRepeatedByte (0x11, 100);
        return out.getMemoryBlock();
    }
}

TEST (ComputerCabinetsTest, CabinetFileLiesBesideItsPackageAndNeverOutsideTheFolder)
{
    const juce::File folder ("/tmp/cabinets");
    EXPECT_EQ (ComputerCabinets::getCabinetFile (folder, "Green 4x12"), folder.getChildFile ("Green 4x12.rmp"));

    // A name that is empty, is a dot entry, or holds a separator, colon or control character
    // yields an empty File, so a caller can't be led to another folder.
    for (auto* name : { "", "..", ".", "a/b", "../up", "back\\slash", "colon:name", "tab\tname" })
        EXPECT_EQ (ComputerCabinets::getCabinetFile (folder, name), juce::File()) << name;
}

TEST (ComputerCabinetsTest, ScanKeepsPackagesWithTheirCabinetFile)
{
    TestDataDir dir;
    const auto folder = dir.getFolder().getChildFile ("Cabinets");
    folder.createDirectory();
    const auto block = blockForm ("Block Form");
    const auto image = fullImage ("Image Form");
    const auto junk = fakePng (1, 300);

    // The lower-case "block" has to come before "Image" in the results. A case-sensitive sort
    // would put it last.
    writeCabinet (folder, "block", &block);
    writeCabinet (folder, "Image", &image);
    writeCabinet (folder, "Junk", &junk);
    writeCabinet (folder, "InfoOnly", nullptr);
    // A cabinet file alone is not enough: Broken has its .rmp, but its package can't be read, so
    // the scan drops it.
    folder.getChildFile ("Broken.vkcab").replaceWithText ("broken");
    folder.getChildFile ("Broken.rmp").replaceWithText ("x");

    const auto records = ComputerCabinets::scanFolder (folder);

    ASSERT_EQ (records.size(), 3);
    EXPECT_EQ (records[0].name, "block");
    EXPECT_EQ (records[1].name, "Image");
    EXPECT_EQ (records[2].name, "Junk");

    // The name starts at byte 2 of the header, after the two bytes that the header check looks at.
    // Both file forms must end up with the same header layout in the record.
    EXPECT_EQ (juce::String ((const char*) records[0].header.data() + 2), "Block Form");
    EXPECT_EQ (juce::String ((const char*) records[1].header.data() + 2), "Image Form");
    EXPECT_EQ (records[2].header[1], 0); // no valid header: left empty

    for (const auto& record : records)
    {
        EXPECT_EQ (record.file, folder.getChildFile (record.name + ".rmp"));
        // The 6 comes from the package's Size attribute; the headers written here carry size code
        // 3.
        EXPECT_EQ (record.size, 6);
        EXPECT_EQ (record.pictureC, fakePng ('C'));
        EXPECT_EQ (record.pictureT, fakePng ('T'));
        // The large pictures stay on disk.
        EXPECT_TRUE (record.pictureF.isEmpty());
        EXPECT_TRUE (record.pictureB.isEmpty());
    }

    ComputerCabinets::setList (records);
    CabinetRecord found;
    EXPECT_TRUE (ComputerCabinets::findByFile (folder.getChildFile ("Image.rmp"), found));
    EXPECT_EQ (found.name, "Image");
    EXPECT_FALSE (ComputerCabinets::findByName ("InfoOnly", found));
    // Valid indices are 0 to 2. One step outside on either side gives an empty record.
    EXPECT_EQ (ComputerCabinets::getItem (-1).name, "");
    EXPECT_EQ (ComputerCabinets::getItem (3).name, "");
    ComputerCabinets::setList ({});
}

namespace
{
    class CabinetListLinkTest : public LinkFixture {};

    struct PassListenerForLink : public FilterThread::Listener
    {
        void filterThreadFinished (FilterThread*) override { ended.signal(); }
        juce::WaitableEvent ended;
    };

    /** Runs one rebuilding pass of the builder, without the user impulse folder; false when it does not end. */
    bool rebuildList (FilterThread& filter)
    {
        // An empty folder keeps impulse files on the disk out of the list, so the expected counts
        // depend on the test's own data.
        filter.setUserImpulseFolder ({});
        PassListenerForLink listener;
        filter.addListener (&listener);
        filter.startFiltering (0);
        const bool ended = listener.ended.wait (10000);
        // The listener is a local variable, so it has to be deregistered before the return, also
        // when the wait ran out.
        filter.removeListener (&listener);
        return ended;
    }
}

TEST_F (CabinetListLinkTest, ControllerHandsTheUnitsAndTheComputersListsToTheGlobalBuilder)
{
    auto& controller = buildController();
    const auto cabinets = gCabinetFolder;
    writeCabinet (cabinets, "Computer Cab", nullptr);
    const auto image = fullImage ("Computer Cab");
    ComputerCabinets::getCabinetFile ("Computer Cab").replaceWithData (image.getData(), image.getSize());
    EXPECT_EQ (controller.mFactoryImpulseFolder, cabinets);

    auto& unit = addUnit (settingsFor (SimUnitModel::Model::vanta));
    ASSERT_TRUE (link (controller, unit, 3));
    controller.scanComputerCabinets();

    auto& filter = getGlobalFilterThread();
    // The three lists arrive separately, and pass() has to be run on each poll to move the link
    // on. A rebuild started before all three are there would miss entries.
    ASSERT_TRUE (eventually ([&]
    {
        pass();
        return filter.hasDeviceCabinets() && filter.hasAllUserImpulseBanks() && filter.hasComputerCabinets();
    }, 10000));

    ASSERT_TRUE (rebuildList (filter));

    const auto merged = filter.getMergedList();
    int onUnit = 0, impulses = 0, computer = 0;

    for (const auto& entry : merged)
    {
        // Type 2 entries are impulses and get their own count, so they don't blur the number of
        // cabinets on the unit. The computer's cabinet must also carry source 1; its name alone
        // doesn't count.
        onUnit += entry.source == 0 && entry.type != 2 ? 1 : 0;
        impulses += entry.type == 2 ? 1 : 0;
        computer += entry.name == "Computer Cab" && entry.source == 1 ? 1 : 0;
    }

    EXPECT_EQ (onUnit, 3);
    EXPECT_EQ (impulses, 4 * 2);
    EXPECT_EQ (computer, 1);
    ComputerCabinets::setList ({});
}

TEST_F (CabinetListLinkTest, LogOutKeepsTheComputersCabinetsListed)
{
    auto& controller = buildController();
    writeCabinet (gCabinetFolder, "Computer Cab", nullptr);
    const auto image = fullImage ("Computer Cab");
    ComputerCabinets::getCabinetFile ("Computer Cab").replaceWithData (image.getData(), image.getSize());

    auto& filter = getGlobalFilterThread();
    controller.scanComputerCabinets();
    ASSERT_TRUE (eventually ([&] { return filter.hasComputerCabinets(); }, 10000));

    CabinetRecord storeCabinet;
    storeCabinet.name = "Store Cab";
    // Gives the log-out a store list to remove, so that the check below shows a change and not
    // just a list that was empty all along.
    filter.setStoreCabinets ({ storeCabinet });
    controller.storeAcceptedLogin ("me@example.com", "pw");
    controller.logOut();

    EXPECT_FALSE (filter.hasStoreCabinets());
    ASSERT_TRUE (filter.hasComputerCabinets());

    ASSERT_TRUE (rebuildList (filter));

    juce::StringArray listed;

    // The suffix puts the source into the compared text, so an entry with the right name from
    // another source fails the test.
    for (const auto& entry : filter.getMergedList())
        listed.add (entry.name + (entry.source == 1 ? " (computer)" : ""));

    EXPECT_EQ (listed.joinIntoString (", "), "Computer Cab (computer)");
    ComputerCabinets::setList ({});
}

TEST_F (CabinetListLinkTest, ACabinetInstalledByAnUpdatePassIsListedAtItsEnd)
{
    auto& controller = buildController();
    controller.start();
    gCabinetFolder.createDirectory();

    juce::XmlElement root ("Cab");
    root.setAttribute ("Hauteur", 208);
    auto* rmp = root.createNewChildElement ("Rmp");
    rmp->setAttribute ("ext", "0");
    // The package carries the whole cabinet image as hex text without spaces. Unpacking turns it
    // back into bytes and writes NEW CAB.rmp beside the package.
    rmp->setAttribute ("Data", hex (fullImage ("NEW CAB")));
    const auto package = gCabinetFolder.getChildFile ("NEW CAB.vkcab");
    writePackage (package, root);

    // The downloads unpack through the reader installed at start-up.
    ASSERT_TRUE (CabinetUnpack::unpack (package, false));
    EXPECT_TRUE (gCabinetFolder.getChildFile ("NEW CAB.rmp").existsAsFile());
    EXPECT_FALSE (CabinetUnpack::unpack (gCabinetFolder.getChildFile ("missing.vkcab"), false));

    // The update pass ends: its listeners are told on its thread.
    auto& updates = getDownloadUpdateThread();

    // Calls the listeners directly, without running a download. The loop ends at the null that
    // getListener gives past the last one.
    for (int i = 0; auto* listener = updates.getListener (i); ++i)
        listener->downloadFinished();

    CabinetRecord found;
    // The message loop runs for 5 ms on each poll, since the new list may depend on messages
    // delivered to this thread.
    EXPECT_TRUE (eventually ([&]
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return ComputerCabinets::findByName ("NEW CAB", found);
    }, 10000));
    EXPECT_EQ (found.file, gCabinetFolder.getChildFile ("NEW CAB.rmp"));
    ComputerCabinets::setList ({});
}
