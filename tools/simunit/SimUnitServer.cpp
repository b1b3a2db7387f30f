#include "SimUnitServer.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    constexpr int pollPeriodMs = 10;
    constexpr int listenBacklog = 8;
}

SimUnitServer::SimUnitServer (SimUnitModel::Settings settings, std::string path)
    : socketPath (std::move (path)), model (std::move (settings))
{
}

SimUnitServer::~SimUnitServer()
{
    stop();
}

std::string SimUnitServer::getSerial() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return model.getSettings().serial;
}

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
    if (! reappear())
        return false;

    running = true;
    lastHeartbeat = std::chrono::steady_clock::now();
    service = std::thread ([this] { serviceLoop(); });
    return true;
}

bool SimUnitServer::reappear()
{
    const std::lock_guard<std::mutex> guard (lock);

    if (listenFd >= 0)
        return true;

    sockaddr_un address {};

    if (socketPath.size() >= sizeof (address.sun_path))
        return false;

    ::unlink (socketPath.c_str());
    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (fd < 0)
        return false;

    address.sun_family = AF_UNIX;
    std::memcpy (address.sun_path, socketPath.c_str(), socketPath.size());

    if (::bind (fd, (sockaddr*) &address, sizeof (address)) != 0 || ::listen (fd, listenBacklog) != 0)
    {
        ::close (fd);
        return false;
    }

    listenFd = fd;
    return true;
}

void SimUnitServer::stop()
{
    if (running.exchange (false) && service.joinable())
        service.join();

    const std::lock_guard<std::mutex> guard (lock);
    closeAll();
}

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

void SimUnitServer::vanishAtReport (int n) { vanishCountdown = n; }
void SimUnitServer::setSilent (bool s) { silent = s; }

void SimUnitServer::inject (const ReportCodec::Report& report)
{
    const std::lock_guard<std::mutex> guard (lock);
    broadcast ({ report });
}

void SimUnitServer::withModel (const std::function<void (SimUnitModel&)>& action)
{
    const std::lock_guard<std::mutex> guard (lock);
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

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    while (std::chrono::steady_clock::now() < deadline);

    return false;
}

void SimUnitServer::broadcast (const std::vector<ReportCodec::Report>& reports)
{
    if (silent)
        return;

    for (size_t i = 0; i < connections.size();)
    {
        bool ok = true;

        for (const auto& r : reports)
        {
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

    if (::send (fd, frame.data(), frame.size(), MSG_NOSIGNAL) != (ssize_t) frame.size())
    {
        ::close (fd);
        return;
    }

    connections.push_back ({ fd, {} });
}

bool SimUnitServer::readFrom (size_t index)
{
    uint8_t buffer[4096];
    auto& c = connections[index];
    const auto got = ::recv (c.fd, buffer, sizeof (buffer), MSG_DONTWAIT);

    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
        return false;

    if (got > 0)
        c.pending.insert (c.pending.end(), buffer, buffer + got);

    while (c.pending.size() >= (size_t) ReportCodec::reportSize)
    {
        ReportCodec::Report report {};
        std::copy_n (c.pending.begin(), ReportCodec::reportSize, report.begin());
        c.pending.erase (c.pending.begin(), c.pending.begin() + ReportCodec::reportSize);

        if (reportObserver)
            reportObserver (report);

        {
            const std::lock_guard<std::mutex> guard (logLock);
            log.push_back (report);
        }

        if (vanishCountdown.load() > 0 && --vanishCountdown == 0)
        {
            closeAll();
            return true;
        }

        broadcast (model.handle (report));

        if (index >= connections.size())
            return true;
    }

    return true;
}

void SimUnitServer::serviceLoop()
{
    pthread_setname_np (pthread_self(), "simunit");

    while (running)
    {
        std::vector<pollfd> fds;

        {
            const std::lock_guard<std::mutex> guard (lock);

            if (listenFd >= 0)
                fds.push_back ({ listenFd, POLLIN, 0 });

            for (const auto& c : connections)
                fds.push_back ({ c.fd, POLLIN, 0 });
        }

        if (fds.empty())
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (pollPeriodMs));
            continue;
        }

        ::poll (fds.data(), fds.size(), pollPeriodMs);

        const std::lock_guard<std::mutex> guard (lock);

        for (const auto& p : fds)
        {
            if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;

            if (p.fd == listenFd)
            {
                acceptConnection();
                continue;
            }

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

        const auto now = std::chrono::steady_clock::now();

        if (! connections.empty() && now - lastHeartbeat >= std::chrono::milliseconds (heartbeatPeriodMs.load()))
        {
            lastHeartbeat = now;

            if (! silent)
                broadcast ({ model.heartbeat() });
        }

        sendMovingMeters (now);
    }
}
