/*
 * Fetches the store's product list and turns its products into cabinet records and store items.
 * requestStoreList sends the stored account's login and pwdR and parses the reply. readProduct
 * then takes one product element, finds the package of that name in the cabinet folder, reads it
 * through readPackage and merges its attributes with those of the product. The package supplies
 * the description, dates and geometry, while the product supplies the id, price, rating and bought
 * state. The pictures are separate files beside the package.
 */
#include "web/StoreCatalogue.h"

#include "device/Log.h"
#include "device/MainTraitement.h"
#include "files/CabinetPackage.h"
#include "files/RegularFile.h"
#include "files/XmlInput.h"
#include "web/StoreSession.h"
#include "web/UrlEncoding.h"
#include "web/WebAddresses.h"
#include "web/WebRequest.h"

namespace StoreCatalogue
{
    namespace
    {
        constexpr int minimumPackageVersion = 2;

        // The picture's file name is the cabinet name plus one letter, with no extension: "Room"
        // and "F" give "RoomF". A missing file gives an empty block and does not reject the
        // product.
        juce::MemoryBlock readPicture (const juce::String& name, const char* letter)
        {
            juce::MemoryBlock bytes;
            const auto file = UrlEncoding::fileInFolder (gCabinetFolder, name + letter);

            if (file.existsAsFile())
                RegularFile::read (file, bytes, CabinetPackage::maxUnpackedSize);

            return bytes;
        }

        // Gives an empty list when the element is absent. A child without a "name" attribute adds
        // an empty string, so positions still match the children.
        juce::StringArray namesOfChildren (const juce::XmlElement& root, const char* element)
        {
            juce::StringArray names;

            if (auto* parent = root.getChildByName (element))
                for (auto* child : parent->getChildIterator())
                    names.add (child->getStringAttribute ("name"));

            return names;
        }
    }

    std::unique_ptr<juce::XmlElement> readPackage (const juce::File& file, PackageFailure& failure)
    {
        failure = PackageFailure::none;

        if (! file.existsAsFile())
        {
            failure = PackageFailure::missing;
            return nullptr;
        }

        juce::MemoryBlock bytes;

        // This limit is on the compressed size; the unpacked size is limited separately while
        // parsing.
        if (! RegularFile::read (file, bytes, (size_t) CabinetPackage::maxPackageSize))
        {
            failure = PackageFailure::cannotOpen;
            return nullptr;
        }

        // The packages' own reader: it stops inflating at its size limit, where a stream
        // read to its end could fill the memory.
        CabinetPackage::ParseStatus status;
        auto root = CabinetPackage::parse (bytes.getData(), bytes.getSize(), status);

        if (status == CabinetPackage::ParseStatus::damagedStream)
            failure = PackageFailure::notCompressedXml;
        else if (status == CabinetPackage::ParseStatus::noRoot)
            failure = PackageFailure::noRoot;

        return root;
    }

    std::unique_ptr<juce::XmlElement> requestStoreList (const char* refusedLog, const char* noDocumentLog)
    {
        // The texts are copied first, so the account lock is not held while the request waits for
        // the network.
        const auto account = getStoreAccountTexts();
        const auto reply = WebRequest (gApiBaseUrl + "&opt=lic")
                               .withParameter ("login", account.login)
                               .withParameter ("pwdR", account.pwdR)
                               .readText();

        // A refusal is plain text and not XML, so it is told apart before parsing and gets its own
        // log line.
        if (reply == "false")
        {
            debugLog ("%s", refusedLog);
            return nullptr;
        }

        auto document = XmlInput::parse (reply, XmlInput::Kind::serviceReply);

        if (document == nullptr)
            debugLog ("%s", noDocumentLog);

        return document;
    }

    // The fallback is not checked like the text is, so its out-of-range parts are clamped:
    // "0000-00-00" becomes 1 January of year 0.
    juce::Time parseDate (const juce::String& text, const juce::String& fallback)
    {
        auto parts = juce::StringArray::fromTokens (text.trim(), "-", {});

        if (parts.size() != 3 || parts[0].getIntValue() <= 0 || ! juce::isPositiveAndNotGreaterThan (parts[1].getIntValue(), 12)
            || parts[2].getIntValue() <= 0)
            parts = juce::StringArray::fromTokens (fallback, "-", {});

        // juce::Time counts months from 0, so "2024-03-15" is passed on as 2024, 2, 15.
        return juce::Time (parts[0].getIntValue(), juce::jmax (0, parts[1].getIntValue() - 1),
                           juce::jmax (1, parts[2].getIntValue()), 0, 0, 0, 0, true);
    }

    bool isTrue (const juce::String& value)
    {
        // Index 0 of an empty string is the null terminator, so a missing attribute reads as
        // false.
        const auto first = value.trimStart()[0];
        return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
    }

