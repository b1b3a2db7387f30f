#pragma once

#include "device/CabinetRecord.h"
#include "web/VendoryRecords.h"

#include <juce_core/juce_core.h>

/** Reading the catalogue's replies and the cabinet packages they name. */
namespace StoreCatalogue
{
    enum class PackageFailure { none, missing, cannotOpen, notCompressedXml, noRoot };

    /** The root element of a zlib-compressed XML package, or null with the reason. */
    std::unique_ptr<juce::XmlElement> readPackage (const juce::File& file, PackageFailure& failure);

    /** "year-month-day" as that calendar date at midnight local time; fallback when unreadable. */
    juce::Time parseDate (const juce::String& text, const juce::String& fallback);

    /** A reply's boolean: true when its first non-blank character is 1, t, T, y or Y. */
    bool isTrue (const juce::String& value);

    /** The store list ("opt=lic") for the stored account; null, with refusedLog logged for the
        reply "false" and noDocumentLog for a reply that does not parse. */
    std::unique_ptr<juce::XmlElement> requestStoreList (const char* refusedLog, const char* noDocumentLog);

    /** Reads one product of the store list into a record and a store item; false (logged)
        when it is not shown. */
    bool readProduct (const juce::XmlElement& product, float taxRate,
                      juce::Array<CabinetRecord>& records, VendoryItemArray& items);
}
