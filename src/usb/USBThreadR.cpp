/*
 * Decodes the unit's reports into mirror values, preset names, device lists and transfer steps,
 * and looks after the one reader object that does it. handleReport takes the family from the
 * controller's product type and goes to handleKR or handleVanta, which switch on the message type
 * and share the handlers for names, status, device information, list records and events. Replies
 * and requests go out through the writer, looked up when needed; with no writer they are dropped.
 * List records gather in incoming arrays until an end event publishes them. The functions at the
 * end keep the current reader and the retired ones under one mutex.
 */
#include "usb/USBThreadR.h"

#include "device/AppState.h"
#include "device/Log.h"
#include "device/MainTraitement.h"
#include "device/ProductType.h"
#include "device/ThreadStops.h"
#include "device/VKActionBroadcaster.h"
#include "files/PresetData.h"
#include "usb/LinkClock.h"
#include "usb/LinuxUSBThreadR.h"
#include "usb/MirrorAccess.h"
#include "usb/RetiredLinkThreads.h"
#include "usb/USBThread.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
    // Milliseconds; the limit for both the destructor and stopUsbReadThread.
    constexpr int readerStopTimeoutMs = 5000;

    // Guards readerInstance and retiredReaders. stopUsbReadThread holds it while it waits for the
    // thread, so a call to another accessor can block for as long as that stop takes.
    std::mutex readerMutex;
    std::unique_ptr<USBThreadR> readerInstance;
    // Replaced readers, until their threads have ended (deleteEndedUsbLinkThreads).
    RetiredLinkThreads<USBThreadR> retiredReaders;

    void signalStop (USBThreadR& reader) { RetiredLinkThreads<USBThreadR>::signalStop (reader); }

    // The times stored here all come from this one clock, so they can be compared with each other.
    juce::int64 nowMs() { return LinkClock::nowMs(); }

    // Positions inside a Vanta preset block, not parameter values. Subtracting the first bank
    // position gives the bank: value 11 belongs to bank 2.
    constexpr int vantaCabinetValue = 8;
    constexpr int vantaFirstBankValue = 9;
    constexpr int vantaSimulationValue = 6;
    constexpr int vantaArcadeValue = 34;

    // The two link modes accepted from a device information; handleDeviceInfo refuses any other.
    constexpr int linkModeUpdate = 1;
    constexpr int linkModeNormal = 2;

    constexpr int krPresetSettingParameter = 93;
    constexpr int krCompareSettingParameter = 96;
    // Transfers of these kinds get no acknowledgement for their step events on the KR-404 family
    // (handleEvent).
    constexpr int firmwareImageKinds[] = { 1, 2 };
}

USBThreadR::USBThreadR() : juce::Thread ("USB Thread R")
{
    // reset() does not touch firstReportTime, so it is set separately; 0 stands for no report yet.
    reset();
    firstReportTime = 0;
}

USBThreadR::~USBThreadR()
{
    // stopUsbReadThread deletes a reader only once its thread has stopped, so on that path there
    // is nothing left to wait for here.
    stopThread (readerStopTimeoutMs);
}

void USBThreadR::reset()
{
    progress = 0.0f;
    setConnected (false);
}

void USBThreadR::setProgress (float ratio)
{
    // Clamped because the ratio comes from counts the unit sends: 12 done of 10 gives 1.0, not
    // 1.2.
    progress = juce::jlimit (0.0f, 1.0f, ratio);
}

// Returns a copy made under the lock, since the report handlers replace the string while other
// threads may read it.
juce::String USBThreadR::getLastName() const
{
    const juce::ScopedLock sl (textLock);
    return lastName;
}

juce::String USBThreadR::getCabinetName() const
{
    const juce::ScopedLock sl (textLock);
    return cabinetName;
}

// An instance out of range is clamped, not rejected: -1 reads the first name and 5 the second.
juce::String USBThreadR::getCabinetName (int instance) const
{
    const juce::ScopedLock sl (textLock);
    return cabinetNames[(size_t) juce::jlimit (0, 1, instance)];
}

void USBThreadR::acknowledge()
{
    // Looked up on each call, because a restart can replace the writer between two reports.
    if (auto* writer = findUsbWriteThread())
        writer->requestAcknowledgement();
}

