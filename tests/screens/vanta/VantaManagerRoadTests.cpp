// The Vanta memory and preset managers' roads in the real window against a simulated
// Vanta: a replace of several impulses cut by the unit's cable, the hints a drag over the
// preset manager's list and trash shows, a preset file's name as the unit gets it and WAV
// names in other scripts, each by the mouse through the window's peer.
#include "screens/vanta/VantaWindowFixture.h"
#include "support/CaptionChecks.h"
#include "support/TestImpulseFiles.h"
#include "support/TextHeights.h"
#include "files/CabinetTestSupport.h"

#include "files/LoadedPreset.h"
#include "screens/vanta/VantaImpulseManager.h"
#include "screens/vanta/VantaPresetManager.h"
#include "ui/CorvaneAlertWindow.h"

namespace
{
    class VantaManagers : public VantaWindow
    {
    protected:
        void TearDown() override
        {
            // A stop message the test left open would stay modal over every later test's window.
            auto& desktop = juce::Desktop::getInstance();

            for (int i = desktop.getNumComponents(); --i >= 0;)
                if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); alert != nullptr && alert->isCurrentlyModal())
                    alert->exitModalState (0);

            MouseDriver::deliverPosted();
            VantaWindow::TearDown();
        }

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

        /** The preset manager once the unit's presets are listed and can be dragged. */
        VantaPresetManager* openPresetManager()
        {
            if (waitForScreen<VantaComponent>() == nullptr || ! chooseMenuItem ("Managers", "Preset manager"))
                return nullptr;

            auto* manager = waitForScreen<VantaPresetManager>();

            if (manager == nullptr || ! waitFor ([&] { return manager->mDeviceList.isEnabled() && manager->mDeviceList.mRows.size() > 5; }, 10000))
                return nullptr;

            return manager;
        }

        /** The folder tree a manager's file browser shows (both managers browse as a tree). */
        static juce::FileTreeComponent& treeOf (juce::FileBrowserComponent& browser)
        {
            return *dynamic_cast<juce::FileTreeComponent*> (browser.getDisplayComponent());
        }
    };
}

TEST_F (VantaManagers, ACablePulledDuringAReplaceOfSeveralImpulsesEndsInOneTrueMessage)
{
    const auto folder = userFolder();
    const juce::File wavs[] = { TestImpulseFiles::writeRecording (folder.getChildFile ("Amber.wav")),
                                TestImpulseFiles::writeRecording (folder.getChildFile ("Birch.wav")),
                                TestImpulseFiles::writeRecording (folder.getChildFile ("Cedar.wav")) };

    // Bank 0 holds "USER 0-0" and "USER 0-1". The queue erases both, then writes the three;
    // the cable goes at a fixed point of it: the fourth piece of the first write, the first
    // image the unit takes.
    auto& unit = addVanta();
    unit.withModel ([] (SimUnitModel& m) { m.transferFault = { SimUnitModel::TransferFault::Kind::vanishAtPiece, 3 }; });
    startProgram();
    auto* manager = openMemoryManager();
    ASSERT_NE (manager, nullptr);

    click (*findButton (*manager, "KurWav button 0"));
    ASSERT_TRUE (waitFor ([&] { return manager->mDeviceList.mRows.size() > 1 && manager->mDeviceList.mRows[0].name == "USER 0-0"; }));
    auto& tree = treeOf (*manager->mBrowser);
    const auto first = MouseDriver::treeRow (tree, wavs[0]);
    const auto last = MouseDriver::treeRow (tree, wavs[2]);
    ASSERT_NE (first, juce::Point<int>());

    // The bank's tree puts back its openness and selection of before until it has it again, a
    // tick after it is listed: files picked before then would be unpicked under the hand.
    ASSERT_TRUE (waitFor ([&] { return ! manager->mTreeRestorePending; })) << "the tree is never put back";
    mouse().click (first);
    mouse().click (last, juce::ModifierKeys::shiftModifier);
    ASSERT_EQ (manager->mSelectedLabel.getText(), "Selected files: 3");

    UserScript user;
    user.waitUntil ("the replace question", [] { return dynamic_cast<CorvaneAlertWindow*> (topModalWindow()) != nullptr; })
        .then ("answer Yes", [] { clickButton (*topModalWindow(), "Yes"); })
        .waitUntil ("the idle view", [this] { return idleText() == waitingText; })
        .waitUntil ("the stop message", [] { return ! warnings().isEmpty(); });
    user.start (40000);
    mouse().drag (first, MouseDriver::rowBody (manager->mDeviceList, 0));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    // What the unit did: the two impulses erased, nothing written; named as the screen shows them.
    const auto message = warningTexts()[0];
    EXPECT_TRUE (message.contains ("Bank 0")) << message;
    EXPECT_TRUE (message.contains ("Erased: 1 USER 0-0, 2 USER 0-1")) << message;
    EXPECT_TRUE (message.contains ("Not written: 1 Amber, 2 Birch, 3 Cedar")) << message;
    EXPECT_FALSE (message.contains ("Done:")) << message;

    int landed = -1;
    bool bankEmpty = false;
    unit.withModel ([&] (SimUnitModel& m) { landed = m.landedCount; bankEmpty = m.userSlots[0][0][0] == 0; });
    EXPECT_EQ (landed, 0);
    EXPECT_TRUE (bankEmpty) << "the erases did not reach the unit";

    // One message: no second window about the write the cable cut.
    ASSERT_TRUE (letTransferEndsBeTold());

    for (const auto& text : messageWindowTexts())
        EXPECT_FALSE (text.contains ("Nothing was stored")) << text;
}

