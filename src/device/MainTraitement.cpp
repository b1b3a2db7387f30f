#include "device/MainTraitement.h"
#include "web/ConnectThread.h"
#include "web/ConnectionTest.h"

#include "device/AppState.h"
#include "device/FileNames.h"
#include "device/Folders.h"
#include "device/KeptControllers.h"
#include "device/Log.h"
#include "device/PresetBackupJob.h"
#include "device/ProgramVersion.h"
#include "device/ThreadStops.h"
#include "device/VKActionBroadcaster.h"
#include "files/CabinetPackage.h"
#include "files/ComputerCabinets.h"
#include "files/FilterThread.h"
#include "usb/LinkClock.h"
#include "usb/USBList.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"
#include "web/DownloadUpdateThread.h"
#include "web/WebAddresses.h"
#include "web/WebTransfer.h"

juce::File gCabinetFolder;
juce::File gCabinetLibraryFolder;

namespace
{
    constexpr juce::int64 initialLastSeenOffsetMs = 5000;
    constexpr juce::int64 logKeptBytes = 131072;
    constexpr int workerStopTimeoutMs = 5000;
    constexpr const char* welcomeText = "Corvane Duzude KR404";

    std::atomic<MainTraitement*> instance { nullptr };
    int instanceCount = 0;
    std::vector<MainTraitement*> keptControllers; // shut down, kept for released threads

    // A thread released at a stop, or one of the controller's own workers still
    // running past its wait, may still read the controller.
    bool mayStillBeUsed (const MainTraitement& controller)
    {
        return ThreadStops::releasedThreadsRunning()
            || (controller.mFilterThread != nullptr && controller.mFilterThread->isThreadRunning())
            || (controller.mPreviewDownloadThread != nullptr && controller.mPreviewDownloadThread->isThreadRunning());
    }

    void deleteKeptControllersOnceUnused()
    {
        for (auto it = keptControllers.begin(); it != keptControllers.end();)
        {
            if (mayStillBeUsed (**it))
            {
                ++it;
                continue;
            }

            delete *it;
            it = keptControllers.erase (it);
        }
    }

    juce::int64 nowMs() { return LinkClock::nowMs(); }

    /** What downloads of an earlier run left half written in the folders downloads land in (the
        run killed, or ended while a download would not stop). Only for the first controller of
        the process with no released thread still running: no download of this run can be
        writing one then. */
    void clearPartialDownloads (const juce::File& binariesFolder)
    {
        if (instanceCount != 1 || ThreadStops::releasedThreadsRunning())
            return;

        for (const auto& folder : { binariesFolder, gCabinetFolder, gCabinetLibraryFolder })
            WebTransfer::removePartialFiles (folder);
    }

    // Never the library's forced stop: a worker still running after the wait is left to end.
    void stopIfRunning (juce::Thread& thread)
    {
        ThreadStops::stopWithin (thread, workerStopTimeoutMs);
    }
}

MainTraitement* MainTraitement::getInstance() noexcept
{
    return instance.load (std::memory_order_acquire);
}

MainTraitement* createMainTraitement()
{
    jassert (MainTraitement::getInstance() == nullptr);
    deleteKeptControllersOnceUnused();
    auto* controller = new MainTraitement();
    instance.store (controller, std::memory_order_release);
    return controller;
}

void deleteMainTraitement()
{
    // Cleared first, so that late callers see no controller rather than a dying one.
    auto* controller = instance.exchange (nullptr, std::memory_order_acq_rel);

    if (controller == nullptr)
        return;

    controller->shutDown();
    deleteKeptControllersOnceUnused();

    // A thread still running past its stop wait may hold a pointer taken before the
    // accessor was cleared: the object stays valid for as long as such a thread runs.
    if (mayStillBeUsed (*controller))
    {
        keptControllers.push_back (controller);
        return;
    }

    delete controller;
}

void deleteKeptControllers (int waitMs)
{
    const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, waitMs);

    for (;;)
    {
        const bool threadsRunning = ThreadStops::releasedThreadsRunning();
        deleteKeptControllersOnceUnused();

        if ((! threadsRunning && keptControllers.empty()) || juce::Time::getMillisecondCounter() >= giveUpAt)
            return;

        juce::Thread::sleep (10);
    }
}

int countKeptControllers()
{
    return (int) keptControllers.size();
}

bool deleteMainTraitementAtExit (int waitMs)
{
    deleteMainTraitement();
    deleteKeptControllers (waitMs);

    if (keptControllers.empty() && ! ThreadStops::releasedThreadsRunning())
        return true;

    // The log is no longer the library's current one, but the controller kept for the thread
    // still has its logger, which writes each line to the file as it comes.
    if (auto* kept = keptControllers.empty() ? nullptr : keptControllers.back(); kept != nullptr && kept->mLogger != nullptr)
        kept->mLogger->logMessage ("The exit waited " + juce::String (waitMs) + " ms for a thread that is still running: the program ends without it");

    return false;
}

