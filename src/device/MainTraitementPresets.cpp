/*
 * Lists the factory presets embedded in the program and runs the backup and check of the unit's
 * own presets. A backup is written to a staging folder below the unit's serial folder and becomes
 * mLastPresetBackup when it succeeds. A later check reads that folder, and only a passed check
 * moves it to the dated folder beside the staging one. Backups and checks that run in the
 * background share mPresetBackupJob, so a new one is refused until the last has finished.
 */
#include "device/MainTraitement.h"
#include "device/ProductType.h"

#include "device/FileNames.h"
#include "device/Folders.h"
#include "device/Log.h"
#include "device/PresetBackupJob.h"
#include "files/FolderListing.h"
#include "resources/EmbeddedResources.h"
#include "usb/ReportCodec.h"

#include <optional>

namespace
{
    constexpr int backupSlotCount = 100;
    constexpr const char* backupFolderName = "Backup";
    constexpr const char* stagingFolderName = ".partial"; // a backup lives here until a check passes

    struct FactoryPrefix
    {
        int model;
        const char* prefix;
        // When set, the number takes two characters whatever its value; otherwise numbers from 100
        // up take three.
        bool alwaysTwoDigits;
        // Added to the number in the resource name to get the preset index: with -1, number 1
        // becomes index 0.
        int indexOffset;
    };

    constexpr FactoryPrefix factoryPrefixes[] = {
        { 3, "VANTA", false, -1 },
        { 4, "DXR", false, -1 },
        { 6, "ORREL", true, 0 },
    };

}

void MainTraitement::buildFactoryPresetList()
{
    mFactoryPresets.clear();
    // Recorded even when no rule matches, so an empty list still tells which model it was built
    // for.
    mFactoryPresetsModel = mProductType.load();
    const FactoryPrefix* rule = nullptr;

    for (const auto& p : factoryPrefixes)
        if (p.model == mProductType.load())
            rule = &p;

    if (rule == nullptr)
        return;

    const juce::String prefix = juce::String (rule->prefix) + "_";

    for (int i = 0; i < resourceNamesCount; ++i)
    {
        const juce::String resourceName (resourceNames[i]);

        if (! resourceName.startsWith (prefix))
            continue;

        // For model 3, "05_Big_Room_cvn" gives number 5 and two digits. Skipping those and the
        // underscore leaves "Big_Room_cvn", cutting at the last underscore leaves "Big_Room", and
        // the preset becomes "Big Room" with index 4.
        const auto afterPrefix = resourceName.substring (prefix.length());
        const int number = afterPrefix.getIntValue();
        const int digits = (rule->alwaysTwoDigits || number < 100) ? 2 : 3;
        const auto words = afterPrefix.substring (digits + 1).upToLastOccurrenceOf ("_", false, false);

        int size = 0;
        const char* data = findEmbeddedResource (resourceNames[i], size);

        if (data == nullptr)
            continue;

        FactoryPreset preset;
        preset.name = words.replaceCharacter ('_', ' ');
        preset.text = juce::String::fromUTF8 (data, size);
        preset.index = number + rule->indexOffset;
        mFactoryPresets.add (preset);
    }
}

//==============================================================================
namespace
{
    juce::File backupRoot (MainTraitement& c)
    {
        return c.getMakerFolder().getChildFile (FileNames::presetsFolderName).getChildFile (backupFolderName);
    }

    juce::File serialBackupFolder (MainTraitement& c)
    {
        return backupRoot (c).getChildFile (PresetBackupJob::folderName (c.getSerial()));
    }

    juce::File todaysFolder (MainTraitement& c)
    {
        return serialBackupFolder (c).getChildFile (PresetBackupJob::dateFolderName (presetBackupNow()));
    }

    /** Folders named from the unit's serial are made and removed only below the backups. */
    bool isBelowBackups (MainTraitement& c, const juce::File& folder)
    {
        // The test is strict: the backup root itself is not its own child, so it is refused too
        // and cannot be deleted as a whole.
        if (folder.isAChildOf (backupRoot (c)))
            return true;

        debugLog ("Refused a preset backup folder outside the backups: %s", folder.getFullPathName().toRawUTF8());
        return false;
    }

