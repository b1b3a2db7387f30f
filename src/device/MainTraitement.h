#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include "device/MicrophoneTable.h"
#include "device/SharedRecords.h"
#include "device/UserStore.h"
#include "files/CabinetDspState.h"
#include "files/Fix_2048_FFT.h"
#include "web/DownloadThread.h"
#include "web/InternetInfosThread.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class FilterThread;
class PresetBackupJob;
class USBList;
enum class ProductFamily;

/** One factory preset of the model in use. */
struct FactoryPreset
{
    juce::String name;
    juce::String text;
    int index = 0;
};

/** The single controller of the program: the picture of the connected unit,
    the program's folders and settings, the log, the store account, and the
    connection watchdog on its timers. Not a thread. */
class MainTraitement : public juce::MultiTimer,
                       public DownloadThread::Listener,
                       public InternetInfosThread::Listener,
                       public juce::AsyncUpdater,
                       public juce::ActionListener
{
public:
    /** Told on the message thread when the controller restarts the link. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void mainTraitementChanged() = 0;
    };

    static constexpr int numVantaCabinetSlots = 32;
    static constexpr int numKRCabinetSlots = 50;
    static constexpr int numUserBanks = 4;
    static constexpr int numUserSlotsPerBank = 128;
    static constexpr int maxUserImpulseNames = 5000;
    static constexpr int numPresetNames = 129;
    static constexpr int numStoreSavedParameters = 35;
    static constexpr int fftBufferSize = 2048;

    static constexpr int watchdogTimerId = 0;
    static constexpr int deviceListTimerId = 1;
    static constexpr int watchdogPeriodMs = 500;
    static constexpr int deviceListPeriodMs = 1000;
    static constexpr int linkStepTimerId = 10;
    static constexpr int linkStepPeriodMs = 5;
    static constexpr int auditionTimerId = 7;
    static constexpr int chainTimerId = 8;
    static constexpr int chainPollMs = 5;
    static constexpr int chainListWaitMs = 3000;
    static constexpr int auditionRetryMs = 5;
    static constexpr int auditionWaitMs = 500;

    ~MainTraitement() override;

    /** The singleton, or null before creation and after shut-down. */
    static MainTraitement* getInstance() noexcept;

    /** Loads the stored account and starts both timers. */
    void start();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    Listener* getListener (int index) const;
    void notifyListeners();

    void requestAsyncTask (int code);
    juce::String getPreviewCabinetName() const;
    /** A copy of the record of the preview cabinet loaded last. */
    CabinetRecord getPreviewCabinetRecord() const;

    /** Reads the "#"-separated launch fields: for a unit, serial, model, one more number. */
    void applyLaunchCommandLine (const juce::String& commandLine);

    // Configuration
    void loadConfig();
    void saveConfig();
    bool chooseFolder (int kind);
    void setConfigFlag (const juce::String& key);
    bool readConfigFlag (const juce::String& key) const;

    /** Sets the preset folder as the folder chooser does, without asking the user. */
    void applyPresetFolder (const juce::File& folder);
    /** Sets the user impulse folder as the folder chooser does, without asking the user. */
    void applyUserImpulseFolder (const juce::File& folder);

    // Unit selection and the mirror reset
    void resetDeviceState();
    void selectUnit (juce::String serial, int deviceType, juce::String name, juce::String devicePath);
    /** Start an enumeration pass and return; the step to the next or previous unit is
        taken on the link-step timer once the pass has ended. */
    void selectNextUnit();
    void selectPreviousUnit();

    // The link's steps: a restart, an enumeration pass and a unit step never wait on the
    // message thread; the link-step timer carries them forward.
    /** True while a restart of the USB threads is under way. */
    bool isLinkRestarting() const noexcept { return mRestartPhase != RestartPhase::idle; }
    /** True while a restart, an enumeration pass or a unit step waits for its next step. */
    bool hasPendingLinkSteps() const noexcept;
    /** Any thread: a read on the unit ended (unplugged, or an error from the HID layer). The
        unit counts as lost at once; the watchdog's next tick treats it so. */
    void noteUnitGone();

    // Identity of the unit in use: read by the USB threads, hence the lock.
    juce::String getSerial() const;
    juce::String getDeviceName() const;
    juce::String getDevicePath() const;
    void setSerial (const juce::String& serial);
    void setDeviceName (const juce::String& name);
    void setDevicePath (const juce::String& path);

    // The device list, written by the enumerator's pass.
    juce::Array<USBDeviceEntry> getDeviceList() const;
    void setDeviceList (const juce::Array<USBDeviceEntry>& list);
    /** Records the model a listed unit has reported about itself, so that the list names it
        rightly from then on (discovery cannot tell the models apart). */
    void setListedUnitModel (const juce::String& serial, int productType);

    // Preset names, written by the USB reader.
    juce::String getPresetName (int slot) const;
    void setPresetName (int slot, const juce::String& name);

    // Device lists: take over the incoming slot records of one list, or of every list.
    void refreshDeviceLists (int kind, bool refresh);
    void refreshAllDeviceLists();

    // Factory presets
    void buildFactoryPresetList();

    // Unit identity texts
    /** The short model name of mProductType, empty for no model. */
    juce::String getDeviceModelName() const;
    /** "Corvane " + model name + " - " + device name: the screens' title. */
    juce::String getDeviceTitle() const;

    // Sends through the USB writer
    /** Vanta-family send: percent parameters go to the unit's 0..127 scale first. */
    void sendParameter (int number, int value);
    /** KR-404-family send of one instance's parameter. */
    void sendParameter (int number, int instance, float value);
    /** Tells the user, once each, of transfers the unit refused or that the link cut off. */
    void publishTransferEnds();

    // Cabinets to the unit. True when a transfer was requested (an audition: or is waiting
    // as the one pending audition while the writer is busy).
    /** Full 96000 Hz image of a record's cabinet file; false when unreadable or not a whole cabinet. */
    bool readCabinetFile (const CabinetRecord& record, juce::MemoryBlock& result);
    /** The same from the record's in-memory file (store previews). */
    bool readPreviewCabinetData (const CabinetRecord& record, juce::MemoryBlock& result);
    /** The first computer cabinet of that exact name, read. */
    bool readComputerCabinet (const juce::String& name, juce::MemoryBlock& result);
    bool sendComputerCabinet (const juce::File& file, int microphone, int side);
    bool sendCabinetFile (const juce::File& file, int microphone, int side);
    bool sendCabinetFromCatalogue (const juce::File& file, int destinationA, int destinationB, const juce::String& name);
    bool writeComputerCabinet (int kind, const juce::File& file, int destinationA, int destinationB,
                               const juce::String& name, bool direct);
    bool sendFactoryCabinetVanta (const juce::String& name, int slot);
    bool sendFactoryCabinetKR (const juce::String& name, int slot);

    // Application shell services
    /** The unit's cabinets against its family's factory list: 0 none of them, 1 some
        missing (order kept), 2 some missing (order changed), 3 a foreign cabinet,
        4 all present out of order, 5 all present in order. */
    int getFactoryCabinetState() const;
    /** 3 when a cabinet slot of the model's family is in use; otherwise 2 when the store's
        cabinet list holds an entry, else 1. */
    int getCabinetLoadState() const;
    /** True when every factory cabinet of the model's family is in some used slot. */
    bool hasAllFactoryCabinets();
    /** Factory reset steps: rewrite a preset slot with its factory preset, or erase it. */
    void checkPresetSlot (int slot);
    void erasePresetSlot (int slot);
    /** 0 no rule for the model, 3 firmware at or above the minimum (or not reported);
        below it, 1 when the firmware folder holds a package that reaches it, else 2. */
    int findFirmwarePackages();
    /** Starts (1) the factory reset chain; its steps publish mOperationState. */
    void startCabinetCheck (int on);
    /** Ends a running factory reset that cannot finish (the dialog closed, the link failed):
        state 0, nothing more sent, and the user told once. */
    void abandonFactoryReset();
    /** The chain's progress while a cabinet transfer of its cabinet step runs. */
    void followChainTransferProgress();
    void setOperationState (int state);
    /** Compares count preset slots from the first with the unit's last backup (Vanta
        family); synchronous, each slot bounded by the unit's answer time-out. */
    bool verifyDevicePresets (int count, int firstSlot);
    /** The same check stepped on the message thread's timer: done is told its result there
        once it has ended (at once when it cannot run). */
    void checkDevicePresets (int count, int firstSlot, std::function<void (bool)> done);
    /** Starts the backup of the unit's 100 presets; it steps on the message thread. */
    void saveDevicePresetsToBackup();
    /** Starts the check of count slots from the first; it steps on the message thread. */
    void startPresetCheck (int count, int firstSlot);
    /** Today's backup folder of the unit, created when missing. */
    juce::File getPresetBackupFolder();
    /** Whether today's backup folder holds a preset file. */
    bool hasPresetBackup();
    /** 0 no reply, 1 error reply, 2 refused, 3 accepted; sets the store session flags. */
    int verifyStoreLogin (const juce::String& login, const juce::String& password);
    /** The account check's request alone, safe on any thread: the answer, no flag set. */
    static int requestStoreLogin (const juce::String& login, const juce::String& password);
    /** Sets the store session flags from an account check's answer. */
    static void recordStoreLoginResult (int result);
    /** Forgets the stored account. */
    void logOut();

    /** Loads the stored account into mAccount; false when there is none. */
    bool loadStoredAccount();
    /** A log-in accepted by a log-in window: the account in use, saved as the default user. */
    void storeAcceptedLogin (const juce::String& login, const juce::String& password);
    /** Saves the account in use with its favourites and search settings (shut-down). */
    void saveStoredAccount();

    // Editor services of the KR-404 family
    /** A copy of the "UserImpulses" folder. */
    juce::File getUserImpulseFolder() const;
    /** Stores v as the store-mode flag and queues [25, v]. */
    void setDeviceStoreMode (int v);

    // Firmware updates
    /** A Vanta-family unit below 3.14 whose presets this run has not yet saved and checked:
        its update moves the presets, so it must not be restarted into its update mode. */
    bool needsBackupBeforeFirmwareUpdate() const;
    /** What asking the unit to restart into its update mode came to. */
    enum class FirmwareRestart
    {
        requested,      // command 3 queued, the update start flag set
        backupFirst,    // nothing sent: the unit's presets must be saved and checked first
        noPackage       // nothing sent: no firmware file the update screen could send to this unit
    };

    /** Checks the package the update screen would send, then queues command 3 (restart into
        the update mode), sets the update start flag and notes the unit's firmware of now. */
    FirmwareRestart requestFirmwareUpdateMode();
    /** Why the firmware folder has nothing to send to the selected unit; ok when it has. */
    juce::Result checkFirmwarePackage() const;
    /** True once the unit asked to restart for its update reports a newer firmware than it
        had then; true as well when this run asked no unit to restart, and false for any other
        unit than the one it asked. */
    bool reportsFirmwareNewerThanBeforeUpdate() const;
    /** The unit asked to restart for its update was lost, then linked again in normal use
        with the firmware it had: the restart never came (the request has lapsed). */
    bool updateRestartLapsed() const;
    /** The backup window's backup of the selected unit has been saved and checked. */
    void noteMigrationBackupVerified();

    juce::File getMakerFolder() const { return mMakerFolder; }
    juce::File getProgramFolder() const { return mProgramFolder; }
    juce::File getConfigFile() const { return mConfigFile; }

    //==============================================================================
    // Listeners and asynchronous work
    juce::CriticalSection mListenerLock;
    juce::Array<Listener*> mListeners;
    std::atomic<int> mAsyncTask { 0 };

    // Store account
    UserAccount mAccount;

    // Unit identity and link (times on LinkClock)
    std::atomic<uint8_t> mReconnectRequested { 0 };
    std::atomic<juce::int64> mLastMessageTime { 0 };
    mutable juce::CriticalSection mDeviceListLock;
    juce::Array<USBDeviceEntry> mDeviceList;
    std::atomic<int> mDeviceCount { 0 };
    std::atomic<int> mLinkMode { 0 };
    std::array<std::atomic<uint8_t>, 4> mFirmwareVersion;
    std::atomic<int> mProductType { 0 };
    std::atomic<uint8_t> mDeviceInfoByte { 0 };
    mutable juce::CriticalSection mIdentityLock; // guards mSerial, mDeviceName, mDevicePath
    juce::String mSerial;
    juce::String mDeviceName;
    juce::String mDevicePath;
    std::atomic<uint8_t> mDeviceInfoReceived { 0 };
    int mLaunchedForUnit = 0;
    int mLaunchArgument = 0;
    std::atomic<uint8_t> mStoreModeOn { 0 };
    std::atomic<juce::int64> mLastSeenTime { 0 };
    std::atomic<int> mUnitLosses { 0 };                    // reads that ended (the cable pulled), counted
    std::atomic<int> mLinkRestarts { 0 };                  // restarts of the link: answers asked for before are lost

    // Slot records and name tables
    /** Copies of the unit's slot lists. The USB reader replaces the tables below while the
        screens read them, so code on any other thread reads them through these; a slot
        outside the list reads as an empty record. */
    CabinetSlotRecord getKRCabinetSlot (int slot) const;
    CabinetSlotRecord getVantaCabinetSlot (int slot) const;
    std::array<CabinetSlotRecord, numKRCabinetSlots> getKRCabinetSlots() const;
    std::array<CabinetSlotRecord, numVantaCabinetSlots> getVantaCabinetSlots() const;
    UserImpulseSlotRecord getUserImpulseSlot (int bank, int slot) const;
    std::array<UserImpulseSlotRecord, numUserSlotsPerBank> getUserImpulseBank (int bank) const;

    std::array<CabinetSlotRecord, numVantaCabinetSlots> mVantaCabinetSlots {};
    std::array<CabinetSlotRecord, numVantaCabinetSlots> mVantaCabinetSlotsIncoming {};
    std::array<CabinetSlotRecord, numKRCabinetSlots> mKRCabinetSlots {};
    std::array<CabinetSlotRecord, numKRCabinetSlots> mKRCabinetSlotsIncoming {};
    std::array<std::array<UserImpulseSlotRecord, numUserSlotsPerBank>, numUserBanks> mUserImpulseSlots {};
    std::array<std::array<UserImpulseSlotRecord, numUserSlotsPerBank>, numUserBanks> mUserImpulseSlotsIncoming {};
    std::array<std::atomic<int>, numUserBanks> mUserBankCounts {};
    juce::StringArray mUserImpulseNames;
    int mUserImpulseNameCount = 0;
    mutable juce::CriticalSection mPresetNameLock; // guards mPresetNames
    juce::StringArray mPresetNames;
    juce::Array<FactoryPreset> mFactoryPresets;
    int mFactoryPresetsModel = -1; // the model the list was built for
    juce::File mCurrentPresetFile;
    std::atomic<uint8_t> mFolderChanged { 0 };
    std::atomic<uint8_t> mCabinetListReceived { 0 };
    std::array<std::atomic<uint8_t>, numUserBanks> mUserBankReceived;
    std::atomic<uint8_t> mPresetNamesReceived { 0 };
    std::atomic<uint8_t> mMirrorReset { 0 };

    // Values the USB reader writes from the unit's events
    std::atomic<int> mCurrentInstance { 0 };
    std::atomic<int> mCommand119Value { 0 };
    std::atomic<uint8_t> mUnitBusy { 0 };
    std::atomic<juce::int64> mLastAckTime { 0 };
    // Parameter mirror flags and the unit's modes; written by the USB threads, polled by screens
    std::atomic<uint8_t> mParametersChanged { 0 };
    std::atomic<uint8_t> mNamesChanged { 0 };
    std::atomic<uint8_t> mParameterReceived { 0 };
    std::atomic<uint8_t> mPresetSwitchEnabled { 1 };
    std::atomic<uint8_t> mPresetSwitched { 1 };
    std::atomic<uint8_t> mModeSwitchPending { 0 };
    std::atomic<int> mEditingMode { 0 };
    std::atomic<uint8_t> mArcadeMode { 0 };
    std::array<std::atomic<uint8_t>, numPresetNames> mPresetArcadeFlags {};

    // Factory reset chain
    std::atomic<int> mChainRunning { 0 };
    int mChainStep = 0;
    int mPresetCheckStep = 0;
    int mCurrentUserBank = -1;
    std::atomic<int> mVantaCabinetCount { 0 };
    int mErasedPresetSlot = 0;
    int mCheckedPresetSlot = 0;
    std::atomic<double> mChainProgress { 0.0 };

    // Settings
    uint8_t mUpdateAlert = 1;
    uint8_t mAdvanced = 0;
    uint8_t mShowWelcomeMemoryManager = 1;
    uint8_t mShowWelcomePresetManager = 1;
    uint8_t mShowWelcomeVendory = 1;
    uint8_t mShowConvertPreset = 1;
    float mGuiSize = 0.5f;
    // Each manager's welcome window is shown once per run at most.
    uint8_t mWelcomeMemoryManagerShown = 0;
    uint8_t mWelcomePresetManagerShown = 0;
    int mUsbSendMaxPacket = -1;
    int mUsbSendDelay = -1;
    juce::File mFactoryImpulseFolder;
    juce::File mUserImpulseFolder;
    juce::File mBinariesFolder;
    juce::File mFactoryCabinetFolder;
    juce::File mPresetFolder;
    juce::File mCurrentPresetFolder;

    // Application shell state: written on the message thread unless noted
    std::atomic<uint8_t> mAskDefaultCabinets { 0 };        // set for every newly selected unit
    std::atomic<uint8_t> mFirmwareUpdateStart { 0 };       // the unit was told to restart into its update mode
    std::atomic<uint8_t> mProgramCheckRequested { 0 };
    std::atomic<uint8_t> mFirmwareCheckRequested { 0 };
    std::atomic<uint8_t> mMissingCabinetWindowShown { 0 };
    std::atomic<int> mMigrationStep { 0 };
    std::atomic<int> mOperationState { 0 };                // the factory reset chain's step, 8 at its end
    int mPackageFirmwareMajor = 0;
    int mPackageFirmwareMinor = 0;
    std::array<juce::StringArray, 2> mKRDefaultCabinets;  // the names auto-loading takes
    std::array<juce::StringArray, 2> mVantaDefaultCabinets;

    // Log
    std::unique_ptr<juce::File> mLogFile;
    std::unique_ptr<juce::FileLogger> mLogger;

    // Workers and buffers owned by the controller
    std::unique_ptr<FilterThread> mFilterThread;
    std::unique_ptr<DownloadThread> mPreviewDownloadThread;
    juce::String mPreviewCabinetName;
    CabinetRecord mPreviewCabinet;
    std::unique_ptr<Fix_2048_FFT> mFft;
    int mFftSize = fftBufferSize;
    std::array<std::unique_ptr<float[]>, 3> mFftBuffers;
    std::array<CabinetDspState, 3> mCabinetDsp;
    std::array<float, numStoreSavedParameters> mStoreSavedParameters {};
    std::array<CabinetInfo, 2> mCabinetInfos;
    struct FactoryReset;
    std::shared_ptr<FactoryReset> mFactoryReset;          // message thread only
    struct PendingAudition;
    std::shared_ptr<PendingAudition> mPendingAudition; // message thread only

    // KR-404 editor state that outlives the editor (message thread)
    std::atomic<uint8_t> mPresetDeviceMode { 1 };          // 1 the preset combo lists the unit's presets
    std::array<juce::String, 3> mRememberedCabinetNames;  // by cab type: guitar, bass, user file
    std::atomic<uint8_t> mStoreOpening { 0 };              // a store button is opening the store
    juce::File mFileToStore;                              // handed to the memory manager by the preview send
    MicrophoneTable mMicrophoneTable;

    // Store cart: shared by both families' store screens and the editors' cart buttons for the
    // whole run (message thread); never written to disk.
    VendoryItemArray vendoryCart;

    // Store mode and previews (MainTraitementStore.cpp)
    static constexpr int storeModeTimerId = 9;
    static constexpr int storeSetUpDelayMs = 50;
    static constexpr int previewStopWaitMs = 1000;
    /** Enters (1) or leaves (0) the store: the Vanta family's set-up and its restore, and
        the unit's store mode; leaving always sends [25, 0]. */
    void setVendoryMode (int mode);
    /** Downloads the store preview of a cabinet into mPreviewData; the cabinet becomes the
        preview once the download has succeeded and its package was read. */
    void startPreviewDownload (const juce::String& name);
    /** Sends the preview cabinet read from the package in mPreviewData again (message thread). */
    void onPreviewDownloaded (const juce::String& name);
    /** Sends the preview cabinet for the unit's current microphone and side. */
    void loadPreviewCabinet();
    /** Builds the preview's position image and requests it; false when nothing was requested. */
    bool sendPreviewCabinet (const CabinetRecord& record, int microphone, int side);
    std::atomic<uint8_t> mStoreModeEntered { 0 };
    std::atomic<uint8_t> mStoreSavedArcade { 0 };
    juce::MemoryBlock mPreviewData;                       // the preview download's destination

    // Presets: the backup window polls the backup fields, the editors the saved flags
    std::atomic<int> mBackupSlot { -1 };                   // the last slot finished
    std::atomic<int> mBackupState { 0 };                   // PresetBackupJob::State
    std::atomic<int> mBackupRemainingMs { 0 };
    std::atomic<uint8_t> mPresetIsArcade { 0 };
    std::atomic<uint8_t> mPresetFromUnit { 0 };
    std::atomic<uint8_t> mPresetSaved { 0 };
    juce::File mLastPresetBackup;                          // this run's last backup of the unit
    std::unique_ptr<PresetBackupJob> mPresetBackupJob;
    juce::String mVerifiedBackupSerial;                   // the unit whose backup verified in this run (message thread)
    juce::String mUpdateRequestSerial;                    // the unit last asked to restart for its update (message thread)
    std::array<int, 2> mFirmwareBeforeUpdate {};          // its firmware major and minor then
    int mUnitLossesAtUpdateRequest = 0;                   // mUnitLosses then

    // Cabinet files and browser lists (MainTraitementCabinets.cpp)
    /** Starts a pass of the global list builder when its last pass has ended and the
        catalogue thread is not in a pass. */
    void refreshFilterList();
    /** Reads the computer's cabinet packages again on a worker, then hands the list to
        both list builders (start-up, and after cabinets were installed). */
    void scanComputerCabinets();
    std::unique_ptr<juce::Thread> mCabinetScanThread;
    /** Downloaded cabinet packages unpacked by the cabinet reader, and what an update pass
        installed listed again at its end (on at start-up, off at shut-down). */
    void watchCabinetInstalls (bool on);

    //==============================================================================
    // Cabinet images and user impulses. The builders append to result and return whether
    // they built an image; a source must be a whole full 96000 Hz image (byte 0 = 8).
    static bool computeCabinetChecksums (juce::MemoryBlock& image);
    static bool buildCabinetPosition96k (const juce::MemoryBlock& source, juce::MemoryBlock& result,
                                         int microphone, int side);
    static bool buildCabinetPosition48k (const juce::MemoryBlock& source, juce::MemoryBlock& result,
                                         int microphone, int side);
    static bool buildCabinetImage48k (const juce::MemoryBlock& source, juce::MemoryBlock& result);
    /** The data and header sums of a 191,704-byte image at 48000 Hz, in place; its block sums
        are left as they are. False, with nothing written, for a shorter image. */
    static bool computeCabinetImage48kChecksums (juce::MemoryBlock& image);
    /** The 8-bit data sums of the bytes behind a 17-byte header into header bytes 14 and 15,
        and the sum of bytes 0-15 into byte 16. False for a record shorter than its header. */
    static bool computeShortRecordChecksums (juce::MemoryBlock& record);
    /** Appends the running-sums marker and the 16-bit running sums of every byte before it. */
    static void appendMarkerAndSums (juce::MemoryBlock& bytes);

    /** Fills 1,792 floats from a WAV or AIFF recording at targetRate; fails with the reason. */
    static juce::Result readImpulseAudioFile (const juce::File& file, float* buffer, int targetRate);
    /** Fills 1,792 floats from a ".kur" file; 0, or 1 when it cannot be read. */
    int readKurImpulse (const juce::File& file, float* buffer, int record, bool resample);
    /** The user impulse image of a family (16,235 or 2,787 bytes), or the reason it cannot be built. */
    juce::Result buildUserImpulseImage (ProductFamily family, const juce::File& file,
                                        const juce::String& name, juce::MemoryBlock& image);
    juce::Result writeUserImpulseKR (int kind, const juce::File& file, int destinationA, int destinationB,
                                     const juce::String& name, bool direct);
    juce::Result writeUserImpulse (int kind, const juce::File& file, int destinationA, int destinationB,
                                   const juce::String& name, bool direct);
    void scanUserImpulseFolder();

    /** Vanta family, samples alone: the 2,783-byte image of a recording (or of a ".kur"
        file when fromKur), its loudest sample at 0.95 of full scale, no block sums. */
    juce::Result buildPlainUserImpulseImage (const juce::File& file, const juce::String& name, bool fromKur,
                                             juce::MemoryBlock& image);
    juce::Result writeUserImpulseRecording (int kind, const juce::File& file, int destinationA, int destinationB,
                                            const juce::String& name, bool direct);
    juce::Result writeUserImpulseKur (int kind, const juce::File& file, int destinationA, int destinationB,
                                      const juce::String& name, bool direct);
    /** A recording at 96000 Hz in the 6,166-byte layout of a time-form ".kur" file: 2,048
        samples (zero after the first 1,792) at 0.95 of full scale, then the running-sums
        marker and the sums of the sample bytes. */
    static juce::Result buildTimeFormImpulseBlock (const juce::File& file, juce::MemoryBlock& block);
    juce::Result writeUserImpulseTimeBlock (int kind, const juce::File& file, int destinationA, int destinationB,
                                            const juce::String& name, bool direct);

    juce::CriticalSection mSignalLock; // guards mFft, mFftBuffers and mCabinetDsp

    //==============================================================================
    void timerCallback (int timerID) override;
    void downloadFinished() override;
    void handleStoreInfos() override;
    void handleAsyncUpdate() override;
    void actionListenerCallback (const juce::String& message) override;

private:
    friend MainTraitement* createMainTraitement();
    friend void deleteMainTraitement();

    MainTraitement();

    void setUpFolders();
    void openLog();
    void closeLog();
    void shutDown();
    void setUpWebAddresses();

    void restartLink();
    void watchLinkedUnit();
    void watchLostUnit();
    void followDeviceList();
    void takeFirstListedUnit();
    bool runEnumerationPass (USBList& enumerator);
    void stepUnit (int direction);
    bool quiesceLink();

    // The link's steps (MainTraitementLinkSteps.cpp), message thread only
    enum class RestartPhase { idle, stopping, reopening, connecting };
    void stepLink();
    void stepRestart();
    void enterRestartPhase (RestartPhase phase);
    void endRestart();
    void scrubUnitRecordsIfDue();
    void takeListPassResult();
    void finishUnitStep();
    void updateLinkStepTimer();
    void treatUnitAsLost();
    /** The records the USB threads write, cleared (part of resetDeviceState). */
    void clearUnitRecords();
    /** The watchdog's transfer-end messages, shown after its tick rather than inside it. */
    void postTransferEnds();
    bool requestAudition (juce::MemoryBlock image, int destinationA, int destinationB, const juce::String& name);
    void sendPendingAudition();
    void handleChainMessage (const juce::String& message);
    void chainTimerTick();
    void waitForChain (std::function<bool()> condition, std::function<void (bool)> then);
    void runCabinetCheckStep (bool listReceived);
    void runUserCabinetStep();
    void runPresetStep (bool namesReceived);
    void runSetupStep();
    /** One action of the chain, and the pause that lets the unit take it before the next. */
    using ChainStage = std::pair<std::function<void()>, int>;
    void runChainStages (std::shared_ptr<std::vector<ChainStage>> stages, size_t index);
    void chainOperationFinished();
    void chainFileStoreFinished();
    int eraseForeignCabinets();
    bool sendMissingFactoryCabinets (int erased);
    bool sendNextMissingFactoryCabinet();
    bool checkFactoryOrder();
    void sendNextCabinetErase();
    void sendNextUserErase();
    void finishFactoryReset();
    void sendChainMessage (std::initializer_list<uint8_t> bytes);
    void continueVendoryMode();
    void resendSelectedCabinet();
    /** A preview read on the download thread (null when it could not be read) reaches the message thread. */
    void previewDownloadArrived (const CabinetRecord* record, const juce::String& name);
    bool usePreviewRecord (const CabinetRecord* record, const juce::String& name);

    juce::File mMakerFolder;
    juce::File mProgramFolder;
    juce::File mConfigFile;
    mutable juce::CriticalSection mPreviewNameLock;
    int mStoreModePending = -1;                           // the half of setVendoryMode after the set-up delay
    std::shared_ptr<int> mLifeToken = std::make_shared<int> (0); // posted calls run only while it lives
    bool mShutDown = false;

    RestartPhase mRestartPhase = RestartPhase::idle;
    juce::int64 mRestartPhaseStart = 0;
    bool mRecordsScrubDue = false;                        // threads left running records at a unit change
    int mScrubProductType = 0;                            // the model chosen at that change
    bool mListPassPending = false;                        // timer 1's pass, on the controller's enumerator
    juce::int64 mListPassStart = 0;
    std::unique_ptr<USBList> mStepEnumerator;             // a unit step's own pass
    int mStepDirection = 0;
    juce::int64 mStepStart = 0;
    std::atomic<uint8_t> mUnitGone { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainTraitement)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainTraitement)
};

/** Constructs the singleton; called once at start-up. */
MainTraitement* createMainTraitement();

/** Destroys the singleton (the program's shut-down order) and clears the accessor.
    While a thread released after its stop wait still runs, the shut-down steps run but
    the object is kept, as that thread is, since the thread may still read it. */
void deleteMainTraitement();

/** Process-wide folders set by the controller. */
extern juce::File gCabinetFolder;
extern juce::File gCabinetLibraryFolder;
