// A named pipe where the program reads a file: each place that reads one refuses it (or leaves
// it out of its listing) at once, says why in the log, and goes on. A reader that opened the
// pipe as a file would wait for a writer for good: each read runs on a thread of its own, and
// one still waiting after the bound is freed (the pipe opened for writing and closed) and fails
// its case, rather than the test hanging.
#include "support/ControllerFixture.h"
#include "support/LogCapture.h"
#include "support/RecordingNotifier.h"
#include "support/TestTimeScale.h"

#include "device/FirmwarePackages.h"
#include "device/ProductType.h"
#include "device/UserStore.h"
#include "files/CabinetTestSupport.h"
#include "files/ComputerCabinets.h"
#include "files/PresetFileCheck.h"
#include "files/TwoInstancePreset.h"
#include "files/XmlInput.h"
#include "web/DownloadUpdateThread.h"
#include "web/StoreCatalogue.h"
#include "web/WebAddresses.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace CabinetTestFiles;

namespace
{
    // Far longer than a refusal takes, so that a slow machine isn't mistaken for a waiting read.
    // It is scaled by TestTimeScale before use.
    constexpr int readBoundMs = 10000;

    // lstat looks at the entry itself without opening it, so the check can't block on the pipe. A
    // missing file counts as no pipe.
    bool isPipe (const juce::File& file)
    {
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
    }

