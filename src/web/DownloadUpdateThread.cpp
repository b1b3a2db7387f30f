#include "web/DownloadUpdateThread.h"

#include "device/FirmwarePackages.h"
#include "device/Log.h"
#include "device/MainTraitement.h"
#include "device/ProgramVersion.h"
#include "device/ThreadStops.h"
#include "files/RegularFile.h"
#include "usb/LinkClock.h"
#include "web/ListedFirmware.h"
#include "web/StoreSession.h"
#include "web/UrlEncoding.h"
#include "web/WebAddresses.h"
#include "web/WebRequest.h"

#include <memory>

namespace
{
    constexpr int notReported = 255;
    // The tail of a thread that has decided to end: a few instructions, never a wait on work.
    constexpr int exitWaitMs = 1000;

    /** The integer of an element's text: its leading digits, 0 when there are none. */
    int leadingInt (const juce::XmlElement& parent, const char* child)
    {
        const auto text = parent.getChildElementAllSubText (child, {}).trim();
        return text.initialSectionContainingOnly ("0123456789").getIntValue();
    }

    juce::String textOf (const juce::XmlElement& parent, const char* child)
    {
        return parent.getChildElementAllSubText (child, {}).trim();
    }

    /** The names of one firmware entry: its element, its id and whether it has two files. */
    struct FirmwareEntry
    {
        int model;
        const char* element;
        const char* id;
        bool twoFiles;
        bool twoDigitMinor;
        bool noVersionMeansNewer;
    };

    constexpr FirmwareEntry firmwareEntries[] = {
        { 3, "VantaV3", "Vanta", false, false, true },
        { 4, "DXRV3", "DXR", false, true, true },
        { 1, "KR404V3", "KR404", true, false, true },
        { 2, "PL505V3", "PL505", true, false, false },
        { 6, "ORREL", "ORREL", true, false, true },
    };

    struct ItemFields
    {
        const char* address;
        const char* description;
        const char* size;
        const char* checksum;
    };

    /** Fills item from element; false (logged) when the server's file name is not safe. */
    bool fillItem (DownloadItem& item, const juce::XmlElement& element, const ItemFields& fields, int kind,
                   const juce::File& folder)
    {
        const auto address = textOf (element, fields.address);
        item.kind = kind;
        item.url = juce::URL::createWithoutParsing (UrlEncoding::withEncodedSpaces (gDataBaseUrl + address));
        item.name = textOf (element, "name");
        item.description = textOf (element, fields.description);
        item.size = leadingInt (element, fields.size);
        const auto checksum = textOf (element, fields.checksum);
        item.sum1 = checksum.upToFirstOccurrenceOf (";", false, false).trim().getIntValue();
        item.sum2 = checksum.fromFirstOccurrenceOf (";", false, false).trim().getIntValue();

        const auto fileName = kind == DownloadItem::cabinet ? item.name : UrlEncoding::lastPathSegment (address);
        const auto file = UrlEncoding::fileInFolder (folder, kind == DownloadItem::cabinet ? fileName + ".vkcab" : fileName);

        if (! UrlEncoding::isSafeFileName (fileName) || file == juce::File())
        {
            debugLog ("Err 918 unsafe file name [%s]", fileName.toRawUTF8());
            return false;
        }

        item.file = file;
        return true;
    }

    juce::File binariesFolder()
    {
        auto* controller = MainTraitement::getInstance();
        return controller != nullptr ? controller->mBinariesFolder : juce::File();
    }
}

DownloadUpdateThread::DownloadUpdateThread()
    : juce::Thread ("DownloadUpdate")
{
}

DownloadUpdateThread::~DownloadUpdateThread()
{
    stopThread (stopTimeoutMs);
}

void DownloadUpdateThread::addListener (Listener* listener)
{
    listeners.add (listener);
}

void DownloadUpdateThread::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

DownloadUpdateThread::Listener* DownloadUpdateThread::getListener (int index) const
{
    return listeners.get (index);
}

int DownloadUpdateThread::getNumFirmwareFiles() const
{
    auto* controller = MainTraitement::getInstance();
    const auto productType = controller != nullptr ? controller->mProductType.load() : 0;
    return productType == 1 || productType == 2 || productType == 6 ? 2 : 1;
}

DownloadItem DownloadUpdateThread::getProgramItem() const
{
    const juce::ScopedLock sl (itemLock);
    return programItem;
}

