/*
 * Loads store data on a worker thread, one pass at a time. Both start() and requestProductInfos()
 * go through launchPass, which starts the thread or asks the running one for another round. A pass
 * verifies the login first, and only an accepted one leads on to the version texts and the queued
 * actions. The list loaders build their results locally and publish them under listLock. mState is
 * 0 after a reset, 1 from start() and 2 once a pass has finished its work, before listeners are
 * called. The queue, the lists, the version texts and the launch flags are each guarded by a
 * separate lock.
 */
#include "web/InternetInfosThread.h"

#include "device/Log.h"
#include "device/MainTraitement.h"
#include "device/ThreadStops.h"
#include "files/XmlInput.h"
#include "web/AccountCheck.h"
#include "web/DownloadUpdateThread.h"
#include "web/StoreCatalogue.h"
#include "web/StoreSession.h"
#include "web/UrlEncoding.h"
#include "web/WebAddresses.h"
#include "web/WebRequest.h"

#include <memory>

namespace
{
    // Upper limit on how long launchPass waits for a thread that has finished its last pass to
    // return.
    constexpr int exitWaitMs = 1000;
    // The order fixes the index in versionTexts: getSoftwareVersion reads entry 0, the "gbv"
    // reply. The loop in fetchVersionTexts counts to three to match.
    constexpr const char* versionOptions[] = { "gbv", "gcv", "gmv" };
}

InternetInfosThread::InternetInfosThread()
    : juce::Thread ("InternetInfosThread")
{
    reset();
}

InternetInfosThread::~InternetInfosThread()
{
    // The worker uses the members, so it has to end before they are destroyed.
    stopThread (stopTimeoutMs);
}

void InternetInfosThread::start()
{
    if (mState.load() == 1)
        return;

    // Set before the launch, so a further start() during this pass returns at once.
    mState = 1;
    launchPass();
}

void InternetInfosThread::launchPass()
{
    // run() decides under the same lock whether to go round again. A launch therefore either finds
    // passRunning set and leaves a flag that run() will read, or finds it cleared and starts the
    // thread.
    const juce::ScopedLock sl (passLock);

    // A pass that is ending (telling its listeners) runs once more instead of being started.
    if (passRunning)
    {
        rerunRequested = true;
        return;
    }

    // The thread may still be returning from a pass that has ended: it does nothing more.
    waitForThreadToExit (exitWaitMs);
    // startThread does nothing while the old thread is still running, hence the wait before it.
    // Waiting with passLock held does not block that thread, which released the lock for the last
    // time when it cleared this flag.
    passRunning = true;
    startThread();
}

void InternetInfosThread::addAction (int code)
{
    const juce::ScopedLock sl (actionLock);
    // Codes are not checked for duplicates here, so one added twice is carried out twice in a
    // pass.
    mArrayListOfActions.add (code);
}

void InternetInfosThread::requestProductInfos()
{
    // Held while launchPass takes passLock. The worker never holds both locks together, so this
    // order cannot deadlock.
    const juce::ScopedLock sl (actionLock);

    // After a finished pass the old codes are still queued, so they are cleared and the new pass
    // does the refresh alone. In the other states the refresh joins the queue, once at most.
    if (mState.load() == 2)
    {
        mArrayListOfActions.clearQuick();
        mArrayListOfActions.add (refreshCabinetInfo);
        launchPass();
    }
    else if (! mArrayListOfActions.contains (refreshCabinetInfo))
    {
        mArrayListOfActions.add (refreshCabinetInfo);
    }
}

void InternetInfosThread::reset()
{
    // Comes first so that a pass cannot write results after they are cleared, and with no lock
    // held, since the worker needs those locks to finish.
    stopThread (stopTimeoutMs);

    {
        // The store items and product records are not touched here; clearStoreLists empties those.
        const juce::ScopedLock sl (listLock);
        mDiscounts.clear();
        mCategories.clear();
    }

    {
        const juce::ScopedLock sl (versionLock);
        // Empty entries make the next accepted pass ask for the texts again. All three must exist,
        // because they are addressed by index.
        versionTexts = { "", "", "" };
    }

    mProgress = 0.0;
    mAccountStatus = 0;
    mState = 0;
    mDone = false;
    mTaxRate = 0.0f;
    mPollStatus = 0;
}

void InternetInfosThread::clearStoreLists()
{
    const juce::ScopedLock sl (listLock);
    mStoreItems.clear();
    mProductRecords.clear();
}

