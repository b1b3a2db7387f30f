/*
 * Runs one simulated unit behind a Unix stream socket on a single service thread. Each pass polls
 * the sockets, ticks the model, reads bytes into a buffer per connection, cuts whole reports out
 * of them and broadcasts the model's answers. The model, the connections and the listener are
 * shared with callers under lock, while the log and the observer have mutexes of their own that
 * are taken inside it. Private helpers such as listen, closeAll and broadcast take no lock
 * themselves, so their callers must hold it.
 */
#include "SimUnitServer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    // Upper limit on one wait, so a stop or a change made by another thread is noticed within
    // about 10 ms.
    constexpr int pollPeriodMs = 10;
    constexpr int listenBacklog = 8;
    // Reading pauses at this fill level, but one read may overshoot it by up to 4096 bytes,
    // because the level is checked before the read.
    constexpr size_t intakeBytes = 8 * ReportCodec::reportSize;
}

SimUnitServer::SimUnitServer (SimUnitModel::Settings settings, std::string path)
    : socketPath (std::move (path)), model (std::move (settings))
{
}

SimUnitServer::~SimUnitServer()
{
    // The thread uses the members, so it has to be joined before they are destroyed.
    stop();
}

std::string SimUnitServer::getSerial() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return model.getSettings().serial;
}

// Builds a four-byte length, high byte first, followed by key=value lines; 300 bytes of text give
// 00 00 01 2C. The settings are read without locking, so the caller holds the lock.
std::string SimUnitServer::descriptorFrame() const
{
    const auto& s = model.getSettings();
    std::string text = "vid=0483\npid=5710\nmanufacturer=Veldmark Audio Engineering\nproduct=Corvane KR-404\nserial=" + s.serial + "\n";

    if (! s.name.empty())
        text += "string4=" + s.name + "\n";

    const auto length = (uint32_t) text.size();
    std::string frame;
    frame += (char) (length >> 24);
    frame += (char) (length >> 16);
    frame += (char) (length >> 8);
    frame += (char) length;
    return frame + text;
}

bool SimUnitServer::start()
{
    // Listening comes first, so a failure here leaves no thread behind.
    if (! reappear())
        return false;

    // Set before the thread exists, or its loop could see false and end at once.
    running = true;
    lastHeartbeat = std::chrono::steady_clock::now();
    service = std::thread ([this] { serviceLoop(); });
    return true;
}

bool SimUnitServer::reappear()
{
    const std::lock_guard<std::mutex> guard (lock);
    return listen();
}

bool SimUnitServer::listen()
{
    // An open listener counts as success, which makes repeated calls harmless.
    if (listenFd >= 0)
        return true;

    sockaddr_un address {};

    // The address is zero-filled and the path must be shorter than the field, so a terminating
    // zero always remains.
    if (socketPath.size() >= sizeof (address.sun_path))
        return false;

    ::unlink (socketPath.c_str());
    // Never blocks an accept: the service loop accepts under the model's lock, and a listener
    // replaced during its poll can take the old one's descriptor number with nobody waiting.
    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

    if (fd < 0)
        return false;

    address.sun_family = AF_UNIX;
    std::memcpy (address.sun_path, socketPath.c_str(), socketPath.size());

    if (::bind (fd, (sockaddr*) &address, sizeof (address)) != 0 || ::listen (fd, listenBacklog) != 0)
    {
        ::close (fd);
        return false;
    }

    // Stored only once bind and listen have succeeded, so a descriptor of 0 or more means a
    // working listener.
    listenFd = fd;
    return true;
}

void SimUnitServer::stop()
{
    // The exchange lets one caller do the join. The lock is not yet held, because the service loop
    // needs it to finish its pass and holding it here would deadlock.
    if (running.exchange (false) && service.joinable())
        service.join();

    const std::lock_guard<std::mutex> guard (lock);
    closeAll();
}

// Bytes still pending in a connection are lost with it. A second call finds nothing to close and
// does no harm.
void SimUnitServer::closeAll()
{
    for (auto& c : connections)
        ::close (c.fd);

    connections.clear();

    if (listenFd >= 0)
    {
        ::close (listenFd);
        ::unlink (socketPath.c_str());
        listenFd = -1;
    }
}

void SimUnitServer::vanish()
{
    const std::lock_guard<std::mutex> guard (lock);
    closeAll();
}

// Zero or a negative count disarms the fault, since the countdown only runs while it is above
// zero.
void SimUnitServer::vanishAtReport (int n) { vanishCountdown = n; }
void SimUnitServer::setSilent (bool s) { silent = s; }

void SimUnitServer::inject (const ReportCodec::Report& report)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Bypasses the model but not the silent switch: a silent unit drops injected reports too.
    broadcast ({ report });
}

void SimUnitServer::withModel (const std::function<void (SimUnitModel&)>& action)
{
    const std::lock_guard<std::mutex> guard (lock);
    // The mutex is not recursive, so the action must not call server functions that lock, such as
    // getSerial or vanish.
    action (model);
}

