#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "support/TestDataDir.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
    const juce::String windowTitle ("Corvane Duzude KR404");

    /** The program started as its own process, its error output kept in a file. */
    class ProgramProcess
    {
    public:
        explicit ProgramProcess (const juce::File& errorFile)
        {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errorFile.getFullPathName().toRawUTF8(),
                                              O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

            const std::string path = CORVANE_PROGRAM_PATH;
            char* argv[] = { const_cast<char*> (path.c_str()), nullptr };
            started = posix_spawn (&pid, path.c_str(), &actions, nullptr, argv, environ) == 0;
            posix_spawn_file_actions_destroy (&actions);
        }

        ~ProgramProcess()
        {
            if (started && ! exited)
            {
                ::kill (pid, SIGKILL);
                waitForExit (5000);
            }
        }

        /** The exit status, or nothing when the process is still running after the wait. */
        std::optional<int> waitForExit (int timeoutMs)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (juce::Time::getMillisecondCounter() < end)
            {
                int status = 0;

                if (::waitpid (pid, &status, WNOHANG) == pid)
                {
                    exited = true;
                    return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
                }

                juce::Thread::sleep (20);
            }

            return std::nullopt;
        }

        void signal (int sig) { ::kill (pid, sig); }

        bool started = false;
        bool exited = false;
        pid_t pid = 0;
    };

    int countWindowsTitled (const juce::String& title)
    {
        juce::ChildProcess xwininfo;

        if (! xwininfo.start ("xwininfo -root -tree"))
            return -1;

        int count = 0;

        for (const auto& line : juce::StringArray::fromLines (xwininfo.readAllProcessOutput()))
            if (line.contains ("\"" + title + "\""))
                ++count;

        return count;
    }

    bool waitForWindowCount (int expected, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (juce::Time::getMillisecondCounter() < end)
        {
            if (countWindowsTitled (windowTitle) == expected)
                return true;

            juce::Thread::sleep (50);
        }

        return false;
    }
}

TEST (ProgramProcess, StartsOnceWritesItsFilesAndQuitsCleanlyOnSigterm)
{
    TestDataDir dataDir;
    const auto home = dataDir.getFolder().getChildFile ("home");
    home.createDirectory();
    const juce::String previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    const auto errors = dataDir.getFolder().getChildFile ("first-stderr.txt");
    ProgramProcess first (errors);
    ASSERT_TRUE (first.started);
    ASSERT_TRUE (waitForWindowCount (1, 15000)) << errors.loadFileAsString();

    const auto programFolder = dataDir.getProgramFolder();
    EXPECT_TRUE (programFolder.getChildFile ("RemoteKR404.cfg").existsAsFile());
    EXPECT_TRUE (programFolder.getChildFile ("RemoteKR404LogFile.txt").existsAsFile());

    // A second start finds the first and leaves without a window of its own.
    ProgramProcess second (dataDir.getFolder().getChildFile ("second-stderr.txt"));
    ASSERT_TRUE (second.started);
    EXPECT_TRUE (second.waitForExit (15000).has_value());
    EXPECT_EQ (countWindowsTitled (windowTitle), 1);

    // The configuration is saved on the way out: remove it and expect it back.
    programFolder.getChildFile ("RemoteKR404.cfg").deleteFile();
    first.signal (SIGTERM);
    const auto status = first.waitForExit (15000);
    ASSERT_TRUE (status.has_value());
    EXPECT_EQ (*status, 0);
    EXPECT_TRUE (programFolder.getChildFile ("RemoteKR404.cfg").existsAsFile());

    const auto errorText = errors.loadFileAsString();
    EXPECT_FALSE (errorText.contains ("Leaked objects")) << errorText;
    EXPECT_FALSE (errorText.contains ("JUCE Assertion")) << errorText;

    ::setenv ("HOME", previousHome.toRawUTF8(), 1);
}
