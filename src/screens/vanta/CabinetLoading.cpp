/*
 * Makes the unit play a browser entry, and puts an earlier cabinet back when a store preview fails
 * to arrive. The choice depends on the entry's flag (0 for a user impulse) and its source, and is
 * recorded both in the editor's simulationMode and in parameter 7. Mode 0 is a cabinet slot of the
 * unit, 1 to 4 its user banks, 5 the temporary impulse, 6 a computer cabinet and 7 a store
 * preview. A failed preview leaves mode 7 by replaying the former cabinet or returning to mode 0.
 */
#include "screens/vanta/CabinetLoading.h"

#include "app/ShellState.h"
#include "device/Log.h"
#include "device/MainTraitement.h"
#include "files/NameRules.h"
#include "screens/vanta/CabinetTransferChain.h"

namespace
{
    constexpr int temporaryImpulseBank = 5;
}

bool CabinetLoading::load (const CabinetInfo& entry, Editor& editor)
{
    // Skips a parameter that already has the value. simulationMode is set outside this test, so it
    // follows the entry even when nothing needs sending.
    auto sendIfNeeded = [&editor] (int number, int value)
    {
        if (editor.peekParameter (number) != value)
            editor.sendParameter (number, value);
    };

    auto* controller = MainTraitement::getInstance();

    if (entry.flag == 0)
    {
        if (! editor.userImpulses)
            return false;

        if (entry.source == CabinetInfo::sourceUnit)
        {
            // Banks 0 to 3 become modes 1 to 4, and each has its own slot parameter: bank 2, slot
            // 5 gives parameter 7 = 3 and parameter 11 = 5. Other banks are refused before
            // anything is sent.
            if (! juce::isPositiveAndBelow (entry.bank, 4))
                return false;

            editor.simulationMode = entry.bank + 1;
            sendIfNeeded (7, entry.bank + 1);
            sendIfNeeded (9 + entry.bank, entry.unitIndex);
        }
        else if (entry.source == CabinetInfo::sourceComputer)
        {
            // Always the unit's temporary impulse, whatever the file's name. The file is
            // written before the mode changes, so a file that cannot be played changes nothing.
            showOverlay();
            const auto written = CabinetTransferDevice::get().writeUserImpulse (entry.file, temporaryImpulseBank, 0,
                                                                                NameRules::filterName (entry.file.getFileNameWithoutExtension()));
            // Hidden before the result is tested, so a refused file does not leave the overlay up.
            hideOverlay();

            if (written.failed())
            {
                if (editor.refuseImpulse)
                    editor.refuseImpulse (written.getErrorMessage());

                return false;
            }

            editor.simulationMode = 5;
            sendIfNeeded (7, 5);
        }

        return true;
    }

    if (entry.source == CabinetInfo::sourceUnit)
    {
        editor.simulationMode = 0;
        sendIfNeeded (7, 0);
        sendIfNeeded (8, entry.unitIndex);

        if (editor.unitSlotPauseMs > 0)
            juce::Thread::sleep (editor.unitSlotPauseMs);
    }
    else if (entry.source == CabinetInfo::sourceComputer && controller != nullptr)
    {
        showOverlay();
        editor.simulationMode = 6;
        sendIfNeeded (7, 6);
        // The file is looked up by the entry's name in the factory folder; parameters 13 and 16
        // supply the microphone and side the editor has now.
        CabinetTransferDevice::get().sendCabinetFile (controller->mFactoryImpulseFolder.getChildFile (entry.name + ".rmp"),
                                                      editor.peekParameter (13), editor.peekParameter (16));
        editor.showWaitText ("Loading cabinet...");
        hideOverlay();

        if (editor.afterComputerCabinet)
            editor.afterComputerCabinet();
    }
    else if (entry.source == CabinetInfo::sourceOnline)
    {
        editor.simulationMode = 7;
        sendIfNeeded (7, 7);

        // Without a controller or a name there is nothing to fetch, but mode 7 is already set, so
        // the entry counts as loaded.
        if (controller == nullptr || entry.name.isEmpty())
            return true;

        // A package read once stays in memory: picking it again plays it without a download.
        if (controller->getPreviewCabinetName() == entry.name && controller->mPreviewData.getSize() > 0)
        {
            controller->onPreviewDownloaded (entry.name);
            editor.showWaitText ("Loading cabinet...");
        }
        else
        {
            controller->startPreviewDownload (entry.name);
            editor.showWaitText ("Connecting to server...");
        }
    }

    return true;
}

void CabinetLoading::previewDownloadFailed (const PreviewFallback& fallback)
{
    // Only while the preview is still what the editor shows: a cabinet picked since stays.
    if (fallback.current.source != CabinetInfo::sourceOnline)
        return;

    // Copied now because current refers to the editor's own entry, which is overwritten below,
    // while the final message still needs the preview's name.
    const auto name = fallback.current.name;

    if (fallback.waitLabel != nullptr)
        fallback.waitLabel->setVisible (false);

    if (fallback.playedBefore.name.isNotEmpty())
    {
        fallback.current = fallback.playedBefore;
        fallback.play (fallback.playedBefore);
    }
    else
    {
        // Nothing played before in this editor: the unit's own slot.
        fallback.simulationMode = 0;
        fallback.sendParameter (7, 0);
        fallback.refreshCabinet();
    }

    fallback.showError ("The preview of " + name + " could not be downloaded. "
                        "Your Corvane plays the cabinet it played before.");
}
