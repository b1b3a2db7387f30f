// A long transfer's stop message in the real window under a window manager: a hundred preset
// files sent from the preset manager to a simulated unit, the cable pulled midway. The message
// says all it has to say (its last entry can be scrolled to and read), stays on the screen and
// centred on the program's window as that window turns to its smaller idle view, and its
// picture stands clear of its text; at each UI scale, for both families.
#include "support/RealWindowFixture.h"
#include "support/RunningWindowManager.h"
#include "support/ScreenCapture.h"

#include "device/FileNames.h"
#include "files/LoadedPreset.h"
#include "screens/kr/KRComponent.h"
#include "screens/kr/KRPresetManager.h"
#include "screens/vanta/VantaComponent.h"
#include "screens/vanta/VantaPresetManager.h"
#include "ui/CorvaneAlertWindow.h"

using Model = SimUnitModel::Model;

namespace
{
    constexpr int numFiles = 100;
    const juce::String waitingText ("Waiting for connection...");

    struct LongStop
    {
        const char* name;
        Model model;
        const char* scale;
    };

    void PrintTo (const LongStop& s, std::ostream* os) { *os << s.name; }

    juce::String fileName (int i)
    {
        return "Lead Tone With A Long Name " + juce::String (i).paddedLeft ('0', 3) + ".cvn";
    }

    /** The box's picture as the display shows it: the pixels tinted by its red, in screen
        coordinates. The rest of the box is grey, white and black. */
    juce::Rectangle<int> pictureOnScreen (juce::Component& box)
    {
        const auto area = box.getScreenBounds();
        const auto image = captureScreen (area);

        if (! image.isValid())
            return {};

        juce::Rectangle<int> found;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);

                if ((int) c.getRed() - (int) c.getGreen() > 30 && (int) c.getRed() - (int) c.getBlue() > 30)
                    found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : found.getUnion ({ x, y, 1, 1 });
            }
        }

        return found.translated (area.getX(), area.getY());
    }

    class LongStopMessageUnderWindowManager : public RealWindowFixture,
                                              public ::testing::WithParamInterface<LongStop>
    {
    protected:
        void SetUp() override
        {
            RealWindowFixture::SetUp();
            ASSERT_TRUE (windowManagerRuns()) << "run through scripts/with-display.sh (ctest does)";
            writeReturningUserSettings ("<GUISize value=\"" + juce::String (GetParam().scale) + "\"/>");
        }

        juce::File presetFolder() const
        {
            return dataDir.getFolder().getChildFile (FileNames::presetsFolderName);
        }

        struct ManagerParts
        {
            CorvaneListBox* unitList = nullptr;
            juce::FileTreeComponent* tree = nullptr;
            /** The entries of the queue the manager has done. */
            std::function<int()> done;
        };

        /** The family's preset manager, from its editor by the Managers menu, with the files
            written in the presets folder meanwhile. */
        template <typename Editor, typename Manager>
        ManagerParts openManager (CorvaneListBox Manager::* unitList)
        {
            if (waitForScreen<Editor>() == nullptr)
                return {};

            // Files of the unit's current preset, each named at length.
            auto data = currentPresetData (false);

            for (int i = 1; i <= numFiles; ++i)
                if (! data.writeXml (presetFolder().getChildFile (fileName (i))))
                    return {};

            if (! chooseMenuItem ("Managers", "Preset manager"))
                return {};

            auto* manager = waitForScreen<Manager>();

            if (manager == nullptr)
                return {};

            juce::Component::SafePointer<Manager> safe (manager);
            return { &(manager->*unitList), dynamic_cast<juce::FileTreeComponent*> (manager->mBrowser->getDisplayComponent()),
                     [safe]
                     {
                         int done = 0;

                         if (safe != nullptr)
                             for (const auto& op : safe->mQueue)
                                 done += op.status == TransferOperation::statusDone ? 1 : 0;

                         return done;
                     } };
        }
    };
}

