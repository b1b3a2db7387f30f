#include "device/FactoryCabinetNames.h"

#include "device/ProductType.h"

// Generated at build time from the data files; the build fails on a wrong count.
extern const char* const vantaFactoryCabinetNames[vantaFactoryCabinetCount];
extern const char* const kr404FactoryCabinetNames[kr404FactoryCabinetCount];

juce::StringArray getFactoryCabinetNames (int productType)
{
    switch (getProductFamily (productType))
    {
        case ProductFamily::vanta:
            return juce::StringArray (vantaFactoryCabinetNames, vantaFactoryCabinetCount);

        case ProductFamily::kr404:
            return juce::StringArray (kr404FactoryCabinetNames, kr404FactoryCabinetCount);

        case ProductFamily::none:
        default:
            return {};
    }
}
