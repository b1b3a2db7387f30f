/*
 * Runs a simulated unit as a console program. The options are collected first, then the server is
 * built and given its cabinets, faults and observer before it starts listening. From then on the
 * main loop gathers standard input into whole lines and hands each to runUnitCommand, which turns
 * it into a call on the server. A signal only sets a flag; the loop sees it, leaves, and the
 * server is stopped in the ordinary way.
 */
#include "SimUnitServer.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

namespace
{
    // A signal handler may portably write little more than this type, so the handler sets the flag
    // and leaves the stopping to main.
    volatile std::sig_atomic_t stopRequested = 0;

    void onSignal (int) { stopRequested = 1; }

    /** One line typed at the unit's side. */
    void runUnitCommand (SimUnitServer& server, const std::string& line)
    {
        std::istringstream words (line);
        std::string command;
        // An empty line leaves command empty; like an unknown word, it matches no branch and is
        // ignored.
        words >> command;

        if (command == "param")
        {
            int number = -1, value = 0;

            // Both numbers must be there: "param 5" alone changes nothing.
            if (words >> number >> value)
                server.changeParameterFromUnit (number, value);
        }
        else if (command == "levels")
        {
            int input = 0, output = 0, inputClip = 0, outputClip = 0;

            if (words >> input >> output)
            {
                // The clips may be left out: a failed read leaves them at 0. "levels 200 180 1"
                // sets the input clip only.
                words >> inputClip >> outputClip;
                server.reportLevels (input, output, inputClip != 0, outputClip != 0);
            }
        }
        else if (command == "report")
        {
            // Any report as it stands, malformed or out of range: bytes 1.. (the type first).
            ReportCodec::Report report {};
            int value = 0;

            // Byte 0 stays 0, and so do bytes for which no number was typed. Reading stops at the
            // first word that is not a number or when the report is full. The cast keeps the low
            // eight bits, so 300 is sent as 44.
            for (size_t i = 1; i < report.size() && words >> value; ++i)
                report[i] = (uint8_t) value;

            server.inject (report);
        }
        else if (command == "program")
        {
            server.restartInUpdateMode();
        }
        else if (command == "log")
        {
            // The parameters and commands received since the last "log", then the last image landed.
            for (const auto& r : server.receivedReports())
                if (r[1] == ReportCodec::Type::parameter || r[1] == ReportCodec::Type::command)
                    std::printf ("%s %d %d\n", r[1] == ReportCodec::Type::command ? "command" : "parameter", r[2], r[3]);

            // Cleared after the listing, so that the next "log" does not print the same entries
            // again.
            server.clearLog();
            server.withModel ([] (SimUnitModel& m)
            {
                std::printf ("landed %d, last into (%d, %d) named \"%s\", %zu bytes; store mode %d\n", m.landedCount,
                             m.landed.destinationA, m.landed.destinationB, m.landed.name.c_str(), m.landed.bytes.size(), m.storeMode);
            });
            // Standard output is usually block-buffered when it goes to a pipe, so a program
            // waiting for the answer needs the flush.
            std::fflush (stdout);
        }
    }

    /** One line per request and per finished transfer the unit receives (--log). */
    void printReport (const ReportCodec::Report& r)
    {
        const auto type = ReportCodec::messageType (r);

        // Acknowledgements (126) pace every transfer piece: left out.
        if (type == ReportCodec::Type::command && r[2] != 126)
        {
            // The length includes the command byte itself, so most commands print as one number.
            // Command 108 followed by 3 and 7 prints "received [108, 3, 7]".
            int length = 1;

            if (r[2] == 8)
                length = 2;
            else if (r[2] == 108)
                length = 3;
            else if (r[2] == 109)
                length = 4;

            std::string line = "received [";

            for (int i = 0; i < length; ++i)
                line += (i > 0 ? ", " : "") + std::to_string ((int) r[(size_t) i + 2]);

            std::printf ("%s]\n", line.c_str());
        }
        else if (type == ReportCodec::Type::transferEnd)
        {
            std::printf ("received transfer end\n");
        }
        else
        {
            // Other reports leave no line, so there is nothing to flush.
            return;
        }

        std::fflush (stdout);
    }

    int usage()
    {
        std::fprintf (stderr,
                      "usage: corvane-simunit --model kr404|orrel|vanta|dxr --socket PATH\n"
                      "       [--serial S] [--name N] [--link-mode 1|2] [--firmware MAJOR.MINOR]\n"
                      "       [--frame-us MICROSECONDS] [--busy-every PIECES] [--vanish-at-piece N]\n"
                      "       [--factory-cabinets] [--missing-factory N] [--foreign-slot S]\n"
                      "       [--ignore-requests N] [--log]\n"
                      "stdin, one command a line: \"param NUMBER VALUE\" (turned on the unit),\n"
                      "       \"levels INPUT OUTPUT [INPUT_CLIP OUTPUT_CLIP]\" (0..255, clips 0/1),\n"
                      "       \"report TYPE BYTE...\" (sends that report as it stands, bytes 1.. in decimal),\n"
                      "       \"program\" (restarts in the update mode, as when \"PROGRAM\" is held),\n"
                      "       \"log\" (prints the parameters and commands received since the last \"log\"\n"
                      "       and the last image that landed)\n");
        // Handed back as the exit code, so main can return usage() directly; 1 is kept for a
        // socket that cannot be opened.
        return 2;
    }
}

