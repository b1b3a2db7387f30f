/*
 * Gathers the literal names and extensions under which the program's folders and files lie on
 * disk, so that code building a path takes them from one place. They are part of the stored
 * layout: after a changed literal the program looks under the new name and no longer finds what
 * was saved under the old one.
 */
#pragma once

/** Names of the files and folders the program keeps. */
namespace FileNames
{
    // Appended to the data directory by getMakerFolder, except when CORVANE_DATA_DIR is set, which
    // replaces the whole path including this name.
    inline constexpr const char* makerFolderName          = "Veldmark Audio Engineering";
    inline constexpr const char* programFolderName        = "Corvane Duzude KR404";
    inline constexpr const char* commonFilesFolderName    = "Common Files";
    inline constexpr const char* logFileName              = "RemoteKR404LogFile.txt";
    inline constexpr const char* deviceConfigFileName     = "RemoteKR404.cfg";
    inline constexpr const char* localConfigFileName      = "RemoteLocalConfig.txt";
    inline constexpr const char* userStoreFileName        = "Activation Infos.xfg";
    // Both extensions hold their leading dot, so they can be joined directly to a base name.
    inline constexpr const char* cabinetLibraryExtension  = ".rmp";
    inline constexpr const char* cabinetFileExtension     = ".vkcab";
    inline constexpr const char* cabinetsFolderName       = "Cabinets";
    inline constexpr const char* cabinetLibraryFolderName = "Rmp Cabinets";
    inline constexpr const char* legacyConfigFolderName   = "Corvane Duzude";
    inline constexpr const char* legacyConfigFileName     = "Duzude.cfg";
    inline constexpr const char* presetsFolderName        = "Presets";
    inline constexpr const char* impulsesFolderName       = "Impulses";
    inline constexpr const char* binariesFolderName       = "Binaries";
    inline constexpr const char* factoryCabinetFolderName = "Factory Corvane Vanta";
}

// The shared names are also reachable unqualified, as the rest of the program's constant
// texts are.
using FileNames::localConfigFileName;
using FileNames::userStoreFileName;
using FileNames::deviceConfigFileName;
using FileNames::logFileName;
using FileNames::cabinetLibraryExtension;
using FileNames::cabinetLibraryFolderName;
using FileNames::cabinetsFolderName;
using FileNames::cabinetFileExtension;
