// The KR-404 and Orrel managers' drags in the real window, against a simulated unit: preset files from
// the folder tree onto the unit's rows and the unit's presets back onto the tree, and the
// memory manager's reorder with its insertion line, its hint and nothing left drawn after.
#include "KRRoadFixture.h"

#include "files/TwoInstancePreset.h"
#include "screens/kr/KRComponent.h"
#include "screens/kr/KRImpulseManager.h"
#include "screens/kr/KRPresetManager.h"
#include "ui/CorvaneAlertWindow.h"
#include "ui/ReplaceDialogComponent.h"

namespace
{
    const juce::Colour insertionGreen (0xff90ee90);

    bool isInsertionGreen (juce::Colour c)
    {
        return std::abs ((int) c.getRed() - (int) insertionGreen.getRed()) < 12
            && std::abs ((int) c.getGreen() - (int) insertionGreen.getGreen()) < 12
            && std::abs ((int) c.getBlue() - (int) insertionGreen.getBlue()) < 12;
    }

    /** Pixels of the insertion line's green in the list as it paints itself now. */
    int greenPixels (CorvaneListBox& list, std::optional<int> onlyRow = {})
    {
        const auto snapshot = list.createComponentSnapshot (list.getLocalBounds());
        auto area = snapshot.getBounds();

        if (onlyRow.has_value())
            area = list.getRowPosition (*onlyRow, true).withHeight (4).getIntersection (area);

        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += isInsertionGreen (snapshot.getPixelAt (x, y)) ? 1 : 0;

        return count;
    }

    /** The dragged rows' picture, or its fading copy, when one shows on the desktop. */
    juce::Component* dragPicture()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            auto* c = desktop.getComponent (i);
            auto* peer = c != nullptr ? c->getPeer() : nullptr;

            if (peer != nullptr && c->isVisible() && dynamic_cast<juce::TopLevelWindow*> (c) == nullptr
                && dynamic_cast<juce::TooltipWindow*> (c) == nullptr
                && (peer->getStyleFlags() & juce::ComponentPeer::windowIgnoresMouseClicks) != 0)
                return c;
        }

        return nullptr;
    }

    /** The picture hangs from the pointer, right of and below it, off the line left of it. */
    bool pictureHangsFrom (juce::Point<int> pointer)
    {
        auto* picture = dragPicture();
        return picture != nullptr && picture->getScreenBounds().getTopLeft() == pointer;
    }

    class KRManagerRoad : public KRRoad
    {
    protected:
        template <typename Manager>
        Manager* openManager (const char* item)
        {
            startProgram();

            if (waitForScreen<KRComponent>() == nullptr || ! chooseMenuItem ("Managers", item))
                return nullptr;

            return waitForScreen<Manager>();
        }

        static juce::FileTreeComponent& treeOf (juce::FileBrowserComponent& browser)
        {
            return *dynamic_cast<juce::FileTreeComponent*> (browser.getDisplayComponent());
        }

        static juce::String unitCabinets (SimUnitServer& unit, int count)
        {
            juce::StringArray names;
            unit.withModel ([&] (SimUnitModel& m)
            {
                for (int i = 0; i < count; ++i)
                    names.add (juce::String ((const char*) m.cabinetSlots[(size_t) i].data() + 3).trimEnd());
            });
            return names.joinIntoString (",");
        }

        static juce::String listNames (const CorvaneListBox& list, int count)
        {
            juce::StringArray names;

            for (int i = 0; i < count && i < list.mRows.size(); ++i)
                names.add (list.mRows[i].name.trimEnd());

            return names.joinIntoString (",");
        }

        /** Answers the manager's yes/no alert with "Yes" once it shows. */
        static void answerYes (UserScript& user)
        {
            user.waitUntil ("the alert", [] { return dynamic_cast<CorvaneAlertWindow*> (topModalWindow()) != nullptr; })
                .then ("Yes", [] { clickButton (*topModalWindow(), "Yes"); });
        }
    };

    /** The roads both models of the family take alike. */
    class KRManagerRoadPerModel : public KRManagerRoad,
                                  public ::testing::WithParamInterface<SimUnitModel::Model>
    {
    };

    std::string modelName (const ::testing::TestParamInfo<SimUnitModel::Model>& info)
    {
        return info.param == SimUnitModel::Model::orrel ? "Orrel" : "KR404";
    }
}

