#include "support/ControllerFixture.h"

#include "device/ProductType.h"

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

        controller.mProductType = c.code;
        controller.mDeviceName = "Studio Rack";
        EXPECT_EQ (controller.getDeviceModelName(), juce::String (c.name));
        EXPECT_EQ (controller.getDeviceTitle(), "Corvane " + juce::String (c.name) + " - Studio Rack");
    }

    // No unit at all: the title keeps its frame around two empty texts.
    controller.resetDeviceState();
    EXPECT_EQ (controller.getDeviceTitle(), "Corvane  - ");
}