// Three user files over the two of a bank: two erases, then three writes. The counter beside
// the file's name counts the files written, whatever the queue holds besides them, and whatever
// the number of cabinets on the computer happens to be (here three as well).
TEST_F (VantaManagers, TheFileCounterOfAReplaceCountsTheFilesItWrites)
{
    const auto cabinets = dataDir.getFolder().getChildFile (FileNames::cabinetsFolderName);
    ASSERT_TRUE (cabinets.createDirectory());

    for (const auto* name : { "Alder 4x12", "Beech 2x12", "Cork 1x12" })
    {
        juce::XmlElement info ("Cab");
        info.setAttribute ("Version", 2);
        info.setAttribute ("Instrument", 0);
        info.setAttribute ("Size", 3);
        info.createNewChildElement ("CabDsc")->addTextElement (name);
        CabinetTestFiles::writePackage (cabinets.getChildFile (juce::String (name) + FileNames::cabinetFileExtension), info);
        const auto image = CabinetTestFiles::fullImage (name);
        ASSERT_TRUE (cabinets.getChildFile (juce::String (name) + FileNames::cabinetLibraryExtension)
                         .replaceWithData (image.getData(), image.getSize()));
    }

    const auto folder = userFolder();
    const juce::File wavs[] = { TestImpulseFiles::writeRecording (folder.getChildFile ("Amber.wav")),
                                TestImpulseFiles::writeRecording (folder.getChildFile ("Birch.wav")),
                                TestImpulseFiles::writeRecording (folder.getChildFile ("Cedar.wav")) };

    auto& unit = addVanta();
    startProgram();
    auto* manager = openMemoryManager();
    ASSERT_NE (manager, nullptr);
    ASSERT_TRUE (waitFor ([] { return ComputerCabinets::getCount() == 3; }, 10000)) << ComputerCabinets::getCount();

    click (*findButton (*manager, "KurWav button 0"));
    ASSERT_TRUE (waitFor ([&] { return manager->mDeviceList.mRows.size() > 1 && manager->mDeviceList.mRows[0].name == "USER 0-0"; }));
    auto& tree = treeOf (*manager->mBrowser);
    const auto first = MouseDriver::treeRow (tree, wavs[0]);
    const auto last = MouseDriver::treeRow (tree, wavs[2]);
    ASSERT_NE (first, juce::Point<int>());
    ASSERT_TRUE (waitFor ([&] { return ! manager->mTreeRestorePending; })) << "the tree is never put back";
    mouse().click (first);
    mouse().click (last, juce::ModifierKeys::shiftModifier);
    ASSERT_EQ (manager->mSelectedLabel.getText(), "Selected files: 3");

    // What the label says over the run, each text once, in order.
    juce::StringArray shown;
    auto note = [&]
    {
        const auto text = manager->mFileProgressLabel.isVisible() ? manager->mFileProgressLabel.getText() : juce::String();

        if (text.isNotEmpty() && shown[shown.size() - 1] != text)
            shown.add (text);
    };

    UserScript user;
    user.waitUntil ("the replace question", [] { return dynamic_cast<CorvaneAlertWindow*> (topModalWindow()) != nullptr; })
        .then ("answer Yes", [] { clickButton (*topModalWindow(), "Yes"); });
    user.start (20000);
    mouse().drag (first, MouseDriver::rowBody (manager->mDeviceList, 0));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    EXPECT_TRUE (waitFor ([&]
    {
        note();
        return manager->mQueue.isEmpty() && manager->mDeviceList.isEnabled();
    }, 30000));

    EXPECT_EQ (shown.joinIntoString (" | "), "Amber.wav [1/3] | Birch.wav [2/3] | Cedar.wav [3/3]");

    // And drawn so: the face's brackets are square, their outer corners inked, where the
    // round ones it was made from ("(1/3)" to the eye) leave them blank.
    auto face = manager->mFileProgressLabel.getFont().getTypefacePtr();
    ASSERT_NE (face, nullptr);

    for (const auto bracket : { juce::String ("["), juce::String ("]") })
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        face->getGlyphPositions (bracket, glyphs, offsets);
        ASSERT_FALSE (glyphs.isEmpty());
        juce::Path outline;
        face->getOutlineForGlyph (glyphs.getFirst(), outline);
        const auto b = outline.getBounds();
        ASSERT_FALSE (b.isEmpty()) << bracket;
        const auto x = bracket == "[" ? b.getX() + 0.005f : b.getRight() - 0.005f;
        EXPECT_TRUE (outline.contains (x, b.getY() + 0.005f)) << bracket << " has no upper corner";
        EXPECT_TRUE (outline.contains (x, b.getBottom() - 0.005f)) << bracket << " has no lower corner";
    }
    unit.withModel ([] (SimUnitModel& m) { EXPECT_EQ (m.landedCount, 3); });
}