std::vector<ReportCodec::Report> SimUnitServer::receivedReports() const
{
    const std::lock_guard<std::mutex> guard (logLock);
    return log;
}

void SimUnitServer::clearLog()
{
    const std::lock_guard<std::mutex> guard (logLock);
    log.clear();
}

// Scans the whole log on each try, so a report logged before the call also satisfies it; clear the
// log first to wait for a new one. The test runs under the log's lock and must not call
// receivedReports or clearLog.
bool SimUnitServer::waitForReport (const std::function<bool (const ReportCodec::Report&)>& test, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    do
    {
        {
            const std::lock_guard<std::mutex> guard (logLock);

            for (const auto& r : log)
                if (test (r))
                    return true;
        }

        // Sleeps outside the log's lock, so the service thread can append meanwhile. The test runs
        // at least once, even with a time-out of 0.
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    while (std::chrono::steady_clock::now() < deadline);

    return false;
}

void SimUnitServer::broadcast (const std::vector<ReportCodec::Report>& reports)
{
    if (silent)
        return;

    // The index moves on only when a connection is kept: after erasing index 1 of three, the
    // former index 2 sits at 1 and is next.
    for (size_t i = 0; i < connections.size();)
    {
        bool ok = true;

        for (const auto& r : reports)
        {
            // A short send would leave the host with half a report, so it ends the connection like
            // an error. MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that
            // could end the process.
            if (::send (connections[i].fd, r.data(), r.size(), MSG_NOSIGNAL) != (ssize_t) r.size())
            {
                ok = false;
                break;
            }
        }

        if (ok)
        {
            ++i;
        }
        else
        {
            ::close (connections[i].fd);
            connections.erase (connections.begin() + (long) i);
        }
    }
}

void SimUnitServer::acceptConnection()
{
    const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);

    if (fd < 0)
        return;

    const auto frame = descriptorFrame();

    // The descriptor goes out before the connection joins the list, so no broadcast can precede
    // it. It is sent even when the unit is silent.
    if (::send (fd, frame.data(), frame.size(), MSG_NOSIGNAL) != (ssize_t) frame.size())
    {
        ::close (fd);
        return;
    }

    connections.push_back ({ fd, {} });
}

// False means the peer has closed or the socket failed, and the caller then closes and erases the
// connection.
bool SimUnitServer::readFrom (size_t index)
{
    uint8_t buffer[4096];
    auto& c = connections[index];
    const auto got = ::recv (c.fd, buffer, sizeof (buffer), MSG_DONTWAIT);

    // EAGAIN and EINTR only mean nothing was read this time; a later pass tries again.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
        return false;

    if (got > 0)
        c.pending.insert (c.pending.end(), buffer, buffer + got);

    return true;
}

// Adds what the kernel still holds unread to what was read but not yet cut into reports, so a
// stalled unit shows both parts.
size_t SimUnitServer::bytesWaiting() const
{
    const std::lock_guard<std::mutex> guard (lock);
    size_t bytes = 0;

    for (const auto& c : connections)
    {
        int unread = 0;

        if (::ioctl (c.fd, FIONREAD, &unread) == 0 && unread > 0)
            bytes += (size_t) unread;

        bytes += c.pending.size();
    }

    return bytes;
}

bool SimUnitServer::hasWholeReport() const
{
    for (const auto& c : connections)
        if (c.pending.size() >= (size_t) ReportCodec::reportSize)
            return true;

    return false;
}

// Takes reports while whole ones are pending and the frame clock allows, with the lock held by the
// caller. Each round serves the first connection that has a whole report, then looks again from
// the start.
void SimUnitServer::takeDueReports()
{
    if (stalledIntake)
        return;

    // One report per frame, as the unit's USB endpoint takes them; with no frame, all at once.
    while (hasWholeReport())
    {
        const int period = framePeriodUs.load();
        const auto now = std::chrono::steady_clock::now();

        if (period > 0 && now < nextFrame)
            return;

        // Frames keep a fixed grid: the next report goes at the first boundary after this one.
        if (period > 0)
        {
            const auto step = std::chrono::microseconds (period);
            // With a 1000 us period, nextFrame at 1000 and now at 3500, this gives 2000 and the
            // correction below adds two steps, giving 4000. Missed frames are skipped, not made up
            // in a burst.
            nextFrame += step;

            if (nextFrame <= now)
                nextFrame += step * ((now - nextFrame) / step + 1);
        }

        for (size_t index = 0; index < connections.size(); ++index)
        {
            auto& c = connections[index];

            if (c.pending.size() < (size_t) ReportCodec::reportSize)
                continue;

            ReportCodec::Report report {};
            std::copy_n (c.pending.begin(), ReportCodec::reportSize, report.begin());
            c.pending.erase (c.pending.begin(), c.pending.begin() + ReportCodec::reportSize);

            {
                const std::lock_guard<std::mutex> guard (observerLock);

                // Runs with the server's lock held and before the report is logged, so an observer
                // must not call functions that take that lock.
                if (reportObserver)
                    reportObserver (report);
            }

            {
                const std::lock_guard<std::mutex> guard (logLock);
                log.push_back (report);
            }

            // A countdown of 1 fires on this report, which is logged but never reaches the model.
            if (vanishCountdown.load() > 0 && --vanishCountdown == 0)
            {
                closeAll();
                return;
            }

            // Acknowledgements still reach the model and do not use up the count. The break leaves
            // only the inner loop, so the next pending report follows.
            if (! ReportCodec::isAcknowledgement (report) && ignoredRequests.load() > 0)
            {
                --ignoredRequests;
                break;
            }

            broadcast (model.handle (report));
            // Comes after the broadcast, so the answer is sent before a fault closes anything.
            // Both calls can erase connections, which leaves c and index unusable, hence the
            // break.
            applyModelFaults();
            break;
        }
    }
}

