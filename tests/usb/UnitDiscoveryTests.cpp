/*
 * Checks how raw interface descriptions turn into the list of units offered for use. The tests
 * build descriptions in memory, ask UnitDiscovery whether each one is a unit, and merge batches of
 * them into a device list. One merge's result is fed into the next, which shows how order and
 * identity hold while units come and go. The last test parses a socket's descriptor text and puts
 * the outcome through the same recognition.
 */
#include <gtest/gtest.h>

#include "usb/UnitDiscovery.h"
#include "usb/hid/SocketBackend.h"

namespace
{
    // Builds a description that isUnit accepts, so a test changes only the field it is about.
    // Without a path one is made from the serial: unit ("A") sits at "/dev/A".
    hid::InterfaceInfo unit (std::string serial, std::string string4 = {}, std::string path = {})
    {
        hid::InterfaceInfo info;
        info.vendorId = UnitDiscovery::vendorId;
        info.productId = UnitDiscovery::productId;
        info.manufacturer = "Veldmark";
        info.product = "Corvane KR-404";
        info.serial = std::move (serial);
        info.string4 = std::move (string4);
        // Reads info.serial because the parameter was moved from two lines up and may no longer
        // hold the serial.
        info.path = path.empty() ? "/dev/" + info.serial : path;
        return info;
    }

    juce::StringArray serials (const juce::Array<USBDeviceEntry>& list)
    {
        juce::StringArray s;

        for (const auto& e : list)
            s.add (e.serial);

        return s;
    }
}

TEST (UnitDiscovery, RecognisesOnlyTheMakersUnits)
{
    struct Case { const char* label; hid::InterfaceInfo info; bool isUnit; };
    // Each case starts from its own fresh description, so a change made for one row cannot leak
    // into another.
    auto with = [] (auto change) { auto info = unit ("0112345"); change (info); return info; };

    // The maker must match one of two spellings in full, while the product may run on after its
    // match. "Veldmark Audio" therefore fails although it is longer than one accepted maker and
    // shorter than the other.
    const Case cases[] = {
        { "short maker", with ([] (auto&) {}), true },
        { "long maker", with ([] (auto& i) { i.manufacturer = "Veldmark Audio Engineering"; }), true },
        { "maker prefix only", with ([] (auto& i) { i.manufacturer = "Veldmark Audio"; }), false },
        { "maker continued", with ([] (auto& i) { i.manufacturer = "Veldmark Audio Engineering Ltd"; }), false },
        { "product continues", with ([] (auto& i) { i.product = "Corvane KR-404 Vanta"; }), true },
        { "product without hyphen", with ([] (auto& i) { i.product = "Corvane KR404x"; }), true },
        { "product with blank", with ([] (auto& i) { i.product = "Corvane KR 404"; }), false },
        { "no serial", with ([] (auto& i) { i.serial.clear(); }), false },
        { "other vendor", with ([] (auto& i) { i.vendorId = 0x0484; }), false },
        { "other product id", with ([] (auto& i) { i.productId = 0x5711; }), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (UnitDiscovery::isUnit (c.info), c.isUnit) << c.label;
}

TEST (UnitDiscovery, ListIsMergedBySerialInFirstSeenOrder)
{
    auto first = UnitDiscovery::mergeDeviceList ({}, { unit ("A", "Alpha"), unit ("B") });
    ASSERT_EQ (serials (first), juce::StringArray ({ "A", "B" }));
    EXPECT_EQ (first[0].name, "Alpha");
    EXPECT_EQ (first[1].name, "B"); // no string 4: the serial stands in
    EXPECT_EQ (first[0].deviceType, 1);
    EXPECT_EQ (first[0].seen, 0);

    // The same unit on another interface keeps its first entry; new units go last.
    auto second = UnitDiscovery::mergeDeviceList (first, { unit ("C"), unit ("B"), unit ("A", "Renamed", "/dev/other") });
    // The scan order C, B, A does not reorder known entries: A and B stay where they were and C is
    // appended.
    ASSERT_EQ (serials (second), juce::StringArray ({ "A", "B", "C" }));
    EXPECT_EQ (second[0].name, "Alpha");
    EXPECT_EQ (second[0].devicePath, "/dev/A");

    // Unplugging the second keeps the first in place.
    auto third = UnitDiscovery::mergeDeviceList (second, { unit ("C"), unit ("A") });
    EXPECT_EQ (serials (third), juce::StringArray ({ "A", "C" }));

    // An entry survives only while the scan still reports its serial, so an empty scan empties the
    // list.
    EXPECT_TRUE (UnitDiscovery::mergeDeviceList (third, {}).isEmpty());
}

TEST (UnitDiscovery, AUnitsStringsBecomeTextOnlyOnceChecked)
{
    // A unit behind a socket may send any bytes: what is not UTF-8 is read a byte a character.
    struct Case { const char* label; std::string serial, string4; const char* serialText; const char* name; };

    const Case cases[] = {
        { "valid UTF-8", "0112345", "Gr\xc3\xbcn", "0112345", "Gr\xc3\xbcn" },
        { "a serial of a lead byte, a letter, a continuation byte", "\xfb\x74\x9b", "", "\xc3\xbb\x74\xc2\x9b", "\xc3\xbb\x74\xc2\x9b" },
        { "a name ending in a lone lead byte", "0112345", "4x12 \xfb", "0112345", "4x12 \xc3\xbb" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The path is given outright, since the default would be built from the serial's raw
        // bytes.
        const auto list = UnitDiscovery::mergeDeviceList ({}, { unit (c.serial, c.string4, "/dev/unit") });
        ASSERT_EQ (list.size(), 1);
        EXPECT_EQ (list[0].serial, juce::String::fromUTF8 (c.serialText));
        EXPECT_EQ (list[0].name, juce::String::fromUTF8 (c.name));
        // A malformed sequence could make a walk over the text swallow neighbouring characters,
        // which would show up here as differing lengths.
        EXPECT_EQ (list[0].name.toUpperCase().length(), list[0].name.length());
    }
}

TEST (UnitDiscovery, OpeningWithAnEmptySerialNeverMatches)
{
    EXPECT_EQ (UnitDiscovery::openUnit ({}), nullptr);
}

TEST (SocketBackend, DescriptorLinesBecomeTheInterface)
{
    // Mixes both line endings, an unknown key and a line without "=", none of which may disturb
    // the other fields. The ids are read as hexadecimal, so "0483" gives 0x0483.
    const auto info = hid::sockets::parseDescriptor ("vid=0483\r\npid=5710\nmanufacturer=Veldmark\nproduct=Corvane KR-404\n"
                                                     "serial=0312345\nstring4=Stage left\nunknown=1\nbroken line\n",
                                                     "/tmp/u.sock");
    EXPECT_EQ (info.vendorId, 0x0483);
    EXPECT_EQ (info.productId, 0x5710);
    EXPECT_EQ (info.serial, "0312345");
    EXPECT_EQ (info.string4, "Stage left");
    EXPECT_EQ (info.path, "/tmp/u.sock");
    EXPECT_TRUE (UnitDiscovery::isUnit (info));
}