TEST_P (KRManagerRoadPerModel, PresetFilesDraggedFromTheTreeReplaceTheUnitRowTheyLandOn)
{
    returningUser ("0.75");
    auto& unit = addUnit (GetParam());
    startProgram();
    ASSERT_NE (waitForScreen<KRComponent>(), nullptr) << idleText();
    const auto file = presetFolder().getChildFile ("alpha.cvn");
    const auto other = presetFolder().getChildFile ("beta.cvn");
    ASSERT_TRUE (savePresetToFile (file, false));
    ASSERT_TRUE (savePresetToFile (other, false));
    ASSERT_TRUE (chooseMenuItem ("Managers", "Preset manager"));
    auto* manager = waitForScreen<KRPresetManager>();
    ASSERT_NE (manager, nullptr);

    auto& tree = treeOf (*manager->mBrowser);
    const auto from = MouseDriver::treeRow (tree, file);
    ASSERT_NE (from, juce::Point<int>());
    ASSERT_TRUE (waitFor ([&] { return manager->mUnitList.isEnabled() && manager->mUnitList.mRows.size() > 5; }));
    mouse().click (from);
    EXPECT_EQ (manager->mFileCount.getText(), "Selected files: 1");

    // Pressed, moved until the drag is under way, let go: the window's answer is awaited at each step.
    auto dragTo = [&] (juce::Point<int> start, juce::Point<int> target)
    {
        mouse().press (start);
        ASSERT_TRUE (waitFor ([&] { return manager->mFileCount.getText() == "Selected files: 1"; }));
        mouse().moveInSteps (target);
        ASSERT_TRUE (waitFor ([&] { return manager->isDragAndDropActive(); })) << "no drag";
        mouse().drop();
    };

    UserScript user;
    answerYes (user);
    user.start();
    dragTo (from, MouseDriver::rowBody (manager->mUnitList, 5));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    EXPECT_TRUE (waitFor ([&] { return unitPresetName (unit, 5) == "ALPHA"; }, 10000)) << unitPresetName (unit, 5);
    EXPECT_TRUE (waitFor ([&] { return manager->mUnitList.mRows[5].name.trimEnd() == "ALPHA"; }, 10000));
    EXPECT_EQ (unitPresetName (unit, 4), "PRESET 4");

    // Chosen again, the file goes to the trash, "Yes": it leaves the disk, and the count with it.
    mouse().click (MouseDriver::treeRow (tree, other));
    mouse().click (MouseDriver::treeRow (tree, file));
    UserScript erase;
    answerYes (erase);
    erase.start();
    dragTo (MouseDriver::treeRow (tree, file), MouseDriver::on (manager->mTrashImage, manager->mTrashImage.getLocalBounds().getCentre()));
    ASSERT_TRUE (erase.finish()) << "waiting for " << erase.getWaitingFor();
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (waitFor ([&] { return manager->mFileCount.getText() == "Selected files: 0"; })) << manager->mFileCount.getText();
}

