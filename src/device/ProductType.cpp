/*
 * Derives a unit's family, model name and cabinet slot count from its model code. The family
 * switch is the base: the two family tests and the slot count go through it, while a serial is
 * checked against the model names.
 */
#include "device/ProductType.h"

namespace
{
    constexpr int krFamilyCabinetSlots = 50;
    constexpr int vantaFamilyCabinetSlots = 32;
}

ProductFamily getProductFamily (int productType) noexcept
{
    // The enum has int as its underlying type, so casting an unknown code is well defined and
    // lands in default.
    switch (static_cast<ProductType> (productType))
    {
        case ProductType::kr404:
        case ProductType::orrel:
            return ProductFamily::kr404;

        case ProductType::vanta:
        case ProductType::dxr:
            return ProductFamily::vanta;

        case ProductType::none:
        // This model has a name but no family, so its slot count is 0.
        case ProductType::pl505:
        default:
            return ProductFamily::none;
    }
}

bool isKR404Family (int productType) noexcept
{
    return getProductFamily (productType) == ProductFamily::kr404;
}

bool isVantaFamily (int productType) noexcept
{
    return getProductFamily (productType) == ProductFamily::vanta;
}

juce::String getProductModelName (int productType)
{
    switch (static_cast<ProductType> (productType))
    {
        case ProductType::kr404: return "KR-404";
        case ProductType::pl505: return "PL-505";
        case ProductType::vanta: return "Vanta";
        case ProductType::dxr:   return "D.X.R.";
        case ProductType::orrel: return "Orrel";
        case ProductType::none:
        default:
            return {};
    }
}

int getProductTypeOfSerial (const juce::String& serial)
{
    constexpr int modelDigits = 2;

    // The digit test also keeps out a sign or a space, which getIntValue() would accept.
    if (serial.length() < modelDigits || ! serial.substring (0, modelDigits).containsOnly ("0123456789"))
        return 0;

    const auto productType = serial.substring (0, modelDigits).getIntValue();
    // "06123" gives 6, while "05123" gives 0 because 5 has no model name.
    return getProductModelName (productType).isNotEmpty() ? productType : 0;
}

int getCabinetSlotCount (int productType) noexcept
{
    switch (getProductFamily (productType))
    {
        case ProductFamily::kr404: return krFamilyCabinetSlots;
        case ProductFamily::vanta: return vantaFamilyCabinetSlots;
        case ProductFamily::none:
        default:
            return 0;
    }
}