    bool createBackupFolder (MainTraitement& c, const juce::File& folder)
    {
        return isBelowBackups (c, folder) && ensureDirectory (folder);
    }

    /** True once the folder is gone; a name the listing cannot show keeps it, and that is a failure. */
    bool removeBackupFolder (MainTraitement& c, const juce::File& folder)
    {
        if (! folder.exists())
            return true;

        // Checked before deleteRecursively, which would otherwise empty whatever folder a wrong
        // name led to.
        if (! isBelowBackups (c, folder))
            return false;

        if (folder.deleteRecursively() && ! folder.exists())
            return true;

        debugLog ("Cannot remove the preset backup folder %s", folder.getFullPathName().toRawUTF8());
        return false;
    }

    /** This run's last backup of the unit, even after midnight; else today's. */
    juce::File folderToCheck (MainTraitement& c)
    {
        // The remembered folder may have been removed since, for instance by a failed backup
        // clearing the staging area, so it must still exist to be used.
        return c.mLastPresetBackup.isDirectory() ? c.mLastPresetBackup : todaysFolder (c);
    }

    bool isStaging (const juce::File& folder)
    {
        // Staged backups lie at serial/.partial/date, so the parent's name tells them from
        // promoted ones at serial/date.
        return folder.getParentDirectory().getFileName() == stagingFolderName;
    }

    /** A backup that passed its check replaces the day's earlier one. */
    juce::File promote (MainTraitement& c, const juce::File& folder)
    {
        // A check of a folder already promoted has nothing to move, and its path is returned as it
        // is.
        if (! isStaging (folder))
            return folder;

        // Steps from serial/.partial/date to serial/date, keeping the date of the backup even if
        // the day has changed.
        const auto target = folder.getParentDirectory().getSiblingFile (folder.getFileName());

        // The earlier backup goes first, since a folder that still has files in it is not replaced
        // by the move. On failure the staging path is returned, so mLastPresetBackup stays on the
        // data and a later check can try again.
        if (! removeBackupFolder (c, target))
        {
            debugLog ("Cannot replace the preset backup %s", target.getFullPathName().toRawUTF8());
            return folder;
        }

        if (! isBelowBackups (c, target) || ! folder.moveFileTo (target))
        {
            debugLog ("Cannot move the preset backup to %s", target.getFullPathName().toRawUTF8());
            return folder;
        }

        // Removes the whole staging folder, along with staged backups of other dates.
        removeBackupFolder (c, folder.getParentDirectory());
        return target;
    }
}

juce::File MainTraitement::getPresetBackupFolder()
{
    const auto folder = todaysFolder (*this);

    if (! createBackupFolder (*this, folder))
        debugLog ("Cannot create the preset backup folder %s", folder.getFullPathName().toRawUTF8());

    // The path is returned even when the folder could not be made; the failure shows only in the
    // log.
    return folder;
}

bool MainTraitement::hasPresetBackup()
{
    const auto folder = todaysFolder (*this);
    // An empty folder does not count, as getPresetBackupFolder creates one without saving
    // anything. A backup still in staging does not count either.
    return folder.isDirectory() && ! FolderListing::findChildFiles (folder, juce::File::findFiles, "*.cvn").isEmpty();
}

