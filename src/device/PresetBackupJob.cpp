/*
 * Walks a range of the unit's presets, saving each one to a .cvn file or comparing it with a saved
 * file. step() is a small state machine, driven by the timer or by the loop in runToEnd():
 * beginSlot() starts the pause, requestBlock() sends the request and starts the wait, and
 * handleBlock() uses the answer. A backup then has a last phase that waits for the one-thread file
 * pool. Progress and state are published in the controller's mBackup fields, and finish() settles
 * the result once.
 */
#include "device/PresetBackupJob.h"

#include "device/AppState.h"
#include "device/Log.h"
#include "device/MainTraitement.h"
#include "files/FolderListing.h"
#include "files/LoadedPreset.h"
#include "usb/ReportCodec.h"
#include "usb/USBThread.h"
#include "usb/USBThreadR.h"

namespace
{
    constexpr int stepPeriodMs = 1;
    constexpr int estimatedSlotMs = 15;
    constexpr int firstComparedValue = 0;
    constexpr int lastComparedValue = 24;
    constexpr int firstCabinetValue = 8;   // values 8-12 name the cabinet and impulses: not compared
    constexpr int lastCabinetValue = 12;

    std::function<juce::Time()> backupClock;

    // The counter wraps at 32 bits. A difference of two readings stays right across the wrap as
    // long as it is taken in juce::uint32.
    juce::uint32 nowMs() { return juce::Time::getMillisecondCounter(); }
}

void setPresetBackupClock (std::function<juce::Time()> clock) { backupClock = std::move (clock); }

juce::Time presetBackupNow()
{
    return backupClock != nullptr ? backupClock() : juce::Time::getCurrentTime();
}

juce::String PresetBackupJob::fileNamePart (const juce::String& text)
{
    juce::String part;

    for (auto c : text)
    {
        const bool unsafe = c < 0x20 || c == 0x7f || c == '/' || c == '\\';
        part += juce::String::charToString (unsafe ? (juce::juce_wchar) '_' : c);
    }

    // Only a whole name of one or two dots is replaced; "..a" stays as it is.
    return (part == "." || part == "..") ? juce::String ("_") : part;
}

juce::String PresetBackupJob::folderName (const juce::String& serial)
{
    const auto part = fileNamePart (serial);

    if (part.isEmpty())
        return "_";

    return part.startsWithChar ('~') ? "_" + part.substring (1) : part;
}

juce::String PresetBackupJob::dateFolderName (juce::Time time)
{
    // getMonth() counts from 0, hence the + 1: 5 March 2024 gives "2024-3-5".
    return juce::String (time.getYear()) + "-" + juce::String (time.getMonth() + 1) + "-" + juce::String (time.getDayOfMonth());
}

//==============================================================================
PresetBackupJob::PresetBackupJob (MainTraitement& c, Kind k, int n, int first, const juce::File& f, Finished done)
    : controller (c), kind (k), count (n), firstSlot (first), folder (f), onFinished (std::move (done))
{
}

PresetBackupJob::~PresetBackupJob()
{
    stopTimer();
    // A write job uses this and may set writeFailed, so a running one gets up to writeTimeoutMs to
    // end before the members are destroyed.
    fileWriter.removeAllJobs (false, writeTimeoutMs);
}

void PresetBackupJob::start()
{
    jobStart = nowMs();
    controller.mBackupState = (int) State::running;
    controller.mBackupSlot = -1;
    publishProgress();

    // An empty range counts as a success, and onFinished then runs before start() returns.
    if (count <= 0)
    {
        finish (true);
        return;
    }

    beginSlot();
    startTimer (stepPeriodMs);
}

bool PresetBackupJob::runToEnd()
{
    jobStart = nowMs();
    controller.mBackupState = (int) State::running;
    controller.mBackupSlot = -1;

    if (count <= 0)
    {
        finish (true);
        return result;
    }

    beginSlot();

    while (step())
        juce::Thread::sleep (stepPeriodMs);

    return result;
}

void PresetBackupJob::timerCallback()
{
    if (! step())
        stopTimer();
}

bool PresetBackupJob::step()
{
    if (finished)
        return false;

    if (isQuitting())
    {
        finish (false);
        return false;
    }

    if (phase == Phase::writing)
    {
        // The outcome is read only when the pool is empty, so a failure in the last file still
        // counts.
        if (fileWriter.getNumJobs() == 0)
            finish (result && ! writeFailed.load());
        else if (nowMs() - phaseStart > (juce::uint32) writeTimeoutMs)
            finish (false);

        return ! finished;
    }

    if (phase == Phase::pausing)
    {
        // Only requestBlock() moves the phase on from pausing. When it cannot send, the job ends
        // as failed instead of trying again.
        if (nowMs() - phaseStart >= (juce::uint32) pauseMs && ! requestBlock())
            finish (false);

        return ! finished;
    }

    auto* reader = findUsbReadThread();

    if (reader != nullptr && reader->blockReceived.load())
    {
        // Only the block of the slot asked for counts; another one is dropped.
        if (reader->blockSlot.load() != slot)
        {
            // phaseStart is left alone, so a stray block does not restart the answer timeout.
            reader->blockReceived = false;
            return true;
        }

        if (! handleBlock())
        {
            finish (false);
            return false;
        }

        ++index;
        controller.mBackupSlot = slot;
        publishProgress();

        if (index < count)
        {
            beginSlot();
        }
        else if (kind == Kind::backup)
        {
            phase = Phase::writing;
            phaseStart = nowMs();
        }
        else
        {
            finish (result);
        }

        return ! finished;
    }

    if (nowMs() - phaseStart > (juce::uint32) answerTimeoutMs)
    {
        debugLog ("Preset %i: no answer from the unit", slot);
        finish (false);
        return false;
    }

    return true;
}