DownloadItem DownloadUpdateThread::getFirmwareItem (int index) const
{
    const juce::ScopedLock sl (itemLock);
    return juce::isPositiveAndBelow (index, (int) firmwareItems.size()) ? firmwareItems[(size_t) index] : DownloadItem();
}

int DownloadUpdateThread::getNumCabinetItems() const
{
    const juce::ScopedLock sl (itemLock);
    return cabinetItems.size();
}

std::optional<DownloadItem> DownloadUpdateThread::findListedFirmware (const juce::File& file) const
{
    const juce::ScopedLock sl (itemLock);

    for (const auto& item : listedFirmware)
        if (item.file == file)
            return item;

    return std::nullopt;
}

void DownloadUpdateThread::requestFirmwareCheck()
{
    // The time first, so that the check is never seen pending without it.
    firmwareCheckAskedMs = LinkClock::nowMs();
    request (checkFirmwareTask);
}

bool DownloadUpdateThread::isFirmwareListAwaited() const
{
    return isFirmwareCheckPending() && LinkClock::nowMs() - firmwareCheckAskedMs.load() < firmwareListWaitMs;
}

bool DownloadUpdateThread::offerFirmwareAgain (const juce::File& first, const juce::File& second)
{
    std::array<DownloadItem, 2> items;
    const juce::File files[] = { first, second };
    bool anyToFetch = false;

    for (size_t i = 0; i < items.size(); ++i)
    {
        if (files[i] == juce::File())
            continue;

        auto listed = findListedFirmware (files[i]);

        if (! listed.has_value())
            return false;

        items[i] = *listed;
        items[i].state = isPresentAndVerified (items[i]) ? DownloadItem::verified : DownloadItem::newerAvailable;
        anyToFetch = anyToFetch || items[i].state == DownloadItem::newerAvailable;
    }

    if (! anyToFetch)
        return false;

    const juce::ScopedLock sl (itemLock);
    firmwareItems[0] = items[0];

    if (second != juce::File())
        firmwareItems[1] = items[1];

    return true;
}

void DownloadUpdateThread::setFirmwareVersionText (const juce::String& version)
{
    const juce::ScopedLock sl (itemLock);
    firmwareItems[0].version = version;
}

void DownloadUpdateThread::RunningSums::add (const void* data, size_t size)
{
    // Over n bytes: s1 gains their sum, s2 gains n * s1 + the sum of (n - i) * byte i. Both
    // loops vectorise, where the byte-by-byte recurrence cannot.
    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto n = (juce::uint32) size;
    juce::uint32 sum = 0, weighted = 0;

    for (juce::uint32 i = 0; i < n; ++i)
    {
        sum += bytes[i];
        weighted += (n - i) * bytes[i];
    }

    s2 += n * s1 + weighted;
    s1 += sum;
}

bool DownloadUpdateThread::isPresentAndVerified (const DownloadItem& item)
{
    return ListedFirmware::isWhole (item.file, (juce::int64) item.size, item.sum1, item.sum2);
}

int DownloadUpdateThread::computeFileSums (const juce::File& file, int& s1, int& s2)
{
    const auto in = RegularFile::open (file);

    if (in == nullptr || in->getTotalLength() <= 0)
        return 1;

    RunningSums sums;
    juce::HeapBlock<char> buffer (65536);

    for (;;)
    {
        const auto got = in->read (buffer.get(), 65536);

        if (got <= 0)
            break;

        sums.add (buffer.get(), (size_t) got);
    }

    s1 = sums.first();
    s2 = sums.second();
    return 0;
}

//==============================================================================
void DownloadUpdateThread::start()
{
    const juce::ScopedLock sl (passLock);

    // A pass under way sees the request at its last check, which takes this lock.
    if (passActive)
        return;

    passActive = true;

    // The last pass has decided to end, but its thread may still be on its way out.
    if (isThreadRunning())
        waitForThreadToExit (exitWaitMs);

    startThread();
}

bool DownloadUpdateThread::isPassActive() const
{
    const juce::ScopedLock sl (passLock);
    return passActive;
}

void DownloadUpdateThread::run()
{
    for (;;)
    {
        runPasses();

        const juce::ScopedLock sl (passLock);

        if (tasks.load() == 0 || threadShouldExit())
        {
            passActive = false;
            return;
        }
    }
}

