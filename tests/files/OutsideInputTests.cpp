// Inputs from outside that once crashed the program, hung it or wrote beside its folder:
// each goes through the program's own reader and is refused with its reason (or read
// within its limits), inside a time bound, with nothing written outside its folder.
#include "support/ControllerFixture.h"
#include "support/HomeFolder.h"
#include "support/LogCapture.h"
#include "support/RecordingNotifier.h"
#include "support/StandInServer.h"
#include "support/WithinBound.h"

#include "device/FileNames.h"
#include "device/FirmwarePackages.h"
#include "device/PresetBackupJob.h"
#include "device/ProductType.h"
#include "device/UserStore.h"
#include "files/CabinetPackage.h"
#include "files/ComputerCabinets.h"
#include "files/FolderListing.h"
#include "files/PresetData.h"
#include "files/TwoInstancePreset.h"
#include "files/XmlInput.h"
#include "web/StoreCatalogue.h"
#include "web/UrlEncoding.h"
#include "web/WebRequest.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <thread>

namespace
{
    /** A processing instruction inside the document: the library's parser never returns. */
    const std::string instructionInside = "<a><?p?>x</a>";
    /** The same instruction, brought in by an entity of the document type. */
    const std::string instructionInAnEntity = "<!DOCTYPE a [<!ENTITY e \"<b><?p?>y</b>\">]><a>x&e;</a>";
    /** Broken UTF-8: a lead byte without its continuation, then one at the very end. */
    const std::string brokenUtf8 = "<a b=\"\xE0\">x</a>\xF4";

    // Highest byte first, as AIFF stores its numbers: 18 in four bytes is 00 00 00 12 in
    // hexadecimal. Bits above the asked width are dropped.
    std::string bigEndian (uint32_t v, int bytes)
    {
        std::string s;

        for (int i = bytes - 1; i >= 0; --i)
            s += (char) ((v >> (8 * i)) & 0xff);

        return s;
    }

    // Lowest byte first, as RIFF files need: the channel count 3000 (0x0BB8) in two bytes becomes
    // B8 0B.
    std::string littleEndian (uint32_t v, int bytes)
    {
        std::string s;

        for (int i = 0; i < bytes; ++i)
            s += (char) ((v >> (8 * i)) & 0xff);

        return s;
    }

    /** 188 bytes: the sound data before a COMM chunk whose sample size is 0. */
    std::string aiffWithSampleSizeZero()
    {
        const std::string samples (134, '\x11');
        // The chunk size counts the two four-byte fields, offset and block size, as well as the
        // samples: 8 + 134 = 142. With its header the chunk takes 150 bytes.
        const auto ssnd = "SSND" + bigEndian (8 + (uint32_t) samples.size(), 4) + bigEndian (0, 4) + bigEndian (0, 4) + samples;
        // The 18 bytes are channels (2), frames (4), sample size (2) and rate (10). The rate is
        // given with an explicit length because it holds zero bytes, at which a plain C string
        // would end.
        const auto comm = "COMM" + bigEndian (18, 4) + bigEndian (1, 2) + bigEndian (1000, 4) + bigEndian (0, 2)
                          + std::string ("\x40\x0e\xac\x44\x00\x00\x00\x00\x00\x00", 10);
        const auto body = "AIFF" + ssnd + comm;
        return "FORM" + bigEndian ((uint32_t) body.size(), 4) + body;
    }

    /** 108 bytes: 3,000 channels of 16 bits whose data chunk claims ten frames. */
    std::string wavWithThousandsOfChannels()
    {
        const uint32_t channels = 3000, rate = 44100, bits = 16;
        // The fields agree with one another: a frame is 3000 * 16 / 8 = 6000 bytes, which still
        // fits its two-byte field, and the byte rate is 264,600,000. What is out of the ordinary
        // in this chunk is the channel count.
        const auto fmt = "fmt " + littleEndian (16, 4) + littleEndian (1, 2) + littleEndian (channels, 2)
                         + littleEndian (rate, 4) + littleEndian (rate * channels * bits / 8, 4)
                         + littleEndian (channels * bits / 8, 2) + littleEndian (bits, 2);
        // Ten frames claim 60,000 bytes though 64 follow, so a reader that went by the header
        // alone would look far past the end.
        const auto data = "data" + littleEndian (channels * bits / 8 * 10, 4) + std::string (64, '\x22');
        const auto body = "WAVE" + fmt + data;
        return "RIFF" + littleEndian ((uint32_t) body.size(), 4) + body;
    }

