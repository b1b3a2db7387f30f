/*
 * Loads and saves the user's settings in one XML file and applies changes of the preset and
 * impulse folders. loadConfig sets defaults first and then lets valid entries replace them.
 * saveConfig parses the file again and edits that tree, so entries it does not write itself are
 * preserved. Folder changes update the members and the filter thread before saving, since
 * saveConfig takes its values from the members. The single-flag methods work on the file directly.
 */
#include "device/MainTraitement.h"

#include "device/FileNames.h"
#include "device/Log.h"
#include "device/Notifier.h"
#include "device/SafeFileWriter.h"
#include "files/FilterThread.h"
#include "files/XmlInput.h"
#include "files/XmlOutput.h"

namespace
{
    // Used when the file has no GUISize entry; fallbackGuiSize is for an entry whose value is not
    // accepted.
    constexpr float defaultGuiSize = 0.75f;
    constexpr float fallbackGuiSize = 0.5f;

    // Null stands for both a missing and an unreadable file; loadConfig tells them apart by asking
    // whether the file exists.
    std::unique_ptr<juce::XmlElement> parseConfig (const juce::File& file)
    {
        if (! file.existsAsFile())
            return {};

        return XmlInput::parseFile (file, XmlInput::Kind::configuration);
    }

    /** A file that cannot be read is kept beside it as ".bad" (the user may still recover
        settings from it) and the defaults take its place. */
    void moveAsideUnreadable (const juce::File& file)
    {
        // The old extension is kept inside the new one: "settings.xml" would become
        // "settings.xml.bad". An earlier file of that name is deleted, so only the latest
        // unreadable one is kept.
        const auto aside = file.withFileExtension (file.getFileExtension() + ".bad");
        debugLog ("Configuration file unreadable, kept as %s", aside.getFullPathName().toRawUTF8());
        aside.deleteFile();

        if (! file.moveFileTo (aside))
            debugLog ("Error moving %s", file.getFullPathName().toRawUTF8());
    }

    bool writeConfig (const juce::File& file, const juce::XmlElement& root)
    {
        if (SafeFileWriter::write (file, XmlOutput::toText (root)))
            return true;

        debugLog ("Error saving %s", file.getFullPathName().toRawUTF8());
        return false;
    }

    // Reusing an existing child keeps repeated saves from piling up duplicates. The returned
    // element belongs to root and is valid only as long as root is.
    juce::XmlElement* findOrAppend (juce::XmlElement& root, const juce::String& name)
    {
        if (auto* child = root.getChildByName (name))
            return child;

        return root.createNewChildElement (name);
    }

    // absentValue applies only when the element is missing. An element without a value attribute
    // reads as 0, and any nonzero number, such as 5, becomes 1.
    uint8_t readFlag (const juce::XmlElement& root, const char* name, uint8_t absentValue)
    {
        if (auto* child = root.getChildByName (name))
            return child->getIntAttribute ("value", 0) != 0 ? 1 : 0;

        return absentValue;
    }

    std::optional<juce::File> readFolder (const juce::XmlElement& root, const char* name)
    {
        if (auto* child = root.getChildByName (name))
        {
            const auto path = child->getStringAttribute ("Path");

            // The path is checked as absolute before a File is built from it, because JUCE's File
            // expects absolute paths. A folder that no longer exists gives nothing, so the caller
            // keeps its default.
            if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
                return juce::File (path);
        }

        return std::nullopt;
    }

    float acceptedGuiSize (double stored)
    {
        // Exact comparison works here because 0.5, 0.75 and 1.0 have exact binary forms, also as
        // float. A stored 0.8 gives 0.5, as does a missing value, which arrives as 0.0.
        for (auto accepted : { 0.5, 0.75, 1.0 })
            if (stored == accepted)
                return (float) accepted;

        return fallbackGuiSize;
    }
}

