/*
 * Switches the unit in and out of store mode and gets cabinet previews to it. Entering saves the
 * unit's parameters, and leaving puts them back together with the selected cabinet; on the Vanta
 * family both finish in a second step started by a timer. A preview is downloaded into
 * mPreviewData, read on the download thread and passed to the message thread, which keeps the
 * record, sends it for audition and fills the preview's microphone entries. What is selected in
 * mCabinetInfos, entry 0 for the editor and entry 1 for the store, decides whether an arriving
 * preview is still wanted.
 */
#include "device/MainTraitement.h"

#include "device/ImageLayouts.h"
#include "device/Log.h"
#include "device/Notifier.h"
#include "device/ParameterMirror.h"
#include "device/ProductType.h"
#include "files/CabinetPackage.h"
#include "files/FilterThread.h"
#include "files/NameRules.h"
#include "files/Utf8Text.h"
#include "usb/ReportCodec.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"
#include "web/StoreSession.h"
#include "web/UrlEncoding.h"
#include "web/WebAddresses.h"

#include <cstring>

namespace
{
    constexpr int numSavedParameters = MainTraitement::numStoreSavedParameters;
    constexpr uint8_t storeSetUpCommand = ReportCodec::Command::storeSetUp;
    constexpr int arcadeModeParameter = 34;

    constexpr int krPreviewDestination = 6;
    constexpr int vantaPreviewDestination = 7;
    constexpr int userImpulseAuditionDestination = 5;

    bool isKRFamily (int productType) { return productType == 1 || productType == 6; }

    /** A mirror value of instance A, 0 while the unit has not reported it. */
    int mirrorValue (int number) { return juce::jmax (0, getParameter (number, 0).value); }
}

//==============================================================================
void MainTraitement::setVendoryMode (int mode)
{
    mStoreModeEntered = (uint8_t) mode;
    // Cancels a second step still waiting from an earlier call, so quick switching back and forth
    // ends in the last mode asked for.
    stopTimer (storeModeTimerId);
    mStoreModePending = -1;

    if (! isVantaFamily (mProductType.load()))
    {
        setDeviceStoreMode (mode);
        return;
    }

    if (mode == 1)
    {
        // Must come before the arcade switch and the values sent by continueVendoryMode, or the
        // store's own settings would be saved as the unit's.
        for (int i = 0; i < numSavedParameters; ++i)
            mStoreSavedParameters[(size_t) i] = (float) getParameter (i, 0).value;   // -1: not known, not restored

        if (auto* writer = findUsbWriteThread())
            writer->sendMessage (1, &storeSetUpCommand);

        mStoreSavedArcade = mPresetIsArcade.load();

        if (mStoreSavedArcade != 0)
            sendParameter (arcadeModeParameter, 0);
    }
    else if (mStoreSavedArcade != 0)
    {
        // Switched back on only if it was on when the store was entered.
        sendParameter (arcadeModeParameter, 1);
    }

    // The unit needs a moment after the arcade switch; the message thread does not sleep for it.
    mStoreModePending = mode;
    startTimer (storeModeTimerId, storeSetUpDelayMs);
}

void MainTraitement::continueVendoryMode()
{
    // The timer repeats until stopped, and this step must run once. Exchanging the pending mode
    // for -1 makes a stray second call fall through to the plain return.
    stopTimer (storeModeTimerId);
    const int mode = std::exchange (mStoreModePending, -1);

    if (mode == 1)
    {
        sendParameter (7, 7);
        sendParameter (25, 0);
        sendParameter (17, 0);
        sendParameter (6, 1);
    }
    else if (mode == 0)
    {
        // The saved values are the unit's own: they go back unconverted.
        if (auto* writer = findUsbWriteThread())
            for (int i = 0; i < numSavedParameters; ++i)
                if (mStoreSavedParameters[(size_t) i] != -1.0f)
                    writer->setParameter (i, (int) mStoreSavedParameters[(size_t) i]);

        resendSelectedCabinet();
    }
    else
    {
        return;
    }

    setDeviceStoreMode (mode);
}

