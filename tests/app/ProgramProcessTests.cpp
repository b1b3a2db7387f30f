#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "ProgramProcess.h"
#include "support/TestDataDir.h"

#include <csignal>

namespace
{
    const juce::String windowTitle ("Corvane Duzude KR404");

    int countWindowsTitled (const juce::String& title)
    {
        juce::ChildProcess xwininfo;

        if (! xwininfo.start ("xwininfo -root -tree"))
            return -1;

        const auto listing = xwininfo.readAllProcessOutput();

        // A window that goes away while the tree is walked stops the listing half way.
        if (xwininfo.getExitCode() != 0)
            return -1;

        int count = 0;

        for (const auto& line : juce::StringArray::fromLines (listing))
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
    EXPECT_TRUE (waitForWindowCount (1, 5000));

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