TEST_F (KRManagerRoad, UnitPresetsLetGoOnATreeFileOrOnEmptyTreeSpaceAreSavedInThatFolder)
{
    returningUser ("1");
    addUnit (Model::kr404);
    startProgram();
    ASSERT_NE (waitForScreen<KRComponent>(), nullptr) << idleText();
    const auto live = presetFolder().getChildFile ("Live");
    ASSERT_TRUE (live.createDirectory());
    const auto inLive = live.getChildFile ("Set.cvn");
    ASSERT_TRUE (savePresetToFile (inLive, false));
    ASSERT_TRUE (chooseMenuItem ("Managers", "Preset manager"));
    auto* manager = waitForScreen<KRPresetManager>();
    ASSERT_NE (manager, nullptr);
    auto& tree = treeOf (*manager->mBrowser);
    auto& list = manager->mUnitList;

    // The folder opened by its button, as a user does.
    ASSERT_NE (MouseDriver::treeRow (tree, live), juce::Point<int>());
    const auto liveRow = MouseDriver::findTreeItem (tree, live)->getItemPosition (true);
    mouse().click (MouseDriver::on (tree, { liveRow.getX() - tree.getIndentSize() / 2, liveRow.getCentreY() }));
    const auto onFile = MouseDriver::treeRow (tree, inLive);
    ASSERT_NE (onFile, juce::Point<int>()) << "the folder did not open";
    mouse().click (onFile);
    EXPECT_EQ (manager->mFileCount.getText(), "Selected files: 1");

    struct Drop { int row; juce::Point<int> at; juce::File expected; };
    const Drop drops[] = {
        { 1, onFile, live.getChildFile ("PRESET 1.cvn") },
        { 2, MouseDriver::on (tree, { tree.getWidth() / 2, tree.getHeight() - 10 }), presetFolder().getChildFile ("PRESET 2.cvn") },
    };

    for (const auto& d : drops)
    {
        SCOPED_TRACE (d.expected.getFullPathName());
        const auto from = MouseDriver::rowBody (list, d.row);
        mouse().click (from);
        mouse().drag (from, d.at);
        EXPECT_TRUE (waitFor ([&] { return d.expected.existsAsFile(); }, 10000));
        EXPECT_TRUE (waitFor ([&] { return manager->mQueue.isEmpty() && list.isEnabled(); }, 10000));
    }
}

TEST_F (KRManagerRoad, APullWhileANameClashIsAskedStopsTheSaveOnceWithWhatWasNotDone)
{
    returningUser ("0.75");
    auto& unit = addUnit (Model::kr404);
    auto* manager = openManager<KRPresetManager> ("Preset manager");
    ASSERT_NE (manager, nullptr);
    const auto existing = presetFolder().getChildFile ("PRESET 3.cvn");
    ASSERT_TRUE (existing.replaceWithText ("the user's own"));
    manager->mBrowser->refresh();
    auto& tree = treeOf (*manager->mBrowser);
    auto& list = manager->mUnitList;
    ASSERT_TRUE (waitFor ([&] { return list.mRows.size() > 3 && list.isEnabled(); }));

    UserScript user;
    user.waitUntil ("the name clash", [] { return dynamic_cast<ReplaceDialogComponent*> (topModalWindow()) != nullptr; })
        .then ("pull the cable", [&] { pull (unit); })
        .waitUntil ("the question gone", [] { return dynamic_cast<ReplaceDialogComponent*> (topModalWindow()) == nullptr; });
    user.start();

    const auto from = MouseDriver::rowBody (list, 3);
    mouse().click (from);
    mouse().drag (from, MouseDriver::on (tree, { tree.getWidth() / 2, tree.getHeight() - 10 }));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    // One stop message, and it does not count the save that was never written as done.
    auto warnings = []
    {
        juce::Array<juce::AlertWindow*> shown;

        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
                if (alert->isVisible() && alert->getName() == "Warning")
                    shown.add (alert);

        return shown;
    };
    EXPECT_TRUE (waitFor ([&] { return ! warnings().isEmpty(); }));
    MouseDriver::pump (1000);
    EXPECT_EQ (warnings().size(), 1);
    EXPECT_TRUE (KRPresetManager::lastStopMessage.contains ("Done: 0 of 1\nNot done: 4 PRESET 3")) << KRPresetManager::lastStopMessage;
    EXPECT_EQ (existing.loadFileAsString(), "the user's own");

    for (auto* alert : warnings())
        clickButton (*alert, "OK");

    EXPECT_TRUE (waitFor ([&] { return warnings().isEmpty(); }));
}

