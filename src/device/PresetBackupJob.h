#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

class MainTraitement;

/** Backs up or checks the unit's presets one slot at a time: a 10 ms pause, a
    request for the slot's block, the wait for that slot's block (at most
    answerTimeoutMs), then the file written or compared. Steps either on the
    message thread's timer (start) or on the caller's thread (runToEnd). */
class PresetBackupJob : private juce::Timer
{
public:
    enum class Kind { backup, check };
    enum class State { idle = 0, running = 1, done = 2, failed = 3 };

    static constexpr int pauseMs = 10;
    static constexpr int answerTimeoutMs = 2000;
    static constexpr int writeTimeoutMs = 5000;

    /** Told once on the thread that stepped the job: true when every slot succeeded. */
    using Finished = std::function<void (bool)>;

    PresetBackupJob (MainTraitement& controller, Kind kind, int count, int firstSlot,
                     const juce::File& folder, Finished finished);
    ~PresetBackupJob() override;

    /** Steps on the message thread's timer, never blocking it for long. */
    void start();

    /** Steps on this thread until the end; returns the result. */
    bool runToEnd();

    /** Ends the job as failed at once (the unit went): nothing more is asked of it. */
    void abandon() { finish (false); }

    bool isFinished() const { return finished; }
    const juce::File& getFolder() const { return folder; }

    /** A unit's name or serial as a part of a file name: separators and control
        characters become "_", and "." or ".." become "_". */
    static juce::String fileNamePart (const juce::String& text);

    /** A unit's serial as the name of one folder: as fileNamePart, and a leading "~"
        (which the library reads as a home folder) or an empty serial becomes "_". */
    static juce::String folderName (const juce::String& serial);

    /** The backup folder's name for a day: year-month-day without leading zeros. */
    static juce::String dateFolderName (juce::Time time);

private:
    void timerCallback() override;

    /** Does what is due now; false once the job has ended. */
    bool step();
    void beginSlot();
    bool requestBlock();
    bool handleBlock();
    bool checkFileBeforeRequest();
    void finish (bool ok);
    void publishProgress();

    MainTraitement& controller;
    const Kind kind;
    const int count, firstSlot;
    const juce::File folder;
    Finished onFinished;

    enum class Phase { pausing, waiting, writing };
    Phase phase = Phase::pausing;
    int index = 0;
    int slot = 0;
    juce::String slotName;
    bool result = true;
    bool finished = false;
    juce::uint32 phaseStart = 0;
    juce::uint32 jobStart = 0;

    // Files are written (and synced) away from the stepping thread.
    juce::ThreadPool fileWriter { 1 };
    std::atomic<bool> writeFailed { false };

    JUCE_DECLARE_NON_COPYABLE (PresetBackupJob)
};

/** The clock of the backup's date folders (tests set it); null restores the system clock. */
void setPresetBackupClock (std::function<juce::Time()> clock);
juce::Time presetBackupNow();
