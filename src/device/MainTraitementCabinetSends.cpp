/*
 * Turns cabinet files into images for the unit and hands them to the USB writer. Each send first
 * looks up a cabinet record, rebuilds its full image (header plus data), then derives either a 48k
 * or 96k form or the full image with fresh checksums. Auditions go through requestAudition, which
 * keeps at most one waiting entry and lets a timer retry it while the writer is busy. The other
 * sends go straight to requestTransfer and report at once whether the transfer started.
 */
#include "device/MainTraitement.h"

#include "files/CabinetPackage.h"
#include "files/ComputerCabinets.h"
#include "files/RegularFile.h"
#include "usb/LinkClock.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

namespace
{
    constexpr int cabinetKind = ReportCodec::Transfer::cabinet;
    constexpr size_t headerSize = CabinetRecord::headerSize;
    constexpr size_t cabinetDataSize = 1148160;
    constexpr uint8_t fullImageMark = 8;
    constexpr int lengthFieldSize = 4;

    constexpr int auditionDestination = 6;
    constexpr int krAuditionDestinationB = 105;

    // Product types outside this set, such as 0, 2 or 5, make both audition sends return false.
    bool auditionsOn (int productType)
    {
        return productType == 1 || productType == 3 || productType == 4 || productType == 6;
    }

    // The caller must have checked that a whole header can be read at this address.
    bool isHeader (const uint8_t* bytes) { return bytes[0] == fullImageMark && isValidImpulseHeader (bytes); }

    /** A cabinet file's bytes as a full image: either the image itself, or a length L, a
        block of L bytes and the data. The header is the record's when valid, else the
        block's when it opens with one. Anything but a whole cabinet gives nothing. */
    bool imageFromFileBytes (const juce::MemoryBlock& file, const CabinetRecord& record, juce::MemoryBlock& result)
    {
        const auto* bytes = static_cast<const uint8_t*> (file.getData());
        const size_t size = file.getSize();

        // The exact size alone is not enough: a file of this size without a valid header goes on
        // to be tried as a length-prefixed one.
        if (size == headerSize + cabinetDataSize && isHeader (bytes))
        {
            result.append (bytes, size);
            return true;
        }

        if (size < (size_t) lengthFieldSize)
            return false;

        const auto blockLength = (size_t) juce::ByteOrder::littleEndianInt (bytes);
        const size_t dataStart = (size_t) lengthFieldSize + blockLength;

        // For a block of 100 bytes the data starts at 104, so the file must hold exactly 104 +
        // 1148160 = 1148264 bytes. Both comparisons come before the subtraction, which is unsigned
        // and would wrap to a huge number if the block ran past the end.
        if (blockLength > size || dataStart > size || size - dataStart != cabinetDataSize)
            return false;

        const uint8_t* header = nullptr;

        if (isHeader (record.header.data()))
            header = record.header.data();
        else if (blockLength >= headerSize && isHeader (bytes + lengthFieldSize))
            header = bytes + lengthFieldSize;
        else
            return false;

        // Bytes are appended, so result has to arrive empty. The length field and the rest of the
        // block are left out, which gives the same layout as a full image.
        result.append (header, headerSize);
        result.append (bytes + dataStart, cabinetDataSize);
        return true;
    }

    void clearOperationFinished()
    {
        if (auto* reader = findUsbReadThread())
            reader->operationFinished = false;
    }

    // The finished flag is lowered before the start, so a value left by an earlier operation is
    // not still standing when this transfer begins.
    bool requestTransfer (int kind, const juce::MemoryBlock& image, int destinationA, int destinationB, const juce::String& name)
    {
        clearOperationFinished();
        return getUsbWriteThread (false)->startBlockTransfer (kind, image, (int) image.getSize(), destinationA, destinationB, name);
    }
}

/** The newest audition waiting for the writer, with the time after which it is dropped. */
struct MainTraitement::PendingAudition
{
    juce::MemoryBlock image;
    int destinationA = 0;
    int destinationB = 0;
    juce::String name;
    juce::int64 dropAfter = 0;
};

//==============================================================================
bool MainTraitement::readCabinetFile (const CabinetRecord& record, juce::MemoryBlock& result)
{
    juce::MemoryBlock bytes;

    // The size limit keeps an oversized file from being loaded whole before its layout is checked.
    if (! record.file.existsAsFile() || ! RegularFile::read (record.file, bytes, CabinetPackage::maxUnpackedSize))
        return false;

    return imageFromFileBytes (bytes, record, result);
}

// Works on the bytes already held in the record, so no file needs to exist on disk.
bool MainTraitement::readPreviewCabinetData (const CabinetRecord& record, juce::MemoryBlock& result)
{
    return record.data.getSize() > 0 && imageFromFileBytes (record.data, record, result);
}

bool MainTraitement::readComputerCabinet (const juce::String& name, juce::MemoryBlock& result)
{
    CabinetRecord record;
    return ComputerCabinets::findByName (name, record) && readCabinetFile (record, result);
}

