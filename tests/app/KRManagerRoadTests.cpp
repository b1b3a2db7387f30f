// The KR-404 and Orrel managers' drags in the real window, against a simulated unit: preset files from
// the folder tree onto the unit's rows and the unit's presets back onto the tree, and the
// memory manager's reorder with its insertion line, its hint and nothing left drawn after, and its
// writes of several WAVs that a pulled cable, the unit or a broken file cuts short.
#include "KRRoadFixture.h"

#include "files/TwoInstancePreset.h"
#include "screens/kr/KRComponent.h"
#include "screens/kr/KRImpulseManager.h"
#include "screens/kr/KRPresetManager.h"
#include "support/CaptionChecks.h"
#include "support/ScreenCapture.h"
#include "support/TestImpulseFiles.h"
#include "support/TextHeights.h"
#include "ui/CorvaneAlertWindow.h"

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

        static void closeMessageWindows()
        {
            auto& desktop = juce::Desktop::getInstance();

            for (int i = desktop.getNumComponents(); --i >= 0;)
                if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); alert != nullptr && alert->isShowing())
                    clickButton (*alert, "OK");

            waitFor ([] { return messageWindowTexts().isEmpty(); });
        }

        /** The names in the unit's first user bank, "-" for an empty slot. */
        static juce::String unitUserNames (SimUnitServer& unit, int count)
        {
            juce::StringArray names;
            unit.withModel ([&] (SimUnitModel& m)
            {
                for (int i = 0; i < count; ++i)
                {
                    const auto& record = m.userSlots[0][(size_t) i];
                    names.add (record[0] != 0 ? juce::String ((const char*) record.data() + 3).trimEnd() : "-");
                }
            });
            return names.joinIntoString (",");
        }

        /** The memory manager with the unit's first user bank shown and the files, first to
            last, picked in the folder tree by a click and a shift-click, as a user picks them.
            Null when a step does not come about. */
        KRImpulseManager* pickFilesBesideTheUserBank (const juce::Array<juce::File>& files)
        {
            auto* manager = openManager<KRImpulseManager> ("Memory manager");

            if (manager == nullptr)
                return nullptr;

            click (manager->mUserButton);
            auto& list = manager->mUnitList;

            if (! waitFor ([&] { return list.mRows.size() > 2 && list.mRows[0].name.trimEnd() == "USER 0-0" && list.isEnabled(); }))
            {
                ADD_FAILURE() << "the user bank does not show: " << listNames (list, 2);
                return nullptr;
            }

            auto& tree = treeOf (*manager->mBrowser);

            if (MouseDriver::treeRow (tree, files.getLast()) == juce::Point<int>())
            {
                ADD_FAILURE() << "the files are not listed";
                return nullptr;
            }

            mouse().click (MouseDriver::treeRow (tree, files.getFirst()));
            mouse().click (MouseDriver::treeRow (tree, files.getLast()), juce::ModifierKeys::shiftModifier);
            const auto picked = "Selected files: " + juce::String (files.size());

            if (! waitFor ([&] { return manager->mLeftCount.getText() == picked; }))
            {
                ADD_FAILURE() << "not all the files are picked: " << manager->mLeftCount.getText();
                return nullptr;
            }

            return manager;
        }

        /** Drags the picked files, held by the first of them, onto a row of the unit's list while
            the user does what the script says; the script must have come to its end. */
        void dragPickedFiles (KRImpulseManager& manager, const juce::File& firstPicked, int row, UserScript& user, int timeoutMs)
        {
            user.start (timeoutMs);
            mouse().drag (MouseDriver::treeRow (treeOf (*manager.mBrowser), firstPicked), MouseDriver::rowBody (manager.mUnitList, row));
            ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();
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
        ASSERT_TRUE (waitForOverlayGone()) << "the wait picture stays after the last transfer";

        // Over the body of a row: nothing would move, and nothing says it would.
        const auto row3 = list.getRowPosition (3, true);
        const auto body = MouseDriver::on (list, { row3.getCentreX(), row3.getY() + CorvaneListBox::insertionZone + 2 });
        ASSERT_TRUE (waitFor ([&] { return list.isEnabled(); }));
        mouse().press (MouseDriver::rowBody (list, 0));
        ASSERT_TRUE (waitFor ([&] { return list.isRowSelected (0); })) << "the press did not pick the row";
        mouse().moveInSteps (body);
        ASSERT_TRUE (waitFor ([&] { return manager->isDragAndDropActive(); })) << "no drag";
        ASSERT_TRUE (MouseDriver::letTicksPass (KRImpulseManager::stepTickMs, 2));
        EXPECT_TRUE (manager->mAction.getText().isEmpty()) << manager->mAction.getText();
        EXPECT_EQ (greenPixels (list), 0);

        // Let go there: nothing is sent, and nothing of the drag stays drawn, once the
        // manager's tick has had its say.
        mouse().drop();
        ASSERT_TRUE (MouseDriver::letTicksPass (KRImpulseManager::stepTickMs, 2));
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

TEST_P (KRManagerRoadPerModel, TheBankButtonsAreReadableAndClickableAtEveryScale)
{
    returningUser ("1");
    addUnit (GetParam());
    auto* manager = openManager<KRImpulseManager> ("Memory manager");
    ASSERT_NE (manager, nullptr);

    // The rows of the caption's light strokes on the dark face (the face's brightness is the
    // middle one of the button), above the bar that marks the bank shown: a caption shrunk to a
    // few rows, or lost between the pixels drawn, has none or few.
    auto captionRows = [] (juce::Button& button)
    {
        const auto painted = button.createComponentSnapshot (button.getLocalBounds());
        std::vector<float> all;

        for (int y = 0; y < painted.getHeight(); ++y)
            for (int x = 0; x < painted.getWidth(); ++x)
                all.push_back (painted.getPixelAt (x, y).getBrightness());

        std::nth_element (all.begin(), all.begin() + (long) all.size() / 2, all.end());
        const float face = all[all.size() / 2];
        int rows = 0;

        for (int y = 0; y < painted.getHeight() * 3 / 4; ++y)
        {
            int light = 0;

            for (int x = 0; x < painted.getWidth(); ++x)
                light += painted.getPixelAt (x, y).getBrightness() > face + 0.2f ? 1 : 0;

            rows += light >= 2 ? 1 : 0;
        }

        return rows;
    };

    for (auto* size : { "S", "M", "XL" })
    {
        SCOPED_TRACE (size);
        ASSERT_TRUE (setScale (size));

        for (auto [button, mode] : { std::pair { &manager->mUserButton, 1 }, std::pair { &manager->mCabinetButton, 0 } })
        {
            click (*button);
            EXPECT_TRUE (waitFor ([&] { return manager->mMode == mode; })) << button->getName();
            ASSERT_TRUE (MouseDriver::deliverPosted());

            for (auto* shown : { &manager->mCabinetButton, &manager->mUserButton, &manager->mCloseButton })
            {
                EXPECT_GE (captionRows (*shown), shown->getHeight() * 2 / 5)
                    << shown->getName() << " " << shown->getWidth() << "x" << shown->getHeight();
                // As tall as the screen's other text.
                EXPECT_GE (shown->getCaptionHeight(), smallestTextHeight (*manager)) << shown->getName();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Models, KRManagerRoadPerModel, ::testing::Values (SimUnitModel::Model::kr404, SimUnitModel::Model::orrel), modelName);

// Each manager's quit button reads QUIT at every size, as tall as the screen's text, and leaves.
TEST_F (KRManagerRoad, BothManagersQuitButtonsReadQuitAtEveryScale)
{
    returningUser ("1");
    addUnit (Model::kr404);
    startProgram();
    ASSERT_NE (waitForScreen<KRComponent>(), nullptr) << idleText();

    const struct { const char* item; std::function<juce::Component* ()> shown; } managers[] = {
        { "Preset manager", [this] { return static_cast<juce::Component*> (waitForScreen<KRPresetManager>()); } },
        { "Memory manager", [this] { return static_cast<juce::Component*> (waitForScreen<KRImpulseManager>()); } },
    };

    for (const auto& m : managers)
    {
        SCOPED_TRACE (m.item);
        ASSERT_TRUE (chooseMenuItem ("Managers", m.item));
        ASSERT_NE (m.shown(), nullptr) << idleText();

        for (auto* size : { "S", "M", "XL" })
        {
            SCOPED_TRACE (size);
            ASSERT_TRUE (setScale (size));
            auto* manager = m.shown();
            ASSERT_NE (manager, nullptr);
            auto* quit = dynamic_cast<CaptionedImageButton*> (findChildNamed (*manager, "Close button"));
            ASSERT_NE (quit, nullptr);
            EXPECT_EQ (quit->getCaption(), "QUIT");
            EXPECT_EQ (captionFaultsOnScreen (*manager, { "Close button" }).joinIntoString ("\n"), "");
        }

        click (*findChildNamed (*m.shown(), "Close button"));
        ASSERT_NE (waitForScreen<KRComponent>(), nullptr) << idleText();
    }
}

TEST_F (KRManagerRoad, ACablePulledInTheMiddleOfSeveralWavWritesSaysOnceWhatTheUnitHolds)
{
    returningUser ("0.75");
    juce::Array<juce::File> wavs;

    for (auto* name : { "Amber", "Birch", "Cedar", "Dune", "Elm", "Fir" })
        wavs.add (TestImpulseFiles::writeRecording (impulseFolder().getChildFile (juce::String (name) + ".wav")));

    auto& unit = addUnit (Model::kr404);
    auto* manager = pickFilesBesideTheUserBank (wavs);
    ASSERT_NE (manager, nullptr);

    // The cable goes while the third file is on its way: once the second has landed, the
    // unit vanishes in the middle of the next transfer.
    UserScript user;
    user.waitUntil ("the second file on the unit", [&] { return unitUserNames (unit, 4) == "USER 0-0,USER 0-1,Amber,Birch"; })
        .then ("the cable goes during the third", [&]
        {
            unit.withModel ([] (SimUnitModel& m) { m.transferFault = { SimUnitModel::TransferFault::Kind::vanishAtPiece, 2 }; });
        })
        .waitUntil ("the stop message", [] { return ! warnings().isEmpty(); });
    ASSERT_NO_FATAL_FAILURE (dragPickedFiles (*manager, wavs.getFirst(), 2, user, 40000));

    const auto message = warningTexts()[0];
    EXPECT_TRUE (message.contains ("Done: 2 of 6 (Amber.wav to slot 3, Birch.wav to slot 4)")) << message;
    EXPECT_TRUE (message.contains ("Not done: Cedar.wav to slot 5, Dune.wav to slot 6, Elm.wav to slot 7, Fir.wav to slot 8")) << message;

    EXPECT_EQ (unitUserNames (unit, 5), "USER 0-0,USER 0-1,Amber,Birch,-");

    // One message: the write the cable cut raises no window of its own.
    ASSERT_TRUE (letTransferEndsBeTold());
    const auto shown = messageWindowTexts();
    EXPECT_EQ (shown.size(), 1) << shown.joinIntoString ("\n--\n");
    EXPECT_EQ (warningTexts(), juce::StringArray { message });
    EXPECT_EQ (findWindow ("Transfer to the unit"), nullptr);
    closeMessageWindows();
}

TEST_F (KRManagerRoad, BrokenWavsInABatchAreNamedWithTheirReasonAndTheGoodOnesAreWritten)
{
    returningUser ("0.75");
    const auto folder = impulseFolder();

    // The first and the fourth cannot be sent: text under a ".wav" name, and an empty file.
    juce::Array<juce::File> wavs;
    ASSERT_TRUE (folder.getChildFile ("Amber.wav").replaceWithText ("not a recording at all"));
    wavs.add (folder.getChildFile ("Amber.wav"));

    for (auto* name : { "Birch", "Cedar" })
        wavs.add (TestImpulseFiles::writeRecording (folder.getChildFile (juce::String (name) + ".wav")));

    ASSERT_TRUE (folder.getChildFile ("Dune.wav").create());
    wavs.add (folder.getChildFile ("Dune.wav"));

    for (auto* name : { "Elm", "Fir", "Gum", "Hazel", "Ivy" })
        wavs.add (TestImpulseFiles::writeRecording (folder.getChildFile (juce::String (name) + ".wav")));

    auto& unit = addUnit (Model::kr404);
    auto* manager = pickFilesBesideTheUserBank (wavs);
    ASSERT_NE (manager, nullptr);
    auto& list = manager->mUnitList;

    UserScript user;
    user.waitUntil ("the message at the end", [] { return ! warnings().isEmpty(); });
    ASSERT_NO_FATAL_FAILURE (dragPickedFiles (*manager, wavs.getFirst(), 2, user, 60000));

    // The seven good files, one after another; the two broken ones named with why.
    EXPECT_TRUE (waitFor ([&] { return list.isEnabled() && manager->mQueue.isEmpty(); }));
    EXPECT_EQ (unitUserNames (unit, 10), "USER 0-0,USER 0-1,Birch,Cedar,Elm,Fir,Gum,Hazel,Ivy,-");
    EXPECT_EQ (listNames (list, 9), "USER 0-0,USER 0-1,Birch,Cedar,Elm,Fir,Gum,Hazel,Ivy");
    const auto message = warningTexts()[0];
    const auto lines = juce::StringArray::fromLines (message);
    ASSERT_EQ (lines.size(), 3) << message;
    EXPECT_EQ (lines[0], "These files could not be written to your Corvane device:");
    EXPECT_TRUE (lines[1].startsWith ("\"Amber.wav\" cannot become a user impulse: ")) << lines[1];
    EXPECT_TRUE (lines[2].startsWith ("\"Dune.wav\" cannot become a user impulse: ")) << lines[2];

    ASSERT_TRUE (letTransferEndsBeTold());
    EXPECT_EQ (messageWindowTexts().size(), 1) << messageWindowTexts().joinIntoString ("\n--\n");
    EXPECT_EQ (warningTexts(), juce::StringArray { message });
    closeMessageWindows();
}

TEST_F (KRManagerRoad, WavsTheUnitRefusesAreNamedOnceAtTheEnd)
{
    returningUser ("0.75");
    const juce::Array<juce::File> wavs { TestImpulseFiles::writeRecording (impulseFolder().getChildFile ("Amber.wav")),
                                         TestImpulseFiles::writeRecording (impulseFolder().getChildFile ("Birch.wav")) };
    auto& unit = addUnit (Model::kr404);
    unit.withModel ([] (SimUnitModel& m) { m.transferFault = { SimUnitModel::TransferFault::Kind::refuseAtPiece, 2 }; });
    auto* manager = pickFilesBesideTheUserBank (wavs);
    ASSERT_NE (manager, nullptr);
    auto& list = manager->mUnitList;

    UserScript user;
    user.waitUntil ("the message at the end", [] { return ! warnings().isEmpty(); });
    ASSERT_NO_FATAL_FAILURE (dragPickedFiles (*manager, wavs.getFirst(), 2, user, 40000));

    const juce::String message ("These files could not be written to your Corvane device:\n"
                                "The unit refused \"Amber.wav\". Nothing was stored.\n"
                                "The unit refused \"Birch.wav\". Nothing was stored.");
    EXPECT_EQ (warningTexts(), juce::StringArray { message });
    EXPECT_EQ (unitUserNames (unit, 3), "USER 0-0,USER 0-1,-");
    EXPECT_TRUE (waitFor ([&] { return list.isEnabled() && manager->mQueue.isEmpty(); }));

    // One window says it: the refused writes raise none of their own.
    ASSERT_TRUE (letTransferEndsBeTold());
    EXPECT_EQ (messageWindowTexts().size(), 1) << messageWindowTexts().joinIntoString ("\n--\n");
    EXPECT_EQ (warningTexts(), juce::StringArray { message });
    EXPECT_EQ (findWindow ("Transfer to the unit"), nullptr);
    closeMessageWindows();
}

TEST_F (KRManagerRoad, AClosedWarningLeavesNothingOfItselfOnTheScreen)
{
    for (auto* size : { "0.5", "0.75", "1" })
    {
        SCOPED_TRACE (size);
        returningUser (size);
        const auto broken = impulseFolder().getChildFile ("Broken.wav");
        ASSERT_TRUE (broken.replaceWithText ("not a recording at all"));
        addUnit (Model::kr404);
        auto* manager = pickFilesBesideTheUserBank ({ broken });
        ASSERT_NE (manager, nullptr);

        UserScript user;
        user.waitUntil ("the warning", [] { return ! warnings().isEmpty(); });
        ASSERT_NO_FATAL_FAILURE (dragPickedFiles (*manager, broken, 2, user, 30000));
        ASSERT_EQ (warnings().size(), 1);
        auto& warning = *warnings()[0];
        ASSERT_TRUE (waitFor ([&] { return warning.isShowing(); }));
        MouseDriver::deliverDisplayEvents();

        // Where the warning shows, the screen is the warning's, not the manager's.
        // Under load the warning can show a moment before it is placed over the window.
        const auto overWindow = [&] { return warning.getScreenBounds().getIntersection (window().getScreenBounds()); };
        ASSERT_TRUE (waitFor ([&] { return ! overWindow().isEmpty(); }))
            << "warning " << warning.getScreenBounds().toString() << ", window " << window().getScreenBounds().toString();
        MouseDriver::deliverDisplayEvents();
        const auto area = overWindow();
        const auto underneath = [&] { return window().createComponentSnapshot (window().getLocalArea (nullptr, area)); };

        // Its first paint reaches the display a moment after it shows, later on a busy machine.
        const auto warningThere = [&] { return warning.createComponentSnapshot (warning.getLocalArea (nullptr, area)); };
        EXPECT_TRUE (waitFor ([&] { return shareOfMatchingPixels (captureScreen (area), warningThere()) > 0.95f; }))
            << "the warning is not painted on the screen";
        EXPECT_LT (shareOfMatchingPixels (captureScreen (area), underneath()), 0.5f);

        // Closed, the manager paints itself there again, without the pointer passing over it.
        ASSERT_TRUE (clickButton (warning, "OK"));
        ASSERT_TRUE (waitFor ([] { return warnings().isEmpty(); }));
        EXPECT_TRUE (waitFor ([&] { return shareOfMatchingPixels (captureScreen (area), underneath()) > 0.95f; }))
            << "the closed warning stays on the screen";

        closeProgram();
        units.clear();
        broken.deleteFile();
    }
}

TEST_F (KRManagerRoad, LongImpulseNamesAreReadBackWholeFromTheUnit)
{
    // The unit's record holds a name in bytes 3 to 60, over the edge of its first piece: names of
    // 56, 57 and 58 characters, plain and not. The unit is given the first 57 characters, each
    // one outside letters, digits and "-" as a space.
    const juce::String accent (juce::CharPointer_UTF8 ("\xc3\xa9"));
    const juce::String wide (juce::CharPointer_UTF8 ("\xe6\x97\xa5"));
    const auto digits = [] (const juce::String& filler, int length)
    {
        return juce::String::repeatedString ("12345678" + filler, 8).substring (0, length);
    };
    const juce::StringArray names { "A" + digits ("9", 55), "B" + digits ("9", 56), "C" + digits ("9", 57),
                                    "D" + digits (accent, 55), "E" + digits (wide, 56), "F" + digits ("-" + accent, 57) };

    const auto asTheUnitHoldsIt = [] (const juce::String& name)
    {
        juce::String held;

        for (auto c : name.substring (0, 57))
            held += (c < 128 && juce::CharacterFunctions::isLetterOrDigit (c)) || c == '-' ? c : juce::juce_wchar (' ');

        return held;
    };

    returningUser ("0.75");
    juce::Array<juce::File> wavs;

    for (auto& name : names)
        wavs.add (TestImpulseFiles::writeRecording (impulseFolder().getChildFile (name + ".wav")));

    auto& unit = addUnit (Model::kr404);
    auto* manager = pickFilesBesideTheUserBank (wavs);
    ASSERT_NE (manager, nullptr);
    auto& list = manager->mUnitList;

    const auto heldName = [&] (int slot)
    {
        juce::String held;
        unit.withModel ([&] (SimUnitModel& m)
        {
            const auto& record = m.userSlots[0][(size_t) slot];
            held = record[0] != 0 ? juce::String (juce::CharPointer_UTF8 ((const char*) record.data() + 3)) : juce::String();
        });
        return held;
    };

    UserScript user;
    user.waitUntil ("the six files on the unit", [&] { return heldName (7).isNotEmpty(); });
    ASSERT_NO_FATAL_FAILURE (dragPickedFiles (*manager, wavs.getFirst(), 2, user, 120000)) << warningTexts().joinIntoString ("\n");
    ASSERT_TRUE (waitFor ([&] { return list.isEnabled() && manager->mQueue.isEmpty() && list.mRows.size() > 7
                                       && list.mRows[7].name.isNotEmpty(); }, 20000));

    for (int i = 0; i < names.size(); ++i)
    {
        const auto expected = asTheUnitHoldsIt (names[i]);
        SCOPED_TRACE (expected);
        EXPECT_EQ (heldName (i + 2), expected);
        EXPECT_TRUE (waitFor ([&] { return list.mRows[i + 2].name.trimEnd() == expected.trimEnd(); })) << list.mRows[i + 2].name;
    }

    EXPECT_TRUE (warnings().isEmpty()) << warningTexts().joinIntoString ("\n");
}
