/*
 * A non-blocking pipe joins wake(), which writes a byte, to the message loop, whose callback reads
 * it away.
 */
#include "app/QuitWaker.h"

#include <fcntl.h>
#include <unistd.h>

QuitWaker::QuitWaker()
{
    int ends[2] = { -1, -1 };

    if (::pipe2 (ends, O_NONBLOCK | O_CLOEXEC) != 0)
        return;

    readEnd = ends[0];
    writeEnd = ends[1];

    juce::LinuxEventLoop::registerFdCallback (readEnd, [] (int fd)
    {
        char bytes[64];

        // Drained until read() returns -1 on the empty pipe; bytes left behind would keep the
        // descriptor readable and the loop dispatching.
        while (::read (fd, bytes, sizeof (bytes)) > 0)
        {
        }
    });
}

QuitWaker::~QuitWaker()
{
    if (readEnd >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (readEnd);
        ::close (readEnd);
        ::close (writeEnd);
    }
}

void QuitWaker::wake()
{
    if (writeEnd < 0)
        return;

    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (writeEnd, &byte, 1);
}