TEST_F (VantaManagers, ThePresetManagersProgressCaptionIsWholeBesideItsBarAtEveryScale)
{
    addVanta();
    startProgram();
    ASSERT_NE (waitForScreen<VantaComponent>(), nullptr) << idleText();
    ASSERT_TRUE (chooseMenuItem ("Managers", "Preset manager"));

    for (const auto* scale : { "S", "M", "XL" })
    {
        SCOPED_TRACE (scale);
        ASSERT_TRUE (setScale (scale));
        auto* manager = waitForScreen<VantaPresetManager>();
        ASSERT_NE (manager, nullptr);

        // Shown during every transfer: the word whole and unsqueezed, and clear of the bar.
        const auto& label = manager->mTotalProgressLabel;
        const auto room = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        EXPECT_LE (label.getFont().getStringWidthFloat (label.getText()), (float) room.getWidth())
            << "\"" << label.getText() << "\" does not fit";
        EXPECT_LE (label.getRight(), manager->mProgressBar.getX()) << "the caption runs under the bar";
    }
}

TEST_F (VantaManagers, APresetDragShowsItsHintWhereverThePointerIs)
{
    // A preset file in the tree to drag in; it is never let go on the unit's list.
    const auto presets = dataDir.getFolder().getChildFile (FileNames::presetsFolderName);
    ASSERT_TRUE (presets.createDirectory());
    const auto file = presets.getChildFile ("Loose.cvn");
    ASSERT_TRUE (file.replaceWithText ("<Preset/>"));

    addVanta();
    startProgram();
    auto* manager = openPresetManager();
    ASSERT_NE (manager, nullptr) << idleText();
    auto& list = manager->mDeviceList;
    auto& tree = treeOf (*manager->mBrowser);
    ASSERT_TRUE (waitFor ([&] { return MouseDriver::treeRow (tree, file) != juce::Point<int>(); })) << "the file is not listed";

    for (auto* size : { "S", "M", "XL" })
    {
        SCOPED_TRACE (size);
        ASSERT_TRUE (setScale (size));
        ASSERT_TRUE (waitFor ([&] { return list.isEnabled() && MouseDriver::treeRow (tree, file) != juce::Point<int>(); }));
        const auto trash = MouseDriver::on (manager->mTrashImage, manager->mTrashImage.getLocalBounds().getCentre());
        const auto nowhere = MouseDriver::on (manager->mLcdImage, manager->mLcdImage.getLocalBounds().getCentre());

        // Below the gap at the top of the row, however small the rows are drawn.
        const auto row3 = list.getRowPosition (3, true);
        const auto body = MouseDriver::on (list, { row3.getCentreX(), row3.getY() + CorvaneListBox::insertionZone + 2 });

        // Each row: where the drag starts, and the hint each place on its way shows while it is held there.
        struct Stop { juce::Point<int> at; const char* hint; };
        const struct { const char* what; juce::Point<int> from; std::vector<Stop> stops; } drags[] = {
            { "a unit preset",
              MouseDriver::rowBody (list, 0),
              { { MouseDriver::rowTopEdge (list, 3), "MOVE" }, { body, "REPLACE" }, { trash, "ERASE" } } },
            // A file is sent over a row, never inserted between two: the gap says so too.
            { "a preset file",
              MouseDriver::treeRow (tree, file),
              { { MouseDriver::rowTopEdge (list, 3), "REPLACE" }, { body, "REPLACE" }, { trash, "ERASE" } } },
        };

        // What the hint's place shows: the hint is written on the LCD picture.
        auto hintPlace = [manager] { return manager->createComponentSnapshot (manager->mAction.getBounds()); };
        const auto withoutHint = hintPlace();
        auto changedPixels = [&withoutHint] (const juce::Image& now)
        {
            int changed = 0;

            for (int y = 0; y < now.getHeight(); ++y)
                for (int x = 0; x < now.getWidth(); ++x)
                    changed += now.getPixelAt (x, y) != withoutHint.getPixelAt (x, y) ? 1 : 0;

            return changed;
        };

        for (const auto& d : drags)
        {
            SCOPED_TRACE (d.what);
            mouse().press (d.from);

            for (const auto& stop : d.stops)
            {
                SCOPED_TRACE (stop.hint);
                mouse().moveInSteps (stop.at);
                ASSERT_TRUE (waitFor ([&] { return manager->isDragAndDropActive(); })) << "no drag";
                EXPECT_TRUE (waitFor ([&] { return manager->mAction.getText() == stop.hint; }, 2000)) << manager->mAction.getText();

                // Held still, the hint stays, and it is drawn over the picture.
                ASSERT_TRUE (MouseDriver::letTicksPass (VantaImpulseManager::tickMs, 3));
                EXPECT_EQ (manager->mAction.getText(), stop.hint);
                EXPECT_GT (changedPixels (hintPlace()), 0) << "the hint is hidden";
            }

            // Let go where nothing is done: nothing is queued and the hint goes.
            mouse().moveInSteps (nowhere);
            mouse().drop();
            EXPECT_TRUE (waitFor ([&] { return manager->mAction.getText().isEmpty(); })) << manager->mAction.getText();
            EXPECT_TRUE (manager->mQueue.isEmpty());
        }
    }
}