// The order matters: default folders, then the legacy file's move, then parsing, then creating
// folders, so that only the folders finally chosen are created.
void MainTraitement::loadConfig()
{
    mUpdateAlert = 1;
    mPresetFolder = mMakerFolder.getChildFile (FileNames::presetsFolderName);
    mUserImpulseFolder = mMakerFolder.getChildFile (FileNames::impulsesFolderName);
    mBinariesFolder = mMakerFolder.getChildFile (FileNames::binariesFolderName);
    mFactoryCabinetFolder = mMakerFolder.getChildFile (FileNames::factoryCabinetFolderName);
    // Computer cabinets' ".rmp" files lie beside their packages.
    mFactoryImpulseFolder = gCabinetFolder;
    getGlobalFilterThread().setUserImpulseFolder (mUserImpulseFolder);

    const auto legacyFile = mMakerFolder.getChildFile (FileNames::legacyConfigFolderName)
                                        .getChildFile (FileNames::legacyConfigFileName);

    // This has to precede parsing so that the moved settings are read in this same run. After a
    // successful move the legacy file is gone and the step is skipped next time.
    if (legacyFile.existsAsFile() && ! legacyFile.moveFileTo (mConfigFile))
        debugLog ("Error moving %s", legacyFile.getFullPathName().toRawUTF8());

    mGuiSize = defaultGuiSize;

    auto root = parseConfig (mConfigFile);

    if (root == nullptr)
    {
        // The unreadable file must be moved before saveConfig, which would otherwise write a fresh
        // one over it. With no file at all, only the save is needed.
        if (mConfigFile.existsAsFile())
            moveAsideUnreadable (mConfigFile);

        saveConfig();
    }
    else
    {
        if (auto folder = readFolder (*root, "PresetFolder"))
            mPresetFolder = *folder;

        if (auto folder = readFolder (*root, "UserImpulses"))
        {
            mUserImpulseFolder = *folder;
            // The filter thread was given the default folder above, so it has to be told again
            // when the file names another.
            getGlobalFilterThread().setUserImpulseFolder (mUserImpulseFolder);
        }

        // Presence alone switches this on; the element carries no value.
        if (root->getChildByName ("Advanced") != nullptr)
            mAdvanced = 1;

        mUpdateAlert = readFlag (*root, "UpdateAlert", mUpdateAlert);

        // saveConfig does not write this entry or USBSendDelay from the members, but it keeps them
        // because it edits the parsed file.
        if (auto* child = root->getChildByName ("USBSendMaxPacket"))
            mUsbSendMaxPacket = child->getIntAttribute ("value", 0);

        if (auto* child = root->getChildByName ("USBSendDelay"))
            mUsbSendDelay = child->getIntAttribute ("value", 0);

        if (auto* child = root->getChildByName ("GUISize"))
            mGuiSize = acceptedGuiSize (child->getDoubleAttribute ("value", 0.0));

        mShowWelcomeMemoryManager = readFlag (*root, "ShowWelcomeMemoryManagerWindow", 1);
        mShowWelcomePresetManager = readFlag (*root, "ShowWelcomePresetManagerWindow", 1);
        mShowWelcomeVendory = readFlag (*root, "ShowWelcomeVendoryWindow", 1);
        mShowConvertPreset = readFlag (*root, "ShowConvertPreset", 1);
    }

    for (const auto& folder : { mBinariesFolder, mUserImpulseFolder, mPresetFolder })
    {
        if (folder.isDirectory())
            continue;

        // A failure is only logged, and the remaining folders are still tried.
        const auto result = folder.createDirectory();

        if (result.failed())
            debugLog ("Error creating %s %s", folder.getFullPathName().toRawUTF8(), result.getErrorMessage().toRawUTF8());
    }

    mCurrentPresetFolder = mPresetFolder;
}

