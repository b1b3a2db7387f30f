// A preset file the unit cannot take, dragged from the preset manager's folder tree onto a unit
// row in the real window: one refusal that names the file and says why, before any question
// and instead of a stop message, and the unit's preset left as it was.
#include "KRRoadFixture.h"

#include "screens/kr/KRComponent.h"
#include "screens/kr/KRPresetManager.h"
#include "screens/vanta/VantaComponent.h"
#include "screens/vanta/VantaPresetManager.h"
#include "ui/CorvaneAlertWindow.h"

namespace
{
    struct RefusedFile
    {
        const char* name;
        SimUnitModel::Model model;
        const char* content;
        const char* reason;
    };

    void PrintTo (const RefusedFile& c, std::ostream* os) { *os << c.name; }

    class RefusedPresetFile : public KRRoad,
                              public ::testing::WithParamInterface<RefusedFile>
    {
    protected:
        /** The manager's folder tree and the unit's list, once the manager shows them. */
        bool openPresetManager (juce::FileBrowserComponent*& browser, CorvaneListBox*& list)
        {
            if (! waitForLinkedScreen() || ! chooseMenuItem ("Managers", "Preset manager"))
                return false;

            return waitFor ([&]
            {
                if (auto* kr = screenAs<KRPresetManager>())
                {
                    browser = kr->mBrowser.get();
                    list = &kr->mUnitList;
                }
                else if (auto* vanta = screenAs<VantaPresetManager>())
                {
                    browser = vanta->mBrowser.get();
                    list = &vanta->mDeviceList;
                }

                return list != nullptr && list->isEnabled() && list->mRows.size() > 5;
            }, 15000);
        }
    };

    const RefusedFile refusedFiles[] = {
        { "KR404NotAPresetFile", SimUnitModel::Model::kr404, "not a preset", "it cannot be read as a preset file" },
        { "KR404PresetOfNoInstance", SimUnitModel::Model::kr404, "<CVN_PRESET/>", "it holds no preset of this Corvane device" },
        { "VantaNotAPresetFile", SimUnitModel::Model::vanta, "not a preset", "it cannot be read as a preset file" },
    };
}

TEST_P (RefusedPresetFile, IsRefusedOnceWithItsReasonBeforeAnyQuestion)
{
    const auto& c = GetParam();
    returningUser ("0.75");
    auto& unit = addUnit (c.model);
    const auto file = presetFolder().getChildFile ("Broken.cvn");
    ASSERT_TRUE (file.replaceWithText (c.content));
    startProgram();

    juce::FileBrowserComponent* browser = nullptr;
    CorvaneListBox* list = nullptr;
    ASSERT_TRUE (openPresetManager (browser, list)) << idleText();
    const auto before = unitPresetName (unit, 5);
    auto& tree = *dynamic_cast<juce::FileTreeComponent*> (browser->getDisplayComponent());
    const auto from = MouseDriver::treeRow (tree, file);
    ASSERT_NE (from, juce::Point<int>());
    mouse().click (from);

    juce::String firstTitle, firstText;
    UserScript user;
    user.waitUntil ("the first window", [] { return dynamic_cast<CorvaneAlertWindow*> (topModalWindow()) != nullptr; })
        .then ("read it and answer it", [&]
        {
            auto& alert = dynamic_cast<CorvaneAlertWindow&> (*topModalWindow());
            firstTitle = alert.getName();
            firstText = alert.mMessageLabel.getText();
            clickButton (alert, alert.mLayout == 0 ? "Ok" : "No");
        })
        .waitUntil ("no window", [] { return topModalWindow() == nullptr; });
    user.start();

    mouse().press (from);
    mouse().moveInSteps (MouseDriver::rowBody (*list, 5));
    ASSERT_TRUE (waitFor ([&] { return list->mDropRow == 5; })) << "no drag over the unit's row";
    mouse().drop();
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    EXPECT_EQ (firstTitle, "Warning") << firstText;
    EXPECT_TRUE (firstText.contains ("\"Broken.cvn\": " + juce::String (c.reason))) << firstText;

    // Nothing follows it: no question, no stop message, and the unit's preset is as it was,
    // once the managers' queues (the slower ticks every 100 ms) and the shell have had their say.
    ASSERT_TRUE (MouseDriver::letTicksPass (VantaPresetManager::tickMs, 3));
    EXPECT_EQ (topModalWindow(), nullptr);
    EXPECT_TRUE (warnings().isEmpty());
    EXPECT_EQ (unitPresetName (unit, 5), before);
    EXPECT_TRUE (list->isEnabled());
}

INSTANTIATE_TEST_SUITE_P (Models, RefusedPresetFile, ::testing::ValuesIn (refusedFiles),
                          [] (const ::testing::TestParamInfo<RefusedFile>& info) { return std::string (info.param.name); });
