// Both families' preset managers in the real window, against a simulated unit: a unit preset
// saved to the computer whose name is taken, the cable pulled while the clash is asked; a
// preset file named with letters the unit cannot show.
#include "support/RealWindowFixture.h"

#include "device/FileNames.h"
#include "files/LoadedPreset.h"
#include "files/TwoInstancePreset.h"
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

    class PresetManagerFamily;

    struct Family
    {
        const char* name;
        SimUnitModel::Model model;
        std::function<ManagerParts (PresetManagerFamily&)> open;
        bool (*saveToFile) (const juce::File&, bool fromReceivedBlock);
    };

    class PresetManagerFamily : public RealWindowFixture,
                              public ::testing::WithParamInterface<Family>
    {
    public:
        /** The family's editor once linked, then what the test does there, then its preset
            manager by the Managers menu. */
        template <typename Editor, typename Manager>
        ManagerParts open (CorvaneListBox Manager::* unitList)
        {
            startProgram();

            if (waitForScreen<Editor>() == nullptr || (inEditor != nullptr && ! inEditor())
                || ! chooseMenuItem ("Managers", "Preset manager"))
                return {};

            auto* manager = waitForScreen<Manager>();

            if (manager == nullptr)
                return {};

            juce::Component::SafePointer<Manager> safe (manager);
            return { &(manager->*unitList), dynamic_cast<juce::FileTreeComponent*> (manager->mBrowser->getDisplayComponent()),
                     [safe] { return safe != nullptr && safe->mQueue.isEmpty(); } };
        }

        std::function<bool()> inEditor;

    protected:
        void SetUp() override
        {
            RealWindowFixture::SetUp();

            // A returning user: the welcome windows seen, no update offer.
            writeReturningUserSettings ("<GUISize value=\"0.75\"/>");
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
          [] (PresetManagerFamily& f) { return f.open<KRComponent, KRPresetManager> (&KRPresetManager::mUnitList); },
          savePresetToFile },
        { "Vanta", SimUnitModel::Model::vanta,
          [] (PresetManagerFamily& f) { return f.open<VantaComponent, VantaPresetManager> (&VantaPresetManager::mDeviceList); },
          saveCurrentPresetToFile },
    };
}

TEST_P (PresetManagerFamily, APullWhileANameClashIsAskedStopsTheSaveOnceWithWhatWasNotDone)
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

TEST_P (PresetManagerFamily, APresetFileNamedWithLettersTheUnitCannotShowReachesItWithBlanksInTheirPlace)
{
    // The unit's current preset saved as a file whose name holds letters outside A-Z.
    const auto file = presetFolder().getChildFile (juce::CharPointer_UTF8 ("\xc3\x9cn\xc3\xaf T\xc3\xb8ne \xc3\x97" "2.cvn"));
    inEditor = [&] { return GetParam().saveToFile (file, false); };

    auto& unit = addFamilyUnit();
    const auto manager = GetParam().open (*this);
    ASSERT_NE (manager.unitList, nullptr) << idleText();
    ASSERT_TRUE (file.existsAsFile());
    auto& list = *manager.unitList;
    auto& tree = *manager.tree;
    ASSERT_TRUE (waitFor ([&] { return list.isEnabled() && MouseDriver::treeRow (tree, file) != juce::Point<int>(); }))
        << "the file is not listed";

    UserScript user;
    user.waitUntil ("the replace question", [] { return questionOnTop(); })
        .then ("answer Yes", [] { clickButton (*topModalWindow(), "Yes"); });
    user.start();
    const auto from = MouseDriver::treeRow (tree, file);
    mouse().click (from);
    mouse().drag (from, MouseDriver::rowBody (list, 3));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    // Each letter the unit cannot show is one blank, as a typed name would be.
    const std::string expected (" N  T NE  2");
    auto unitName = [&unit]
    {
        std::string name;
        unit.withModel ([&] (SimUnitModel& m) { name = m.presetNames[3]; });
        return name.substr (0, name.find_last_not_of (std::string (" \0", 2)) + 1);
    };
    EXPECT_TRUE (waitFor ([&] { return unitName() == expected; }, 10000)) << "the unit holds \"" << unitName() << "\"";
    EXPECT_TRUE (waitFor ([&] { return list.isEnabled() && list.mRows[3].name.trimEnd() == juce::String (expected); }, 10000))
        << list.mRows[3].name;
}

INSTANTIATE_TEST_SUITE_P (Families, PresetManagerFamily, ::testing::ValuesIn (families), familyName);

TEST_P (PresetManagerFamily, TheQuestionADropAsksShowsWithNoDraggedPictureOverIt)
{
    addFamilyUnit();
    const auto manager = GetParam().open (*this);
    ASSERT_NE (manager.unitList, nullptr) << idleText();
    auto& list = *manager.unitList;
    ASSERT_TRUE (waitFor ([&] { return list.isEnabled() && list.mRows.size() > 5; }, 10000));

    // What is on the screen the moment the question shows: any picture still fading, and
    // windows kept over every other one.
    bool fading = true;
    juce::StringArray overIt;
    UserScript user;
    user.waitUntil ("the replace question", [] { return questionOnTop(); })
        .then ("a look, and No", [&fading, &overIt]
        {
            auto* question = topModalWindow();
            fading = juce::Desktop::getInstance().getAnimator().isAnimating();
            auto& desktop = juce::Desktop::getInstance();

            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent (i); c != nullptr && c != question && c->isVisible() && c->isAlwaysOnTop()
                                                        && c->getScreenBounds().intersects (question->getScreenBounds()))
                    overIt.add (juce::String (typeid (*c).name()) + " " + c->getScreenBounds().toString());

            clickButton (*question, "No");
        });
    user.start();
    const auto from = MouseDriver::rowBody (list, 1);
    mouse().click (from);
    mouse().drag (from, MouseDriver::rowBody (list, 4));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    EXPECT_FALSE (fading);
    EXPECT_TRUE (overIt.isEmpty()) << overIt.joinIntoString ("; ");
}