void MainTraitement::saveConfig()
{
    // Starting from the stored tree instead of an empty one preserves flags written by
    // setConfigFlag.
    auto root = parseConfig (mConfigFile);

    // A file that does not parse has nothing worth keeping; a fresh root replaces it.
    if (root == nullptr || ! root->hasTagName ("Duzude"))
    {
        root = std::make_unique<juce::XmlElement> ("Duzude");
        root->setAttribute ("Version", 2);
    }

    if (mAdvanced != 0 && root->getChildByName ("Advanced") == nullptr)
        root->createNewChildElement ("Advanced");

    findOrAppend (*root, "UpdateAlert")->setAttribute ("value", (int) mUpdateAlert);
    findOrAppend (*root, "GUISize")->setAttribute ("value", (double) mGuiSize);

    // Only a folder that exists is stored; otherwise an earlier path in the file stays. On a first
    // start loadConfig saves before it creates the folders, so this entry may be absent until a
    // later save.
    if (mPresetFolder.isDirectory())
        findOrAppend (*root, "PresetFolder")->setAttribute ("Path", mPresetFolder.getFullPathName());

    // loadConfig takes this folder from gCabinetFolder and does not read the entry back.
    if (mFactoryImpulseFolder.isDirectory() && mLaunchedForUnit == 0)
        findOrAppend (*root, "FactoryImpulses")->setAttribute ("Path", mFactoryImpulseFolder.getFullPathName());

    if (mUserImpulseFolder.isDirectory())
        findOrAppend (*root, "UserImpulses")->setAttribute ("Path", mUserImpulseFolder.getFullPathName());

    findOrAppend (*root, "ShowWelcomeMemoryManagerWindow")->setAttribute ("value", (int) mShowWelcomeMemoryManager);
    findOrAppend (*root, "ShowWelcomePresetManagerWindow")->setAttribute ("value", (int) mShowWelcomePresetManager);
    findOrAppend (*root, "ShowWelcomeVendoryWindow")->setAttribute ("value", (int) mShowWelcomeVendory);
    findOrAppend (*root, "ShowConvertPreset")->setAttribute ("value", (int) mShowConvertPreset);

    writeConfig (mConfigFile, *root);
}

// Kind 0 picks the user impulse folder, any other value the preset folder. When no folder is
// chosen, nothing changes and nothing is saved.
bool MainTraitement::chooseFolder (int kind)
{
    const bool userImpulses = (kind == 0);
    const auto chosen = getNotifier().chooseFolder ("Select the folder",
                                                    userImpulses ? mUserImpulseFolder : mPresetFolder,
                                                    "*.");

    if (! chosen.has_value())
        return false;

    if (userImpulses)
        applyUserImpulseFolder (*chosen);
    else
        applyPresetFolder (*chosen);

    return true;
}

void MainTraitement::applyUserImpulseFolder (const juce::File& folder)
{
    mUserImpulseFolder = folder;
    // The folder is set before the pass starts, so that the pass lists the new folder and not the
    // previous one.
    getGlobalFilterThread().setUserImpulseFolder (folder);
    getGlobalFilterThread().startFiltering (0);
    mFolderChanged = 1;
    saveConfig();
}

void MainTraitement::applyPresetFolder (const juce::File& folder)
{
    mPresetFolder = folder;
    mCurrentPresetFolder = folder;

    // Files in nested subfolders count as children and stay current. A current file outside the
    // new folder is cleared.
    if (! mCurrentPresetFile.isAChildOf (folder))
        mCurrentPresetFile = juce::File();

    mFolderChanged = 1;
    saveConfig();
}

// Writes the flag to the file only; no member changes. For a key that saveConfig writes itself,
// such as "UpdateAlert", the next save would put the member's value back.
void MainTraitement::setConfigFlag (const juce::String& key)
{
    // Saving first creates the file and its root if there were none, so the flag has a tree to go
    // into. If the file still cannot be parsed, the flag is not stored.
    saveConfig();

    auto root = parseConfig (mConfigFile);

    if (root == nullptr)
        return;

    findOrAppend (*root, key)->setAttribute ("value", 1);
    writeConfig (mConfigFile, *root);
}

// Parses the file on each call, so it sees the latest write. A missing file, entry or value reads
// as false.
bool MainTraitement::readConfigFlag (const juce::String& key) const
{
    if (auto root = parseConfig (mConfigFile))
        if (auto* child = root->getChildByName (key))
            return child->getIntAttribute ("value", 0) != 0;

    return false;
}
