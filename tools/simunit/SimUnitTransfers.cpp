/*
 * Assembles images sent by the host, checks them and stores them in the model. A first header
 * report resets incoming and sizes its buffer, data pieces fill it in order of arrival, and the
 * end report validates, lands and clears it. Acknowledgements that must come later are held in
 * resumeAt and sent by tick. Faults and restarts only raise flags here, which the server acts on
 * after sending the answers.
 */
#include "SimUnitModel.h"
#include "SimUnitUnitSide.h"

#include "device/FactoryCabinetNames.h"
#include "device/FirmwarePackages.h"

#include <algorithm>

// The unit's side of image transfers: it paces the host with 112 (and 121 on the
// KR-404 family's streams), checks the image's sums and form, and lands it in a
// slot, a bank, the audition or its firmware; 113 refuses, 13 closes.

namespace
{
    using namespace ReportCodec;

    // Sizes include the header: 1148376 is 216 bytes plus 192 blocks of 5980, and 71976 is 216
    // plus 12 blocks.
    constexpr int krFullCabinet = 1148376;
    constexpr int krPositionCabinet = 71976;
    // Here the blocks are 2992 bytes: 216 plus 64 of them, and 216 plus 4 below.
    constexpr int vantaFullCabinet = 191704;
    constexpr int vantaPositionCabinet = 12184;
    // 95 header bytes plus three blocks of 5380; the size below is 95 plus one block of 2692.
    constexpr int krUserImpulse = 16235;
    constexpr int vantaUserImpulse = 2787;

    constexpr int cabinetSlotDestination = 0;
    constexpr int cabinetAuditionDestination = 6;
    constexpr int cabinetPreviewDestination = 7;
    constexpr int userAuditionDestination = 5;

    constexpr int cabinetHeader = 216;
    constexpr int userHeader = 95;
    constexpr int fullRateMark = 8;
    constexpr int halfRateByte = 64;
    // Block sizes count the four sum bytes at the end, so 5980 holds 5976 bytes of data.
    constexpr int section96k = 5980;
    constexpr int section48k = 2992;
    constexpr int krUserBlock = 5380;
    constexpr int vantaUserBlock = 2692;
    constexpr int sumBytes = 4;

    constexpr int auditionParameter = 7;
    constexpr int auditionCabinetValue = 4;
    constexpr int auditionUserValue = 5;

    constexpr int progressKind = 1;
    constexpr int progressCode = 5;
    constexpr int progressTotal = 100;

    // Each block ends in two 16-bit sums, high byte first: a adds the bytes and b adds each
    // running a, so b also depends on their order. Data 1, 2, 3 gives a = 6 and b = 1 + 3 + 6 =
    // 10, stored as 0, 6, 0, 10.
    bool blockSumsValid (const uint8_t* data, int length, int blockSize)
    {
        if (length % blockSize != 0)
            return false;

        for (int start = 0; start < length; start += blockSize)
        {
            uint16_t a = 0, b = 0;
            const uint8_t* block = data + start;
            const int samples = blockSize - sumBytes;

            for (int i = 0; i < samples; ++i)
            {
                a = (uint16_t) (a + block[i]);
                b = (uint16_t) (b + a);
            }

            const uint8_t* sums = block + samples;

            if (sums[0] != (a >> 8) || sums[1] != (a & 0xff) || sums[2] != (b >> 8) || sums[3] != (b & 0xff))
                return false;
        }

        return true;
    }

    /** Data sums over everything behind the header, then the header sum. */
    bool imageSumsValid (const std::vector<uint8_t>& image, int headerLength)
    {
        // Eight-bit sums that wrap at 256 and also cover the sum bytes inside the blocks.
        uint8_t a = 0, b = 0;

        for (size_t i = (size_t) headerLength; i < image.size(); ++i)
        {
            a = (uint8_t) (a + image[i]);
            b = (uint8_t) (b + a);
        }

        // The header's last three bytes are a, b and the header sum: 213, 214 and 215 in a
        // cabinet's 216-byte header.
        if (image[(size_t) headerLength - 3] != a || image[(size_t) headerLength - 2] != b)
            return false;

        uint8_t header = 0;

        // Runs up to but not including the last byte, so the header sum also covers the two data
        // sums just checked.
        for (int i = 0; i < headerLength - 1; ++i)
            header = (uint8_t) (header + image[(size_t) i]);

        return image[(size_t) headerLength - 1] == header;
    }