// Logs a report that cannot be used. Callers leave without acknowledging, so a refused report gets
// no reply.
void USBThreadR::refuse (const ReportCodec::Report& report, const char* reason)
{
    // The exchange tests and sets in one step: one refusal is logged, and the rest stay silent
    // while the flag is set, so a stream of bad reports cannot flood the log.
    if (refusalLogged.exchange (true))
        return;

    constexpr int shownBytes = 8;
    juce::String bytes;

    // Starts at byte 1, leaving out byte 0. Each byte takes two digits, so 10 shows as 0a.
    for (int i = 1; i <= shownBytes; ++i)
        bytes << juce::String::toHexString ((int) report[(size_t) i]).paddedLeft ('0', 2) << (i < shownBytes ? " " : "");

    debugLog ("Refused a report from the unit (%s ...): %s", bytes.toRawUTF8(), reason);
}

void USBThreadR::beginLink (int productType)
{
    if (auto* writer = findUsbWriteThread())
    {
        // A wait left from an earlier link would make the next step acknowledgement send a
        // transfer piece that nobody asked for.
        writer->transferWaiting = false;
        writer->transferSendNext = false;
    }

    reopen = false;
    auto* controller = MainTraitement::getInstance();

    // A product of neither family keeps the block length already set and is still marked connected
    // below.
    if (ReportCodec::familyOf (productType) == ReportCodec::Family::vanta)
    {
        blockLength = ReportCodec::vantaBlockLength;
    }
    else if (ReportCodec::familyOf (productType) == ReportCodec::Family::kr404)
    {
        // Stays 1 until the first preset block sets it to 2 or a device information brings the
        // unit's own mode.
        if (controller != nullptr)
            controller->mLinkMode = 1;

        blockLength = ReportCodec::krBlockLength;

        if (auto* writer = findUsbWriteThread())
        {
            const uint8_t krOpen[] = { ReportCodec::Command::krLinkOpen, ReportCodec::Command::krLinkOpen };
            // sendMessage drops the message while the writer's link is down, so the writer has to
            // be connected before this runs.
            writer->sendMessage (2, krOpen);
        }
    }

    setConnected (true);

    // Counts the opening as a message, so silence is measured from now and not from the previous
    // link.
    if (controller != nullptr)
        controller->mLastMessageTime = nowMs();
}

// Stores one instance's values in the mirror, offset by part: value 5 of part 1 goes to
// krParametersPerInstance + 5. The slot only chooses between the live parameters and the preset
// block store. The caller must have checked part, and values must hold at least blockLength
// entries.
void USBThreadR::storePresetBlock (int slot, const int* values, int part)
{
    const int length = blockLength.load();

    for (int k = 0; k < length; ++k)
    {
        const int index = part * ReportCodec::krParametersPerInstance + k;

        if (slot == ReportCodec::currentParametersSlot)
            MirrorAccess::storeFromDevice (index, values[k]);
        else
            MirrorAccess::storePresetBlockValue (index, values[k]);
    }
}

//==============================================================================
void USBThreadR::handleReport (const ReportCodec::Report& report)
{
    // Checked once here: the controller stops this thread before it is destroyed,
    // so the handlers below can use it for the whole report.
    auto* controller = MainTraitement::getInstance();

    if (controller == nullptr)
        return;

    // Set by whatever report arrives first, not just by a device information.
    controller->mDeviceInfoReceived = 1;

    juce::int64 expected = 0;
    // Stores the time only while the field is still 0, so later reports leave the first one's time
    // in place.
    firstReportTime.compare_exchange_strong (expected, nowMs());

    const auto family = ReportCodec::familyOf (controller->mProductType.load());

    // A product of neither family falls through both branches: its reports are dropped without an
    // acknowledgement.
    if (family == ReportCodec::Family::kr404)
    {
        controller->mLastMessageTime = nowMs();
        handleKR (controller, report);
    }
    else if (family == ReportCodec::Family::vanta)
    {
        handleVanta (controller, report);
    }
}

