#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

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