    std::string headerName (const std::vector<uint8_t>& image)
    {
        std::string name;

        // The name starts at byte 2 and ends at a zero, at the full name length or at the end of
        // the image.
        for (size_t i = 2; i < 2 + cabinetNameLength && i < image.size() && image[i] != 0; ++i)
            name += (char) image[i];

        return name;
    }
}

void SimUnitModel::event (std::vector<Report>& out, int code, int value)
{
    Report r {};
    encodeEvent (r, code, value);
    emit (out, r);
}

void SimUnitModel::refuse (std::vector<Report>& out)
{
    // Dropping the image makes further pieces and the end report of this transfer go unanswered
    // until a new header arrives.
    incoming = {};
    resumeAt.reset();
    ++refusals;
    event (out, Event::transferAborted);
}

// Judged from the request in incoming, so it has to be asked before incoming is cleared.
bool SimUnitModel::streams() const
{
    const int kind = incoming.request.kind;
    return family() == Family::kr404 && (kind == Transfer::cabinet || kind == Transfer::userImpulse);
}

void SimUnitModel::handleTransfer (const Report& report, std::vector<Report>& out)
{
    switch (messageType (report))
    {
        case Type::transferHeader: transferHeader (report, out); break;
        case Type::transferData:   transferPiece (report, out); break;
        // Any type other than header or data ends the transfer, so the caller must pass transfer
        // reports only.
        default:                   transferEnd (out); break;
    }
}

// Decides from the header alone whether a transfer may start. The exact sizes demanded here let
// later code index the header and blocks without checking the length again.
bool SimUnitModel::transferFits (const TransferRequest& request) const
{
    const bool kr = family() == Family::kr404;
    const bool updateMode = settings.linkMode == 1;
    const int a = request.destinationA;
    const int b = request.destinationB;

    switch (request.kind)
    {
        case Transfer::firstFirmwareImage:
        case Transfer::secondFirmwareImage:
            return kr && updateMode && request.size > 0;

        case Transfer::firmwarePackage:
            // The package must be larger than its header, so the header can be read on landing and
            // at least one data byte follows.
            return ! kr && updateMode && request.size > Transfer::headerLength (request.kind);

        case Transfer::cabinet:
            if (updateMode)
                return false;

            // The last slot must be empty, because landing inserts a record and drops the last
            // one.
            if (a == cabinetSlotDestination)
                return request.size == (kr ? krFullCabinet : vantaFullCabinet)
                    && b < numCabinetSlots() && cabinetSlots.back()[0] == 0;

            if (a == cabinetAuditionDestination || a == cabinetPreviewDestination)
                return request.size == (kr ? krPositionCabinet : vantaPositionCabinet);

            return false;

        case Transfer::userImpulse:
            if (updateMode || request.size != (kr ? krUserImpulse : vantaUserImpulse))
                return false;

            // Tested before the bank range, so this destination is not taken for a bank number.
            if (a == userAuditionDestination)
                return true;

            // Banks count from 1 and slots from 0.
            return a >= 1 && a <= numUserBanks && b < numUserSlots && userSlots[(size_t) (a - 1)].back()[0] == 0;

        default:
            return false;
    }
}