void USBThreadR::handleKR (MainTraitement* controller, const ReportCodec::Report& report)
{
    using namespace ReportCodec;
    constexpr auto family = Family::kr404;

    switch (messageType (report))
    {
        case Type::parameter:
        {
            const auto p = decodeParameter (report, family);
            MirrorAccess::storeFromDevice (p.number, p.value);
            MirrorAccess::markParametersChanged();
            acknowledge();
            break;
        }
        case Type::presetBlock:
        {
            const auto b = decodePresetBlock (report, family);

            // Has to come before the loop, which uses part as an index into twoPartBlock.
            if (b.part > 1)
            {
                refuse (report, "a preset block of no instance"); // only instances A and B exist
                break;
            }

            controller->mLinkMode = 2;
            const int length = blockLength.load();

            for (int i = 0; i < length; ++i)
            {
                // block holds the part that came last, while twoPartBlock keeps both: after A and
                // then B, block holds B's values.
                block[(size_t) i] = b.values[(size_t) i];
                twoPartBlock[(size_t) b.part][(size_t) i] = b.values[(size_t) i];
            }

            storePresetBlock (b.slot, b.values.data(), b.part);

            // The block is announced with instance B only, so whoever waits for it finds both
            // halves, given that A came first.
            if (b.part == 1)
            {
                blockSlot = b.slot;
                blockReceived = true;
                MirrorAccess::markParametersChanged();
            }

            acknowledge();
            break;
        }
        case Type::presetName:   handlePresetName (controller, report, family); break;
        case Type::command:      handleEvent (controller, report, family); break;
        case Type::status:       handleStatus (report, family); break;
        case Type::slotPiece:    handleSlotPiece (controller, report, family); break;
        case Type::listCount:
        {
            const auto c = decodeListCount (report);
            // Each count is taken as a signed byte: 3 and 255 add up to 3 - 1 = 2.
            recordCount = (int) (int8_t) c.first + (int) (int8_t) c.second;

            // With no records to come, both lists are published at once and do not wait for a list
            // end event.
            if (recordCount.load() == 0)
            {
                publishList (0, false);
                publishList (1, false);
            }

            acknowledge();
            break;
        }
        case Type::state:
        {
            const auto s = decodeState (report);

            if (s.kind == 1 && (s.code == 3 || s.code == 4))
                operationFinished = true;

            acknowledge();
            break;
        }
        case Type::deviceInfo:   handleDeviceInfo (controller, report, family); break;
        case Type::heartbeat:    acknowledge(); break;
        // A type without a case is ignored and gets no acknowledgement.
        default:                 break;
    }
}

void USBThreadR::handleVanta (MainTraitement* controller, const ReportCodec::Report& report)
{
    using namespace ReportCodec;
    constexpr auto family = Family::vanta;

    switch (messageType (report))
    {
        case Type::parameter:
        {
            const auto p = decodeParameter (report, family);
            MirrorAccess::storeFromDevice (p.number, p.value);
            MirrorAccess::markParameterReceived();
            acknowledge();
            break;
        }
        case Type::presetBlock:  handleVantaBlock (controller, report); break;
        case Type::presetName:   handlePresetName (controller, report, family); break;
        case Type::command:      handleEvent (controller, report, family); break;
        case Type::status:       handleStatus (report, family); break;
        case Type::slotPiece:    handleSlotPiece (controller, report, family); break;
        case Type::listCount:
        {
            const auto c = decodeListCount (report);
            recordCount = c.first + c.second;
            acknowledge();
            break;
        }
        case Type::state:
        {
            const auto s = decodeState (report);

            // A total of 0 says nothing about progress.
            if (s.kind == 1 && s.code == 5 && s.total > 0)
                setProgress ((float) s.done / (float) s.total);

            acknowledge();
            break;
        }
        case Type::deviceInfo:   handleDeviceInfo (controller, report, family); break;
        case Type::heartbeat:    acknowledge(); break;
        default:                 break;
    }
}

void USBThreadR::handleStatus (const ReportCodec::Report& report, ReportCodec::Family family)
{
    const auto status = ReportCodec::decodeStatus (report, family);

    // Only the first count entries are filled by the decoder's reading; one acknowledgement covers
    // them all.
    for (int i = 0; i < status.count; ++i)
        MirrorAccess::storeStatusValue (status.values[(size_t) i].index, status.values[(size_t) i].value);

    acknowledge();
}

