/*
 * Checks how a product code leads to a model name, a family, a number of cabinet slots and a
 * window title, and how a serial leads to a product code. Both tests walk through a table that
 * also holds codes and serials naming no model. The second one shows the order of precedence for a
 * listed unit: the model it reported, then the one its serial names, then the one found by
 * discovery.
 */
#include "support/ControllerFixture.h"

#include "device/ProductType.h"
#include "device/USBDeviceEntry.h"

using ProductTypeTest = ControllerFixture;

TEST_F (ProductTypeTest, NamesFamiliesAndTitlesOfEveryCode)
{
    struct Case
    {
        int code;
        const char* name;
        ProductFamily family;
        int cabinetSlots;
    };

    // Code 2 has a name but no family, and therefore no cabinet slots. The codes without a name
    // must give empty results even when negative or far out of range.
    const Case cases[] = {
        { 0,  "",       ProductFamily::none,  0 },
        { 1,  "KR-404", ProductFamily::kr404, 50 },
        { 2,  "PL-505", ProductFamily::none,  0 },
        { 3,  "Vanta",  ProductFamily::vanta, 32 },
        { 4,  "D.X.R.", ProductFamily::vanta, 32 },
        { 5,  "",       ProductFamily::none,  0 },
        { 6,  "Orrel",  ProductFamily::kr404, 50 },
        { 7,  "",       ProductFamily::none,  0 },
        { 10, "",       ProductFamily::none,  0 },
        { -1, "",       ProductFamily::none,  0 },
        { 255, "",      ProductFamily::none,  0 },
    };

    auto& controller = buildController();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        EXPECT_EQ (getProductModelName (c.code), juce::String (c.name));
        EXPECT_EQ (getProductFamily (c.code), c.family);
        EXPECT_EQ (isKR404Family (c.code), c.family == ProductFamily::kr404);
        EXPECT_EQ (isVantaFamily (c.code), c.family == ProductFamily::vanta);
        EXPECT_EQ (getCabinetSlotCount (c.code), c.cabinetSlots);

        // The fields are set directly, so the title is tested without linking a unit.
        controller.mProductType = c.code;
        controller.mDeviceName = "Studio Rack";
        EXPECT_EQ (controller.getDeviceModelName(), juce::String (c.name));
        EXPECT_EQ (controller.getDeviceTitle(), "Corvane " + juce::String (c.name) + " - Studio Rack");
    }

    // No unit at all: the title keeps its frame around two empty texts.
    controller.resetDeviceState();
    EXPECT_EQ (controller.getDeviceTitle(), "Corvane  - ");
}

// A unit not linked yet is known by the model its serial names; once it has reported, by that.
TEST_F (ProductTypeTest, AListedUnitIsKnownByItsReportThenByItsSerial)
{
    struct Case
    {
        const char* serial;
        int namedBySerial;
    };

    // The first two characters, read as a number, name the model: "0612345" gives 6. Both must be
    // digits, so " 612345" and "-612345" give 0 and not 6, and "6" is too short.
    const Case cases[] = {
        { "0612345", 6 }, { "0112345", 1 }, { "0312345", 3 }, { "0412345", 4 }, { "0212345", 2 },
        // Digits that name no model, or no digits at all: the discovery's own model stands.
        { "0512345", 0 }, { "9912345", 0 }, { "0012345", 0 }, { "FFFFFFFF", 0 }, { "6", 0 }, { "", 0 },
        { "-612345", 0 }, { " 612345", 0 }, { "6A12345", 0 }, { "RW10001", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.serial);
        EXPECT_EQ (getProductTypeOfSerial (c.serial), c.namedBySerial);

        USBDeviceEntry entry;
        entry.deviceType = 1;
        entry.serial = c.serial;
        // With no report yet, the serial "0612345" makes the model 6 in spite of the device type
        // 1, while "0512345" names none and leaves it at 1.
        EXPECT_EQ (entry.getKnownModel(), c.namedBySerial != 0 ? c.namedBySerial : 1);

        // Once the model is reported the device type wins, even over a serial that names another
        // model.
        entry.deviceType = 3;
        entry.modelReported = true;
        EXPECT_EQ (entry.getKnownModel(), 3);
    }
}