void MainTraitement::saveDevicePresetsToBackup()
{
    if (! isVantaFamily (mProductType.load()))
    {
        debugLog ("Preset backup: only units of the Vanta family are backed up");
        mBackupState = (int) PresetBackupJob::State::failed;
        return;
    }

    // mBackupState is left alone here, unlike in the other refusals, because a job is still at
    // work.
    if (mPresetBackupJob != nullptr && ! mPresetBackupJob->isFinished())
    {
        debugLog ("Preset backup: a backup or check is already running");
        return;
    }

    const auto staging = serialBackupFolder (*this).getChildFile (stagingFolderName)
                                                   .getChildFile (PresetBackupJob::dateFolderName (presetBackupNow()));

    // Leftovers of an earlier run on the same day are cleared first, so the new backup does not
    // mix with old files.
    if (! removeBackupFolder (*this, staging) || ! createBackupFolder (*this, staging))
    {
        debugLog ("Cannot create the preset backup folder %s", staging.getFullPathName().toRawUTF8());
        mBackupState = (int) PresetBackupJob::State::failed;
        return;
    }

    // The callback holds its own copy of the staging path, because the local is gone by the time
    // the job ends. A failed backup removes the staging folder and leaves the promoted backups
    // alone.
    mPresetBackupJob = std::make_unique<PresetBackupJob> (*this, PresetBackupJob::Kind::backup, backupSlotCount, 0, staging,
                                                          [this, staging] (bool ok)
                                                          {
                                                              if (ok)
                                                                  mLastPresetBackup = staging;
                                                              else
                                                                  removeBackupFolder (*this, staging.getParentDirectory());
                                                          });
    mPresetBackupJob->start();
}

void MainTraitement::startPresetCheck (int count, int firstSlot)
{
    // A refusal is only logged here; checkDevicePresets is the variant that reports it to its
    // caller.
    if (! isVantaFamily (mProductType.load()) || (mPresetBackupJob != nullptr && ! mPresetBackupJob->isFinished()))
    {
        debugLog ("Preset check: not started");
        return;
    }

    const auto folder = folderToCheck (*this);

    mPresetBackupJob = std::make_unique<PresetBackupJob> (*this, PresetBackupJob::Kind::check, count, firstSlot, folder,
                                                          [this, folder] (bool ok)
                                                          {
                                                              if (ok)
                                                                  mLastPresetBackup = promote (*this, folder);
                                                          });
    mPresetBackupJob->start();
}

namespace
{
    /** Why a check of count slots cannot run, as the result it stands for; nothing when it can. */
    std::optional<bool> presetCheckRefusal (const MainTraitement& c, int count)
    {
        if (! isVantaFamily (c.mProductType.load()))
        {
            debugLog ("Preset check: only units of the Vanta family are backed up");
            return false;
        }

        // No slots to check counts as passed, even while another job runs; only the family test
        // comes before it.
        if (count <= 0)
            return true;

        if (c.mPresetBackupJob != nullptr && ! c.mPresetBackupJob->isFinished())
        {
            debugLog ("Preset check: a backup or check is already running");
            return false;
        }

        return std::nullopt;
    }
}

bool MainTraitement::verifyDevicePresets (int count, int firstSlot)
{
    // The condition asks whether there is a refusal, not what it holds: an optional containing
    // false still enters the branch and returns false.
    if (const auto refused = presetCheckRefusal (*this, count))
        return *refused;

    const auto folder = folderToCheck (*this);

    // This job lives on the stack and runs to its end within the call. It is not stored in
    // mPresetBackupJob and has no callback, so the promotion is done below.
    PresetBackupJob job (*this, PresetBackupJob::Kind::check, count, firstSlot, folder, nullptr);
    const bool ok = job.runToEnd();

    if (ok)
        mLastPresetBackup = promote (*this, folder);

    return ok;
}

// Reports through done in every case. A refusal calls it at once, before this method returns, so
// the caller must be ready for that and must pass a callable function.
void MainTraitement::checkDevicePresets (int count, int firstSlot, std::function<void (bool)> done)
{
    if (const auto refused = presetCheckRefusal (*this, count))
    {
        done (*refused);
        return;
    }

    const auto folder = folderToCheck (*this);

    mPresetBackupJob = std::make_unique<PresetBackupJob> (*this, PresetBackupJob::Kind::check, count, firstSlot, folder,
                                                          [this, folder, done] (bool ok)
                                                          {
                                                              // The folder is promoted before done runs, so done
                                                              // already sees the final mLastPresetBackup.
                                                              if (ok)
                                                                  mLastPresetBackup = promote (*this, folder);

                                                              done (ok);
                                                          });
    mPresetBackupJob->start();
}