void USBThreadR::handleDeviceInfo (MainTraitement* controller, const ReportCodec::Report& report, ReportCodec::Family family)
{
    using namespace ReportCodec;
    const auto info = decodeDeviceInfo (report, family);

    // The model decides every screen and the reading of every later report: one that no
    // family drives (a model with a name among them) would leave the link deaf, so the report
    // is refused and the link goes on as it was (an opening still unanswered is asked again
    // by the writer).
    if (getProductFamily (info.model) == ProductFamily::none)
    {
        refuse (report, "a device information naming a model the program does not drive");
        return;
    }

    // Both checks come before the first store, so a refused report leaves the model, version and
    // link mode unchanged.
    if (info.linkMode != linkModeUpdate && info.linkMode != linkModeNormal)
    {
        refuse (report, "a device information with an unknown link mode");
        return;
    }

    // A KR-404 device information is not acknowledged.
    if (family == Family::vanta)
        acknowledge();

    // The requests are queued before the identity is published: whoever sees the
    // new version knows that the requests of the link mode are waiting.
    auto* writer = findUsbWriteThread();

    // Told in both link modes: a unit in update mode has answered the opening too.
    if (writer != nullptr)
        writer->noteLinkAnswered();

    // In update mode the unit is asked for no lists, states or names.
    if (writer != nullptr && info.linkMode == linkModeNormal)
    {
        auto queue = [writer] (std::initializer_list<uint8_t> message)
        {
            writer->sendMessage ((int) message.size(), message.begin());
        };

        // handleEvent looks for this same everyList value when the unit reports the end of a list.
        queue ({ Command::requestList, Command::everyList });
        queue ({ Command::requestState1 });
        queue ({ Command::requestState2 });
        queue ({ Command::requestNames });

        if (family == Family::kr404)
        {
            queue ({ Command::requestState3 });
            queue ({ Command::requestState4 });
            queue ({ Command::requestState5 });
        }
    }

    controller->mLinkMode = info.linkMode;

    for (size_t i = 0; i < info.version.size(); ++i)
        controller->mFirmwareVersion[i] = info.version[i];

    // From the next report on, handleReport picks the handler by this model's family.
    controller->mProductType = info.model;
    controller->setListedUnitModel (controller->getSerial(), info.model);

    // family is still the one this report was decoded with, even if the model stored above belongs
    // to the other.
    if (family == Family::kr404)
        controller->mDeviceInfoByte = (uint8_t) info.extraByte;

    controller->mDeviceInfoReceived = 1;

    // Whole part and hundredths: 1 and 5 read as 1.05, 2 and 30 as 2.30.
    const auto versionText = juce::String ((double) info.version[2] + (double) info.version[3] / 100.0, 2);
    debugLog ("Corvane Device serial %s version %s mode = %i",
              controller->getSerial().toRawUTF8(), versionText.toRawUTF8(), info.linkMode);
}

void USBThreadR::handlePresetName (MainTraitement* controller, const ReportCodec::Report& report, ReportCodec::Family family)
{
    using namespace ReportCodec;
    // The layout depends on the firmware version stored by handleDeviceInfo, so a name that comes
    // before that report is read by whatever version was held until then.
    const auto layout = nameLayoutFor (family, controller->mFirmwareVersion[2].load(), controller->mFirmwareVersion[3].load());
    const auto name = decodePresetName (report, layout);

    // Checked before the slot is used to store the arcade flag or the name.
    if (name.slot >= MainTraitement::numPresetNames)
    {
        refuse (report, "a preset name of no slot");
        return;
    }

    if (layout == NameLayout::vanta32Arcade)
        MirrorAccess::setPresetArcadeFlag (name.slot, name.arcade);

    const auto text = juce::String (name.name);

    {
        // Held for this assignment only, so the controller is never called with textLock taken.
        const juce::ScopedLock sl (textLock);
        lastName = text;
    }

    controller->setPresetName (name.slot, text);
    acknowledge();
    MirrorAccess::markNamesChanged();

    // The last slot ends the list. The Vanta family also needs a name in slot 0, so a last name
    // that comes before the first does not count as a full set. The slots between are not checked.
    const bool lastSlot = name.slot == lastNameSlot (layout);
    const bool complete = family == Family::kr404 ? lastSlot
                                                  : lastSlot && controller->getPresetName (0).isNotEmpty();

    if (complete)
    {
        namesComplete = true;
        controller->mPresetNamesReceived = 1;
    }
}