    /** What the program made of the pipe, or nothing when the read waited on it past the bound. */
    std::optional<juce::String> readWithinBound (const juce::File& pipe, const std::function<juce::String()>& read)
    {
        // The task hands the result, or an exception thrown by the read, to the future, while the
        // thread itself can be waited for with a limit.
        std::packaged_task<juce::String()> task (read);
        auto result = task.get_future();
        std::thread reader (std::move (task));
        // Settled before the loop below frees the reader; a read that finishes only thanks to that
        // help still counts as late.
        const bool inTime = result.wait_for (std::chrono::milliseconds (TestTimeScale::ms (readBoundMs)))
                            == std::future_status::ready;

        // A reader waiting in open() for a writer gets one, then the end of the file.
        while (result.wait_for (std::chrono::milliseconds (50)) != std::future_status::ready)
        {
            // With O_NONBLOCK, opening for writing fails at once while nobody has the pipe open
            // for reading, instead of blocking this thread as well. Once a reader waits, the open
            // succeeds and the close gives it the end of the file. The loop repeats this because a
            // reader may open the pipe more than once.
            if (const int fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close (fd);
        }

        reader.join();
        // Taken even when the read was late, so that an exception from the read surfaces here; the
        // late text itself is dropped.
        auto outcome = result.get();
        return inTime ? std::optional<juce::String> (outcome) : std::nullopt;
    }

    /** A cabinet on the computer as the store leaves it: its package, pictures and file. */
    void writeCabinet (const juce::File& folder, const juce::String& name)
    {
        juce::XmlElement root ("Cab");
        root.setAttribute ("Version", 2);
        root.setAttribute ("Size", 6);
        writePackage (folder.getChildFile (name + ".vkcab"), root);

        for (auto letter : { 'T', 'C' })
        {
            const auto picture = CabinetPackage::getPictureFile (folder, name, letter);

            // Leaves the pipe where a case has put it. Writing the picture there would replace or
            // wait on the very thing under test.
            if (! isPipe (picture))
                picture.replaceWithData (fakePng ((uint8_t) letter).getData(), 64);
        }

        // The same care for the cabinet file, which is the pipe in one of the cases.
        if (const auto file = ComputerCabinets::getCabinetFile (folder, name); ! isPipe (file))
        {
            const auto image = fullImage (name);
            file.replaceWithData (image.getData(), image.getSize());
        }
    }

    // One string shows both which cabinets were listed and how many: a pipe listed by mistake
    // would add its name after a comma.
    juce::String namesOf (const juce::Array<CabinetRecord>& records)
    {
        juce::StringArray names;

        for (const auto& record : records)
            names.add (record.name);

        return names.joinIntoString (",");
    }

    // Returns the error text, which is empty on success, so a pipe accepted by mistake cannot
    // match the expected message.
    juce::String impulseImage (MainTraitement& controller, const juce::File& file)
    {
        juce::MemoryBlock image;
        return controller.buildUserImpulseImage (ProductFamily::kr404, file, "PIPE", image).getErrorMessage();
    }

    // One row per reader. The test calls where, makes the pipe, calls beside if there is one, and
    // then runs read on the guarded thread. An empty beside means the pipe stands alone.
    struct Place
    {
        const char* label;
        /** Where the pipe goes. */
        std::function<juce::File (MainTraitement&)> where;
        /** Files beside it, laid once the pipe is there. */
        std::function<void (const juce::File& pipe)> beside;
        /** The program's own reader of that place; what it made of the pipe. */
        std::function<juce::String (MainTraitement&, const juce::File& pipe)> read;
        // Looked for inside the outcome, not compared as a whole, so a message may go on with a
        // path.
        const char* expected;
    };

    juce::File programFile (MainTraitement& c, const char* name) { return c.getProgramFolder().getChildFile (name); }

    const Place places[] = {
        { "Configuration", [] (MainTraitement& c) { return c.getConfigFile(); }, nullptr,
          [] (MainTraitement& c, const juce::File& pipe)
          {
              // Loading must move the pipe to the .cfg.bad name and write a regular file in its
              // place. Parsing that path afterwards proves that the defaults are really there.
              c.loadConfig();
              const auto fresh = XmlInput::parseFile (pipe, XmlInput::Kind::configuration);
              return juce::String (isPipe (pipe.withFileExtension (".cfg.bad")) ? "kept aside" : "not kept")
                     + (fresh != nullptr && fresh->hasTagName ("Duzude") ? ", defaults written" : ", no defaults");
          },
          "kept aside, defaults written" },
        { "LocalConfiguration", [] (MainTraitement& c) { return programFile (c, "RemoteLocalConfig.txt"); }, nullptr,
          [] (MainTraitement&, const juce::File& pipe) { return WebAddresses::readStoreBaseUrl (pipe); },
          WebAddresses::defaultStoreBaseUrl },
        { "AccountFile", [] (MainTraitement& c) { return programFile (c, "Activation Infos.xfg"); }, nullptr,
          [] (MainTraitement&, const juce::File& pipe)
          {
              // The result code is put into the text, so a changed code fails the case even when
              // the pipe was kept aside.
              const auto result = UserStore::getInstance()->openXfgs();
              return "openXfgs " + juce::String (result) + (isPipe (pipe.withFileExtension (".xfg.bad")) ? ", kept aside" : "");
          },
          "openXfgs 3, kept aside" },
        { "PresetLoadedIntoASlot", [] (MainTraitement& c) { return c.mPresetFolder.getChildFile ("Pipe.cvn"); }, nullptr,
          [] (MainTraitement&, const juce::File& pipe)
          {
              // Collects what the user would be told during the load, so the case checks the
              // message as well as the refusal.
              RecordingNotifier notifier;
              const bool loaded = loadPresetFileToSlot (pipe, 3);
              return juce::String (loaded ? "loaded: " : "refused: ") + notifier.texts.joinIntoString ("\n");
          },
          "refused: Cannot read file: " },
        { "PresetOfAnOlderForm", [] (MainTraitement& c) { return c.mPresetFolder.getChildFile ("Pipe.pzr"); }, nullptr,
          [] (MainTraitement&, const juce::File& pipe) { return PresetFileCheck::forSingleInstanceSlot (pipe).getErrorMessage(); },
          "it cannot be read as a preset file" },
        { "CabinetPackage", [] (MainTraitement&) { return gCabinetFolder.getChildFile ("Pipe.vkcab"); },
          [] (const juce::File& pipe) { writeCabinet (pipe.getParentDirectory(), "Blue"); },
          [] (MainTraitement&, const juce::File& pipe) { return namesOf (ComputerCabinets::scanFolder (pipe.getParentDirectory())); },
          "Blue" },
        { "CabinetFileOfAPackage", [] (MainTraitement&) { return gCabinetFolder.getChildFile ("Blue.rmp"); },
          [] (const juce::File& pipe) { writeCabinet (pipe.getParentDirectory(), "Blue"); },
          [] (MainTraitement& c, const juce::File& pipe)
          {
              // The cabinet stays listed, because its package is sound and only its file is the
              // pipe. The size is tested before records[0] is used, so an empty scan gives a
              // readable failure rather than an access past the end.
              const auto records = ComputerCabinets::scanFolder (pipe.getParentDirectory());
              juce::MemoryBlock image;
              return namesOf (records) + (records.size() == 1 && ! isValidImpulseHeader (records[0].header) ? ", no header" : "")
                     + (records.size() == 1 && c.readCabinetFile (records[0], image) ? ", read" : ", not read");
          },
          "Blue, no header, not read" },
        { "CabinetPicture", [] (MainTraitement&) { return gCabinetFolder.getChildFile ("BlueT"); },
          [] (const juce::File& pipe) { writeCabinet (pipe.getParentDirectory(), "Blue"); },
          [] (MainTraitement&, const juce::File& pipe)
          {
              // One unreadable picture must cost only itself: T is empty while C still matches
              // byte for byte.
              const auto records = ComputerCabinets::scanFolder (pipe.getParentDirectory());
              return namesOf (records) + (records.size() == 1 && records[0].pictureT.isEmpty() ? ", no picture T" : "")
                     + (records.size() == 1 && records[0].pictureC == fakePng ('C') ? ", picture C" : "");
          },
          "Blue, no picture T, picture C" },
        { "StoreInformationPackage", [] (MainTraitement&) { return gCabinetFolder.getChildFile ("Store.vkcab"); }, nullptr,
          [] (MainTraitement&, const juce::File& pipe)
          {
              // The failure kind is printed as its number, and the case accepts only 2.
              StoreCatalogue::PackageFailure failure;
              const bool read = StoreCatalogue::readPackage (pipe, failure) != nullptr;
              return (read ? "read, failure " : "refused, failure ") + juce::String ((int) failure);
          },
          "refused, failure 2" },
        { "UserImpulseKur", [] (MainTraitement& c) { return c.mUserImpulseFolder.getChildFile ("pipe.kur"); }, nullptr,
          [] (MainTraitement& c, const juce::File& pipe) { return impulseImage (c, pipe); },
          "\"pipe.kur\" cannot become a user impulse: not a regular file (a named pipe)" },
        { "UserImpulseRecording", [] (MainTraitement& c) { return c.mUserImpulseFolder.getChildFile ("pipe.wav"); }, nullptr,
          [] (MainTraitement& c, const juce::File& pipe) { return impulseImage (c, pipe); },
          "\"pipe.wav\" cannot become a user impulse: not a regular file (a named pipe)" },
        { "UserImpulseFolder", [] (MainTraitement& c) { return c.mUserImpulseFolder.getChildFile ("listed.wav"); },
          [] (const juce::File& pipe) { pipe.getSiblingFile ("kept.wav").replaceWithText ("x"); },
          [] (MainTraitement& c, const juce::File&)
          {
              // The regular kept.wav beside the pipe shows that the scan goes on after refusing an
              // entry; the count of 1 shows that the pipe took no place in the list.
              c.scanUserImpulseFolder();
              return c.mUserImpulseNames[0] + " of " + juce::String (c.mUserImpulseNameCount);
          },
          "kept.wav of 1" },
        { "FirmwarePackage", [] (MainTraitement& c) { return c.mBinariesFolder.getChildFile ("Corvane_Vanta_v3_30.kfu"); }, nullptr,
          [] (MainTraitement& c, const juce::File&)
          {
              // The name looks like a proper package of version 3.30, so only the kind of file can
              // keep it from being the newest.
              const auto newest = FirmwarePackages::findNewest (c.mBinariesFolder, 3, {});
              return newest ? "newest 3." + juce::String (newest->minor) : juce::String ("none");
          },
          "none" },
        { "DownloadedUpdate", [] (MainTraitement& c) { return c.mBinariesFolder.getChildFile ("Corvane_Vanta_v3_31.kfu"); }, nullptr,
          [] (MainTraitement&, const juce::File& pipe)
          {
              int s1 = 0, s2 = 0;
              // A return of 0 means the sums were computed, so the pipe has to give something
              // else.
              return DownloadUpdateThread::computeFileSums (pipe, s1, s2) == 0 ? juce::String ("summed") : juce::String ("not summed");
          },
          "not summed" },
    };

    class PipeInPlaceOfAFile : public ControllerFixture
    {
    protected:
        // The user store and the cabinet list outlive the controller of one test, so both are
        // cleared here before the base class takes its turn.
        void TearDown() override
        {
            UserStore::deleteInstance();
            ComputerCabinets::setList ({});
            ControllerFixture::TearDown();
        }
    };
}

// Runs every place against one controller. Each round makes the pipe, reads it within the bound,
// checks outcome and log, and then clears up for the next.
TEST_F (PipeInPlaceOfAFile, EveryPlaceRefusesItAtOnceWithItsReasonAndALogLine)
{
    auto& controller = buildController();

    for (const auto& place : places)
    {
        SCOPED_TRACE (place.label);
        const auto pipe = place.where (controller);
        // An earlier round may have deleted this folder, so it is made again if needed.
        ASSERT_TRUE (pipe.getParentDirectory().createDirectory());
        // mkfifo fails on a path that already exists. A file that isn't there counts as deleted,
        // so the check also holds for places that start out empty.
        ASSERT_TRUE (pipe.deleteFile()); // the configuration the start wrote
        ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0) << pipe.getFullPathName();

        // Only now, with the pipe in place, can writeCabinet see it and leave it alone.
        if (place.beside != nullptr)
            place.beside (pipe);

        // Starts after the preparations, so the count below covers what the read logged and
        // nothing earlier.
        LogCapture log;
        // Capturing by reference is fine because readWithinBound joins its thread before it
        // returns.
        const auto outcome = readWithinBound (pipe, [&] { return place.read (controller, pipe); });

        // A failure that doesn't end the test, so the clearing up below still runs and the
        // remaining places are checked too.
        if (! outcome.has_value())
            ADD_FAILURE() << "the read waited on the pipe";
        else
            EXPECT_TRUE (outcome->contains (place.expected)) << *outcome;

        // The line names the path where the pipe was found, even if it was then moved aside.
        // Exactly one is wanted: none would hide the reason, and two would mean that the pipe was
        // tried again.
        const auto line = "Skipped " + pipe.getFullPathName() + ": not a regular file (a named pipe)";
        EXPECT_EQ (log.count (line), 1) << log.lines().joinIntoString ("\n");

        // The next case finds the folders as they were: the pipe gone (or the one kept aside),
        // and whatever was laid beside it.
        for (const auto& file : { pipe, pipe.withFileExtension (pipe.getFileExtension() + ".bad") })
            if (isPipe (file))
                ::unlink (file.getFullPathName().toRawUTF8());

        // The program folder is kept, since the same controller goes on using it; other folders go
        // with everything laid beside the pipe.
        if (pipe.getParentDirectory() != controller.getProgramFolder())
            pipe.getParentDirectory().deleteRecursively();
    }
}