void PresetBackupJob::beginSlot()
{
    slot = firstSlot + index;
    slotName = controller.getPresetName (slot);

    // A missing or misnamed file fails the check without stopping it: the slot is still requested
    // and the later slots are still examined.
    if (kind == Kind::check && ! checkFileBeforeRequest())
        result = false;

    phase = Phase::pausing;
    phaseStart = nowMs();
}

bool PresetBackupJob::requestBlock()
{
    auto* reader = findUsbReadThread();
    auto* writer = findUsbWriteThread();

    if (reader == nullptr || writer == nullptr || ! writer->connected.load() || writer->linkDown.load())
    {
        debugLog ("Preset %i: the unit is not connected", slot);
        return false;
    }

    // Cleared before the message is sent; clearing it afterwards could wipe out a quick answer and
    // leave the slot to time out.
    reader->blockReceived = false;
    const uint8_t message[] = { ReportCodec::Command::presetRequest, (uint8_t) slot };
    writer->sendMessage ((int) sizeof (message), message);
    phase = Phase::waiting;
    phaseStart = nowMs();
    return true;
}

bool PresetBackupJob::checkFileBeforeRequest()
{
    // The space after the number keeps "1 *.cvn" from matching "10 Lead.cvn".
    const auto files = FolderListing::findChildFiles (folder, juce::File::findFiles, juce::String (index) + " *.cvn");
    bool ok = files.size() == 1;

    if (files.isEmpty())
        return false;

    const auto stored = files[0].getFileNameWithoutExtension().fromFirstOccurrenceOf (" ", false, false);
    // The unit's name gets the same replacements as when a backup names its file, so a preset
    // called "A/B" matches a stored "A_B".
    const auto expected = fileNamePart (slotName);

    if (stored != expected)
    {
        debugLog ("Error preset:  %s != %s", stored.toRawUTF8(), expected.toRawUTF8());
        ok = false;
    }

    // The load comes first in the condition so that it runs even after a name mismatch:
    // handleBlock() compares the unit's block with the preset loaded here.
    return loadPresetFile (files[0]) && ok;
}

bool PresetBackupJob::handleBlock()
{
    auto* reader = findUsbReadThread();

    if (kind == Kind::backup)
    {
        controller.mPresetIsArcade = 0;
        const auto file = folder.getChildFile (juce::String (slot) + " " + fileNamePart (slotName) + ".cvn");

        // A write that failed on the pool thread is noticed here, when a later slot's block
        // arrives, and ends the backup early.
        if (writeFailed.load())
            return false;

        // currentPresetData() runs here on the stepping thread, and its result is stored in the
        // job; the pool thread only writes it out.
        fileWriter.addJob ([this, file, data = currentPresetData (true)]
        {
            if (! data.writeXml (file))
            {
                debugLog ("Cannot write file: %s", file.getFullPathName().toRawUTF8());
                writeFailed = true;
            }
        });

        return true;
    }

    const auto loaded = getLoadedPreset();

    // Values 0-7 and 13-24 are compared. A difference clears result but the loop goes on, so the
    // log names each value that differs.
    for (int j = firstComparedValue; j <= lastComparedValue; ++j)
    {
        if (j >= firstCabinetValue && j <= lastCabinetValue)
            continue;

        if (reader->block[(size_t) j].load() != loaded.values[(size_t) j])
        {
            debugLog ("Error preset number=%i name=%s value: %i", slot, slotName.toRawUTF8(), j);
            result = false;
        }
    }

    return true;
}

void PresetBackupJob::publishProgress()
{
    const auto elapsed = (int) (nowMs() - jobStart);
    // The average time per finished slot replaces the fixed guess after the first one: 2 of 10
    // slots in 60 ms give 30 ms each, so 240 ms remain.
    const int perSlot = index > 0 ? elapsed / index : estimatedSlotMs;
    controller.mBackupRemainingMs = perSlot * juce::jmax (0, count - index);
}

void PresetBackupJob::finish (bool ok)
{
    if (finished)
        return;

    // Set before anything else, so a call to abandon() from inside onFinished returns at once.
    finished = true;
    stopTimer();

    // Writes still queued land before the folder is kept or removed.
    if (! fileWriter.removeAllJobs (false, writeTimeoutMs) || writeFailed.load())
        ok = false;

    result = ok;
    controller.mBackupRemainingMs = 0;
    controller.mBackupState = (int) (ok ? State::done : State::failed);

    // Called last, when result and the controller's fields are final. The job must outlive the
    // callback, because step() and runToEnd() still read its members afterwards.
    if (onFinished != nullptr)
        onFinished (ok);
}