// Brings back the editor's cabinet after the store has auditioned others: a factory file, the
// user's own file or an online preview, depending on source and flag.
void MainTraitement::resendSelectedCabinet()
{
    const auto selected = mCabinetInfos[0];

    if (selected.source == CabinetInfo::sourceComputer)
    {
        // Parameters 13 and 16 are microphone and side, the same numbers loadPreviewCabinet uses
        // outside the KR family.
        if (selected.flag != 0)
            sendCabinetFile (mFactoryImpulseFolder.getChildFile (selected.name + ".rmp"), mirrorValue (13), mirrorValue (16));
        else
            writeUserImpulse (ReportCodec::Transfer::userImpulse, selected.file, userImpulseAuditionDestination, 0,
                              NameRules::filterName (selected.file.getFileNameWithoutExtension()), false);
    }
    else if (selected.source == CabinetInfo::sourceOnline && selected.flag != 0 && selected.name.isNotEmpty())
    {
        // The block can be reused only if the download ran to its end, the thread no longer writes
        // to it and it belongs to this very cabinet. Otherwise it is fetched again.
        const bool inMemory = mPreviewDownloadThread->mProgress.load() == 1.0 && ! mPreviewDownloadThread->isThreadRunning()
                              && getPreviewCabinetName() == selected.name && ! mPreviewData.isEmpty();

        if (inMemory)
            onPreviewDownloaded (selected.name);
        else
            startPreviewDownload (selected.name);
    }
}

//==============================================================================
void MainTraitement::startPreviewDownload (const juce::String& name)
{
    auto& thread = *mPreviewDownloadThread;

    // Both downloads would write into the same mPreviewData, so the running one has to stop first.
    if (thread.isThreadRunning())
        thread.stopThread (previewStopWaitMs);

    // Back to 0 so that resendSelectedCabinet does not take the last download's 1.0 for this one.
    thread.mProgress = 0.0;
    const juce::URL address (gDataBaseUrl + "rmp_preview_cabinets/" + UrlEncoding::encode (name) + ".vkcab");
    thread.setMemoryDownload (address, name, &mPreviewData);
    thread.startDownload();
}

void MainTraitement::downloadFinished()
{
    // On the download thread, which has just written the block: the package is read here, so
    // a large one never holds the window, and the record goes to the message thread, where
    // the records this depends on live. One post per download.
    auto* thread = mPreviewDownloadThread.get();

    if (thread == nullptr || ! thread->isSuccessful())
        return;

    const auto name = thread->getDownloadName();
    auto record = std::make_shared<CabinetRecord>();
    const bool read = name.isNotEmpty() && readPreviewCabinet (mPreviewData, name, *record);

    // An unreadable package is still posted, as a null record, so the message thread can tell the
    // user.
    if (! read)
        record.reset();

    // The weak pointer lets the posted call find out that the controller has gone; it then touches
    // no member.
    std::weak_ptr<int> life = mLifeToken;
    juce::MessageManager::callAsync ([this, life, record, name]
    {
        if (life.lock() != nullptr)
            previewDownloadArrived (record.get(), name);
    });
}

// The selection may have changed during the download. A preview nobody waits for is dropped here,
// before the null test in usePreviewRecord, so an outdated one that failed to read shows no
// message.
void MainTraitement::previewDownloadArrived (const CabinetRecord* record, const juce::String& name)
{
    const int type = mProductType.load();

    if (isKRFamily (type))
    {
        if (mStoreModeOn.load() == 0)
            return;
    }
    else if (isVantaFamily (type))
    {
        const auto& store = mCabinetInfos[1];
        const auto& editor = mCabinetInfos[0];
        const bool wanted = mStoreModeEntered.load() != 0
                                ? store.name == name
                                : editor.flag != 0 && editor.source == CabinetInfo::sourceOnline && editor.name == name;

        if (! wanted)
            return;
    }
    else
    {
        return;
    }

    usePreviewRecord (record, name);
}

void MainTraitement::onPreviewDownloaded (const juce::String& name)
{
    // The package in memory was read when it arrived: its record is the preview's.
    if (name.isEmpty() || getPreviewCabinetName() != name)
        return;

    const auto record = getPreviewCabinetRecord();
    usePreviewRecord (&record, name);
}

