#pragma once

#include <juce_core/juce_core.h>

/** Model codes of the units, as the unit reports them and as mProductType holds them. */
enum class ProductType : int
{
    none  = 0,
    kr404 = 1,
    pl505 = 2,
    vanta = 3,
    dxr   = 4,
    orrel = 6
};

/** The two families of screens; a model outside both has no screens. */
enum class ProductFamily
{
    none,
    kr404,
    vanta
};

/** The family a model code belongs to. */
ProductFamily getProductFamily (int productType) noexcept;

/** True for the KR-404 and the Orrel (two instances, 50 cabinet slots). */
bool isKR404Family (int productType) noexcept;

/** True for the Vanta and the D.X.R. (one instance, 32 cabinet slots). */
bool isVantaFamily (int productType) noexcept;

/** The short model name of a code, empty for a code that names no model. */
juce::String getProductModelName (int productType);

/** The model a unit's serial names by its first two digits ("06..." an Orrel), 0 when they
    name none. */
int getProductTypeOfSerial (const juce::String& serial);

/** Number of cabinet slots on a unit of that model, 0 outside both families. */
int getCabinetSlotCount (int productType) noexcept;