// Carries out the flags the model raised while handling a report. Each is cleared as it is acted
// on, so it takes effect once.
void SimUnitServer::applyModelFaults()
{
    if (model.silenceRequested)
    {
        model.silenceRequested = false;
        silent = true;
    }

    if (model.vanishRequested)
    {
        model.vanishRequested = false;
        closeAll();
    }

    // The reports already sent stay readable: the host reads them, then finds the unit gone.
    if (model.restartRequested)
    {
        model.restartRequested = false;
        closeAll();
        listen();
    }
}

void SimUnitServer::serviceLoop()
{
    pthread_setname_np (pthread_self(), "simunit");
    ::prctl (PR_SET_TIMERSLACK, 1UL); // frame boundaries to the microsecond

    while (running)
    {
        // The descriptors are copied under the lock and polled without it, so callers can use the
        // server during the wait.
        std::vector<pollfd> fds;

        {
            const std::lock_guard<std::mutex> guard (lock);

            if (listenFd >= 0)
                fds.push_back ({ listenFd, POLLIN, 0 });

            // A full intake stops reading, so the host's writes wait for the unit as on USB.
            for (const auto& c : connections)
                fds.push_back ({ c.fd, (short) (c.pending.size() < intakeBytes ? POLLIN : 0), 0 });
        }

        if (fds.empty())
        {
            // With no listener and no connection there is nothing to poll, and the model is not
            // ticked either.
            std::this_thread::sleep_for (std::chrono::milliseconds (pollPeriodMs));
            continue;
        }

        // Wake for the next frame when reports wait, and for the model's next deadline.
        auto wakeAt = std::chrono::steady_clock::now() + std::chrono::milliseconds (pollPeriodMs);

        {
            const std::lock_guard<std::mutex> guard (lock);

            if (const auto deadline = model.nextDeadline())
                wakeAt = std::min (wakeAt, *deadline);

            // A stalled unit leaves the frame out, or a nextFrame already past would make each
            // wait zero and spin the loop.
            if (hasWholeReport() && ! stalledIntake)
                wakeAt = std::min (wakeAt, nextFrame);
        }

        // A deadline already past is clamped to 0, since ppoll rejects negative times. Nanoseconds
        // keep short frames exact where poll would round to milliseconds.
        const auto wait = std::max<long long> (0, std::chrono::duration_cast<std::chrono::nanoseconds> (wakeAt - std::chrono::steady_clock::now()).count());
        const timespec timeout { (time_t) (wait / 1000000000), (long) (wait % 1000000000) };
        ::ppoll (fds.data(), fds.size(), &timeout, nullptr);

        const std::lock_guard<std::mutex> guard (lock);
        broadcast (model.tick (std::chrono::steady_clock::now()));

        for (const auto& p : fds)
        {
            // POLLHUP and POLLERR are reported even when no event was asked for, so a connection
            // with a full intake is still noticed when it closes.
            if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;

            if (p.fd == listenFd)
            {
                acceptConnection();
                continue;
            }

            // Looked up by descriptor, because the list may have changed during the poll and
            // positions no longer match.
            for (size_t i = 0; i < connections.size(); ++i)
            {
                if (connections[i].fd != p.fd)
                    continue;

                if (! readFrom (i) && i < connections.size() && connections[i].fd == p.fd)
                {
                    ::close (p.fd);
                    connections.erase (connections.begin() + (long) i);
                }

                break;
            }
        }

        takeDueReports();
        const auto now = std::chrono::steady_clock::now();

        if (! connections.empty() && now - lastHeartbeat >= std::chrono::milliseconds (heartbeatPeriodMs.load()))
        {
            // Moves on even while silent, so the heartbeat keeps its period when the unit speaks
            // again.
            lastHeartbeat = now;

            if (! silent)
                broadcast ({ model.heartbeat() });
        }

        sendMovingMeters (now);
    }
}
