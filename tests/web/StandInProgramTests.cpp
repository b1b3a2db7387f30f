// The stand-in as a user starts it: it serves what it is given and writes nothing into it.
#include <gtest/gtest.h>

#include "files/CabinetPackage.h"
#include "support/TestDataDir.h"
#include "web/WebRequest.h"
#include "WebStandIn.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
    /** Every file under the folder with its contents, for a before-and-after comparison. */
    juce::StringPairArray snapshot (const juce::File& folder)
    {
        juce::StringPairArray files;

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
        {
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            files.set (file.getRelativePathFrom (folder), bytes.toBase64Encoding());
        }

        return files;
    }
}

TEST (StandInProgram, ServesACopyAndLeavesItsRootAsItWas)
{
    TestDataDir dataDir;
    const auto root = dataDir.getFolder().getChildFile ("web");
    ASSERT_TRUE (TestDataDir::fixture ("web").copyDirectoryTo (root));
    ASSERT_TRUE (TestDataDir::fixture ("keys").copyDirectoryTo (dataDir.getFolder().getChildFile ("keys")));
    const auto before = snapshot (root);
    const auto cabinets = dataDir.getFolder().getChildFile ("Cabinets");
    const auto output = dataDir.getFolder().getChildFile ("out.txt");

    // The options that write: a catalogue of its own and a preview package.
    const std::string program = CORVANE_WEBSTANDIN_PATH;
    const auto rootArg = root.getFullPathName().toStdString();
    const auto catalogueArg = cabinets.getFullPathName().toStdString() + "=One Cab,Two Cab";
    const char* argv[] = { program.c_str(), "--root", rootArg.c_str(), "--catalogue", catalogueArg.c_str(),
                           "--preview", "Three Cab", nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, output.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ (posix_spawn (&pid, program.c_str(), &actions, nullptr, const_cast<char**> (argv), environ), 0);
    posix_spawn_file_actions_destroy (&actions);

    juce::String base;

    for (int i = 0; i < 500 && ! base.startsWith ("http://"); ++i)
    {
        juce::Thread::sleep (20);
        base = output.loadFileAsString().upToFirstOccurrenceOf ("\n", false, false).trim();
    }

    ASSERT_TRUE (base.startsWith ("http://")) << output.loadFileAsString();

    // It serves the catalogue it was told, and the cabinets' information beside it.
    const auto list = WebRequest (base + "modules/riDodudare/api.php?device=remote&opt=gpi").readText();
    EXPECT_TRUE (list.contains ("discount")) << list;
    juce::MemoryBlock info;
    EXPECT_TRUE (juce::URL (base + "veldmark_data/cabinets_info/One%20Cab.infocab").readEntireBinaryStream (info));
    EXPECT_TRUE (cabinets.getChildFile ("One Cab.vkcab").existsAsFile());

    // The information as the service serves it, with its pictures: a program whose cabinet
    // folder is another one keeps it as a package with the pictures beside it.
    const auto fetched = dataDir.getFolder().getChildFile ("Fetched").getChildFile ("One Cab.infocab");
    ASSERT_TRUE (fetched.getParentDirectory().createDirectory());
    ASSERT_TRUE (fetched.replaceWithData (info.getData(), info.getSize()));
    bool checksumResult = false;
    EXPECT_TRUE (unpackCabinetPackage (fetched, true, checksumResult, {}));
    EXPECT_TRUE (fetched.withFileExtension (".vkcab").existsAsFile());
    EXPECT_FALSE (fetched.exists());

    for (const char letter : { 'C', 'T' })
        EXPECT_TRUE (CabinetPackage::getPictureFile (fetched.getParentDirectory(), "One Cab", letter).existsAsFile()) << letter;

    ::kill (pid, SIGTERM);
    int status = 0;
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);

    // The folder it was given is as it was.
    const auto after = snapshot (root);
    EXPECT_EQ (after.getAllKeys(), before.getAllKeys());
    EXPECT_EQ (after.getAllValues(), before.getAllValues());
}

TEST (StandInProgram, APortInUseIsRefusedNotShared)
{
    const auto root = TestDataDir::fixture ("web");
    const auto key = TestDataDir::fixture ("keys/store-test-private.der");
    WebStandIn first (root, key);
    ASSERT_TRUE (first.start());

    // Shared, each would answer some of the program's requests.
    WebStandIn second (root, key);
    EXPECT_FALSE (second.start (first.getPort()));
}
