// Compile-time checks that the names callers outside the program use stay declared and
// reachable: renaming or hiding one of them breaks this file's build, not a caller's.
#include "device/AppState.h"
#include "device/CabinetInfo.h"
#include "device/CabinetRecord.h"
#include "device/FileNames.h"
#include "device/Log.h"
#include "device/MainTraitement.h"
#include "device/NameTables.h"
#include "device/ParameterMirror.h"
#include "device/ParameterTables.h"
#include "device/ProgramVersion.h"
#include "device/SharedRecords.h"
#include "device/SlotRecords.h"
#include "device/TransferOperation.h"
#include "device/UserStore.h"
#include "device/VKActionBroadcaster.h"
#include "files/CabinetDspState.h"
#include "files/CabinetPackage.h"
#include "files/FFTReal.h"
#include "files/FilterThread.h"
#include "files/Fix_2048_FFT.h"
#include "files/ImpulseResampler.h"
#include "files/LegacyPresetBank.h"
#include "files/LoadedPreset.h"
#include "files/PresetData.h"
#include "files/TwoInstancePreset.h"
#include "usb/USBList.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"
#include "web/ConnectThread.h"
#include "web/DownloadItem.h"
#include "web/DownloadThread.h"
#include "web/DownloadUpdateThread.h"
#include "web/InternetInfosThread.h"
#include "web/PasswordEncryption.h"
#include "web/StoreSession.h"
#include "web/VendoryRecords.h"
#include "web/WebAddresses.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace
{
    /** Takes the names' addresses so that each must exist and be public. */
    template <typename... Names>
    constexpr bool declared (Names...) { return true; }

    // The controller: its services to the screens and the shell, with their argument types.
    static_assert (declared (&MainTraitement::getInstance, &createMainTraitement, &MainTraitement::start,
                             &MainTraitement::addListener, &MainTraitement::removeListener,
                             &MainTraitement::getListener, &MainTraitement::notifyListeners,
                             &MainTraitement::Listener::mainTraitementChanged, &MainTraitement::requestAsyncTask,
                             &MainTraitement::getPreviewCabinetName, &MainTraitement::loadConfig,
                             &MainTraitement::saveConfig, &MainTraitement::chooseFolder,
                             &MainTraitement::resetDeviceState, &MainTraitement::selectUnit,
                             &MainTraitement::selectNextUnit, &MainTraitement::selectPreviousUnit,
                             &MainTraitement::refreshDeviceLists, &MainTraitement::refreshAllDeviceLists,
                             &MainTraitement::buildFactoryPresetList, &MainTraitement::getDeviceModelName,
                             &MainTraitement::getDeviceTitle, &MainTraitement::loadStoredAccount,
                             &MainTraitement::logOut, &MainTraitement::verifyStoreLogin));

    // sendParameter is overloaded, so its address alone would be ambiguous. The cast does the
    // checking: it compiles only if an overload with exactly these arguments and this return type
    // exists.
    static_assert (std::is_same_v<decltype (static_cast<void (MainTraitement::*) (int, int)> (&MainTraitement::sendParameter)),
                                  void (MainTraitement::*) (int, int)>);
    // The overload with a float needs a check of its own, because the one above would still hold
    // if only this one were removed.
    static_assert (std::is_same_v<decltype (static_cast<void (MainTraitement::*) (int, int, float)> (&MainTraitement::sendParameter)),
                                  void (MainTraitement::*) (int, int, float)>);

    // Cabinets, user impulses and previews to the unit.
    static_assert (std::is_same_v<decltype (&MainTraitement::readCabinetFile),
                                  bool (MainTraitement::*) (const CabinetRecord&, juce::MemoryBlock&)>);
    // Comparing the whole type is stricter than declared(): a changed argument, return type or
    // const stops the build, even where callers would still compile through an implicit
    // conversion. A second overload of the name would stop it too, as the address would no longer
    // be unique.
    static_assert (std::is_same_v<decltype (&MainTraitement::readComputerCabinet),
                                  bool (MainTraitement::*) (const juce::String&, juce::MemoryBlock&)>);
    // The type cannot tell the two int arguments apart. Exchanging their meaning would pass here
    // and in the callers, so their order has to be kept by hand.
    static_assert (std::is_same_v<decltype (&MainTraitement::sendComputerCabinet),
                                  bool (MainTraitement::*) (const juce::File&, int, int)>);
    // Has the same type as sendComputerCabinet, so the check holds the name and the arguments but
    // would not notice if the two functions were exchanged.
    static_assert (std::is_same_v<decltype (&MainTraitement::sendCabinetFile),
                                  bool (MainTraitement::*) (const juce::File&, int, int)>);
    // Default arguments are not part of a function's type. Adding or dropping one for the last
    // text goes unnoticed here, although callers that leave it out would be affected.
    static_assert (std::is_same_v<decltype (&MainTraitement::sendCabinetFromCatalogue),
                                  bool (MainTraitement::*) (const juce::File&, int, int, const juce::String&)>);
    // An int and a bool convert to each other silently, so a caller could go on compiling after
    // some changes to this long list. The exact type catches such a change, for instance a bool
    // turned into an int, but not an exchange of the two neighbouring ints.
    static_assert (std::is_same_v<decltype (&MainTraitement::writeComputerCabinet),
                                  bool (MainTraitement::*) (int, const juce::File&, int, int, const juce::String&, bool)>);
    // This function and sendFactoryCabinetKR share one type, so a single member pointer type can
    // hold either of them. Changing the arguments of one alone breaks that, and stops the build
    // here.
    static_assert (std::is_same_v<decltype (&MainTraitement::sendFactoryCabinetVanta),
                                  bool (MainTraitement::*) (const juce::String&, int)>);
    static_assert (std::is_same_v<decltype (&MainTraitement::sendFactoryCabinetKR),
                                  bool (MainTraitement::*) (const juce::String&, int)>);
    // Only the names are held here: arguments and return types may change without stopping the
    // build. Adding an overload to one of them does stop it, since its address is then ambiguous;
    // such a name needs a cast, as sendParameter has.
    static_assert (declared (&MainTraitement::readPreviewCabinetData, &MainTraitement::computeCabinetChecksums,
                             &MainTraitement::buildCabinetPosition96k, &MainTraitement::buildCabinetPosition48k,
                             &MainTraitement::buildCabinetImage48k, &MainTraitement::readImpulseAudioFile,
                             &MainTraitement::readKurImpulse, &MainTraitement::writeUserImpulse,
                             &MainTraitement::writeUserImpulseKR, &MainTraitement::scanUserImpulseFolder,
                             &MainTraitement::getUserImpulseFolder, &MainTraitement::refreshFilterList,
                             &MainTraitement::setVendoryMode, &MainTraitement::setDeviceStoreMode,
                             &MainTraitement::onPreviewDownloaded, &MainTraitement::loadPreviewCabinet,
                             &MainTraitement::sendPreviewCabinet, &MainTraitement::vendoryCart));

    // The factory reset chain, presets and firmware, as the shell drives them.
    static_assert (declared (&MainTraitement::startCabinetCheck, &MainTraitement::setOperationState,
                             &MainTraitement::getFactoryCabinetState, &MainTraitement::getCabinetLoadState,
                             &MainTraitement::hasAllFactoryCabinets, &MainTraitement::checkPresetSlot,
                             &MainTraitement::erasePresetSlot, &MainTraitement::actionListenerCallback,
                             &MainTraitement::verifyDevicePresets, &MainTraitement::saveDevicePresetsToBackup,
                             &MainTraitement::getPresetBackupFolder, &MainTraitement::hasPresetBackup,
                             &MainTraitement::findFirmwarePackages));

    // Fields the screens poll.
    static_assert (declared (&MainTraitement::mProductType, &MainTraitement::mLinkMode, &MainTraitement::mSerial,
                             &MainTraitement::mDeviceName, &MainTraitement::mFirmwareVersion,
                             &MainTraitement::mReconnectRequested, &MainTraitement::mOperationState,
                             &MainTraitement::mChainProgress, &MainTraitement::mVantaCabinetSlots,
                             &MainTraitement::mKRCabinetSlots, &MainTraitement::mUserImpulseSlots,
                             &MainTraitement::mPresetNames, &MainTraitement::mFactoryPresets,
                             &MainTraitement::mCabinetListReceived, &MainTraitement::mUserBankReceived,
                             &MainTraitement::mPresetNamesReceived, &MainTraitement::mParametersChanged,
                             &MainTraitement::mNamesChanged, &MainTraitement::mArcadeMode,
                             &MainTraitement::mStoreModeOn, &MainTraitement::mPreviewCabinet,
                             &MainTraitement::mPreviewCabinetName, &MainTraitement::mGuiSize,
                             &MainTraitement::mFactoryImpulseFolder, &MainTraitement::mUserImpulseFolder,
                             &MainTraitement::mBinariesFolder, &MainTraitement::mPresetFolder));

    // The parameter mirror and the constant tables.
    static_assert (declared (&getParameter, &getParameterEntry, &clearParameterChanged, &setParameterFromDevice,
                             &setPresetBlockValue, &getIntTableValue, &setIntTableValue, &clampParameterValue));
    // The address of an object with static storage is a constant, whatever the object holds, so
    // these tables need not be constexpr to be named here. Entries added, removed or reordered are
    // not noticed.
    static_assert (declared (&vantaParameterTable, &kr404ParameterTable, &percentToDeviceValue, &powerAmpModels,
                             &cabinetSizeNames, &listSeparator, &bankNames, &reverbRoomNames, &simulationModes,
                             &presetLocationNames, &instrumentCategoryNames, &presetFilePatterns,
                             &userImpulseFilePatterns));
    // This guards the names of the constants and not their texts. A changed file name or extension
    // still compiles, yet files already written under the earlier one would no longer be found by
    // it.
    static_assert (declared (&localConfigFileName, &userStoreFileName, &deviceConfigFileName, &logFileName,
                             &cabinetLibraryExtension, &cabinetLibraryFolderName, &cabinetsFolderName,
                             &cabinetFileExtension));
    // No object is needed to name a member: the address of a non-static member is a pointer to
    // member, and that of a static one is an ordinary pointer. declared() takes both, so turning
    // one into the other is not noticed here.
    static_assert (declared (&ParameterEntry::value, &ParameterSpec::name, &DeviceParameterSpec::name));

    // The USB link.
    static_assert (declared (&USBThread::create, &USBThread::setParameter, &USBThread::sendMessage,
                             &USBThread::queuePresetBlock, &USBThread::queuePresetBlocks, &USBThread::queuePresetName,
                             &USBThread::requestPresetCopy, &USBThread::requestPresetMove,
                             &USBThread::requestCabinetMove, &USBThread::requestPresetErase,
                             &USBThread::requestCabinetErase, &USBThread::resetRequests, &USBThread::setConnected,
                             &USBThread::setProgress, &USBThread::startTransfer, &USBThread::startBlockTransfer));
    // Several of these names also exist in USBThread, and the class in front decides which one is
    // checked. Moving a function into a public base class keeps the check valid, because the
    // qualified name still finds it there.
    static_assert (declared (&USBThreadR::create, &USBThreadR::reset, &USBThreadR::setConnected,
                             &USBThreadR::setProgress, &USBThreadR::storePresetBlock));
    // Taking the address calls nothing, so this neither creates a thread nor touches the USB link.
    // The getters and the stop functions are free functions, named for the write thread, the read
    // thread and the device list.
    static_assert (declared (&getUsbWriteThread, &getUsbReadThread, &getUsbDeviceList, &stopUsbWriteThread,
                             &stopUsbReadThread, &stopUsbDeviceList, &USBList::create));

    // Log, broadcaster, process-wide state and the user store.
    static_assert (declared (&debugLog, &writeLogLine, &getActionBroadcaster, &broadcastAction,
                             &deleteActionBroadcaster, &gQuitting, &gProgramVersionText));
    // Access is checked along with existence: making one of these members private stops the build
    // just as removing it does.
    static_assert (declared (&UserStore::getInstance, &UserStore::deleteInstance, &UserStore::saveUser,
                             &UserStore::loadDefaultUser, &UserStore::forgetCurrentUser,
                             &UserStore::hasCurrentUser, &UserAccount::ID));

    // Preset, cabinet and impulse files.
    static_assert (declared (&PresetData::readFile, &PresetData::readXml, &PresetData::readXmlText,
                             &PresetData::writeXml, &PresetData::initHeader, &PresetData::getValue,
                             &PresetData::setValue, &PresetData::getCabinetName, &PresetData::setCabinetName,
                             &presetValueTable, &levelDbTable, &nearestTableIndex));
    // loadPresetFile and sendLoadedPresetToSlot are used one after the other: the first takes the
    // file and the second only a slot number, so the loaded preset is kept between the two calls.
    // A caller needs both names.
    static_assert (declared (&getLoadedPreset, &loadPresetFile, &saveCurrentPresetToFile, &sendLoadedPresetToSlot,
                             &parseFactoryPreset, &loadPresetFileToSlot, &savePresetToFile, &writePresetXml,
                             &LegacyPresetBank::getName, &LegacyPresetBank::getValue));
    // The cast picks the form of isValidImpulseHeader that takes a const uint8_t pointer. The
    // check stays valid beside other overloads of the name and fails if this form goes; the other
    // forms are not covered.
    static_assert (declared (&unpackCabinetPackage, static_cast<bool (*) (const uint8_t*)> (&isValidImpulseHeader),
                             &readPreviewCabinet,
                             &CabinetRecord::clear, &CabinetRecord::readInfoFile, &CabinetInfo::reset,
                             &CabinetDspState::setGain, &CabinetDspState::toComplexSpectrum,
                             &ImpulseResampler::prepare, &ImpulseResampler::process));
    // Naming a listener's callback through its class also requires the nested Listener type to be
    // public. A pure virtual function can be named like this too, so the check asks for no
    // implementation.
    static_assert (declared (&FilterThread::addListener, &FilterThread::removeListener, &FilterThread::hasListener,
                             &FilterThread::getListener, &FilterThread::Listener::filterThreadFinished,
                             &FilterThread::setSearchText, &FilterThread::setSourceFilter,
                             &FilterThread::getSourceFilter, &FilterThread::setInstrumentFilter,
                             &FilterThread::getInstrumentFilter, &FilterThread::startFiltering,
                             &FilterThread::stopAndReset, &FilterThread::toggleFavourite,
                             &FilterThread::setDeviceCabinets, &FilterThread::setDeviceUserImpulses,
                             &FilterThread::setComputerCabinets, &FilterThread::setStoreCabinets,
                             &FilterThread::setUserImpulseFolder, &FilterThread::clearLists,
                             &FilterThread::matchesSearchText, &FilterThread::matchesSearchWord, &sortCabinetInfos));

    // Web service clients.
    static_assert (declared (&ConnectThread::setCredentials, &ConnectThread::verifyLogin,
                             &ConnectThread::Listener::connectThreadFinished, &DownloadThread::setFileDownload,
                             &DownloadThread::setMemoryDownload, &DownloadThread::startDownload,
                             &DownloadThread::isSuccessful, &DownloadThread::addListener,
                             &DownloadThread::removeListener, &DownloadThread::Listener::downloadFinished));
    // DownloadUpdateThread::Listener and DownloadThread::Listener both have a downloadFinished, so
    // each is named with its full scope. Renaming one leaves the check of the other intact.
    static_assert (declared (&DownloadUpdateThread::requestSoftwareCheck, &DownloadUpdateThread::requestFirmwareCheck,
                             &DownloadUpdateThread::requestFactoryImpulseCheck,
                             &DownloadUpdateThread::requestSoftwareDownload,
                             &DownloadUpdateThread::requestFirmwareDownload,
                             &DownloadUpdateThread::requestImpulseDownload,
                             &DownloadUpdateThread::isImpulseDownloadPending,
                             &DownloadUpdateThread::getNumFirmwareFiles, &DownloadUpdateThread::computeFileSums,
                             &DownloadUpdateThread::Listener::downloadFinished, &DownloadItemArray::getItem));
    // mArrayListOfActions is reached by its own name, next to the functions that work on the
    // thread. Hiding it behind an accessor would stop the build here.
    static_assert (declared (&InternetInfosThread::addAction, &InternetInfosThread::addListener,
                             &InternetInfosThread::removeListener, &InternetInfosThread::requestProductInfos,
                             &InternetInfosThread::clearStoreLists, &InternetInfosThread::getSoftwareVersion,
                             &InternetInfosThread::reset, &InternetInfosThread::mArrayListOfActions,
                             &InternetInfosThread::Listener::handleStoreInfos));
    // The g names are not read, only their addresses are taken, so the check does not depend on
    // what they hold or on when they are initialised.
    static_assert (declared (&encryptPasswordForUrl, &gStoreBaseUrl, &gServiceBaseUrl, &gApiBaseUrl, &gDataBaseUrl,
                             &gStoreLogin, &gStorePassword, &gStorePwdR, &gInternetReachable, &gStoreLoggedIn));

    // Records and their copying arrays.
    static_assert (declared (&CabinetRecordArray::getItem, &TransferQueue::getItem, &VendoryItemArray::getItem,
                             &VendoryCategoryArray::getItem, &VendoryDiscountArray::getItem));
    // A sorter is made without arguments and handed to a sort. A constructor that demands an
    // argument would break that use, and a check of the name alone would not show it.
    static_assert (std::is_default_constructible_v<VendoryItemSorter>);
}