void SimUnitModel::transferHeader (const Report& report, std::vector<Report>& out)
{
    const auto header = decodeTransferHeader (report, productType());

    if (header.continuation)
    {
        // Only the next expected continuation of the same kind is taken; a repeated or skipped one
        // is ignored without an answer.
        if (! incoming.active || header.request.kind != incoming.request.kind || header.piece != incoming.headerReports)
            return;

        // The first chunk has its own length, so piece 1 starts at firstHeaderChunkBytes and each
        // later piece headerChunkBytes further on.
        const int start = Transfer::headerChunkBytes * header.piece - (Transfer::headerChunkBytes - Transfer::firstHeaderChunkBytes);
        std::copy_n (header.bytes, header.count, incoming.image.begin() + start);
    }
    else
    {
        // A new header cuts off whatever came before: that image never lands.
        incoming = {};
        resumeAt.reset();

        if (transferFault.kind == TransferFault::Kind::refuseHeader || ! transferFits (header.request))
        {
            refuse (out);
            return;
        }

        incoming.active = true;
        incoming.request = header.request;
        // Allocated at full size now, so header chunks and pieces can be copied straight to their
        // offsets.
        incoming.image.assign ((size_t) header.request.size, 0);
        incoming.pieceCount = Transfer::pieceCount (header.request.kind, header.request.size);

        // The limit matters for images smaller than the first header chunk, which would otherwise
        // be written past their end.
        if (header.count > 0)
            std::copy_n (header.bytes, std::min (header.count, header.request.size), incoming.image.begin());

        // The destination fields carry the version for these kinds, and land reads it back from
        // there.
        if (Transfer::isFirmwareImage (header.request.kind))
        {
            incoming.request.destinationA = header.firmwareMajor;
            incoming.request.destinationB = header.firmwareMinor;
        }
    }

    // One acknowledgement answers the whole header, sent when its last report is in.
    if (++incoming.headerReports == Transfer::headerReportCount (incoming.request.kind))
        event (out, Event::transferStepAck);
}

void SimUnitModel::transferPiece (const Report& report, std::vector<Report>& out)
{
    // Pieces beyond the announced count are dropped without an answer.
    if (! incoming.active || incoming.pieces >= incoming.pieceCount)
        return;

    // Position comes from arrival order alone, counted from 0.
    const int piece = incoming.pieces++;
    // Header bytes have already arrived with the header reports, so data starts behind them; a
    // negative header length counts as 0.
    const int start = std::max (0, Transfer::headerLength (incoming.request.kind)) + piece * Transfer::pieceBytes;
    // The last piece is cut to what the image still needs, and the rest of that report is ignored.
    const int count = std::min (Transfer::pieceBytes, incoming.request.size - start);
    std::copy_n (transferData (report), count, incoming.image.begin() + start);

    // The fault's piece number counts from 0, so 0 strikes on the first data report. The vanish
    // and silence faults return without an acknowledgement.
    if (transferFault.kind != TransferFault::Kind::none && piece == transferFault.piece)
    {
        switch (transferFault.kind)
        {
            case TransferFault::Kind::vanishAtPiece: vanishRequested = true; incoming = {}; return;
            case TransferFault::Kind::silentAtPiece: silenceRequested = true; incoming = {}; return;
            case TransferFault::Kind::refuseAtPiece: refuse (out); return;
            default: break;
        }
    }

    if (incoming.request.kind == Transfer::firmwarePackage)
    {
        // Whole percent, rounded down: 1 of 3 pieces gives 33. A report goes out only when the
        // figure changes, and none above lastFirmwarePercent.
        const int percent = incoming.pieces * progressTotal / incoming.pieceCount;

        if (percent != incoming.lastProgress && percent <= lastFirmwarePercent)
        {
            incoming.lastProgress = percent;
            Report r {};
            encodeState (r, progressKind, progressCode, percent, progressTotal);
            emit (out, r);
        }
    }

    // Transfers that do not stream get an acknowledgement for each piece.
    if (! streams())
    {
        event (out, Event::transferStepAck);
        return;
    }

    const auto now = std::chrono::steady_clock::now();

    // A stream gets no acknowledgement per piece; the one after its last piece is left to tick,
    // once the end wait has passed.
    if (incoming.pieces == incoming.pieceCount)
    {
        resumeAt = now + std::chrono::milliseconds (settings.streamEndWaitMs);
    }
    else if (settings.busyEveryPieces > 0 && incoming.pieces % settings.busyEveryPieces == 0)
    {
        // With busyEveryPieces at 50, pieces 50, 100 and so on announce a pause, and tick sends
        // the acknowledgement that ends it. A setting of 0 turns pauses off.
        event (out, Event::unitBusy);
        resumeAt = now + std::chrono::milliseconds (settings.busyPauseMs);
    }
}

