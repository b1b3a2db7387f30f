#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

/** What the process writes to its error output while this lives, kept in a temporary file:
    a debug build of the library reports the assertions it fails there, and nowhere else. */
class StderrCapture
{
public:
    StderrCapture() : file (juce::File::createTempFile ("stderr"))
    {
        std::fflush (stderr);
        saved = ::dup (STDERR_FILENO);
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

        if (saved >= 0 && fd >= 0)
            ::dup2 (fd, STDERR_FILENO);

        if (fd >= 0)
            ::close (fd);
    }

    ~StderrCapture()
    {
        restore();
        file.deleteFile();
    }

    /** Ends the capture; what was written meanwhile. */
    juce::String stop()
    {
        restore();
        return file.loadFileAsString();
    }

private:
    void restore()
    {
        if (saved < 0)
            return;

        std::fflush (stderr);
        ::dup2 (saved, STDERR_FILENO);
        ::close (saved);
        saved = -1;
    }

    juce::File file;
    int saved = -1;

    JUCE_DECLARE_NON_COPYABLE (StderrCapture)
};