    /** A package that inflates past the packages' size limit: a few hundred kilobytes
        of stream for well over a hundred megabytes of text. */
    juce::MemoryBlock packageInflatingPastItsLimit()
    {
        juce::MemoryOutputStream compressed;

        {
            // The inner scope matters: the zipper's destructor writes the end of the compressed
            // stream, so the block may be taken only after it.
            juce::GZIPCompressorOutputStream zipper (compressed, 9);
            zipper.writeText ("<?xml version=\"1.0\"?><CabInfo Version=\"2\">", false, false, nullptr);
            // Spaces keep the document well formed and compress to almost nothing, so the text
            // grows to twice the limit while the stream stays small.
            zipper.writeRepeatedByte (' ', CabinetPackage::maxTextSize * 2);
            zipper.writeText ("</CabInfo>", false, false, nullptr);
        }

        return compressed.getMemoryBlock();
    }

    juce::MemoryBlock compressText (const std::string& text)
    {
        juce::MemoryOutputStream compressed;

        {
            juce::GZIPCompressorOutputStream zipper (compressed);
            zipper.write (text.data(), text.size());
        }

        return compressed.getMemoryBlock();
    }

    juce::File writeFile (const juce::File& file, const std::string& bytes)
    {
        // Makes the parent first, which lets callers name a folder that does not exist yet, as the
        // level test does with "levels".
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    /** A ".cvn" preset whose first instance holds this text as its dB level. */
    std::string presetWithDbLevel (const char* level)
    {
        PresetData preset;
        preset.initHeader (false);
        // The level is put in as text after the preset has been turned into XML, so values that an
        // integer setting could not hold, such as "nan" or "1e300", still reach the reader.
        auto root = juce::parseXML (preset.toXmlText());

        if (auto* instances = root->getChildByName ("INSTANCES"))
            if (auto* db = instances->getChildElement (0)->getChildByName ("CVN_LEVEL_OUT_L_DB"))
                db->setAttribute ("value", level);

        return root->toString().toStdString();
    }

    /** Every path below the folder; listed by the program's own helper, since some of the
        names are not UTF-8. */
    void addPathsBelow (const juce::File& folder, bool recursive, std::set<juce::String>& paths)
    {
        // Entries whose names are not UTF-8 are left out by the listing, so raw-named files do not
        // show up in the sets that are compared.
        for (const auto& entry : FolderListing::list (folder, juce::File::findFilesAndDirectories))
        {
            paths.insert (entry.file.getFullPathName());

            if (recursive && entry.isFolder)
                addPathsBelow (entry.file, true, paths);
        }
    }

    /** The data folder's paths and those of the working and home folders (where a name
        taken for a path would land), to show that a case wrote nowhere else. */
    std::set<juce::String> pathsBelowEveryFolderInView (const juce::File& dataFolder)
    {
        std::set<juce::String> paths;
        // The data folder is walked to its full depth, the other two just at their top level, so a
        // large working tree is not searched. The set drops paths reached twice, as when the home
        // folder lies inside the data folder.
        addPathsBelow (dataFolder, true, paths);
        addPathsBelow (juce::File::getCurrentWorkingDirectory(), false, paths);
        addPathsBelow (juce::File::getSpecialLocation (juce::File::userHomeDirectory), false, paths);
        return paths;
    }

    /** What a case leaves for its checks. */
    struct Sandbox
    {
        juce::File folder;   // the case's own folder: its input, and anything written
        MainTraitement& controller;
        const StandInServer& web;
        juce::File webRoot;
        const LogCapture& log;
        const RecordingNotifier& notifier;
        // Each raw path is kept here for the destructor. The empty initialisers let the test fill
        // just the six members before them.
        std::vector<std::string> rawPaths {};
        /** Folders outside its own where the case expects the program to write. */
        juce::Array<juce::File> alsoWritten {};

        /** A file whose name is raw bytes (which need not be UTF-8). */
        void writeRawName (const std::string& rawName, const std::string& bytes) { writeRawName (folder, rawName, bytes); }

        void writeRawName (const juce::File& parent, const std::string& rawName, const std::string& bytes)
        {
            parent.createDirectory();
            // The path is joined as a std::string because a juce::String expects UTF-8 and could
            // not be relied on to carry the raw bytes through unchanged.
            rawPaths.push_back (parent.getFullPathName().toStdString() + "/" + rawName);
            std::ofstream (rawPaths.back(), std::ios::binary) << bytes;
        }

        /** Removed by their raw names: the library's own removal would list them. */
        ~Sandbox()
        {
            // The sandbox ends with its case, so these files are gone before the next case starts
            // and before the fixture's TearDown.
            for (const auto& path : rawPaths)
                std::remove (path.c_str());
        }
    };

    struct OutsideCase
    {
        const char* label;
        /** Runs the input through the program's reader; the refusal as the program gives it. */
        std::function<juce::String (Sandbox&)> run;
        // Matched as a part of the result, so a text may stop where a changing path begins, as in
        // "refused: Cannot read file: ".
        const char* expected;
    };

    juce::String joined (const juce::StringArray& lines) { return lines.joinIntoString ("\n"); }

    juce::String presetRead (Sandbox& s, const std::string& bytes)
    {
        PresetData preset;
        return "readFile " + juce::String (preset.readFile (writeFile (s.folder.getChildFile ("bad.cvn"), bytes)));
    }

    juce::String twoInstanceRead (Sandbox& s, const std::string& bytes)
    {
        // The return value and the message shown to the user are joined, so a refusal without its
        // message would not match the row.
        const auto ok = loadPresetFileToSlot (writeFile (s.folder.getChildFile ("bad.cvn"), bytes), 3);
        return juce::String (ok ? "read" : "refused") + ": " + joined (s.notifier.texts);
    }

    juce::String configRead (Sandbox& s, const std::string& bytes)
    {
        const auto config = s.controller.getConfigFile();
        writeFile (config, bytes);
        s.controller.loadConfig();
        // The size comparison shows that the whole input was kept under the new extension; a
        // missing file has size 0 and cannot match. Parsing the original path afterwards shows
        // whether a default configuration has taken its place.
        const auto aside = config.withFileExtension (".cfg.bad");
        const auto fresh = XmlInput::parseFile (config, XmlInput::Kind::configuration);
        return juce::String (aside.getSize() == (juce::int64) bytes.size() ? "kept aside" : "not kept")
               + (fresh != nullptr && fresh->hasTagName ("Duzude") ? ", defaults written" : ", no defaults");
    }

    juce::String accountRead (Sandbox& s, const std::string& bytes)
    {
        // The store is one shared object, so its file is overwritten before each openXfgs call,
        // and TearDown deletes the instance to keep the account state out of later tests.
        auto& store = *UserStore::getInstance();
        writeFile (store.getStoreFile(), bytes);
        const auto result = store.openXfgs();
        const auto aside = store.getStoreFile().withFileExtension (".xfg.bad");
        return "openXfgs " + juce::String (result) + (aside.getSize() == (juce::int64) bytes.size() ? ", kept aside" : "");
    }

    juce::String webReply (Sandbox& s, const std::string& bytes)
    {
        writeFile (s.webRoot.getChildFile ("reply.xml"), bytes);
        return WebRequest (s.web.getBaseUrl() + "reply.xml").readXml() == nullptr ? "no document" : "a document";
    }

    juce::String packageRead (Sandbox& s, const juce::MemoryBlock& package)
    {
        const auto file = s.folder.getChildFile ("Bad Cab.vkcab");
        file.getParentDirectory().createDirectory();
        file.replaceWithData (package.getData(), package.getSize());
        StoreCatalogue::PackageFailure failure;
        const bool read = StoreCatalogue::readPackage (file, failure) != nullptr;
        return (read ? "read, failure " : "refused, failure ") + juce::String ((int) failure);
    }

    juce::String impulseRead (Sandbox& s, const char* name, const std::string& bytes)
    {
        // The reader gets the bare pointer without a length, so the buffer must be large enough
        // for whatever it may write.
        std::vector<float> buffer (16384);
        return MainTraitement::readImpulseAudioFile (writeFile (s.folder.getChildFile (name), bytes), buffer.data(), 96000)
                   .getErrorMessage();
    }

    /** The day the backup rows run on. */
    juce::Time backupDay() { return juce::Time (2026, 2, 1, 12, 0); }

    juce::File backupsFolder (Sandbox& s)
    {
        return s.controller.getMakerFolder().getChildFile ("Presets/Backup");
    }

    /** Where the day's backup of a unit with this serial goes, from the data folder. */
    juce::String backupFolderFor (Sandbox& s, const char* serial)
    {
        s.alsoWritten.add (backupsFolder (s));
        s.controller.setSerial (serial);
        // The serial becomes a single folder name: "~/x" turns into "__x" and "../../x" into
        // ".._.._x", with the tilde and the separators replaced but the dots kept, while ".." and
        // an empty serial become "_". Taken relative to the maker folder, the result does not
        // depend on where the test folder lies and would show a step out of Presets/Backup.
        const auto folder = s.controller.getPresetBackupFolder();
        return folder.getRelativePathFrom (s.controller.getMakerFolder()) + (folder.isDirectory() ? " made" : " not made");
    }

    const OutsideCase outsideCases[] = {
        { "FirmwareFolderWithNonUtf8Name", [] (Sandbox& s)
          {
              // Version 3.9 would win over 3.5 if its pair were counted; the odd name must be
              // passed over without stopping the search.
              s.writeRawName ("Corvane\xE0_KR404_v3_9.kfa", "a");
              s.writeRawName ("Corvane\xE0_KR404_v3_9.kfb", "b");
              writeFile (s.folder.getChildFile ("Corvane_KR404_v3_5.kfa"), "a");
              writeFile (s.folder.getChildFile ("Corvane_KR404_v3_5.kfb"), "b");
              const auto newest = FirmwarePackages::findNewest (s.folder, 1, {});
              return "newest " + juce::String (newest ? newest->minor : -1) + "; " + joined (s.log.lines());
          },
          "newest 5; Skipped a name that is not UTF-8" },
        { "UserImpulseFolderWithNonUtf8Name", [] (Sandbox& s)
          {
              s.writeRawName ("Corvane\xE0_KR404_v3_.wav", "x");
              writeFile (s.folder.getChildFile ("kept.wav"), "x");
              s.controller.mUserImpulseFolder = s.folder;
              // The scan takes its folder from the member set above, so that has to come first.
              // The name at index 0 and the count of 1 show that the skipped file leaves no gap in
              // the list.
              s.controller.scanUserImpulseFolder();
              return s.controller.mUserImpulseNames[0] + " of " + juce::String (s.controller.mUserImpulseNameCount) + "; "
                     + joined (s.log.lines());
          },
          "kept.wav of 1; Skipped a name that is not UTF-8" },
        { "CabinetFolderWithNonUtf8Name", [] (Sandbox& s)
          {
              s.writeRawName ("Corvane\xE0_KR404_v3_.vkcab", "x");
              const auto found = ComputerCabinets::scanFolder (s.folder).size();
              return juce::String (found) + " cabinets; " + joined (s.log.lines());
          },
          "0 cabinets; Skipped a name that is not UTF-8" },
        { "BackupStagingWithNonUtf8Name", [] (Sandbox& s)
          {
              // A name the listing leaves out keeps the day's unfinished backup from going:
              // the new backup is refused rather than started over it.
              s.alsoWritten.add (backupsFolder (s));
              s.controller.setSerial ("U1");
              s.controller.mProductType = 3;
              // This is the unfinished folder of the fixed day for serial U1. A file already lying
              // in it makes the save try to clear the folder first, which is the step under test.
              const auto staging = backupsFolder (s).getChildFile ("U1/.partial/2026-3-1");
              s.writeRawName (staging, "0 \xE0" + std::string (220, 'A') + ".cvn", "x");
              s.controller.saveDevicePresetsToBackup();
              const bool failed = s.controller.mBackupState.load() == (int) PresetBackupJob::State::failed;
              return juce::String (failed ? "failed" : "not failed")
                     + (s.log.contains ("Skipped a name that is not UTF-8 in " + staging.getFullPathName()) ? ", name logged" : "")
                     + (s.log.contains ("Cannot remove the preset backup folder " + staging.getFullPathName()) ? ", not removed" : "");
          },
          "failed, name logged, not removed" },
        { "SerialOfTheHomeFolder", [] (Sandbox& s) { return backupFolderFor (s, "~"); }, "Presets/Backup/_/2026-3-1 made" },
        { "SerialOfAUsersHome", [] (Sandbox& s) { return backupFolderFor (s, "~nosuchuser"); }, "Presets/Backup/_nosuchuser/2026-3-1 made" },
        { "SerialOfAFolderBelowHome", [] (Sandbox& s) { return backupFolderFor (s, "~/x"); }, "Presets/Backup/__x/2026-3-1 made" },
        { "SerialOfTheParentFolder", [] (Sandbox& s) { return backupFolderFor (s, ".."); }, "Presets/Backup/_/2026-3-1 made" },
        { "SerialClimbingOut", [] (Sandbox& s) { return backupFolderFor (s, "../../x"); }, "Presets/Backup/.._.._x/2026-3-1 made" },
        { "SerialOfAnAbsolutePath", [] (Sandbox& s) { return backupFolderFor (s, "/tmp"); }, "Presets/Backup/_tmp/2026-3-1 made" },
        { "EmptySerial", [] (Sandbox& s) { return backupFolderFor (s, ""); }, "Presets/Backup/_/2026-3-1 made" },
        { "PresetWithInstructionInside", [] (Sandbox& s) { return presetRead (s, instructionInside); }, "readFile 2" },
        { "PresetWithBrokenUtf8", [] (Sandbox& s) { return presetRead (s, brokenUtf8); }, "readFile 2" },
        { "TwoInstancePresetWithInstructionInside", [] (Sandbox& s) { return twoInstanceRead (s, instructionInside); },
          "refused: Cannot read file: " },
        { "ConfigurationWithInstructionInside", [] (Sandbox& s) { return configRead (s, instructionInside); },
          "kept aside, defaults written" },
        { "ConfigurationWithBrokenUtf8", [] (Sandbox& s) { return configRead (s, brokenUtf8); },
          "kept aside, defaults written" },
        { "AccountFileWithInstructionInside", [] (Sandbox& s) { return accountRead (s, "<UsersInfo><?p?>x</UsersInfo>"); },
          "openXfgs 3, kept aside" },
        { "AccountFileWithBrokenUtf8", [] (Sandbox& s) { return accountRead (s, "<UsersInfo a=\"\xC3\">\xF0</UsersInfo>"); },
          "openXfgs 3, kept aside" },
        { "AccountPasswordNotUtf8", [] (Sandbox&)
          {
              // One lone lead byte once unscrambled (the key's first byte is 'q').
              const auto scrambled = juce::String::toHexString ((int) (0xF4 ^ 'q'));
              // 0xF4 ^ 0x71 is 0x85, so the scrambled text is "85" and unscrambling gives 0xF4
              // back, which is no complete character. The brackets make the empty password a text
              // that can be matched, since an empty expected text would be found in any result.
              return "[" + UserStore::unscramblePassword (scrambled) + "]";
          },
          "[]" },
        { "WebReplyWithInstructionInside", [] (Sandbox& s) { return webReply (s, instructionInside); }, "no document" },
        { "WebReplyWithInstructionInAnEntity", [] (Sandbox& s) { return webReply (s, instructionInAnEntity); }, "no document" },
        { "WebReplyWithBrokenUtf8", [] (Sandbox& s) { return webReply (s, brokenUtf8); }, "no document" },
        { "CabinetPackageWithInstructionInside", [] (Sandbox& s)
          {
              CabinetPackage::ParseStatus status;
              const auto package = compressText ("<CabInfo Version=\"2\"><?p?>x</CabInfo>");
              // The status tells a document without a root from other reasons for a refusal, which
              // the null result alone would not.
              const bool read = CabinetPackage::parse (package.getData(), package.getSize(), status) != nullptr;
              return juce::String (read ? "read" : "refused") + (status == CabinetPackage::ParseStatus::noRoot ? ", no root" : "");
          },
          "refused, no root" },
        { "StorePackageInflatingPastItsLimit", [] (Sandbox& s) { return packageRead (s, packageInflatingPastItsLimit()); },
          "refused, failure 3" },
        { "AiffWithSampleSizeZero", [] (Sandbox& s) { return impulseRead (s, "zero.aif", aiffWithSampleSizeZero()); },
          "\"zero.aif\" cannot become a user impulse: unsupported (no reader accepts it)" },
        { "WavWithThousandsOfChannels", [] (Sandbox& s)
          {
              juce::MemoryBlock image;
              const auto file = writeFile (s.folder.getChildFile ("wide.wav"), wavWithThousandsOfChannels());
              return s.controller.buildUserImpulseImage (ProductFamily::kr404, file, "WIDE", image).getErrorMessage();
          },
          "\"wide.wav\" cannot become a user impulse: unsupported (no reader accepts it)" },
        { "StoreNameFromTheHomeFolder", [] (Sandbox& s)
          {
              juce::XmlElement product ("product");
              product.setAttribute ("name", "~escape");
              product.setAttribute ("onSale", "1");
              juce::Array<CabinetRecord> records;
              VendoryItemArray items;
              const bool read = StoreCatalogue::readProduct (product, 0.0f, records, items);
              // Two checks of one name: the catalogue refuses the product and logs it, and
              // fileInFolder asked directly gives an empty File, so the name does not become a
              // path below home.
              return juce::String (read ? "read; " : "refused; ") + joined (s.log.lines())
                     + (UrlEncoding::fileInFolder (s.folder, "~escape") == juce::File() ? "; no file" : "; a file");
          },
          "refused; Err 611 unsafe cabinet name [~escape]; no file" },
    };

    class OutsideInputTest : public ControllerFixture
    {
    protected:
        void TearDown() override
        {
            // The clock is set outside the fixture, so without this later tests could still run on
            // the fixed day. The server and the user store are let go before the base class's own
            // TearDown.
            setPresetBackupClock (nullptr);
            web.stop();
            UserStore::deleteInstance();
            ControllerFixture::TearDown();
        }

        StandInServer web;
    };
}

TEST_F (OutsideInputTest, EveryInputIsRefusedInTimeAndNothingLeavesItsFolder)
{
    // A home folder of the test's own: a name taken for a path from home lands here, in view.
    const HomeFolder home (dataDir.getFolder().getChildFile ("home"));
    // juce::Time counts months from 0, so month 2 of the fixed day is March and the backup folders
    // are named 2026-3-1.
    setPresetBackupClock (backupDay);
    auto& controller = buildController();
    const auto webRoot = dataDir.getFolder().getChildFile ("web");
    ASSERT_TRUE (webRoot.createDirectory());
    ASSERT_TRUE (web.start (webRoot));

    int index = 0;

    for (const auto& c : outsideCases)
    {
        SCOPED_TRACE (c.label);
        const auto folder = dataDir.getFolder().getChildFile ("case" + juce::String (index++));
        ASSERT_TRUE (folder.createDirectory());
        // Taken after the case's folder is made and just before the run, so that only paths added
        // from here on count as new.
        const auto before = pathsBelowEveryFolderInView (dataDir.getFolder());

        LogCapture log;
        RecordingNotifier notifier;
        Sandbox sandbox { folder, controller, web, webRoot, log, notifier };
        // Run under a time bound because a parser caught in the document would otherwise hold up
        // the whole test program.
        const auto refusal = withinBound<juce::String> (c.label, [&] { return c.run (sandbox); });

        EXPECT_TRUE (refusal.contains (c.expected)) << refusal;

        // What the case may write: its folder, the program's own files, the stand-in's replies.
        for (const auto& path : pathsBelowEveryFolderInView (dataDir.getFolder()))
        {
            const juce::File file (path);

            // isAChildOf does not count the folder itself, so a declared folder that is newly made
            // needs the equality as well.
            const bool expected = std::any_of (sandbox.alsoWritten.begin(), sandbox.alsoWritten.end(),
                                               [&] (const juce::File& f) { return file == f || file.isAChildOf (f); });

            if (before.count (path) == 0 && ! file.isAChildOf (folder) && ! file.isAChildOf (dataDir.getProgramFolder())
                && ! file.isAChildOf (webRoot) && ! expected)
                ADD_FAILURE() << "written outside its folder: " << path;
        }
    }
}

TEST_F (OutsideInputTest, OutOfRangeLevelsEndAtTheTablesLimits)
{
    struct LevelCase { const char* text; int stored; };
    // The stored value is the dB level shifted by zeroDbLevel: -3 is stored three below it, and
    // 2.5 two above, since the fraction is dropped. Values beyond the range end at 0 or
    // maxStoredLevel, and "nan" counts as 0 dB. 2147483600 fits a 32-bit int but is just 47 below
    // its limit, so adding a larger offset in int would overflow before a range check could act.
    const LevelCase cases[] = {
        { "1e300", PresetXml::maxStoredLevel },
        { "2147483600", PresetXml::maxStoredLevel },
        { "-1e300", 0 },
        { "nan", OlderPresetFiles::zeroDbLevel },
        { "-3", OlderPresetFiles::zeroDbLevel - 3 },
        { "2.5", OlderPresetFiles::zeroDbLevel + 2 },
    };

    const auto folder = dataDir.getFolder().getChildFile ("levels");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        PresetData preset;
        // 0 means the preset was read, where the refused documents above give 2: a level out of
        // range is brought into it and does not cost the user the whole preset.
        ASSERT_EQ (preset.readFile (writeFile (folder.getChildFile ("level.cvn"), presetWithDbLevel (c.text))), 0);
        // The CVN_LEVEL_OUT_L_DB text set in the XML ends up at index 24 of the values.
        EXPECT_EQ (preset.getValues()[24], c.stored);
    }
}