// Corrects the values that do not fit the unit's present contents, then hands the block over
// through block, blockSlot and blockReceived. Apart from the arcade flag, nothing goes to the
// mirror here, unlike the KR-404 blocks.
void USBThreadR::handleVantaBlock (MainTraitement* controller, const ReportCodec::Report& report)
{
    using namespace ReportCodec;
    const auto b = decodePresetBlock (report, Family::vanta);

    if (b.slot >= MainTraitement::numPresetNames)
    {
        refuse (report, "a preset block of no slot");
        return;
    }

    const int cabinets = controller->mVantaCabinetCount.load();
    bool anyUserImpulse = false;

    // One bank with a non-zero count is enough; the result is needed after the loop, for the
    // simulation value.
    for (int bank = 0; bank < MainTraitement::numUserBanks; ++bank)
        anyUserImpulse = anyUserImpulse || controller->mUserBankCounts[(size_t) bank].load() != 0;

    for (int i = 0; i < vantaBlockLength; ++i)
    {
        int value = b.values[(size_t) i];

        if (i == vantaCabinetValue)
        {
            // The count itself is still valid: with 4 cabinets, 4 is kept and 5 becomes 0.
            if (value > cabinets)
                value = 0;
        }
        else if (i > vantaCabinetValue && i < vantaCabinetValue + 1 + MainTraitement::numUserBanks)
        {
            // Each bank value is held to its own bank's count: value 10 belongs to bank 1, and if
            // that bank holds 3, a 4 becomes 0.
            if (value > controller->mUserBankCounts[(size_t) (i - vantaFirstBankValue)].load())
                value = 0;
        }
        else if (i == vantaArcadeValue)
        {
            // Any non-zero value sets the flag; the block keeps the value as received.
            MirrorAccess::setPresetArcadeFlag (b.slot, value != 0);
        }
        else if (value > presetValueTable[(size_t) i].maximum)
        {
            // Values 8-12 and 34 are checked above; any other value beyond its row takes the default.
            value = presetValueTable[(size_t) i].defaultValue;
        }

        block[(size_t) i] = value;
    }

    if (cabinets == 0 && ! anyUserImpulse)
    {
        // With neither a cabinet nor a user impulse on the unit, the simulation is switched off
        // whatever the unit sent. This must follow the loop, which would otherwise write the
        // received value over it.
        block[vantaSimulationValue] = 0;
        debugLog ("thePreset[PARAM_SIMUHP_ONOFF] = 0");
    }

    blockSlot = b.slot;
    // Raised last, as block and blockSlot must hold the new preset by the time it is seen.
    blockReceived = true;
    acknowledge();
}

// Puts one piece of a record into the incoming arrays. List 0 holds the cabinets, and lists from 1
// to numUserBanks hold the user impulses. Nothing is published until the list end event.
void USBThreadR::handleSlotPiece (MainTraitement* controller, const ReportCodec::Report& report, ReportCodec::Family family)
{
    using namespace ReportCodec;
    const auto piece = decodeSlotPiece (report);

    if (piece.list == 0)
    {
        auto* records = family == Family::kr404 ? controller->mKRCabinetSlotsIncoming.data()
                                                : controller->mVantaCabinetSlotsIncoming.data();
        // Must be the size of the array chosen just above, since it is the bound for the slot
        // index.
        const int count = family == Family::kr404 ? MainTraitement::numKRCabinetSlots : MainTraitement::numVantaCabinetSlots;

        if (piece.slot >= count)
        {
            refuse (report, "a cabinet record of no slot");
            return;
        }

        storeSlotPiece (piece, records[piece.slot].bytes.data(), CabinetSlotRecord::size);
    }
    else if (piece.list <= MainTraitement::numUserBanks)
    {
        if (piece.slot >= MainTraitement::numUserSlotsPerBank)
        {
            refuse (report, "a user impulse record of no slot");
            return;
        }

        // Lists count banks from 1, the array from 0: list 3 fills bank index 2.
        auto& record = controller->mUserImpulseSlotsIncoming[(size_t) (piece.list - 1)][(size_t) piece.slot];
        storeSlotPiece (piece, record.bytes.data(), UserImpulseSlotRecord::size);
    }
    else
    {
        // An unknown list is dropped with neither a log line nor an acknowledgement.
        return;
    }

    acknowledge();
}