MainTraitement::MainTraitement()
{
    for (auto& flag : mFirmwareVersion)
        flag = 255;

    for (auto& flag : mUserBankReceived)
        flag = 0;

    mUserImpulseNames.ensureStorageAllocated (maxUserImpulseNames);

    for (int i = 0; i < maxUserImpulseNames; ++i)
        mUserImpulseNames.add ({});

    for (int i = 0; i < numPresetNames; ++i)
        mPresetNames.add ({});

    mFilterThread = std::make_unique<FilterThread>();

    readFileVersion();
    ++instanceCount;

    mGuiSize = 0.5f;
    mUsbSendMaxPacket = -1;
    mUsbSendDelay = -1;
    mFft = std::make_unique<Fix_2048_FFT>();

    for (auto& buffer : mFftBuffers)
    {
        buffer = std::make_unique<float[]> ((size_t) fftBufferSize);
        std::fill (buffer.get(), buffer.get() + fftBufferSize, 0.0f);
    }

    mLaunchedForUnit = 0;
    mLaunchArgument = 0;
    mFilterThread->setInstrumentFilter (FilterThread::guitarFilter, true);
    mFilterThread->setInstrumentFilter (FilterThread::bassFilter, true);
    mFilterThread->setInstrumentFilter (FilterThread::userFilter, false);
    mFilterThread->setSourceFilter (FilterThread::unitSource, false);
    mFilterThread->setSourceFilter (FilterThread::computerSource, true);
    mFilterThread->setSourceFilter (FilterThread::onlineSource, false);

    mLastSeenTime = nowMs() - initialLastSeenOffsetMs;
    mShowWelcomeVendory = 1;
    mShowWelcomeMemoryManager = 1;
    mShowWelcomePresetManager = 1;
    mShowConvertPreset = 1;

    resetDeviceState();
    mChainRunning = 0;
    mLastMessageTime = nowMs();

    getActionBroadcaster()->addActionListener (this);

    mChainProgress = 0.0;
    mCurrentUserBank = -1;
    mStoreSavedParameters.fill (-1.0f);

    setUpFolders();

    mConfigFile = mProgramFolder.getChildFile (FileNames::deviceConfigFileName);
    loadConfig();
    clearPartialDownloads (mBinariesFolder);
    UserStore::getInstance();

    setUpWebAddresses();

    // No preview is held yet: the preview reader, given no name, leaves the record empty.
    readPreviewCabinet ({}, mPreviewCabinetName, mPreviewCabinet);

    mPreviewDownloadThread = std::make_unique<DownloadThread> ("previewDownloadThread", 5);
    mPreviewDownloadThread->addListener (this);
    getInternetInfosThread().addListener (this);
}

MainTraitement::~MainTraitement()
{
    if (! mShutDown)
        shutDown();
}

void MainTraitement::shutDown()
{
    mShutDown = true;
    mFft.reset();

    for (auto& buffer : mFftBuffers)
        buffer.reset();

    saveConfig();
    saveStoredAccount();

    setQuitting();
    stopTimer (watchdogTimerId);
    stopTimer (deviceListTimerId);
    cancelPendingUpdate();
    mPresetBackupJob.reset();

    if (auto* broadcaster = getActionBroadcaster())
        broadcaster->removeActionListener (this);

    deleteActionBroadcaster();

    stopUsbLinkThreads();
    stopUsbDeviceList();

    if (mCabinetScanThread != nullptr && ! ThreadStops::stopWithin (*mCabinetScanThread, workerStopTimeoutMs))
        ThreadStops::release (std::move (mCabinetScanThread));

    mCabinetScanThread.reset();

    if (--instanceCount == 0)
    {
        watchCabinetInstalls (false);
        stopIfRunning (*mFilterThread);
        stopIfRunning (getInternetInfosThread());
        stopIfRunning (getDownloadUpdateThread());
        stopIfRunning (*mPreviewDownloadThread);
        stopIfRunning (getGlobalFilterThread());
        getInternetInfosThread().clearStoreLists();
        getGlobalFilterThread().clearLists();
        // The program-wide list of the computer's cabinets goes with the last controller,
        // not with the statics after the library has counted what is still alive.
        ComputerCabinets::setList ({});
        UserStore::deleteInstance();
    }

    getInternetInfosThread().removeListener (this);
    mPreviewDownloadThread->removeListener (this);

    if (instanceCount == 0)
    {
        deleteInternetInfosThread();
        deleteDownloadUpdateThread();
        deleteConnectThread();
        deleteConnectionTest();
        deleteGlobalFilterThread();
    }

    deleteRetiredUsbReadThreads();

    closeLog();
}

