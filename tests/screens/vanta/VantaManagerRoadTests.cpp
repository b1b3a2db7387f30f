// The Vanta memory and preset managers' roads in the real window against a simulated
// Vanta: a replace of several impulses cut by the unit's cable, and the hints a drag
// over the unit's list shows, each by the mouse through the window's peer.
#include "screens/vanta/VantaWindowFixture.h"
#include "support/TestImpulseFiles.h"

#include "screens/vanta/VantaImpulseManager.h"
#include "screens/vanta/VantaPresetManager.h"
#include "ui/CorvaneAlertWindow.h"

namespace
{
    class VantaManagers : public VantaWindow
    {
    protected:
        juce::File userFolder() const
        {
            auto folder = dataDir.getFolder().getChildFile (FileNames::impulsesFolderName);
            folder.createDirectory();
            return folder;
        }

        VantaImpulseManager* openMemoryManager()
        {
            if (waitForScreen<VantaComponent>() == nullptr || ! chooseMenuItem ("Managers", "Memory manager"))
                return nullptr;

            return waitForScreen<VantaImpulseManager>();
        }

        /** Every text of the program's message windows on the desktop, one per window. */
        static juce::StringArray messageWindowTexts()
        {
            juce::StringArray texts;
            auto& desktop = juce::Desktop::getInstance();

            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); alert != nullptr && alert->isShowing())
                    texts.add (alert->getDescription());

            return texts;
        }
    };
}

TEST_F (VantaManagers, ACablePulledDuringAReplaceOfSeveralImpulsesEndsInOneTrueMessage)
{
    const auto folder = userFolder();
    const juce::File wavs[] = { TestImpulseFiles::writeRecording (folder.getChildFile ("Amber.wav")),
                                TestImpulseFiles::writeRecording (folder.getChildFile ("Birch.wav")),
                                TestImpulseFiles::writeRecording (folder.getChildFile ("Cedar.wav")) };

    // Bank 0 holds "USER 0-0" and "USER 0-1"; the cable goes in the middle of the first write.
    auto& unit = addVanta();
    unit.withModel ([] (SimUnitModel& m) { m.transferFault = { SimUnitModel::TransferFault::Kind::vanishAtPiece, 3 }; });
    startProgram();
    auto* manager = openMemoryManager();
    ASSERT_NE (manager, nullptr);
    VantaImpulseManager::lastStopMessage.clear();

    click (*findButton (*manager, "KurWav button 0"));
    ASSERT_TRUE (waitFor ([&] { return manager->mDeviceList.mRows.size() > 1 && manager->mDeviceList.mRows[0].name == "USER 0-0"; }));
    auto* tree = dynamic_cast<juce::FileTreeComponent*> (manager->mBrowser->getDisplayComponent());
    ASSERT_NE (tree, nullptr);
    const auto first = MouseDriver::treeRow (*tree, wavs[0]);
    const auto last = MouseDriver::treeRow (*tree, wavs[2]);
    ASSERT_NE (first, juce::Point<int>());
    mouse().click (first);
    mouse().click (last, juce::ModifierKeys::shiftModifier);

    UserScript user;
    user.waitUntil ("the replace question", [] { return dynamic_cast<CorvaneAlertWindow*> (topModalWindow()) != nullptr; })
        .then ("answer Yes", [] { clickButton (*topModalWindow(), "Yes"); })
        .waitUntil ("the idle view", [this] { return idleText() == waitingText; })
        .waitUntil ("the stop message", [] { return VantaImpulseManager::lastStopMessage.isNotEmpty(); });
    user.start (40000);
    mouse().drag (first, MouseDriver::rowBody (manager->mDeviceList, 0));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    // What the unit did: the two impulses erased, nothing written; named as the screen shows them.
    const auto message = VantaImpulseManager::lastStopMessage;
    EXPECT_TRUE (message.contains ("Bank 0")) << message;
    EXPECT_TRUE (message.contains ("Erased: 1 USER 0-0, 2 USER 0-1")) << message;
    EXPECT_TRUE (message.contains ("Not written: 1 Amber, 2 Birch, 3 Cedar")) << message;
    EXPECT_FALSE (message.contains ("Done:")) << message;

    // One message: no second window about the write the cable cut.
    MouseDriver::pump (1500);
    for (const auto& text : messageWindowTexts())
        EXPECT_FALSE (text.contains ("Nothing was stored")) << text;
}
