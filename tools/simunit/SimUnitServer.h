#pragma once

#include <array>

#include "SimUnitModel.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/** Plays one simulated unit behind a Unix socket: sends its descriptor on
    every connection, answers host reports through the model, sends a
    heartbeat, logs every report it receives, and injects faults on request. */
class SimUnitServer
{
public:
    SimUnitServer (SimUnitModel::Settings settings, std::string socketPath);
    ~SimUnitServer();

    /** Starts listening; false when the socket cannot be made. */
    bool start();
    void stop();

    const std::string& getSocketPath() const { return socketPath; }
    std::string getSerial() const;

    /** Every report received, in order (acknowledgements included). */
    std::vector<ReportCodec::Report> receivedReports() const;
    void clearLog();

    /** Waits until the log holds a report that satisfies the test; false on time-out. */
    bool waitForReport (const std::function<bool (const ReportCodec::Report&)>& test, int timeoutMs) const;

    /** Runs a function on the model under the server's lock. */
    void withModel (const std::function<void (SimUnitModel&)>& action);

    // Faults
    /** Closes every connection and the socket, as an unplugged unit. */
    void vanish();
    /** Listens again after vanish. */
    bool reappear();
    /** Unplugged and plugged in again in the update mode, as a user holding "PROGRAM"
        at power-up: the same serial, link mode 1. */
    bool restartInUpdateMode();
    /** Vanishes on receiving the n-th report from now (1 = the next one). */
    void vanishAtReport (int n);
    /** Keeps the connection but sends nothing, heartbeat included. */
    void setSilent (bool silent);
    /** Takes the next n requests (acknowledgements aside) without answering them, as a unit
        still starting up; its heartbeat goes on. */
    void ignoreRequests (int n) { ignoredRequests = n; }
    /** Takes no report from the host while set, as a unit whose endpoint has stalled: its
        intake fills, then the host's writes wait in the link. What the unit sends goes on. */
    void setStalled (bool stalled) { stalledIntake = stalled; }
    /** Bytes the host has written that the unit has not taken yet. */
    size_t bytesWaiting() const;
    /** Sends any report as it stands (malformed or out of range ones included). */
    void inject (const ReportCodec::Report& report);

    /** Vanta family: reports levels 0..255 and the clip LEDs, as the unit does while it plays. */
    void reportLevels (int input, int output, bool inputClip, bool outputClip);

    /** KR-404 family: reports the four meters' levels and first LEDs. */
    void reportKRLevels (std::array<int, 4> levels, std::array<bool, 4> firstLeds);

    void setHeartbeatPeriodMs (int periodMs) { heartbeatPeriodMs = periodMs; }

    /** The unit takes one host report per frame of this length (1000 as a USB frame, the
        program's default; 0, the default in-process: at once). */
    void setFramePeriodMicroseconds (int period) { framePeriodUs = period; }

    /** A knob turned on the unit: the model takes the value and the unit reports it unasked. */
    void changeParameterFromUnit (int number, int value);
    /** Meters that move: a status report every period (0: none, the default). */
    void setMeterPeriodMs (int periodMs) { meterPeriodMs = periodMs; }

    /** Called on the server's thread for every report as it arrives. */
    void setReportObserver (std::function<void (const ReportCodec::Report&)> observer)
    {
        const std::lock_guard<std::mutex> guard (observerLock);
        reportObserver = std::move (observer);
    }

private:
    void serviceLoop();
    void acceptConnection();
    bool readFrom (size_t index);
    void broadcast (const std::vector<ReportCodec::Report>& reports);
    void closeAll();
    /** Listens on the socket unless it already does (the lock held). */
    bool listen();
    bool hasWholeReport() const;
    void takeDueReports();
    void applyModelFaults();
    std::string descriptorFrame() const;

    struct Connection
    {
        int fd = -1;
        std::vector<uint8_t> pending;
    };

    const std::string socketPath;
    mutable std::mutex lock;
    mutable std::mutex logLock;
    SimUnitModel model;
    std::vector<ReportCodec::Report> log;
    std::vector<Connection> connections;
    int listenFd = -1;
    std::thread service;
    std::atomic<bool> running { false };
    std::atomic<bool> silent { false };
    std::atomic<int> vanishCountdown { 0 };
    std::atomic<int> ignoredRequests { 0 };
    std::atomic<bool> stalledIntake { false };
    std::atomic<int> heartbeatPeriodMs { 1000 };
    std::atomic<int> framePeriodUs { 0 };
    std::chrono::steady_clock::time_point nextFrame;
    std::chrono::steady_clock::time_point lastHeartbeat;
    std::atomic<int> meterPeriodMs { 0 };
    std::chrono::steady_clock::time_point lastMeters;
    int meterPhase = 0;
    void sendMovingMeters (std::chrono::steady_clock::time_point now);
    void broadcastMeters (const ReportCodec::Report& report);
    std::mutex observerLock;
    std::function<void (const ReportCodec::Report&)> reportObserver;
};