TEST_F (VantaManagers, ACabinetAlreadyOnTheUnitIsRefusedByNameAndACablePulledThenChangesNothing)
{
    auto& unit = addVanta();
    startProgram();
    auto* manager = openMemoryManager();
    ASSERT_NE (manager, nullptr);
    auto& units = manager->mDeviceList;
    auto& local = manager->mLocalList;
    ASSERT_TRUE (waitFor ([&] { return units.isEnabled() && units.mRows.size() > 5; }, 10000));

    const auto unitRowNames = [] (const CorvaneListBox& list)
    {
        juce::StringArray names;

        for (const auto& row : list.mRows)
            names.add (row.name);

        return names;
    };
    const auto before = unitRowNames (units);

    // The cabinets on the unit join the computer's list when its "Corvane" location is ticked.
    if (! manager->mCorvaneToggle.getToggleState())
        click (manager->mCorvaneToggle);

    // Every cabinet of the unit listed: the pass the toggle started has ended.
    ASSERT_TRUE (waitFor ([&] { return local.mRows.size() == before.size(); }, 10000)) << local.mRows.size();
    ASSERT_TRUE (MouseDriver::letTicksPass (VantaImpulseManager::tickMs, 2));
    const auto name = local.mRows[0].name;
    const int onUnitAt = before.indexOf (name);
    ASSERT_GE (onUnitAt, 0) << name;

    // Dropped over another slot: the replace is asked first, then the cabinet is refused by name.
    juce::String refusal;
    UserScript user;
    user.waitUntil ("the replace question", [] { auto* top = topModalWindow(); return top != nullptr && visibleText (*top).contains ("replace 1"); })
        .then ("answer Yes", [] { clickButton (*topModalWindow(), "Yes"); })
        .waitUntil ("the refusal", [] { auto* top = topModalWindow(); return top != nullptr && visibleText (*top).contains ("already on your Corvane device"); })
        .then ("read it and pull the cable", [&] { refusal = visibleText (*topModalWindow()); pull (unit); })
        .waitUntil ("the idle view", [this] { return idleText() == waitingText; });
    user.start (40000);
    mouse().drag (MouseDriver::rowBody (local, 0), MouseDriver::rowBody (units, onUnitAt == 0 ? 1 : 0));
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    EXPECT_TRUE (refusal.contains ("This operation is not permitted. This Veldmark cabinet is already on your Corvane device.")) << refusal;
    EXPECT_TRUE (refusal.contains (name)) << refusal;

    // Nothing was queued before the refusal: plugged back, the unit holds what it held.
    ASSERT_TRUE (plugBack (unit));
    manager = waitForScreen<VantaImpulseManager>();
    ASSERT_NE (manager, nullptr) << idleText();
    ASSERT_TRUE (waitFor ([&] { return manager->mDeviceList.isEnabled() && manager->mDeviceList.mRows.size() == before.size(); }, 15000));
    EXPECT_EQ (unitRowNames (manager->mDeviceList), before);
    EXPECT_EQ (topModalWindow(), nullptr);
}

