#include "SimUnitServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
    volatile std::sig_atomic_t stopRequested = 0;

    void onSignal (int) { stopRequested = 1; }

    int usage()
    {
        std::fprintf (stderr,
                      "usage: corvane-simunit --model kr404|orrel|vanta|dxr --socket PATH\n"
                      "       [--serial S] [--name N] [--link-mode 1|2] [--firmware MAJOR.MINOR]\n"
                      "       [--frame-us MICROSECONDS] [--busy-every PIECES] [--vanish-at-piece N]\n"
                      "       [--factory-cabinets] [--missing-factory N] [--foreign-slot S]\n");
        return 2;
    }
}

int main (int argc, char** argv)
{
    SimUnitModel::Settings settings;
    std::string socketPath;
    int framePeriodUs = 1000;
    int vanishAtPiece = -1;
    bool factoryCabinets = false;
    int missingFactory = 0;
    int foreignSlot = -1;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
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
        else if (arg == "--firmware" && hasValue)
        {
            const std::string version = argv[++i];
            const auto dot = version.find ('.');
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

    if (! server.start())
    {
        std::fprintf (stderr, "corvane-simunit: cannot listen on %s\n", socketPath.c_str());
        return 1;
    }

    server.setMeterPeriodMs (100);
    std::signal (SIGINT, onSignal);
    std::signal (SIGTERM, onSignal);
    std::printf ("corvane-simunit: serial %s on %s\n", server.getSerial().c_str(), socketPath.c_str());
    std::fflush (stdout);

    while (stopRequested == 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (50));

    server.stop();
    return 0;
}
