// Both families' preset managers in the real window, against a simulated unit: a unit preset
// saved to the computer whose name is taken, the cable pulled while the clash is asked.
#include "support/RealWindowFixture.h"

#include "device/FileNames.h"
#include "screens/kr/KRComponent.h"
#include "screens/kr/KRPresetManager.h"
#include "screens/vanta/VantaComponent.h"
#include "screens/vanta/VantaPresetManager.h"
#include "ui/CorvaneAlertWindow.h"
#include "ui/ReplaceDialogComponent.h"

namespace
{
    const juce::String waitingText ("Waiting for connection...");

    /** What the roads below use of a family's preset manager. */
    struct ManagerParts
    {
        CorvaneListBox* unitList = nullptr;
        juce::FileTreeComponent* tree = nullptr;
        std::function<bool()> queueEmpty;
    };

    class PresetManagerPull;

    struct Family
    {
        const char* name;
        SimUnitModel::Model model;
        std::function<ManagerParts (PresetManagerPull&)> open;
    };

    class PresetManagerPull : public RealWindowFixture,
                              public ::testing::WithParamInterface<Family>
    {
    public:
        /** The family's editor once linked, then its preset manager by the Managers menu. */
        template <typename Editor, typename Manager>
        ManagerParts open (CorvaneListBox Manager::* unitList)
        {
            startProgram();

            if (waitForScreen<Editor>() == nullptr || ! chooseMenuItem ("Managers", "Preset manager"))
                return {};

            auto* manager = waitForScreen<Manager>();

            if (manager == nullptr)
                return {};

            juce::Component::SafePointer<Manager> safe (manager);
            return { &(manager->*unitList), dynamic_cast<juce::FileTreeComponent*> (manager->mBrowser->getDisplayComponent()),
                     [safe] { return safe != nullptr && safe->mQueue.isEmpty(); } };
        }

    protected:
        void SetUp() override
        {
            RealWindowFixture::SetUp();

            // A returning user: the welcome windows seen, no update offer.
            writeProgramFile (FileNames::deviceConfigFileName,
                              "<Duzude Version=\"2\">"
                              "<ShowWelcomeMemoryManagerWindow value=\"0\"/>"
                              "<ShowWelcomePresetManagerWindow value=\"0\"/>"
                              "<ShowWelcomeVendoryWindow value=\"0\"/>"
                              "<ShowConvertPreset value=\"0\"/>"
                              "<UpdateAlert value=\"0\"/>"
                              "<GUISize value=\"0.75\"/>"
                              "</Duzude>");
        }

        juce::File presetFolder() const
        {
            auto folder = dataDir.getFolder().getChildFile (FileNames::presetsFolderName);
            folder.createDirectory();
            return folder;
        }

        SimUnitServer& addFamilyUnit()
        {
            auto& unit = addUnit (GetParam().model);

            // The Vanta family's unit holds its factory cabinets, as one from the shop does.
            if (GetParam().model == SimUnitModel::Model::vanta)
                unit.withModel ([] (SimUnitModel& m) { m.fillFactoryCabinets (0, -1); });

            return unit;
        }

        static bool questionOnTop() { return dynamic_cast<CorvaneAlertWindow*> (topModalWindow()) != nullptr; }
        static bool nameClashOnTop() { return dynamic_cast<ReplaceDialogComponent*> (topModalWindow()) != nullptr; }
    };

    std::string familyName (const ::testing::TestParamInfo<Family>& info) { return info.param.name; }

    const Family families[] = {
        { "KR404", SimUnitModel::Model::kr404,
          [] (PresetManagerPull& f) { return f.open<KRComponent, KRPresetManager> (&KRPresetManager::mUnitList); } },
        { "Vanta", SimUnitModel::Model::vanta,
          [] (PresetManagerPull& f) { return f.open<VantaComponent, VantaPresetManager> (&VantaPresetManager::mDeviceList); } },
    };
}

TEST_P (PresetManagerPull, APullWhileANameClashIsAskedStopsTheSaveOnceWithWhatWasNotDone)
{
    const auto existing = presetFolder().getChildFile ("PRESET 3.cvn");
    ASSERT_TRUE (existing.replaceWithText ("the user's own"));

    auto& unit = addFamilyUnit();
    const auto manager = GetParam().open (*this);
    ASSERT_NE (manager.unitList, nullptr) << idleText();
    ASSERT_NE (manager.tree, nullptr);
    auto& list = *manager.unitList;
    auto& tree = *manager.tree;
    ASSERT_TRUE (waitFor ([&] { return list.isEnabled() && list.mRows.size() > 5; }, 10000));

    // First a copy over another preset, declined: the screen has run its drop since.
    {
        UserScript user;
        user.waitUntil ("the replace question", [] { return questionOnTop(); })
            .then ("answer No", [] { clickButton (*topModalWindow(), "No"); });
        user.start();
        const auto from = MouseDriver::rowBody (list, 1);
        mouse().click (from);
        mouse().drag (from, MouseDriver::rowBody (list, 4));
        ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();
        ASSERT_TRUE (waitFor ([&] { return list.isEnabled() && manager.queueEmpty(); }));
    }

    UserScript user;
    user.waitUntil ("the name clash", [] { return nameClashOnTop(); })
        .then ("pull the cable", [&] { pull (unit); })
        .waitUntil ("the question gone", [] { return ! nameClashOnTop(); });
    user.start();

    const auto from = MouseDriver::rowBody (list, 3);
    mouse().click (from);
    mouse().drag (from, MouseDriver::on (tree, { tree.getWidth() / 2, tree.getHeight() - 10 }));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    // One stop message, and it does not count the save that was never written as done. The
    // manager goes with the unit: nothing more can come from it.
    ASSERT_TRUE (waitFor ([] { return ! warnings().isEmpty(); }));
    ASSERT_TRUE (waitFor ([this] { return idleText() == waitingText; }, 10000)) << "the manager stays without its unit";
    ASSERT_TRUE (MouseDriver::deliverPosted());
    ASSERT_EQ (warnings().size(), 1);
    const auto message = warningTexts()[0];
    EXPECT_TRUE (message.contains ("Done: 0 of 1\nNot done: 4 PRESET 3")) << message;
    EXPECT_EQ (existing.loadFileAsString(), "the user's own");

    for (auto* alert : warnings())
        clickButton (*alert, "OK");

    EXPECT_TRUE (waitFor ([] { return warnings().isEmpty(); }));
}

INSTANTIATE_TEST_SUITE_P (Families, PresetManagerPull, ::testing::ValuesIn (families), familyName);