juce::String InternetInfosThread::getSoftwareVersion() const
{
    const juce::ScopedLock sl (versionLock);
    return versionTexts[0];
}

void InternetInfosThread::addListener (Listener* listener)
{
    listeners.add (listener);
}

void InternetInfosThread::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

//==============================================================================
void InternetInfosThread::run()
{
    for (;;)
    {
        runPass();

        const juce::ScopedLock sl (passLock);

        // A stop request wins over a rerun. Both flags are cleared under the lock, so the next
        // launch starts from a clean state.
        if (! rerunRequested || threadShouldExit())
        {
            rerunRequested = false;
            passRunning = false;
            return;
        }

        rerunRequested = false;
    }
}

// One full round: login, version texts, actions, then the listeners. A refused login still gets
// the status poll, whereas a missing or error reply ends the work at once.
void InternetInfosThread::runPass()
{
    mProgress = 0.0;
    const auto account = getStoreAccountTexts();
    auto* controller = MainTraitement::getInstance();
    // Without a controller the login cannot be checked, which counts as no reply.
    const auto status = controller != nullptr ? controller->verifyStoreLogin (account.login, account.password)
                                              : (int) AccountCheck::noReply;
    mAccountStatus = status;

    if (status != AccountCheck::accepted)
    {
        if (status == AccountCheck::noReply)    debugLog ("warning 602");
        if (status == AccountCheck::errorReply) debugLog ("Err 604");
        if (status == AccountCheck::refused)    debugLog ("warning 603");

        mDone = false;

        if (status == AccountCheck::refused)
            runStatusPoll();
    }
    else
    {
        fetchVersionTexts();

        juce::Array<int> actions;

        {
            const juce::ScopedLock sl (actionLock);
            // Working on a copy keeps actionLock free during the downloads. An action added after
            // this point is left for a later pass, and the queue itself is not emptied when a pass
            // completes.
            actions = mArrayListOfActions;
        }

        bool stopped = false;

        for (int i = 0; i < actions.size(); ++i)
        {
            if (threadShouldExit())
            {
                stopped = true;
                break;
            }

            // Progress at the start of each action: with four actions it is 0, 0.25, 0.5 and 0.75,
            // and 1.0 follows after the loop unless a stop broke it off.
            mProgress = (double) i / (double) actions.size();

            switch (actions[i])
            {
                case loadDiscounts:      runDiscounts(); break;
                case loadCategories:     runCategories(); break;
                case loadStoreList:      runStoreList(); break;
                case refreshCabinetInfo: runRefresh (actions.size()); break;
                case statusPoll:         runStatusPoll(); break;
                default:                 debugLog ("Error! Unknown mArrayListOfActions index"); break;
            }
        }

        mDone = true;

        if (! stopped)
            mProgress = 1.0;
    }

    // Set before listeners are called, so one that calls requestProductInfos takes the launch
    // branch. passRunning is still true then, and the request becomes a rerun.
    mState = 2;

    // A stopped pass drops the queue and tells no listener.
    if (threadShouldExit())
    {
        const juce::ScopedLock sl (actionLock);
        mArrayListOfActions.clearQuick();
        return;
    }

    notifyListeners();
}

void InternetInfosThread::notifyListeners()
{
    listeners.callEach (true, [] (Listener& l) { l.handleStoreInfos(); }, [] { return false; });
}

void InternetInfosThread::fetchVersionTexts()
{
    for (int i = 0; i < 3; ++i)
    {
        {
            const juce::ScopedLock sl (versionLock);

            // Texts already fetched are kept. An empty reply leaves its entry empty, so the next
            // accepted pass asks for it again.
            if (versionTexts[i].isNotEmpty())
                continue;
        }

        // The request runs between the two locked sections, so getSoftwareVersion does not wait
        // for the network.
        const auto reply = WebRequest (gServiceBaseUrl + "api.php?device=remote&opt=" + versionOptions[i]).readText();
        const juce::ScopedLock sl (versionLock);
        versionTexts.set (i, reply);
    }
}