//==============================================================================
void MainTraitement::start()
{
    // Without a stored account, the settings kept while signed out are the user's.
    if (auto* store = UserStore::getInstance(); store->accountFileExists() && ! loadStoredAccount())
        store->readLoggedOutSettings();

    startTimer (watchdogTimerId, watchdogPeriodMs);
    startTimer (deviceListTimerId, deviceListPeriodMs);
    watchCabinetInstalls (true);
    scanComputerCabinets();
}

void MainTraitement::addListener (Listener* listener)
{
    const juce::ScopedLock sl (mListenerLock);

    if (listener != nullptr)
        mListeners.addIfNotAlreadyThere (listener);
}

void MainTraitement::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (mListenerLock);
    mListeners.removeFirstMatchingValue (listener);
}

MainTraitement::Listener* MainTraitement::getListener (int index) const
{
    const juce::ScopedLock sl (mListenerLock);
    return mListeners[index];
}

void MainTraitement::notifyListeners()
{
    int count = 0;

    {
        const juce::ScopedLock sl (mListenerLock);
        count = mListeners.size();
    }

    // Each index is fetched under the lock, so a listener removed meanwhile is skipped.
    for (int i = count; --i >= 0;)
        if (auto* listener = getListener (i))
            listener->mainTraitementChanged();
}

void MainTraitement::requestAsyncTask (int code)
{
    mAsyncTask = code;
    triggerAsyncUpdate();
}

juce::String MainTraitement::getPreviewCabinetName() const
{
    const juce::ScopedLock sl (mPreviewNameLock);
    return mPreviewCabinetName;
}

void MainTraitement::applyLaunchCommandLine (const juce::String& commandLine)
{
    juce::StringArray fields;
    fields.addTokens (commandLine, "#", {});

    if (fields.isEmpty())
        return;

    mLaunchedForUnit = fields[0].getIntValue();
    setSerial (fields[1]);
    mProductType = fields[2].getIntValue();
    mLaunchArgument = fields[3].getIntValue();

    buildFactoryPresetList();
}

//==============================================================================
void MainTraitement::setUpFolders()
{
    mMakerFolder = ::getMakerFolder();

    if (! ensureDirectory (mMakerFolder))
        debugLog ("Erreur d'ecriture du dossier Veldmark!");

    mProgramFolder = mMakerFolder.getChildFile (FileNames::programFolderName);

    if (! ensureDirectory (mProgramFolder))
        debugLog ("Erreur d'ecriture du dossier Corvane Duzude KR404!");

    openLog();

    if (! ensureDirectory (mMakerFolder.getChildFile (FileNames::commonFilesFolderName)))
        debugLog ("Erreur d'ecriture du dossier Common Files!");

    gCabinetFolder = mMakerFolder.getChildFile (FileNames::cabinetsFolderName);
    gCabinetLibraryFolder = mMakerFolder.getChildFile (FileNames::cabinetLibraryFolderName);
}

void MainTraitement::openLog()
{
    mLogFile = std::make_unique<juce::File> (mProgramFolder.getChildFile (FileNames::logFileName));

    if (! mLogFile->existsAsFile())
        mLogFile->create();

    mLogger = std::make_unique<juce::FileLogger> (*mLogFile, welcomeText, logKeptBytes);
    juce::Logger::setCurrentLogger (mLogger.get());

    debugLog ("Corvane Duzude KR404 v %s", gProgramVersionText.toRawUTF8());
    debugLog ("Operating System name : %s (%s)",
              juce::SystemStats::getOperatingSystemName().toRawUTF8(),
              juce::SystemStats::isOperatingSystem64Bit() ? "64-bit" : "32-bit");
}

void MainTraitement::closeLog()
{
    if (juce::Logger::getCurrentLogger() == mLogger.get())
        juce::Logger::setCurrentLogger (nullptr);

    // A thread still running may be writing a line through the logger it read before.
    if (mayStillBeUsed (*this))
        return;

    mLogger.reset();
    mLogFile.reset();
}

void MainTraitement::setUpWebAddresses()
{
    WebAddresses::setFromBase (WebAddresses::readStoreBaseUrl (mProgramFolder.getChildFile (FileNames::localConfigFileName)),
                               gProgramVersionText);
}

//==============================================================================
void MainTraitement::handleAsyncUpdate()
{
    const int task = mAsyncTask.exchange (0);

    if (task == 1)
        saveDevicePresetsToBackup();
    else if (task == 2)
        startPresetCheck (100, 0);
}

void MainTraitement::actionListenerCallback (const juce::String& message)
{
    handleChainMessage (message);
}
