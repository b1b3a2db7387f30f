// The preset manager's own rules: the file filter, and where a
// backed-up preset is written under each answer to the file-exists prompt.
#include "support/ControllerFixture.h"

#include "screens/kr/KRPresetManager.h"
#include "BrowserSelection.h"
#include "device/MainTraitement.h"
#include "ui/DialogRunner.h"
#include "ui/ReplaceDialogComponent.h"

namespace
{
    // Works without a unit. The folder already holds Clean.cvn, so exporting "Clean" always meets
    // an existing file and raises the prompt, unless an earlier answer for all settles it.
    class KRPresetManagerTest : public ControllerFixture
    {
    protected:
        void SetUp() override
        {
            auto& controller = buildController();
            controller.mWelcomePresetManagerShown = 1;
            folder = dataDir.getFolder().getChildFile ("Backups");
            folder.createDirectory();
            folder.getChildFile ("Clean.cvn").replaceWithText ("old");
            screen = std::make_unique<KRPresetManager>();
            screen->stopTimer();
            screen->savePreset = [this] (const juce::File& f) { written.add (f.getFileName()); return f.replaceWithText ("new"); };
        }

        void TearDown() override
        {
            // The screen goes before the controller's fixture is torn down, and unused dialog
            // answers go with it.
            screen.reset();
            DialogRunner::clearScript();
            ControllerFixture::TearDown();
        }

        juce::File folder;
        juce::StringArray written;
        std::unique_ptr<KRPresetManager> screen;
    };
}

TEST_F (KRPresetManagerTest, FilterTakesExactExtensionsOnly)
{
    KRPresetManager::PresetFileFilter filter;

    // The match is case-sensitive: "Lead.CVN" is refused although "Lead.cvn" is taken.
    for (auto [name, suitable] : { std::pair { "Lead.cvn", true }, { "Lead.pzr", true }, { "Lead.preset", true },
                                   { "Lead.CVN", false }, { "Lead.txt", false } })
        EXPECT_EQ (filter.isFileSuitable (juce::File ("/p/" + juce::String (name))), suitable) << name;
}

TEST_F (KRPresetManagerTest, BackupUnderEachReplaceAnswer)
{
    // Pairs the dialog's exit code and the name left in its mResult with the file names that
    // should be written.
    struct Case { int answer; juce::String entered; juce::StringArray expected; };
    const Case cases[] = {
        { 1, {}, { "Clean.cvn" } },                 // replace it
        { 2, "Clean take 2", { "Clean take 2.cvn" } },
        { 2, "../Escape", { ".. Escape.cvn" } },    // the entered name is made safe, and stays in the folder
        { 3, {}, {} },                              // do nothing
        { 0, {}, {} },                              // closed without a choice
    };

    for (auto& c : cases)
    {
        written.clear();
        const auto entered = c.entered;
        // The function runs on the open dialog to fill in the name, then the dialog ends with the
        // given code. The cast to a reference throws if some other window opened.
        DialogRunner::script ({ [entered] (juce::Component& w) { dynamic_cast<ReplaceDialogComponent&> (w).mResult = entered; },
                                c.answer });
        screen->exportPresets ("Clean", folder);
        EXPECT_EQ (written, c.expected) << c.answer << " " << c.entered;
    }

    // The slash became a space, so "../Escape" names a file inside the folder and nothing appears
    // in its parent.
    EXPECT_TRUE (folder.getChildFile (".. Escape.cvn").existsAsFile());
    EXPECT_FALSE (folder.getParentDirectory().getChildFile ("Escape.cvn").exists());
}

TEST_F (KRPresetManagerTest, AnswersForAllHoldForTheRestOfTheDrop)
{
    // Rename for all: the first free "name (k)" from 2.
    DialogRunner::script ({ [] (juce::Component& w) { dynamic_cast<ReplaceDialogComponent&> (w).mResult = "Clean 2"; }, 12 });
    // Just the first export asks, and it takes the entered "Clean 2". The next two choose for
    // themselves: "Clean (2)" is free, then it exists and "Clean (3)" follows. "Clean 2" has no
    // brackets, so it does not use up number 2.
    screen->exportPresets ("Clean", folder);
    screen->exportPresets ("Clean", folder);
    screen->exportPresets ("Clean", folder);
    EXPECT_EQ (written, (juce::StringArray { "Clean 2.cvn", "Clean (2).cvn", "Clean (3).cvn" }));

    // Do nothing for all skips existing files only; a new name is still written.
    screen->mRenameAll = false;
    written.clear();
    // One answer covers both conflicts. "Crunch" has no existing file, so skipping does not apply
    // to it.
    DialogRunner::scriptExitCode (13);
    screen->exportPresets ("Clean", folder);
    screen->exportPresets ("Clean", folder);
    screen->exportPresets ("Crunch", folder);
    EXPECT_EQ (written, juce::StringArray { "Crunch.cvn" });
    EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
}

TEST_F (KRPresetManagerTest, BrowserSelectionTakesPresetFilesAndTheTopLevelOfChosenFolders)
{
    const auto root = MainTraitement::getInstance()->mPresetFolder;
    const auto sub = root.getChildFile ("Sub");
    sub.getChildFile ("Deeper").createDirectory();
    root.getChildFile ("a.cvn").replaceWithText ("x");
    root.getChildFile ("notes.txt").replaceWithText ("x");
    sub.getChildFile ("b.preset").replaceWithText ("x");
    sub.getChildFile ("c.txt").replaceWithText ("x");
    sub.getChildFile ("Deeper").getChildFile ("d.cvn").replaceWithText ("x");
    // The browser was built in SetUp, before these files existed, so it has to read the folder
    // again.
    screen->mBrowser->refresh();

    // Choosing a.cvn and Sub gives two presets: a.cvn itself and b.preset from Sub. The text file
    // c.txt fails the filter, and d.cvn lies one level too deep.
    ASSERT_TRUE (selectInBrowser (*screen->mBrowser, { root.getChildFile ("a.cvn"), sub }));
    juce::StringArray names;

    for (auto& row : screen->mSavedRows)
        names.add (row.name);

    // Sorting keeps the order in which the browser reports files out of the check.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","), "a.cvn,b.preset");
    EXPECT_EQ (screen->mFileCount.getText(), "Selected files: 2");
}

TEST_F (KRPresetManagerTest, TheFileTreeRowsFollowTheScaleAsTheUnitListRowsDo)
{
    for (auto scale : { 0.5f, 0.75f, 1.0f })
    {
        SCOPED_TRACE (scale);
        // The screen from SetUp or the previous round is destroyed first, so that the new one is
        // built at this round's scale.
        screen.reset();
        MainTraitement::getInstance()->mGuiSize = scale;
        screen = std::make_unique<KRPresetManager>();
        screen->stopTimer();

        auto* tree = dynamic_cast<juce::FileTreeComponent*> (screen->mBrowser->getDisplayComponent());
        ASSERT_NE (tree, nullptr);
        EXPECT_EQ (tree->getItemHeight(), screen->mUnitList.getRowHeight());
        // At 0.75 the height is 19.5, which rounds to 20; the other scales give 13 and 26.
        EXPECT_EQ (screen->mUnitList.getRowHeight(), juce::roundToInt (26.0f * scale));
    }
}