void USBThreadR::handleEvent (MainTraitement* controller, const ReportCodec::Report& report, ReportCodec::Family family)
{
    using namespace ReportCodec;
    const auto event = decodeEvent (report, family);
    const bool kr = family == Family::kr404;
    auto* writer = findUsbWriteThread();

    // Cases that return settle their own acknowledgement, or leave it out on purpose of the
    // protocol path they follow; the others go on to the KR-404 settings and the common
    // acknowledgement at the end.
    switch (event.code)
    {
        case Event::operationFinished:
            // The writer hears of the end before the broadcast and the flag, which may lead others
            // to start the next operation.
            if (writer != nullptr)
                writer->endTransfer (USBThread::TransferEnd::closed);

            broadcastAction ("CommandFinOperation");
            operationFinished = true;
            acknowledge();
            return;

        case Event::cabinetName:
        {
            // The instance is an index into cabinetNames. The Vanta family has a single name and
            // ignores it.
            if (kr && event.instance > 1)
            {
                refuse (report, "a cabinet name of no instance");
                return;
            }

            {
                const juce::ScopedLock sl (textLock);

                if (kr)
                    cabinetNames[(size_t) event.instance] = juce::String (event.cabinetName);
                else
                    cabinetName = juce::String (event.cabinetName);
            }

            acknowledge();
            return;
        }

        case Event::listComplete:
        {
            const int kind = event.value;
            broadcastAction ("CommandFinFat");

            // Tested before the single lists. A kind that matches neither test changes no list but
            // is still acknowledged.
            if (kind == Command::everyList)
            {
                if (kr)
                {
                    publishList (0, false);
                    publishList (1, false);
                }
                else
                {
                    // Refreshes the lists in one call, so the times are stamped by hand here;
                    // publishList would do both for one list.
                    controller->refreshAllDeviceLists();

                    for (int k = 0; k < numListTimes; ++k)
                        setListTime (k);
                }
            }
            else if (kind >= 0 && kind < numListTimes)
            {
                publishList (kind, ! kr);

                if (! kr)
                    operationFinished = true;
            }

            acknowledge();
            return;
        }

        case Event::transferStepAck:
            if (kr)
                controller->mLastAckTime = nowMs();

            // A Vanta-family transfer takes one piece per acknowledgement: the piece goes from
            // here, sparing the writer a wake for each of a cabinet's thousands of pieces.
            if (writer != nullptr && writer->transferWaiting.exchange (false) && (kr || ! writer->sendNextStepNow()))
            {
                // Reached on each awaited KR-404 step, and on a Vanta step that could not go from
                // this thread. The exchange lets one wait release one step, so a repeated
                // acknowledgement does nothing. The flag is set before notify, or the woken pass
                // could find nothing to send.
                writer->transferSendNext = true;
                writer->notify(); // the next step goes at once, not at the writer's next pass
            }

            if (kr && writer != nullptr)
            {
                // For the KR-404 family the step event is itself acknowledged, except during
                // transfers of the two firmware kinds. A Vanta step gets none.
                const int kind = writer->transferKind.load();

                if (kind != firmwareImageKinds[0] && kind != firmwareImageKinds[1])
                    acknowledge();
            }
            return;

        case Event::transferAborted:
            // A refusal ends the transfer without setting operationFinished and without an
            // acknowledgement.
            if (writer != nullptr)
                writer->endTransfer (USBThread::TransferEnd::refused);
            return;

        default:
            break;
    }

    if (kr)
    {
        switch (event.code)
        {
            case Event::presetSetting:
                MirrorAccess::storeFromDevice (krPresetSettingParameter, event.value);
                MirrorAccess::markParametersChanged();
                break;
            case Event::presetSettingChanged:
                // Stores the same parameter as the case above, but does not mark the parameters as
                // changed.
                MirrorAccess::storeFromDevice (krPresetSettingParameter, event.value);
                break;
            case Event::compareSetting:
                MirrorAccess::storeFromDevice (krCompareSettingParameter, event.value);
                break;
            case Event::switchSetting:
                controller->mCommand119Value = event.value;
                break;
            case Event::instance:
                // Only 0 and 1 are accepted; anything else leaves the current instance as it was.
                if (event.value > 1)
                {
                    refuse (report, "an instance the unit does not have");
                    return;
                }

                controller->mCurrentInstance = event.value;
                break;
            case Event::unitBusy:
                controller->mUnitBusy = 1;
                break;
            default:
                break;
        }
    }

    // Vanta events without a case of their own come straight here and are only acknowledged.
    acknowledge();
}

