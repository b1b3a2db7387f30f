#include "device/MainTraitement.h"

#include "device/AppState.h"
#include "files/CabinetPackage.h"
#include "files/ComputerCabinets.h"
#include "files/FilterThread.h"
#include "web/CabinetUnpack.h"
#include "web/DownloadUpdateThread.h"

namespace
{
    constexpr int scanStopTimeoutMs = 5000;

    /** Reads the cabinet folder off the message thread and hands the result on. */
    class ComputerCabinetScan : public juce::Thread
    {
    public:
        explicit ComputerCabinetScan (MainTraitement& owner)
            : juce::Thread ("Cabinet Scan"), controller (owner)
        {
        }

        ~ComputerCabinetScan() override
        {
            stopThread (scanStopTimeoutMs);
        }

        void run() override
        {
            auto records = ComputerCabinets::scanFolder (gCabinetFolder);

            if (threadShouldExit())
                return;

            ComputerCabinets::setList (records);

            if (controller.mFilterThread != nullptr)
                controller.mFilterThread->setComputerCabinets (records);

            getGlobalFilterThread().setComputerCabinets (std::move (records));

            if (threadShouldExit())
                return;

            juce::MessageManager::callAsync ([]
            {
                if (auto* owner = MainTraitement::getInstance())
                    owner->refreshFilterList();
            });
        }

    private:
        MainTraitement& controller;
    };

    // Raised by a package that brought its cabinet file; the update pass's end lists them.
    std::atomic<bool> cabinetsInstalled { false };

    /** Told at the end of each update pass, on its thread: cabinets it installed are
        listed again from the message thread, once per pass. */
    class CabinetInstallWatcher : public DownloadUpdateThread::Listener
    {
    public:
        void downloadFinished() override
        {
            if (! cabinetsInstalled.exchange (false))
                return;

            juce::MessageManager::callAsync ([]
            {
                if (auto* owner = MainTraitement::getInstance())
                    owner->scanComputerCabinets();
            });
        }
    };

    CabinetInstallWatcher installWatcher;

    bool unpackDownloadedCabinet (const juce::File& package, bool informationOnly)
    {
        // The download's own sums were checked already; no expected checksum here.
        bool checksumMatches = true;

        if (! unpackCabinetPackage (package, informationOnly, checksumMatches, {}))
            return false;

        if (! informationOnly)
            cabinetsInstalled = true;

        return true;
    }
}

void MainTraitement::watchCabinetInstalls (bool on)
{
    auto& updates = getDownloadUpdateThread();

    if (on)
    {
        CabinetUnpack::setUnpacker (unpackDownloadedCabinet);
        updates.addListener (&installWatcher);
    }
    else
    {
        updates.removeListener (&installWatcher);
        CabinetUnpack::setUnpacker (nullptr);
    }
}

void MainTraitement::refreshFilterList()
{
    // A list that arrives starts a pass, also the first one for a unit just linked, and
    // restarts one under way, whose lists predate it. The catalogue thread runs only while it
    // is in a pass, and starts one when it ends.
    if (! getInternetInfosThread().isThreadRunning())
        getGlobalFilterThread().startFiltering (0);
}

void MainTraitement::scanComputerCabinets()
{
    // A scan under way is stopped first: the new one sees the folder as it is now.
    mCabinetScanThread.reset();
    mCabinetScanThread = std::make_unique<ComputerCabinetScan> (*this);
    mCabinetScanThread->startThread();
}