// Turns the service's reply into mPollStatus. It runs as a queued action and also after a refused
// login, and without an address or a reply the status is 0.
void InternetInfosThread::runStatusPoll()
{
    if (threadShouldExit())
    {
        mPollStatus = 0;
        return;
    }

    if (gApiBaseUrl.isEmpty())
    {
        debugLog ("Err 304");
        mPollStatus = 0;
        return;
    }

    // Trimmed because the comparisons below are exact: "0" followed by a line break must still
    // match "0".
    const auto reply = WebRequest (gApiBaseUrl + "&opt=inl")
                           .withParameter ("email", getStoreAccountTexts().login)
                           .withParameter ("dateTimeUI", juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H:%M:%S"))
                           .readText()
                           .trim();

    // Different replies can share a status: "0" and "update" both give 1, "-1" and "1" both give
    // 2. Any unlisted text gives 6 and is logged.
    if (reply.isEmpty())                        { debugLog ("Err 305"); mPollStatus = 0; }
    else if (reply == "0")                      { mPollStatus = 1; }
    else if (reply == "update")                 { debugLog ("plug-in update"); mPollStatus = 1; }
    else if (reply == "-1")                     { debugLog ("Err 306"); mPollStatus = 2; }
    else if (reply == "1")                      { mPollStatus = 2; }
    else if (reply == "-2")                     { debugLog ("Err 307"); mPollStatus = 4; }
    else if (reply == "2")                      { debugLog ("Err 308"); mPollStatus = 5; }
    else                                        { debugLog ("Err 309 str =%s", reply.toRawUTF8()); mPollStatus = 6; }
}

VendoryCategoryArray InternetInfosThread::getCategoryList() const
{
    const juce::ScopedLock sl (listLock);
    return mCategories;
}

VendoryDiscountArray InternetInfosThread::getDiscountList() const
{
    const juce::ScopedLock sl (listLock);
    return mDiscounts;
}

void InternetInfosThread::runDiscounts()
{
    VendoryDiscountArray discounts;

    // Without a readable reply the list stays empty, and that empty list replaces the previous one
    // below.
    if (auto reply = WebRequest (gApiBaseUrl + "&opt=gpi").readXml())
    {
        for (auto* element : reply->getChildWithTagNameIterator ("discount"))
        {
            if (threadShouldExit())
                break;

            discounts.add ({ element->getIntAttribute ("discountID"), element->getStringAttribute ("discountName"),
                             element->getIntAttribute ("discountPriority"), element->getIntAttribute ("discountQuantity"),
                             element->getIntAttribute ("discountPercent") });
        }
    }

    // Stable, so discounts with equal ids keep the order of the reply.
    std::stable_sort (discounts.begin(), discounts.end(),
                      [] (const VendoryDiscount& a, const VendoryDiscount& b) { return a.discountID < b.discountID; });

    const juce::ScopedLock sl (listLock);
    mDiscounts = discounts;
}

namespace
{
    /** The integers of an element's children, each once, in order. */
    juce::Array<int> idsUnder (const juce::XmlElement& category, const char* element)
    {
        juce::Array<int> ids;

        // A missing parent gives an empty list, and text that is not a number counts as 0.
        // Children "12", " 7" and "12" give 12, 7.
        if (auto* parent = category.getChildByName (element))
            for (auto* child : parent->getChildIterator())
                ids.addIfNotAlreadyThere (child->getAllSubText().trim().getIntValue());

        return ids;
    }
}

void InternetInfosThread::runCategories()
{
    VendoryCategoryArray categories;
    const auto account = getStoreAccountTexts();
    const auto reply = WebRequest (gApiBaseUrl + "&opt=glct")
                           .withParameter ("login", account.login)
                           .withParameter ("pwdR", account.pwdR)
                           .readText();

    // The reply "false" or an unreadable document leaves no categories, and the old list is still
    // replaced.
    if (reply != "false")
    {
        if (auto document = XmlInput::parse (reply, XmlInput::Kind::serviceReply))
        {
            for (auto* element : document->getChildWithTagNameIterator ("category"))
            {
                if (threadShouldExit())
                    break;

                VendoryCategory category;
                category.catID = element->getIntAttribute ("catID");
                category.catName = element->getStringAttribute ("catName");
                category.catDescription = element->getStringAttribute ("catDescription");
                const auto bought = idsUnder (*element, "cabsBought");
                category.cabinetIds = idsUnder (*element, "cabsNotBought");
                // Bought ids follow the others. With 4 and 9 not bought and 2 bought, the list is
                // 4, 9, 2, the total 3 and the bought count 1. Duplicates are removed within each
                // group but not across the two.
                category.cabinetIds.addArray (bought);
                category.totalCount = category.cabinetIds.size();
                category.boughtCount = bought.size();

                // A category without any cabinet is left out.
                if (category.totalCount > 0)
                    categories.add (category);
            }

            // Largest first; equal totals keep the reply's order.
            std::stable_sort (categories.begin(), categories.end(),
                              [] (const VendoryCategory& a, const VendoryCategory& b) { return a.totalCount > b.totalCount; });

            if (categories.isEmpty())
                debugLog ("Empty store cat list");
        }
    }

    const juce::ScopedLock sl (listLock);
    mCategories = categories;
}

namespace
{
    /** On sale or bought, under a name that may be a file name, and without its package here. */
    bool lacksInformation (const juce::XmlElement& product)
    {
        const auto name = product.getStringAttribute ("name");
        const auto offered = [&] (const char* attribute) { return StoreCatalogue::isTrue (product.getStringAttribute (attribute)); };

        // The collection download installs packages of its own: they are left to it.
        auto& updates = getDownloadUpdateThread();
        const bool collectionInstalling = updates.isThreadRunning() && updates.isImpulseDownloadPending();

        // The name is checked before it becomes a path, and this is also the check that
        // fetchCabinetInfo relies on when runStoreList calls it.
        return name.isNotEmpty() && UrlEncoding::isSafeFileName (name) && (offered ("onSale") || offered ("cabBought"))
            && ! gCabinetFolder.getChildFile (name + ".vkcab").existsAsFile() && ! collectionInstalling;
    }
}

void InternetInfosThread::runStoreList()
{
    {
        // Emptied before the request, so a failed or stopped load leaves empty lists and not those
        // of an earlier pass.
        const juce::ScopedLock sl (listLock);
        mProductRecords.clear();
        mStoreItems.clear();
    }

    auto document = StoreCatalogue::requestStoreList ("Err 640", "Err 641");

    if (document == nullptr)
        return;

    const auto* tax = document->getChildByName ("taxRate");
    const auto taxRate = tax != nullptr ? (float) tax->getDoubleAttribute ("value") : 0.0f;
    // Kept for runRefresh, which reads products again without looking at the tax element. A
    // missing element gives 0.
    mTaxRate = taxRate;
    auto* products = document->getChildByName ("products");

    if (products == nullptr)
    {
        debugLog ("Err 642");
        return;
    }

    juce::Array<CabinetRecord> records;
    VendoryItemArray items;
    int shown = 0;

    for (auto* product : products->getChildIterator())
    {
        // Stopping here discards everything gathered so far; nothing partial is published.
        if (threadShouldExit())
            return;

        if (StoreCatalogue::readProduct (*product, taxRate, records, items))
        {
            ++shown;
            continue;
        }

        // A cabinet on offer whose information this computer has never had is fetched and
        // read again: a new user sees the whole store, not only what an earlier pass left.
        if (lacksInformation (*product) && fetchCabinetInfo (product->getStringAttribute ("name")))
            shown += StoreCatalogue::readProduct (*product, taxRate, records, items) ? 1 : 0;
    }

    if (shown == 0)
        debugLog ("Empty store cab list");

    // Sorted by name regardless of case; names that differ only in case keep the reply's order.
    std::stable_sort (items.begin(), items.end(), [] (const VendoryItem& a, const VendoryItem& b)
    {
        return a.name.compareIgnoreCase (b.name) < 0;
    });

    // Both lists change under one lock, so a reader holding it sees records and items of the same
    // load.
    const juce::ScopedLock sl (listLock);
    mProductRecords = records;
    mStoreItems = items;
}

//==============================================================================
namespace
{
    std::unique_ptr<InternetInfosThread> globalInternetInfosThread;
}

InternetInfosThread& getInternetInfosThread()
{
    // Also creates a new thread object if the previous one has been deleted.
    if (globalInternetInfosThread == nullptr)
        globalInternetInfosThread = std::make_unique<InternetInfosThread>();

    return *globalInternetInfosThread;
}

void deleteInternetInfosThread()
{
    // Never deleted under its own feet: one still running past the controller's wait is left to end.
    if (globalInternetInfosThread != nullptr && globalInternetInfosThread->isThreadRunning())
        ThreadStops::release (std::move (globalInternetInfosThread));

    // Deletes a thread object that is not running; after a hand-over there is nothing left here to
    // delete.
    globalInternetInfosThread.reset();
}