std::vector<Report> SimUnitModel::tick (std::chrono::steady_clock::time_point now)
{
    std::vector<Report> out;

    if (resumeAt.has_value() && now >= *resumeAt)
    {
        // Cleared first, so one deadline gives at most one acknowledgement.
        resumeAt.reset();

        // An injected fault drops the transfer without clearing resumeAt, so a deadline can
        // outlive its transfer and must then stay silent.
        if (incoming.active)
            event (out, Event::transferStepAck);
    }

    return out;
}

void SimUnitModel::transferEnd (std::vector<Report>& out)
{
    // Counts each end report, even when no transfer is open.
    ++endReports;

    if (! incoming.active)
        return;

    // The end report settles the transfer, so an acknowledgement still due is dropped.
    resumeAt.reset();

    // Missing pieces are refused before the sums are looked at.
    if (incoming.pieces < incoming.pieceCount || ! imageSumsValid())
    {
        refuse (out);
        return;
    }

    land (out);
    // Cleared only after landing, because land works on references into incoming.
    incoming = {};
}

bool SimUnitModel::imageSumsValid() const
{
    const auto& image = incoming.image;
    const int size = (int) image.size();

    switch (incoming.request.kind)
    {
        case Transfer::cabinet:
        {
            // The size tells the rate, since transferFits admits only the family's own sizes. The
            // mark at byte 64 is checked for half-rate images only.
            const bool halfRate = size == vantaFullCabinet || size == vantaPositionCabinet;

            if (image[0] != fullRateMark || image[1] != cabinetHeader || (halfRate && image[halfRateByte] != 1))
                return false;

            // The leading :: picks the free function above; without it the name would find this
            // member.
            return blockSumsValid (image.data() + cabinetHeader, size - cabinetHeader, halfRate ? section48k : section96k)
                && ::imageSumsValid (image, cabinetHeader);
        }

        case Transfer::userImpulse:
            if (image[0] != 2 || image[1] != userHeader)
                return false;

            return blockSumsValid (image.data() + userHeader, size - userHeader, family() == Family::kr404 ? krUserBlock : vantaUserBlock)
                && ::imageSumsValid (image, userHeader);

        default:
            return true; // firmware carries no sums the unit shows
    }
}

namespace
{
    /** The unit keeps its lists packed: a write past the used slots lands right after them. */
    template <typename Slots>
    int packedSlot (const Slots& slots, int requested)
    {
        // A first byte of 1 marks a used slot. With three used, a request for slot 10 gives 3,
        // while a request for 1 stays 1 and pushes later records back.
        int used = 0;

        while (used < (int) slots.size() && slots[(size_t) used][0] == 1)
            ++used;

        return std::min (requested, used);
    }
}