// True means the record was accepted and stored, not that the unit received it: the result of
// sending is not passed on.
bool MainTraitement::usePreviewRecord (const CabinetRecord* record, const juce::String& name)
{
    if (name.isEmpty())
        return false;

    if (record == nullptr)
    {
        getNotifier().showMessage ("Store preview", "The preview of \"" + name + "\" could not be read, so nothing "
                                   "was sent to the unit. Download it again.");
        return false;
    }

    {
        // Record and name change under one lock, so a reader that holds it cannot pair a new
        // record with the old name. It is released before loadPreviewCabinet fetches the record
        // back.
        const juce::ScopedLock sl (mPreviewNameLock);
        mPreviewCabinet = *record;
        mPreviewCabinetName = name;
    }

    loadPreviewCabinet();

    for (int i = 0; i < MicrophoneTable::microphonesPerBlock; ++i)
    {
        auto& entry = mMicrophoneTable.at (MicrophoneTable::previewBlock, i);
        using namespace CabinetImageLayout;
        // The header keeps numbers, names and kinds in three separate runs. Microphone 2 has its
        // number at microphoneNumberOffset + 2 and its name at microphoneNameOffset + 2 *
        // microphoneNameLength.
        entry.number = record->header[(size_t) (microphoneNumberOffset + i)];
        const auto text = Utf8Text::fromField (record->header.data() + microphoneNameOffset + microphoneNameLength * i,
                                               (size_t) microphoneNameLength);
        entry.name = text;
        entry.shownName = text;
        // Kinds above 3 are capped, so a header value of 9 is stored as 3.
        entry.kind = juce::jmin (3, (int) record->header[(size_t) (microphoneKindOffset + i)]);
    }

    return true;
}

void MainTraitement::loadPreviewCabinet()
{
    const bool kr = isKRFamily (mProductType.load());
    // Parameter 13 is the side on the KR family but the microphone on the others, so the two
    // numbers must be chosen together.
    const int microphone = mirrorValue (kr ? 10 : 13);
    const int side = mirrorValue (kr ? 13 : 16);
    sendPreviewCabinet (getPreviewCabinetRecord(), microphone, side);
}

// Returns false without sending when the record has no data, cannot be read or built for this
// position, or is no longer wanted. The KR family gets a 96k image and the Vanta family a 48k one,
// each with its own destination.
bool MainTraitement::sendPreviewCabinet (const CabinetRecord& record, int microphone, int side)
{
    juce::MemoryBlock full, image;

    if (record.data.isEmpty() || ! readPreviewCabinetData (record, full))
        return false;

    const int type = mProductType.load();

    if (isKRFamily (type))
    {
        if (! buildCabinetPosition96k (full, image, microphone, side))
            return false;

        debugLog ("preview = %s", record.name.toRawUTF8());

        if (mStoreModeOn.load() == 0)
            return false;

        // Cleared before the request, so that a true left by an earlier transfer is not taken for
        // the end of this one.
        if (auto* reader = findUsbReadThread())
            reader->operationFinished = false;

        return requestAudition (std::move (image), krPreviewDestination, 0, record.name);
    }

    if (! isVantaFamily (type) || ! buildCabinetPosition48k (full, image, microphone, side))
        return false;

    debugLog ("preview = %s", record.name.toRawUTF8());
    // In the store the record must match the store's selection, outside it the editor's online
    // one.
    const bool wanted = mStoreModeEntered.load() != 0
                            ? mCabinetInfos[1].name == record.name
                            : mCabinetInfos[0].name == record.name && mCabinetInfos[0].source == CabinetInfo::sourceOnline;

    if (! wanted)
        return false;

    if (auto* reader = findUsbReadThread())
        reader->operationFinished = false;

    return requestAudition (std::move (image), vantaPreviewDestination, 0, record.name);
}

//==============================================================================
void MainTraitement::handleStoreInfos()
{
    // On the catalogue thread, at the end of each pass.
    if (gInternetReachable.load() == 0)
        return;

    auto& catalogue = getInternetInfosThread();
    juce::Array<CabinetRecord> records;

    {
        const juce::ScopedLock sl (catalogue.actionLock);
        catalogue.mArrayListOfActions.clear();
    }

    debugLog ("IIS Status Arg1 = %i", catalogue.mPollStatus.load());

    {
        // The list is copied under the lock and handed on after its release, so the catalogue is
        // not held up by the filter thread.
        const juce::ScopedLock sl (catalogue.listLock);
        records = catalogue.mProductRecords;
    }

    auto& filter = getGlobalFilterThread();
    filter.setStoreCabinets (std::move (records));

    // Filtering waits until the device, computer and user impulse lists are all there; until then
    // the store list is only stored.
    if (filter.hasDeviceCabinets() && filter.hasComputerCabinets() && filter.hasAllUserImpulseBanks())
        filter.startFiltering (0);
}