TEST_P (KRManagerRoadPerModel, AReorderShowsItsLineAndHintInTheZoneAndLeavesNothingDrawnAfterAnyDrop)
{
    returningUser ("1");
    auto& unit = addUnit (GetParam(), [] (SimUnitModel::Settings& s) { s.usedCabinets = 6; });
    auto* manager = openManager<KRImpulseManager> ("Memory manager");
    ASSERT_NE (manager, nullptr);
    auto& list = manager->mUnitList;
    ASSERT_TRUE (waitFor ([&] { return listNames (list, 6) == unitCabinets (unit, 6); })) << listNames (list, 6);

    for (auto* size : { "S", "M", "XL" })
    {
        SCOPED_TRACE (size);
        ASSERT_TRUE (setScale (size));
        MouseDriver::pump (1500);
        ASSERT_TRUE (waitForOverlayGone()) << "the wait picture stays after the last transfer";

        // Over the body of a row: nothing would move, and nothing says it would.
        const auto row3 = list.getRowPosition (3, true);
        const auto body = MouseDriver::on (list, { row3.getCentreX(), row3.getY() + CorvaneListBox::insertionZone + 2 });
        ASSERT_TRUE (waitFor ([&] { return list.isEnabled(); }));
        mouse().press (MouseDriver::rowBody (list, 0));
        ASSERT_TRUE (waitFor ([&] { return list.isRowSelected (0); })) << "the press did not pick the row";
        mouse().moveInSteps (body);
        ASSERT_TRUE (waitFor ([&] { return manager->isDragAndDropActive(); })) << "no drag";
        MouseDriver::pump (300);
        EXPECT_TRUE (manager->mAction.getText().isEmpty()) << manager->mAction.getText();
        EXPECT_EQ (greenPixels (list), 0);

        // Let go there: nothing is sent, and nothing of the drag stays drawn.
        mouse().drop();
        MouseDriver::pump (300);
        EXPECT_TRUE (waitFor ([&] { return dragPicture() == nullptr && list.mDropRow == -1; })) << list.mDropRow;
        EXPECT_TRUE (manager->mQueue.isEmpty());
        EXPECT_EQ (greenPixels (list), 0);
        EXPECT_TRUE (manager->mAction.getText().isEmpty());

        // In the gap at the top of a row: the line where the row would go, the hint, and the
        // picture beside the line.
        const auto gap = MouseDriver::rowTopEdge (list, 3);
        mouse().press (MouseDriver::rowBody (list, 0));
        ASSERT_TRUE (waitFor ([&] { return list.isRowSelected (0); })) << "the press did not pick the row";
        mouse().moveInSteps (gap);
        ASSERT_TRUE (waitFor ([&] { return manager->isDragAndDropActive(); })) << "no drag";
        EXPECT_TRUE (waitFor ([&] { return manager->mAction.getText() == "MOVE"; }));
        EXPECT_GT (greenPixels (list, 3), list.getWidth() / 2) << "no insertion line";
        EXPECT_TRUE (waitFor ([&] { return pictureHangsFrom (gap); })) << "the dragged row hides the line";

        // Let go there: the unit moves the row and reports its list back; nothing stays drawn.
        auto names = juce::StringArray::fromTokens (unitCabinets (unit, 6), ",", {});
        names.move (0, 2);
        mouse().drop();
        EXPECT_TRUE (waitFor ([&] { return unitCabinets (unit, 6) == names.joinIntoString (","); }, 10000)) << unitCabinets (unit, 6);
        EXPECT_TRUE (waitFor ([&] { return listNames (list, 6) == names.joinIntoString (",") && list.isEnabled(); }, 10000))
            << listNames (list, 6);
        EXPECT_EQ (greenPixels (list), 0);
        EXPECT_EQ (dragPicture(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P (Models, KRManagerRoadPerModel, ::testing::Values (SimUnitModel::Model::kr404, SimUnitModel::Model::orrel), modelName);
