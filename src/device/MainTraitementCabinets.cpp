#include "device/MainTraitement.h"

#include "device/AppState.h"
#include "files/ComputerCabinets.h"
#include "files/FilterThread.h"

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
}

void MainTraitement::refreshFilterList()
{
    auto& filter = getGlobalFilterThread();

    // The catalogue thread runs only while it is in a pass.
    if (filter.getState() == FilterThread::finished && ! getInternetInfosThread().isThreadRunning())
        filter.startFiltering (0);
}

void MainTraitement::scanComputerCabinets()
{
    // A scan under way is stopped first: the new one sees the folder as it is now.
    mCabinetScanThread.reset();
    mCabinetScanThread = std::make_unique<ComputerCabinetScan> (*this);
    mCabinetScanThread->startThread();
}
