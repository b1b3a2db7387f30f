#include "device/MainTraitement.h"
#include "device/ProductType.h"

#include "device/FileNames.h"
#include "device/Folders.h"
#include "device/Log.h"
#include "device/PresetBackupJob.h"
#include "resources/EmbeddedResources.h"
#include "usb/ReportCodec.h"

namespace
{
    constexpr int backupSlotCount = 100;
    constexpr const char* backupFolderName = "Backup";
    constexpr const char* stagingFolderName = ".partial"; // a backup lives here until a check passes

    struct FactoryPrefix
    {
        int model;
        const char* prefix;
        bool alwaysTwoDigits;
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
    juce::File serialBackupFolder (MainTraitement& c)
    {
        return c.getMakerFolder().getChildFile (FileNames::presetsFolderName)
                                 .getChildFile (backupFolderName)
                                 .getChildFile (PresetBackupJob::fileNamePart (c.getSerial()));
    }

    juce::File todaysFolder (MainTraitement& c)
    {
        return serialBackupFolder (c).getChildFile (PresetBackupJob::dateFolderName (presetBackupNow()));
    }

    /** This run's last backup of the unit, even after midnight; else today's. */
    juce::File folderToCheck (MainTraitement& c)
    {
        return c.mLastPresetBackup.isDirectory() ? c.mLastPresetBackup : todaysFolder (c);
    }

    bool isStaging (const juce::File& folder)
    {
        return folder.getParentDirectory().getFileName() == stagingFolderName;
    }

    /** A backup that passed its check replaces the day's earlier one. */
    juce::File promote (const juce::File& folder)
    {
        if (! isStaging (folder))
            return folder;

        const auto target = folder.getParentDirectory().getSiblingFile (folder.getFileName());

        if (target.exists() && ! target.deleteRecursively())
        {
            debugLog ("Cannot replace the preset backup %s", target.getFullPathName().toRawUTF8());
            return folder;
        }

        if (! folder.moveFileTo (target))
        {
            debugLog ("Cannot move the preset backup to %s", target.getFullPathName().toRawUTF8());
            return folder;
        }

        folder.getParentDirectory().deleteRecursively();
        return target;
    }
}

juce::File MainTraitement::getPresetBackupFolder()
{
    const auto folder = todaysFolder (*this);

    if (! ensureDirectory (folder))
        debugLog ("Cannot create the preset backup folder %s", folder.getFullPathName().toRawUTF8());

    return folder;
}

bool MainTraitement::hasPresetBackup()
{
    const auto folder = todaysFolder (*this);
    return folder.isDirectory() && ! folder.findChildFiles (juce::File::findFiles, false, "*.cvn").isEmpty();
}

void MainTraitement::saveDevicePresetsToBackup()
{
    if (! isVantaFamily (mProductType.load()))
    {
        debugLog ("Preset backup: only units of the Vanta family are backed up");
        mBackupState = (int) PresetBackupJob::State::failed;
        return;
    }

    if (mPresetBackupJob != nullptr && ! mPresetBackupJob->isFinished())
    {
        debugLog ("Preset backup: a backup or check is already running");
        return;
    }

    const auto staging = serialBackupFolder (*this).getChildFile (stagingFolderName)
                                                   .getChildFile (PresetBackupJob::dateFolderName (presetBackupNow()));

    if (! staging.deleteRecursively() || ! ensureDirectory (staging))
    {
        debugLog ("Cannot create the preset backup folder %s", staging.getFullPathName().toRawUTF8());
        mBackupState = (int) PresetBackupJob::State::failed;
        return;
    }

    mPresetBackupJob = std::make_unique<PresetBackupJob> (*this, PresetBackupJob::Kind::backup, backupSlotCount, 0, staging,
                                                          [this, staging] (bool ok)
                                                          {
                                                              if (ok)
                                                                  mLastPresetBackup = staging;
                                                              else
                                                                  staging.getParentDirectory().deleteRecursively();
                                                          });
    mPresetBackupJob->start();
}

void MainTraitement::startPresetCheck (int count, int firstSlot)
{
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
                                                                  mLastPresetBackup = promote (folder);
                                                          });
    mPresetBackupJob->start();
}

bool MainTraitement::verifyDevicePresets (int count, int firstSlot)
{
    if (! isVantaFamily (mProductType.load()))
    {
        debugLog ("Preset check: only units of the Vanta family are backed up");
        return false;
    }

    if (count <= 0)
        return true;

    if (mPresetBackupJob != nullptr && ! mPresetBackupJob->isFinished())
    {
        debugLog ("Preset check: a backup or check is already running");
        return false;
    }

    const auto folder = folderToCheck (*this);

    PresetBackupJob job (*this, PresetBackupJob::Kind::check, count, firstSlot, folder, nullptr);
    const bool ok = job.runToEnd();

    if (ok)
        mLastPresetBackup = promote (folder);

    return ok;
}