TEST_F (VantaManagers, WavFilesNamedInJapaneseAreListedWithTheirOwnLetters)
{
    // Two names of the same length in letters the program's own faces lack: drawn as the
    // face's "missing" boxes, both rows would look the same.
    const auto folder = userFolder();
    const juce::File wavs[] = {
        TestImpulseFiles::writeRecording (folder.getChildFile (juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac.wav"))),
        TestImpulseFiles::writeRecording (folder.getChildFile (juce::CharPointer_UTF8 ("\xe9\x9f\xb3\xe6\xa5\xbd.wav"))),
    };

    addVanta();
    startProgram();
    auto* manager = openMemoryManager();
    ASSERT_NE (manager, nullptr);
    click (*findButton (*manager, "KurWav button 0"));

    for (auto* size : { "S", "M", "XL" })
    {
        SCOPED_TRACE (size);
        ASSERT_TRUE (setScale (size));
        manager = waitForScreen<VantaImpulseManager>();
        ASSERT_NE (manager, nullptr);
        auto& shownTree = treeOf (*manager->mBrowser);
        ASSERT_TRUE (waitFor ([&] { return MouseDriver::findTreeItem (shownTree, wavs[0]) != nullptr
                                            && MouseDriver::findTreeItem (shownTree, wavs[1]) != nullptr; }, 10000))
            << "the files are not listed";
        ASSERT_TRUE (MouseDriver::letTicksPass (VantaImpulseManager::tickMs, 2)); // and drawn

        juce::Image rows[2];

        for (int i = 0; i < 2; ++i)
        {
            auto* item = MouseDriver::findTreeItem (shownTree, wavs[i]);
            ASSERT_FALSE (item->isSelected());
            rows[i] = shownTree.createComponentSnapshot (item->getItemPosition (true));
        }

        // The names' side of the rows; a wide row also shows each file's size and date.
        ASSERT_EQ (rows[0].getBounds(), rows[1].getBounds());
        int differing = 0;

        for (int y = 0; y < rows[0].getHeight(); ++y)
            for (int x = 0; x < rows[0].getWidth() * 3 / 5; ++x)
                differing += rows[0].getPixelAt (x, y) != rows[1].getPixelAt (x, y) ? 1 : 0;

        // Each letter's own strokes: well over a few pixels apart.
        EXPECT_GT (differing, rows[0].getHeight() * 2) << "the names are drawn alike";
    }
}

TEST_F (VantaManagers, TheButtonsCaptionsAreWholeAndAsTallAsTheScreensTextAtEveryScale)
{
    addVanta();
    startProgram();
    ASSERT_NE (waitForScreen<VantaComponent>(), nullptr) << idleText();

    const auto checkAtEveryScale = [&] (auto screenShown, std::initializer_list<const char*> names)
    {
        for (auto* size : { "S", "M", "XL" })
        {
            SCOPED_TRACE (size);
            ASSERT_TRUE (setScale (size));
            juce::Component* screen = screenShown();
            ASSERT_NE (screen, nullptr);
            EXPECT_EQ (captionFaultsOnScreen (*screen, names, 0.5f).joinIntoString ("\n"), "");
        }
    };

    // The editor's cabinet buttons, then the memory manager's mode tabs and QUIT, and the
    // preset manager's QUIT.
    checkAtEveryScale ([this] { return waitForScreen<VantaComponent>(); },
                       { "Load", "Add Remove cart Button", "View cart Button", "Vendory check out Button" });
    ASSERT_NE (openMemoryManager(), nullptr);
    checkAtEveryScale ([this] { return waitForScreen<VantaImpulseManager>(); },
                       { "cab mic button", "KurWav button 0", "KurWav button 1", "KurWav button 2", "KurWav button 3", "Close button" });
    click (waitForScreen<VantaImpulseManager>()->mCloseButton);
    ASSERT_NE (waitForScreen<VantaComponent>(), nullptr);
    ASSERT_NE (openPresetManager(), nullptr);
    checkAtEveryScale ([this] { return waitForScreen<VantaPresetManager>(); }, { "Close button" });
}

TEST_F (VantaManagers, ThreeCabinetsDroppedNearTheEndOfAFullMemoryAreRefusedForWantOfSlots)
{
    addVanta();
    startProgram();
    ASSERT_NE (openMemoryManager(), nullptr);

    // Rows 30 and 31 are all that lie from row 30 on: two slots for three cabinets, let go
    // on the row, in the gap above it, or on the last row, at each size of the window.
    const struct { const char* where; int row; bool gap; const char* size; } drops[] = {
        { "on row 30", 30, false, "S" }, { "above row 30", 30, true, "M" }, { "on row 31", 31, false, "XL" }, { "on row 30", 30, false, "M" },
    };

    for (const auto& d : drops)
    {
        SCOPED_TRACE (juce::String (d.where) + " at " + d.size);
        ASSERT_TRUE (setScale (d.size));
        auto* manager = waitForScreen<VantaImpulseManager>();
        ASSERT_NE (manager, nullptr);
        auto& units = manager->mDeviceList;
        auto& local = manager->mLocalList;
        ASSERT_TRUE (waitFor ([&] { return units.isEnabled() && units.mRows.size() == units.mNumSlots; }, 10000)) << units.mRows.size();
        ASSERT_EQ (units.mNumSlots, 32);

        // The computer's list then holds the unit's cabinets too: three of them to drag.
        if (! manager->mCorvaneToggle.getToggleState())
            click (manager->mCorvaneToggle);

        ASSERT_TRUE (waitFor ([&] { return local.mRows.size() >= 3; }, 10000)) << local.mRows.size();
        ASSERT_TRUE (MouseDriver::letTicksPass (VantaImpulseManager::tickMs, 2));
        mouse().click (MouseDriver::rowBody (local, 0));
        mouse().click (MouseDriver::rowBody (local, 2), juce::ModifierKeys::shiftModifier);
        ASSERT_EQ (local.getNumSelectedRows(), 3);

        juce::String said;
        UserScript user;
        user.waitUntil ("the warning", [] { auto* top = topModalWindow(); return top != nullptr && visibleText (*top).contains ("Not enough"); })
            .then ("read it and close it", [&] { said = visibleText (*topModalWindow()); clickButton (*topModalWindow(), "Ok"); })
            .waitUntil ("the warning gone", [] { return topModalWindow() == nullptr; });
        user.start (20000);
        const auto target = d.gap ? MouseDriver::rowTopEdge (units, d.row) : MouseDriver::rowBody (units, d.row);
        mouse().drag (MouseDriver::rowBody (local, 1), target);
        ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();
        EXPECT_TRUE (said.contains ("Not enough slots available!")) << said;
        EXPECT_TRUE (manager->mQueue.isEmpty());
        EXPECT_TRUE (waitFor ([&] { return units.isEnabled(); }, 5000));
    }
}

TEST_F (VantaManagers, TheBankCaptionEndsBeforeTheCabinetsTabAtEveryScale)
{
    addVanta();
    startProgram();
    ASSERT_NE (openMemoryManager(), nullptr);

    for (auto* size : { "S", "M", "XL" })
    {
        SCOPED_TRACE (size);
        ASSERT_TRUE (setScale (size));
        auto* manager = waitForScreen<VantaImpulseManager>();
        ASSERT_NE (manager, nullptr);
        auto& bank = manager->mBankLabel;
        auto& cabinets = manager->mModeButtons[0];
        ASSERT_EQ (cabinets.getCaption(), "CABINETS");

        // The whole text in its box, at its own width, and the box clear of the tab.
        const auto inner = bank.getBorderSize().subtractedFrom (bank.getLocalBounds());
        const auto textWidth = bank.getFont().getStringWidthFloat (bank.getText());
        EXPECT_LE (textWidth, (float) inner.getWidth()) << bank.getText() << " squeezed into " << inner.getWidth();
        EXPECT_LT (bank.getRight(), cabinets.getX()) << bank.getBounds().toString() << " " << cabinets.getBounds().toString();
        EXPECT_FALSE (bank.getBounds().intersects (cabinets.getBounds()));
    }
}