void DownloadUpdateThread::runPasses()
{
    // A task requested while a pass runs, after its place in the pass, gets a pass of its own.
    do
    {
        // Pending from the request to the end of the check: the shell waits for the list's word
        // before it offers a firmware on the computer, so this check goes first.
        if ((tasks.load() & checkFirmwareTask) != 0)
        {
            firmwareCheckRunning = true;
            takeTask (checkFirmwareTask);
            checkFirmware();
            firmwareCheckRunning = false;
        }

        if (takeTask (checkSoftwareTask))    checkSoftware();

        if (takeTask (checkImpulsesTask))    checkImpulses();
        if (takeTask (downloadSoftwareTask)) downloadSoftware();
        if (takeTask (downloadFirmwareTask)) downloadFirmware();

        // The flag stays up while the impulses download: the catalogue and the shell read it.
        if ((tasks.load() & downloadImpulsesTask) != 0)
        {
            downloadImpulses();
            notifyListeners();
            takeTask (downloadImpulsesTask);
        }
        else
        {
            notifyListeners();
        }
    }
    while (tasks.load() != 0 && ! threadShouldExit());
}

void DownloadUpdateThread::notifyListeners()
{
    listeners.callEach (true, [] (Listener& l) { l.downloadFinished(); },
                        [this] { return threadShouldExit(); });
}

std::unique_ptr<juce::XmlElement> DownloadUpdateThread::fetchUpdateList()
{
    mProgress = 0.0f;
    auto list = WebRequest (gServiceBaseUrl + "update.php?device=remote404&ver=" + gProgramVersionText)
                    .withParameter ("login", getStoreAccountTexts().login)
                    .readXml();

    if (list == nullptr || ! list->hasTagName ("veldmark"))
        return nullptr;

    return list;
}

void DownloadUpdateThread::checkSoftware()
{
    auto list = fetchUpdateList();
    auto* products = list != nullptr ? list->getChildByName ("products") : nullptr;
    auto* entry = products != nullptr ? products->getChildByName ("DodaveR3") : nullptr;

    if (entry == nullptr || textOf (*entry, "id") != "DodaveR3")
        return;

    const int offered[] = { leadingInt (*entry, "vermaj"), leadingInt (*entry, "verint"), leadingInt (*entry, "vermin") };
    const auto isNewer = std::lexicographical_compare (gProgramVersion, gProgramVersion + 3, offered, offered + 3);

    if (! isNewer)
        return;

    DownloadItem item;

    if (! fillItem (item, *entry, { "winfileurl", "description", "winfilesize", "winfilechecksum" },
                    DownloadItem::program, binariesFolder()))
        return;

    item.version = juce::String (offered[0]) + "." + juce::String (offered[1]) + "." + juce::String (offered[2]);
    item.state = isPresentAndVerified (item) ? DownloadItem::verified : DownloadItem::newerAvailable;

    const juce::ScopedLock sl (itemLock);
    programItem = item;
}

