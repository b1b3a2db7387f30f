#pragma once

#include <juce_core/juce_core.h>

#include "support/TestTimeScale.h"

#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

/** The program started as its own process, its error output kept in a file. */
class ProgramProcess
{
public:
    /** The program gets this process's environment, with each "NAME=value" of the list in
        place of the variable of that name. */
    explicit ProgramProcess (const juce::File& errorFile, const juce::StringArray& variables = {})
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errorFile.getFullPathName().toRawUTF8(),
                                          O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

        const std::string path = CORVANE_PROGRAM_PATH;
        char* argv[] = { const_cast<char*> (path.c_str()), nullptr };
        std::vector<std::string> texts;

        for (char** variable = environ; *variable != nullptr; ++variable)
        {
            const auto name = juce::String (*variable).upToFirstOccurrenceOf ("=", true, false);

            if (std::none_of (variables.begin(), variables.end(), [&] (const juce::String& v) { return v.startsWith (name); }))
                texts.push_back (*variable);
        }

        for (const auto& variable : variables)
            texts.push_back (variable.toStdString());

        std::vector<char*> environment;

        for (auto& text : texts)
            environment.push_back (text.data());

        environment.push_back (nullptr);
        started = posix_spawn (&pid, path.c_str(), &actions, nullptr, argv, environment.data()) == 0;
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

        while (! hasEnded() && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (20);

        return status;
    }

    void signal (int sig) { ::kill (pid, sig); }

    /** True while the process has not ended. */
    bool isRunning() { return started && ! hasEnded(); }

    bool started = false;
    bool exited = false;
    pid_t pid = 0;

private:
    bool hasEnded()
    {
        if (int raw = 0; started && ! exited && ::waitpid (pid, &raw, WNOHANG) == pid)
        {
            exited = true;
            status = WIFEXITED (raw) ? WEXITSTATUS (raw) : 128 + WTERMSIG (raw);
        }

        return exited;
    }

    std::optional<int> status;
};

/** What a tool printed, run to its end; empty when it cannot start. */
inline juce::String runTool (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    return process.start (arguments) ? process.readAllProcessOutput() : juce::String();
}

/** Looks at condition every 50 ms until it holds (true) or the time, grown on slow builds, ends. */
template <typename Condition>
bool waitUntil (int timeoutMs, Condition&& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) TestTimeScale::ms (timeoutMs);

    while (juce::Time::getMillisecondCounter() < end)
    {
        if (condition())
            return true;

        juce::Thread::sleep (50);
    }

    return false;
}
