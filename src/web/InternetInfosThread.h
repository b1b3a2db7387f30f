#pragma once

#include "device/CabinetRecord.h"
#include "device/WorkerListeners.h"
#include "web/VendoryRecords.h"

#include <juce_core/juce_core.h>

#include <atomic>

/** The store's data loader: it checks the stored account, fetches the service's version
    texts and carries out the queued actions (discounts, categories, the store list, the
    refresh of cabinet information, a status poll). Listeners are told at the end of a pass. */
class InternetInfosThread : public juce::Thread
{
public:
    /** Told on the worker thread when a pass has ended. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void handleStoreInfos() = 0;
    };

    enum Action
    {
        loadDiscounts = 0,
        loadCategories = 1,
        loadStoreList = 2,
        refreshCabinetInfo = 3,
        statusPoll = 4
    };

    static constexpr int stopTimeoutMs = 5000;

    InternetInfosThread();
    ~InternetInfosThread() override;

    /** Starts a pass unless one is under way (state 1). */
    void start();

    /** Queues an action for the next pass. */
    void addAction (int code);

    /** Queues the refresh of cabinet information: at once after a finished pass. */
    void requestProductInfos();

    /** Stops a pass and forgets what the last one fetched. */
    void reset();

    /** Empties the store items and product records. */
    void clearStoreLists();

    /** Copies of the category and tier lists of the last pass (the screens keep their own). */
    VendoryCategoryArray getCategoryList() const;
    VendoryDiscountArray getDiscountList() const;

    /** The "gbv" reply: the store's software version (empty until fetched). */
    juce::String getSoftwareVersion() const;

    void addListener (Listener* listener);
    /** Returns once a call to the listener in flight on the worker thread has returned. */
    void removeListener (Listener* listener);

    void run() override;

    // What the passes load, published under listLock; owners read them after a pass.
    mutable juce::CriticalSection listLock;
    juce::Array<CabinetRecord> mProductRecords;
    VendoryItemArray mStoreItems;
    VendoryDiscountArray mDiscounts;
    VendoryCategoryArray mCategories;

    /** Queued action codes (guarded by actionLock). */
    mutable juce::CriticalSection actionLock;
    juce::Array<int> mArrayListOfActions;

    std::atomic<double> mProgress { 0.0 };
    std::atomic<bool> mDone { false };
    std::atomic<int> mAccountStatus { 0 };
    std::atomic<int> mState { 0 };
    std::atomic<int> mPollStatus { 0 };
    std::atomic<float> mTaxRate { 0.0f };

private:
    void launchPass();
    void runPass();
    void fetchVersionTexts();
    void runStatusPoll();
    void runDiscounts();
    void runCategories();
    void runStoreList();
    void runRefresh (int numActions);
    /** Downloads the cabinet's information file and unpacks it beside the packages; false,
        logged, when either fails. */
    bool fetchCabinetInfo (const juce::String& name);
    void notifyListeners();

    juce::CriticalSection passLock;   // guards passRunning and rerunRequested
    bool passRunning = false;
    bool rerunRequested = false;

    juce::CriticalSection versionLock;
    juce::StringArray versionTexts { "", "", "" };

    WorkerListeners<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternetInfosThread)
};

/** The process-wide catalogue thread, created on first use. */
InternetInfosThread& getInternetInfosThread();

/** Stops and deletes the process-wide catalogue thread (shut-down). */
void deleteInternetInfosThread();