void DownloadUpdateThread::checkFirmware()
{
    auto* controller = MainTraitement::getInstance();

    if (controller == nullptr)
        return;

    const auto model = controller->mProductType.load();
    const auto major = (int) controller->mFirmwareVersion[2].load();
    const auto minor = (int) controller->mFirmwareVersion[3].load();
    const FirmwareEntry* names = nullptr;

    for (const auto& entry : firmwareEntries)
        if (entry.model == model)
            names = &entry;

    if (names == nullptr)
        return;

    auto list = fetchUpdateList();
    auto* firmware = list != nullptr ? list->getChildByName ("firmware") : nullptr;
    auto* entry = firmware != nullptr ? firmware->getChildByName (names->element) : nullptr;

    if (entry == nullptr || textOf (*entry, "id") != names->id)
        return;

    const auto offeredMajor = leadingInt (*entry, "vermaj");
    const auto offeredMinor = leadingInt (*entry, "vermin");
    const auto isNewer = offeredMajor > major || (offeredMajor == major && offeredMinor > minor)
                         || (names->noVersionMeansNewer && major == notReported);

    const auto version = juce::String (offeredMajor) + "."
                         + (names->twoDigitMinor ? juce::String (offeredMinor).paddedLeft ('0', 2) : juce::String (offeredMinor));
    std::array<DownloadItem, 2> items;
    const auto folder = binariesFolder();

    const bool filled = names->twoFiles
        ? fillItem (items[0], *entry, { "fileurl_kfa", "description", "filesize_a", "filechecksum_a" }, DownloadItem::firmware, folder)
              && fillItem (items[1], *entry, { "fileurl_kfb", "description_b", "filesize_b", "filechecksum_b" }, DownloadItem::firmware, folder)
        : fillItem (items[0], *entry, { "fileurl", "description", "filesize", "filechecksum" }, DownloadItem::firmware, folder);

    if (! filled)
        return;

    const auto files = names->twoFiles ? 2 : 1;

    for (int i = 0; i < files; ++i)
        items[(size_t) i].version = version;

    noteListed (items, files);

    // A unit in its update mode waits for a firmware, whichever version it reports: the listed
    // one is offered unless the computer holds a newer package its update screen writes.
    const auto awaitsFirmware = [&]
    {
        if (controller->mLinkMode.load() != 1)
            return false;

        const auto onComputer = FirmwarePackages::chooseUpdatePackage (folder, model, ListedFirmware::fits);
        return ! (onComputer.has_value() && onComputer->version.isNewerThan ({ offeredMajor, offeredMinor }));
    };

    if (! isNewer && ! awaitsFirmware())
        return;

    // Only what the firmware screen can then write into the unit is offered: a download it
    // would not take leaves the user nowhere.
    if (! FirmwarePackages::screenTakes (model, { offeredMajor, offeredMinor }, items[0].file.getFileName(),
                                         names->twoFiles ? items[1].file.getFileName() : juce::String()))
    {
        debugLog ("Firmware offer not taken, the update screen cannot install it [%s]", items[0].file.getFileName().toRawUTF8());
        return;
    }

    // A half pair is not a pair: the firmware is here only when every file of it is, and is
    // offered until then (the download spares a half already here).
    bool whole = true;

    for (int i = 0; i < files; ++i)
        whole = whole && isPresentAndVerified (items[(size_t) i]);

    for (int i = 0; i < files; ++i)
        items[(size_t) i].state = whole ? DownloadItem::verified : DownloadItem::newerAvailable;

    const juce::ScopedLock sl (itemLock);
    firmwareItems[0] = items[0];

    if (names->twoFiles)
        firmwareItems[1] = items[1];
}

void DownloadUpdateThread::noteListed (const std::array<DownloadItem, 2>& items, int files)
{
    // Kept whatever the unit runs: a file of that name on the computer is this firmware only
    // with the list's size and sums; otherwise it is fetched again, never written as it is.
    const juce::ScopedLock sl (itemLock);

    for (int i = 0; i < files; ++i)
    {
        const auto& item = items[(size_t) i];
        bool replaced = false;

        for (auto& listed : listedFirmware)
        {
            if (listed.file == item.file)
            {
                listed = item;
                replaced = true;
            }
        }

        if (! replaced)
            listedFirmware.add (item);
    }
}

void DownloadUpdateThread::checkImpulses()
{
    {
        const juce::ScopedLock sl (itemLock);
        cabinetItems.clear();
    }

    auto list = fetchUpdateList();
    const auto kind = collectionKind.load();

    if (list == nullptr || (kind != impulseCollection && kind != cabinetCollection))
        return;

    const auto* elementName = kind == cabinetCollection ? "vkcab" : "impulse";
    const auto folder = kind == cabinetCollection ? gCabinetFolder : gCabinetLibraryFolder;
    DownloadItemArray found;

    for (auto* element : list->getChildWithTagNameIterator (elementName))
    {
        const auto name = textOf (*element, "name");

        if (name.isEmpty())
            continue;

        DownloadItem item;

        if (! fillItem (item, *element, { "fileurl", "description", "filesize", "filechecksum" }, DownloadItem::cabinet, folder))
            continue;

        if (item.file.existsAsFile() && item.file.withFileExtension (".rmp").existsAsFile())
            continue;

        item.state = DownloadItem::newerAvailable;
        found.add (item);
    }

    const juce::ScopedLock sl (itemLock);
    cabinetItems = found;
}

//==============================================================================
namespace
{
    std::unique_ptr<DownloadUpdateThread> globalDownloadUpdateThread;
}

DownloadUpdateThread& getDownloadUpdateThread()
{
    if (globalDownloadUpdateThread == nullptr)
        globalDownloadUpdateThread = std::make_unique<DownloadUpdateThread>();

    return *globalDownloadUpdateThread;
}

DownloadUpdateThread* findDownloadUpdateThread()
{
    return globalDownloadUpdateThread.get();
}

void deleteDownloadUpdateThread()
{
    // Never deleted under its own feet: one still running past the controller's wait is left to end.
    if (globalDownloadUpdateThread != nullptr && globalDownloadUpdateThread->isThreadRunning())
        ThreadStops::release (std::move (globalDownloadUpdateThread));

    globalDownloadUpdateThread.reset();
}