TEST_P (LongStopMessageUnderWindowManager, APullMidwayIsToldWholeOnAScrollingListCentredOnTheProgramsWindow)
{
    const auto& road = GetParam();
    ASSERT_TRUE (presetFolder().createDirectory());
    auto& unit = addUnit (road.model);

    if (road.model == Model::vanta)
        unit.withModel ([] (SimUnitModel& m) { m.fillFactoryCabinets (0, -1); });

    startProgram();
    const auto manager = road.model == Model::vanta
                             ? openManager<VantaComponent, VantaPresetManager> (&VantaPresetManager::mDeviceList)
                             : openManager<KRComponent, KRPresetManager> (&KRPresetManager::mUnitList);
    ASSERT_NE (manager.unitList, nullptr) << idleText();
    ASSERT_NE (manager.tree, nullptr);
    auto* list = manager.unitList;
    auto* tree = manager.tree;
    ASSERT_TRUE (waitFor ([&] { return list->isEnabled() && list->mRows.size() >= numFiles; }, 10000));

    // Every file, first to last, dropped on the first row; "Yes" to the replace.
    mouse().click (MouseDriver::treeRow (*tree, presetFolder().getChildFile (fileName (1))));
    mouse().click (MouseDriver::treeRow (*tree, presetFolder().getChildFile (fileName (numFiles))), juce::ModifierKeys::shiftModifier);
    UserScript user;
    user.waitUntil ("the replace question", [] { return dynamic_cast<CorvaneAlertWindow*> (topModalWindow()) != nullptr; })
        .then ("Yes", [] { clickButton (*topModalWindow(), "Yes"); });
    user.start();
    mouse().drag (MouseDriver::treeRow (*tree, presetFolder().getChildFile (fileName (numFiles))), MouseDriver::rowBody (*list, 0));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    // Midway: some presets written, most not.
    ASSERT_TRUE (waitFor ([&] { return manager.done() >= 3; }, 60000)) << manager.done();
    pull (unit);
    ASSERT_TRUE (waitFor ([] { return ! warnings().isEmpty(); }, 10000)) << "no stop message";
    ASSERT_TRUE (waitFor ([this] { return idleText() == waitingText; }, 10000)) << "the manager stays without its unit";
    ASSERT_TRUE (MouseDriver::deliverPosted());
    MouseDriver::deliverDisplayEvents();
    ASSERT_EQ (warnings().size(), 1);
    juce::Component::SafePointer<juce::AlertWindow> box (warnings()[0]);
    const auto said = warningTexts()[0];

    // All the entries are said, the last one whole.
    const auto lastEntry = juce::String (numFiles) + " " + fileName (numFiles);
    EXPECT_TRUE (said.contains ("\nNot done: ")) << said;
    EXPECT_TRUE (said.endsWith (lastEntry)) << said.getLastCharacters (200);

    // The box is on the screen, no wider than the program's window, and centred on it once
    // that window has taken its idle size.
    const auto screenArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const auto programArea = window().getScreenBounds();
    auto boxArea = box->getScreenBounds();
    EXPECT_TRUE (screenArea.contains (boxArea)) << boxArea.toString() << " on " << screenArea.toString();
    EXPECT_LE (boxArea.getWidth(), programArea.getWidth()) << boxArea.toString() << " over " << programArea.toString();
    EXPECT_TRUE (waitFor ([&]
    {
        boxArea = box->getScreenBounds();
        return std::abs (boxArea.getCentreX() - programArea.getCentreX()) <= 2
            && std::abs (boxArea.getCentreY() - programArea.getCentreY()) <= 2;
    })) << boxArea.toString() << " over " << programArea.toString();

    // The text is in a view of its own, the picture left of it, clear of every line.
    auto* view = dynamic_cast<juce::TextEditor*> (findChild (*box, [] (juce::Component& c) { return dynamic_cast<juce::TextEditor*> (&c) != nullptr; }));
    ASSERT_NE (view, nullptr) << "the text is not in a view that scrolls";
    EXPECT_EQ (view->getText(), said);
    juce::Rectangle<int> picture;
    waitFor ([&] { picture = pictureOnScreen (*box); return ! picture.isEmpty(); });
    EXPECT_FALSE (picture.isEmpty()) << "no picture";
    EXPECT_LT (picture.getRight(), view->getScreenX()) << picture.toString() << " beside " << view->getScreenBounds().toString();
    EXPECT_TRUE (boxArea.contains (view->getScreenBounds())) << view->getScreenBounds().toString() << " in " << boxArea.toString();

    // The last entry, out of sight at first, comes into it as the wheel turns.
    const auto lastStart = said.lastIndexOf (lastEntry);
    auto lastEntryShows = [&]
    {
        const auto bounds = view->getTextBounds ({ lastStart, lastStart + lastEntry.length() }).getBounds();
        return ! bounds.isEmpty() && view->getLocalBounds().contains (bounds);
    };
    EXPECT_FALSE (lastEntryShows()) << "a text this long fits";
    {
        MouseDriver hand (*box);

        for (int notch = 0; notch < 200 && ! lastEntryShows(); ++notch)
            hand.wheel (view->getScreenBounds().getCentre(), -1);
    }
    EXPECT_TRUE (lastEntryShows()) << "the last entry cannot be scrolled to";

    // Answered, it goes.
    ASSERT_TRUE (clickButton (*box, "OK"));
    EXPECT_TRUE (waitFor ([&] { return box == nullptr && warnings().isEmpty(); }));
}

INSTANTIATE_TEST_SUITE_P (EachScale, LongStopMessageUnderWindowManager,
                          ::testing::Values (LongStop { "VantaS", Model::vanta, "0.5" },
                                             LongStop { "VantaM", Model::vanta, "0.75" },
                                             LongStop { "VantaXL", Model::vanta, "1.0" },
                                             LongStop { "KR404M", Model::kr404, "0.75" }),
                          [] (const auto& info) { return std::string (info.param.name); });