int main (int argc, char** argv)
{
    SimUnitModel::Settings settings;
    std::string socketPath;
    int framePeriodUs = 1000;
    // Any negative value means no fault, because 0 is itself accepted as a piece number.
    int vanishAtPiece = -1;
    bool factoryCabinets = false;
    int missingFactory = 0;
    int foreignSlot = -1;
    int ignoredRequests = 0;
    bool logReports = false;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // An option that needs a value but comes last matches no branch below and ends in the
        // usage text.
        const bool hasValue = i + 1 < argc;

        if (arg == "--model" && hasValue)
        {
            if (! SimUnitModel::parseModel (argv[++i], settings.model))
                return usage();
        }
        else if (arg == "--socket" && hasValue)    socketPath = argv[++i];
        else if (arg == "--serial" && hasValue)    settings.serial = argv[++i];
        else if (arg == "--name" && hasValue)      settings.name = argv[++i];
        else if (arg == "--link-mode" && hasValue) settings.linkMode = std::atoi (argv[++i]);
        else if (arg == "--frame-us" && hasValue)  framePeriodUs = std::atoi (argv[++i]);
        else if (arg == "--busy-every" && hasValue) settings.busyEveryPieces = std::atoi (argv[++i]);
        else if (arg == "--vanish-at-piece" && hasValue) vanishAtPiece = std::atoi (argv[++i]);
        else if (arg == "--factory-cabinets")       factoryCabinets = true;
        else if (arg == "--missing-factory" && hasValue) missingFactory = std::atoi (argv[++i]);
        else if (arg == "--foreign-slot" && hasValue) foreignSlot = std::atoi (argv[++i]);
        else if (arg == "--ignore-requests" && hasValue) ignoredRequests = std::atoi (argv[++i]);
        else if (arg == "--log")                    logReports = true;
        else if (arg == "--firmware" && hasValue)
        {
            const std::string version = argv[++i];
            const auto dot = version.find ('.');
            // "2.14" gives 2 and 14. Without a dot, "3" gives 3 and 0; the test is needed because
            // npos + 1 wraps to 0 and would read the whole text again as the minor number.
            settings.firmwareMajor = std::atoi (version.substr (0, dot).c_str());
            settings.firmwareMinor = dot == std::string::npos ? 0 : std::atoi (version.substr (dot + 1).c_str());
        }
        else
        {
            return usage();
        }
    }

    if (socketPath.empty())
        return usage();

    SimUnitServer server (settings, socketPath);
    server.setFramePeriodMicroseconds (framePeriodUs);

    // The family's factory cabinets in their slots, the last ones missing, a foreign one among them.
    if (factoryCabinets)
        server.withModel ([&] (SimUnitModel& model) { model.fillFactoryCabinets (missingFactory, foreignSlot); });

    if (vanishAtPiece >= 0)
        server.withModel ([vanishAtPiece] (SimUnitModel& model) { model.transferFault = { SimUnitModel::TransferFault::Kind::vanishAtPiece, vanishAtPiece }; });

    if (logReports)
        server.setReportObserver (printReport);

    // A unit still starting up: the first requests of the program go unanswered.
    server.ignoreRequests (ignoredRequests);

    if (! server.start())
    {
        std::fprintf (stderr, "corvane-simunit: cannot listen on %s\n", socketPath.c_str());
        return 1;
    }

    // Meter reports are due every 100 ms from here on, about ten a second.
    server.setMeterPeriodMs (100);
    std::signal (SIGINT, onSignal);
    std::signal (SIGTERM, onSignal);
    std::printf ("corvane-simunit: serial %s on %s\n", server.getSerial().c_str(), socketPath.c_str());
    // Flushed at once: the line tells a waiting program that the server has started.
    std::fflush (stdout);

    // Holds the unfinished end of a line from one read to the next.
    std::string pending;
    bool inputOpen = true;

    while (stopRequested == 0)
    {
        pollfd input { STDIN_FILENO, POLLIN, 0 };

        // The 50 ms limit lets the loop look at stopRequested regularly even when nobody types. An
        // interrupted poll returns -1 and also goes round again.
        if (! inputOpen || ::poll (&input, 1, 50) <= 0)
        {
            // With the input closed poll is skipped, and without this sleep the loop would spin.
            if (! inputOpen)
                std::this_thread::sleep_for (std::chrono::milliseconds (50));

            continue;
        }

        char buffer[256];
        const auto n = ::read (STDIN_FILENO, buffer, sizeof (buffer));

        if (n <= 0)
        {
            // End of input or a read error ends the commands but not the unit, which runs until a
            // signal. A last line without a newline is not run.
            inputOpen = false;
            continue;
        }

        pending.append (buffer, (size_t) n);

        // One read may bring several lines or part of one: "param 3 10\nlev" runs the first and
        // keeps "lev".
        for (auto end = pending.find ('\n'); end != std::string::npos; end = pending.find ('\n'))
        {
            runUnitCommand (server, pending.substr (0, end));
            // The newline goes too; left in place, it would be found again at position 0 without
            // end.
            pending.erase (0, end + 1);
        }
    }

    server.stop();
    return 0;
}