void SimUnitModel::land (std::vector<Report>& out)
{
    const auto& request = incoming.request;
    const auto& image = incoming.image;
    // Takes its own copy of the image, since incoming is cleared right after landing.
    landed = { request.kind, request.destinationA, request.destinationB, request.name, image };
    ++landedCount;

    switch (request.kind)
    {
        case Transfer::cabinet:
            if (request.destinationA == cabinetSlotDestination)
            {
                std::array<uint8_t, cabinetRecordSize> record {};
                record[0] = 1;
                // The header is stored one byte on, behind the used mark, so the name at image
                // byte 2 sits at record byte 3.
                std::copy_n (image.begin(), cabinetHeader, record.begin() + 1);
                // Insert and pop_back together keep the number of slots fixed. The dropped record
                // is the last one, which transferFits found empty.
                cabinetSlots.insert (cabinetSlots.begin() + packedSlot (cabinetSlots, request.destinationB), record);
                cabinetSlots.pop_back();
                landed.name = headerName (image);
            }
            else
            {
                auditionName = headerName (image);

                if (family() == Family::kr404)
                {
                    // Played on the instance the unit has current.
                    const int number = auditionParameter + krParametersPerInstance * currentInstance;
                    // The selector is parameter 7 for instance 0 and lies krParametersPerInstance
                    // further on for instance 1. The change is reported so the host sees it.
                    parameters[(size_t) number] = auditionCabinetValue;
                    Report r {};
                    encodeUnitParameter (r, number, auditionCabinetValue);
                    emit (out, r);
                }
            }
            break;

        case Transfer::userImpulse:
            if (request.destinationA == userAuditionDestination)
            {
                auditionName = headerName (image);

                if (family() == Family::kr404)
                {
                    // Played on the instance the unit has current.
                    const int number = auditionParameter + krParametersPerInstance * currentInstance;
                    parameters[(size_t) number] = auditionUserValue;
                    Report r {};
                    encodeUnitParameter (r, number, auditionUserValue);
                    emit (out, r);
                }
            }
            else
            {
                // Bank 1 is index 0; transferFits has already checked the range.
                auto& bank = userSlots[(size_t) (request.destinationA - 1)];
                std::array<uint8_t, userRecordSize> record {};
                record[0] = 1;
                std::copy_n (image.begin(), userHeader, record.begin() + 1);
                bank.insert (bank.begin() + packedSlot (bank, request.destinationB), record);
                bank.pop_back();
            }
            break;

        case Transfer::firmwarePackage:
        {
            const auto package = FirmwarePackages::readPackageHeader (image.data());
            settings.firmwareMajor = package.version.major;
            settings.firmwareMinor = package.version.minor;
            // Leaving mode 1 makes transferFits refuse further firmware until the unit is put back
            // in update mode.
            settings.linkMode = 2;
            fitPresetMemory();
            // Once the transfer is closed the unit installs its new firmware and restarts.
            restartRequested = true;
            break;
        }

        case Transfer::secondFirmwareImage:
            // Model 6 names its version in the header; the first image alone installs nothing.
            if (productType() == 6)
            {
                // transferHeader put the version into these fields, so they are not a slot or bank
                // here.
                settings.firmwareMajor = request.destinationA;
                settings.firmwareMinor = request.destinationB;
                fitPresetMemory();
            }

            // Unlike a package, this switches the link mode without asking for a restart.
            settings.linkMode = 2;
            break;

        default:
            break;
    }

    // Closes each landing, whatever the kind. After a package it still reaches the host, because
    // the server broadcasts it before acting on the restart flag.
    event (out, Event::operationFinished);
}

void SimUnitModel::fillFactoryCabinets (int missing, int foreignSlot)
{
    const auto factory = getFactoryCabinetNames (productType());
    std::vector<std::string> names;

    // Leaves out the last names in the list; if missing is as large as the list, no name remains.
    for (int i = 0; i < factory.size() - missing; ++i)
        names.push_back (factory[i].toStdString());

    // A foreign slot of 2 moves the third factory name to slot 3. A negative value, or one beyond
    // the end, inserts nothing.
    if (foreignSlot >= 0 && foreignSlot <= (int) names.size())
        names.insert (names.begin() + foreignSlot, "FOREIGN");

    for (size_t slot = 0; slot < cabinetSlots.size(); ++slot)
    {
        auto& record = cabinetSlots[slot];
        // Wiping the record first removes old contents and leaves slots without a name marked
        // empty.
        record.fill (0);

        if (slot >= names.size())
            continue;

        record[0] = 1;
        record[1] = fullRateMark;
        record[2] = cabinetHeader;
        // Same place as in a landed record. Longer names are cut, and shorter ones end in the
        // zeros from the fill.
        std::copy_n (names[slot].begin(), std::min (names[slot].size(), (size_t) cabinetNameLength), record.begin() + 3);
        describeFactoryCabinet (record, (int) slot, names[slot]);
    }
}