//==============================================================================
bool MainTraitement::sendComputerCabinet (const juce::File& file, int microphone, int side)
{
    CabinetRecord record;
    juce::MemoryBlock full, image;

    if (! file.existsAsFile() || ! ComputerCabinets::findByFile (file, record) || ! readCabinetFile (record, full)
        || ! buildCabinetPosition96k (full, image, microphone, side) || ! auditionsOn (mProductType.load()))
        return false;

    return requestAudition (std::move (image), auditionDestination, krAuditionDestinationB, record.name);
}

// Same path as sendComputerCabinet, but with the 48k form and 0 as the second destination.
bool MainTraitement::sendCabinetFile (const juce::File& file, int microphone, int side)
{
    CabinetRecord record;
    juce::MemoryBlock full, image;

    if (! file.existsAsFile() || ! ComputerCabinets::findByFile (file, record) || ! readCabinetFile (record, full)
        || ! buildCabinetPosition48k (full, image, microphone, side) || ! auditionsOn (mProductType.load()))
        return false;

    return requestAudition (std::move (image), auditionDestination, 0, record.name);
}

// Sends the whole 48k image rather than one position. It neither checks the product type nor waits
// for a busy writer, and leaves a waiting audition alone.
bool MainTraitement::sendCabinetFromCatalogue (const juce::File& file, int destinationA, int destinationB, const juce::String& name)
{
    CabinetRecord record;
    juce::MemoryBlock full, image;

    if (! file.existsAsFile() || ! ComputerCabinets::findByFile (file, record) || ! readCabinetFile (record, full)
        || ! buildCabinetImage48k (full, image))
        return false;

    return requestTransfer (cabinetKind, image, destinationA, destinationB, name);
}

bool MainTraitement::writeComputerCabinet (int kind, const juce::File& file, int destinationA, int destinationB,
                                           const juce::String& name, bool direct)
{
    // A direct write is an audition of microphone 0, side 0: kind, both destinations and name are
    // ignored, and the record's own name is used.
    if (direct)
        return sendComputerCabinet (file, 0, 0);

    CabinetRecord record;
    juce::MemoryBlock image;

    // The checksums are computed in the image itself, so this must be the last step that changes
    // it before sending.
    if (! file.existsAsFile() || ! ComputerCabinets::findByFile (file, record) || ! readCabinetFile (record, image)
        || ! computeCabinetChecksums (image))
        return false;

    return requestTransfer (kind, image, destinationA, destinationB, name);
}

bool MainTraitement::sendFactoryCabinetVanta (const juce::String& name, int slot)
{
    setOperationState (1);
    juce::MemoryBlock full, image;

    if (! readComputerCabinet (name, full) || ! buildCabinetImage48k (full, image))
        return false;

    return requestTransfer (cabinetKind, image, 0, slot, name);
}

// Unlike sendFactoryCabinetVanta, this sends the full image with its checksums recomputed, not the
// 48k form.
bool MainTraitement::sendFactoryCabinetKR (const juce::String& name, int slot)
{
    setOperationState (1);
    juce::MemoryBlock image;

    if (! readComputerCabinet (name, image) || ! computeCabinetChecksums (image))
        return false;

    return requestTransfer (cabinetKind, image, 0, slot, name);
}

//==============================================================================
bool MainTraitement::requestAudition (juce::MemoryBlock image, int destinationA, int destinationB, const juce::String& name)
{
    auto* writer = getUsbWriteThread (false);

    if (writer->linkDown)
        return false;

    // The newest audition replaces any that waits; none is sent twice.
    mPendingAudition.reset();

    // A start refused by an idle writer also falls through to the waiting path. The image is only
    // lent to requestTransfer here, so it is still intact when it is moved into the entry below.
    if (! writer->isTransferBusy() && requestTransfer (cabinetKind, image, destinationA, destinationB, name))
    {
        stopTimer (auditionTimerId);
        return true;
    }

    // The writer is busy: the message thread does not wait for it, a timer does.
    auto pending = std::make_shared<PendingAudition>();
    pending->image = std::move (image);
    pending->destinationA = destinationA;
    pending->destinationB = destinationB;
    pending->name = name;
    pending->dropAfter = LinkClock::nowMs() + auditionWaitMs;
    mPendingAudition = std::move (pending);
    startTimer (auditionTimerId, auditionRetryMs);
    return true;
}

// Makes one attempt per call. The entry survives a busy or absent writer and a refused start, and
// leaves when it is sent, replaced or too old.
void MainTraitement::sendPendingAudition()
{
    // This local share keeps the entry alive until the function returns, even once the member has
    // been reset.
    auto pending = mPendingAudition;

    // Age is tested before the writer is looked at, so an outdated audition is dropped even if the
    // writer has just become free. At exactly dropAfter it may still be sent.
    if (pending == nullptr || LinkClock::nowMs() > pending->dropAfter)
    {
        mPendingAudition.reset();
        stopTimer (auditionTimerId);
        return;
    }

    auto* writer = findUsbWriteThread();

    if (writer == nullptr || writer->isTransferBusy())
        return;

    if (requestTransfer (cabinetKind, pending->image, pending->destinationA, pending->destinationB, pending->name))
    {
        mPendingAudition.reset();
        stopTimer (auditionTimerId);
    }
}