    // Nothing is added to either array until the checks have passed, and then one entry goes to
    // each, so a rejected product leaves both unchanged.
    bool readProduct (const juce::XmlElement& product, float taxRate,
                      juce::Array<CabinetRecord>& records, VendoryItemArray& items)
    {
        const auto name = product.getStringAttribute ("name");

        if (name.isEmpty())
        {
            debugLog ("Err 610");
            return false;
        }

        const auto bought = isTrue (product.getStringAttribute ("cabBought"));

        // A cabinet no longer on sale stays listed for an account that has bought it.
        if (! isTrue (product.getStringAttribute ("onSale")) && ! bought)
            return false;

        // The name becomes a file name: only a safe one does, of a file in the cabinet folder.
        const auto package = UrlEncoding::fileInFolder (gCabinetFolder, name + ".vkcab");

        // The bare name needs its own check because the extension can hide a bad one: "." is
        // refused, but "..vkcab" would pass. The package is a null file when the cabinet folder is
        // not set.
        if (! UrlEncoding::isSafeFileName (name) || package == juce::File())
        {
            debugLog ("Err 611 unsafe cabinet name [%s]", name.toRawUTF8());
            return false;
        }

        PackageFailure failure;
        auto root = readPackage (package, failure);

        // Each failure has its own log number and ends the product here; root is used only after
        // the none case.
        switch (failure)
        {
            case PackageFailure::missing:          debugLog ("Err 612 cabName = %s", name.toRawUTF8()); return false;
            case PackageFailure::cannotOpen:       debugLog ("Err 613 cabName = %s", name.toRawUTF8()); return false;
            case PackageFailure::notCompressedXml: debugLog ("Err 614 cabName = %s", name.toRawUTF8()); return false;
            case PackageFailure::noRoot:           debugLog ("Err 615 cabName = %s", name.toRawUTF8()); return false;
            case PackageFailure::none:             break;
        }

        CabinetRecord record;
        record.name = name;
        record.pictureF = readPicture (name, "F");
        record.pictureT = readPicture (name, "T");
        record.pictureB = readPicture (name, "B");
        record.date = parseDate (root->getStringAttribute ("Date"), "2000-01-01");

        // The order is the index order of record.geometry, and the fallback below relies on it: 3
        // and 4 are the front coordinates, 5 and 6 the back ones. There must be at least as many
        // names as geometry has elements.
        const char* geometryNames[] = { "Hauteur", "HauteurCm", "OffsetY", "CrdMicX", "CrdMicY", "CrdMicX_b", "CrdMicY_b" };

        for (size_t i = 0; i < record.geometry.size(); ++i)
            record.geometry[i] = root->getIntAttribute (geometryNames[i]);

        // A back coordinate of 0 takes the front value.
        if (record.geometry[5] == 0) record.geometry[5] = record.geometry[3];
        if (record.geometry[6] == 0) record.geometry[6] = record.geometry[4];

        if (auto* description = root->getChildByName ("CabDsc"))
            record.description = description->getAllSubText();

        // A package without a "Version" attribute reads as 0 and is refused too.
        if (root->getIntAttribute ("Version") < minimumPackageVersion)
        {
            debugLog ("Err 616 cabName = %s", name.toRawUTF8());
            return false;
        }

        record.pictureC = readPicture (name, "C");
        record.infoDate = parseDate (root->getStringAttribute ("InfDate", "0000-00-00"), "0000-00-00");
        // A package without "OnSale" counts as on sale, whereas one without "Open" counts as not
        // open. This flag comes from the package and is separate from the product's "onSale"
        // tested above.
        record.onSale = root->getIntAttribute ("OnSale", 1) != 0 ? 1 : 0;
        record.recordingStudio = root->getStringAttribute ("Studio");
        record.microphones = namesOfChildren (*root, "mics");
        record.categories = namesOfChildren (*root, "catgs");
        record.size = root->getIntAttribute ("Size");
        record.instrument = root->getIntAttribute ("Instrument");
        record.open = root->getIntAttribute ("Open") != 0 ? 1 : 0;
        record.storeCategory = product.getStringAttribute ("cabSize");
        record.storeValue = product.getIntAttribute ("id");
        records.add (record);

        VendoryItem item;
        item.id = product.getIntAttribute ("id");
        item.name = name;
        item.description = record.description;
        item.sizeText = product.getStringAttribute ("cabSize");
        item.instrument = record.instrument;
        item.rating = juce::roundToInt (product.getDoubleAttribute ("cabRate"));
        item.bought = bought;
        const auto price = (float) product.getDoubleAttribute ("cabPrice");
        // taxRate is a percentage: a price of 10 at a rate of 20 becomes 10 * 1.2 = 12. The result
        // is not rounded to cents here.
        item.price = taxRate != 0.0f ? price * (1.0f + taxRate / 100.0f) : price;
        // An empty block makes a null picture; otherwise the copy of the item added below shares
        // these bytes.
        item.picture = VendoryPicture (record.pictureC);
        item.rated = isTrue (product.getStringAttribute ("rated"));
        item.infoText = record.recordingStudio;
        items.add (item);
        return true;
    }
}