void USBThreadR::publishList (int kind, bool refresh)
{
    if (auto* controller = MainTraitement::getInstance())
        controller->refreshDeviceLists (kind, refresh);

    // Stamped after the refresh, so a new time means the refresh call has already been made.
    setListTime (kind);
}

void USBThreadR::setListTime (int kind)
{
    // Kinds outside the array are ignored, so callers need not check.
    if (kind >= 0 && kind < numListTimes)
        listTimes[(size_t) kind] = nowMs();
}

//==============================================================================
USBThreadR* getUsbReadThread (bool restart)
{
    // Must come before the lock below: retireUsbReadThread takes the same mutex, which is not
    // recursive, and would deadlock.
    if (restart)
        retireUsbReadThread();

    const std::lock_guard<std::mutex> lock (readerMutex);

    if (readerInstance == nullptr)
        readerInstance = std::make_unique<LinuxUSBThreadR>();

    // Starts a new reader or one that has stopped. During shut-down it is left as it is, so the
    // returned reader may not be running.
    if (! readerInstance->isThreadRunning() && ! isQuitting())
        readerInstance->startThread();

    return readerInstance.get();
}

// May return null. The lock ends with the call and ownership stays here, so the pointer should not
// be kept: the reader can be retired or deleted later.
USBThreadR* findUsbReadThread()
{
    const std::lock_guard<std::mutex> lock (readerMutex);
    return readerInstance.get();
}

void retireUsbReadThread()
{
    const std::lock_guard<std::mutex> lock (readerMutex);

    if (readerInstance == nullptr)
        return;

    // Moving the reader out leaves readerInstance empty, so the next getUsbReadThread builds a new
    // one even while the old thread is still ending.
    retiredReaders.retire (std::move (readerInstance));
}

bool retiredUsbReadThreadsRunning()
{
    const std::lock_guard<std::mutex> lock (readerMutex);
    return retiredReaders.anyRunning();
}

void deleteEndedUsbReadThreads (bool releaseRunning)
{
    const std::lock_guard<std::mutex> lock (readerMutex);
    retiredReaders.deleteEnded (releaseRunning);
}

int countRetiredUsbReadThreads()
{
    const std::lock_guard<std::mutex> lock (readerMutex);
    return retiredReaders.size();
}

void stopUsbReadThread()
{
    const std::lock_guard<std::mutex> lock (readerMutex);

    if (readerInstance == nullptr)
        return;

    signalStop (*readerInstance);

    // Deleting the object while its thread runs would leave that thread on freed memory. After a
    // wait that runs out, the reader therefore moves to the retired list and is deleted from there
    // later.
    if (ThreadStops::stopWithin (*readerInstance, readerStopTimeoutMs))
        readerInstance.reset();
    else
        retiredReaders.add (std::move (readerInstance));
}

void deleteRetiredUsbReadThreads()
{
    const std::lock_guard<std::mutex> lock (readerMutex);

    // A reader still running past its wait is kept alive rather than deleted under its feet.
    retiredReaders.deleteEnded (true);
}
