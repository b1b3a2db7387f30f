// The catalogue's refresh of cabinet information files (action 3).
#include "web/InternetInfosThread.h"

#include "device/Log.h"
#include "device/MainTraitement.h"
#include "files/CabinetPackage.h"
#include "web/CabinetUnpack.h"
#include "web/DownloadUpdateThread.h"
#include "web/StoreCatalogue.h"
#include "web/UrlEncoding.h"
#include "web/WebAddresses.h"
#include "web/WebTransfer.h"

namespace
{
    // Stands in for an absent date on either side, so an undated product and an undated package
    // compare equal and nothing is fetched.
    constexpr const char* oldestDate = "2000-01-01";

    bool impulsesBeingInstalled()
    {
        auto& updates = getDownloadUpdateThread();
        return updates.isThreadRunning() && updates.isImpulseDownloadPending();
    }
}

// Goes through the store list and fetches information for each product whose package is absent or
// older than the listed date, then swaps in its newly read entries. A product that fails is
// skipped and the loop goes on.
void InternetInfosThread::runRefresh (int numActions)
{
    auto document = StoreCatalogue::requestStoreList ("Err 620", "Err 621");

    if (document == nullptr)
        return;

    auto* products = document->getChildByName ("products");

    if (products == nullptr)
    {
        debugLog ("Err 622");
        return;
    }

    const auto n = products->getNumChildElements();
    const auto startProgress = mProgress.load();
    // Last stored by runStoreList; it is 0 if no store list has been read since the last reset.
    const auto taxRate = mTaxRate.load();

    for (int j = 0; j < n && ! threadShouldExit(); ++j)
    {
        // The collection download installs packages of its own: leave them to it.
        if (impulsesBeingInstalled())
            break;

        // runPass has set the progress to this action's start, and the loop fills one action's
        // share. As the second of four actions with 10 products, j = 5 gives 0.25 + 0.5 / 4 =
        // 0.375.
        mProgress = startProgress + ((double) j / (double) n) / (double) juce::jmax (1, numActions);
        const auto* product = products->getChildElement (j);
        const auto name = product->getStringAttribute ("name");

        if (name.isEmpty())
            continue;

        const auto package = UrlEncoding::fileInFolder (gCabinetFolder, name + ".vkcab");

        // fetchCabinetInfo builds a path and an address from the name without checking it, so an
        // unsuitable name has to be dropped here.
        if (! UrlEncoding::isSafeFileName (name) || package == juce::File())
        {
            debugLog ("Err 611 unsafe cabinet name [%s]", name.toRawUTF8());
            continue;
        }

        auto serverDateText = product->getStringAttribute ("infDate", oldestDate);

        // The default above covers only a missing attribute; an empty or all-zero date needs this
        // second step.
        if (serverDateText.isEmpty() || serverDateText == "0000-00-00")
            serverDateText = oldestDate;

        const auto serverDate = StoreCatalogue::parseDate (serverDateText, oldestDate);

        if (package.existsAsFile())
        {
            StoreCatalogue::PackageFailure failure;
            auto root = StoreCatalogue::readPackage (package, failure);

            // A package that is present but cannot be opened or read is left as it is, with no
            // download in its place.
            if (failure == StoreCatalogue::PackageFailure::cannotOpen)
            {
                debugLog ("Err 623 %s", name.toRawUTF8());
                continue;
            }

            if (root == nullptr)
            {
                debugLog ("Err 624 %s", name.toRawUTF8());
                continue;
            }

            const auto localDate = StoreCatalogue::parseDate (root->getStringAttribute ("InfDate", oldestDate), oldestDate);

            // Equal dates count as up to date: with 2024-03-01 listed, a local 2024-03-01 is
            // skipped and a local 2024-02-28 is fetched.
            if (localDate >= serverDate)
                continue;
        }

        if (! fetchCabinetInfo (name))
            continue;

        // Read again: the record and the store item of that name are replaced.
        juce::Array<CabinetRecord> records;
        VendoryItemArray items;

        // On failure the entries already published under this name stay in place.
        if (! StoreCatalogue::readProduct (*product, taxRate, records, items))
            continue;

        // Taken only after the download, so readers never wait on the network. Removing and adding
        // under one lock keeps them from seeing the product missing or doubled.
        const juce::ScopedLock sl (listLock);
        mProductRecords.removeIf ([&name] (const CabinetRecord& r) { return r.name == name; });
        mStoreItems.removeIf ([&name] (const VendoryItem& item) { return item.name == name; });
        mProductRecords.addArray (records);
        mStoreItems.addArray (items);
    }
}

// Runs on the worker thread for both runRefresh and runStoreList, which check the name beforehand.
bool InternetInfosThread::fetchCabinetInfo (const juce::String& name)
{
    const auto info = gCabinetFolder.getChildFile (name + ".infocab");
    // The address carries the encoded name, while the local file keeps the plain one.
    const auto address = gStoreBaseUrl + "veldmark_data/cabinets_info/" + UrlEncoding::encode (name) + ".infocab";
    const auto result = WebTransfer::toFile (juce::URL::createWithoutParsing (address), info, CabinetPackage::maxPackageSize,
                                             { {}, [this] { return threadShouldExit(); }, {} });

    // Only a complete transfer goes on to unpacking. With no default case, the compiler can warn
    // when an outcome is added but not handled.
    switch (result.outcome)
    {
        case WebTransfer::Outcome::complete:    break;
        case WebTransfer::Outcome::noStream:    debugLog ("Err 625 %s", name.toRawUTF8()); return false;
        case WebTransfer::Outcome::emptyReply:  debugLog ("Err 626 %s", name.toRawUTF8()); return false;
        case WebTransfer::Outcome::notWritable: debugLog ("Err 627"); return false;
        case WebTransfer::Outcome::cannotOpen:
        case WebTransfer::Outcome::incomplete:
        case WebTransfer::Outcome::tooLarge:
        case WebTransfer::Outcome::notVerified:
        case WebTransfer::Outcome::notRenamed:  debugLog ("Err 628"); return false;
    }

    if (! CabinetUnpack::unpack (info, true))
    {
        debugLog ("Err 629");
        return false;
    }

    return true;
}