// The record arrays answer a read at any index with a record by value, so callers need no range
// check. An index outside the array yields a default record instead of a failure.
TEST (RecordArrays, ReadsOutsideTheArrayGiveDefaultRecords)
{
    // Kind 1 and slot 4 both differ from the default 0, so a stored record cannot be mistaken for
    // the default one.
    TransferQueue queue;
    TransferOperation operation;
    operation.kind = 1;
    operation.slot = 4;
    queue.add (operation);

    VendoryCategoryArray categories { VendoryCategory() };
    // Filled through getReference, because getItem would hand out a copy and the change would be
    // lost.
    categories.getReference (0).catName = "Pack";
    categories.getReference (0).cabinetIds.add (7);

    struct Case { int index; int expectedKind; int expectedSlot; };
    // Index 0 is the only valid one in a queue of one. The others lie just past the end, below 0
    // and far beyond, and must read as kind 0 and slot 0.
    for (const auto& c : { Case { 0, 1, 4 }, Case { 1, 0, 0 }, Case { -1, 0, 0 }, Case { 99, 0, 0 } })
    {
        SCOPED_TRACE (c.index);
        EXPECT_EQ (queue.getItem (c.index).kind, c.expectedKind);
        EXPECT_EQ (queue.getItem (c.index).slot, c.expectedSlot);
    }

    EXPECT_EQ (categories.getItem (0).catName, "Pack");
    // Texts and lists inside a default record are empty, so a caller can use them without asking
    // whether the category exists.
    EXPECT_TRUE (categories.getItem (1).catName.isEmpty());
    EXPECT_TRUE (categories.getItem (1).cabinetIds.isEmpty());
    // Reading past the end must not add the default record to the array: both sizes are still 1.
    EXPECT_EQ (queue.size(), 1);
    EXPECT_EQ (categories.size(), 1);

    // A read hands out a copy: changing it leaves the array alone.
    auto copy = categories.getItem (0);
    // The copy's list grows to two ids while the one in the array keeps its single id, which shows
    // that the list is copied along with the record.
    copy.cabinetIds.add (8);
    EXPECT_EQ (categories.getItem (0).cabinetIds.size(), 1);
}
