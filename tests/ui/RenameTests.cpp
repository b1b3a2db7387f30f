/*
 * Checks how free names are proposed and judged, first through NameRules alone and then through
 * the rename window, the rename prompt and the replace prompt. The dialogs are built on the stack
 * and given a result string by reference; a script clicks buttons or presses keys while
 * runScripted runs the dialog, and the test then compares the returned code and that string. Text
 * edits reach a dialog through the message queue, so the tests pump messages before reading labels
 * or button states. The last test checks the size of the prompts at different UI scales.
 */
#include "DialogTestSupport.h"
#include "support/TestDataDir.h"

#include "support/ControllerFixture.h"
#include "files/NameRules.h"
#include "ui/CorvaneAlertWindow.h"
#include "ui/RenameDialogComponent.h"
#include "ui/RenameWindow.h"
#include "ui/ReplaceDialogComponent.h"

#include <vector>

using namespace DialogTestSupport;

namespace
{
    juce::StringArray names (const std::vector<const char*>& texts)
    {
        juce::StringArray result;

        for (auto* text : texts)
            result.add (text);

        return result;
    }

    // One proposal to check. The input holds UTF-8 bytes, while maxLength counts characters of the
    // finished name.
    struct UniqueCase
    {
        const char* name;
        const char* input;
        std::vector<const char*> existing;
        int maxLength;
        juce::String expected;
    };

    class UniqueName : public ::testing::TestWithParam<UniqueCase> {};
}

TEST_P (UniqueName, ProposesAFreeName)
{
    const auto& param = GetParam();
    const auto existing = names (param.existing);
    // The input is marked as UTF-8 because a juce::String made from a plain char pointer expects
    // ASCII. Besides the exact text, two rules are checked for every case: the proposal fits into
    // maxLength and is not in use.
    const auto result = NameRules::makeUniqueName (juce::CharPointer_UTF8 (param.input), param.maxLength, existing);

    EXPECT_EQ (result, param.expected);
    EXPECT_LE (result.length(), param.maxLength);
    EXPECT_FALSE (NameRules::isNameInUse (result, existing));
}

// The name is filtered first and compared afterwards: "Room#1" becomes "Room 1", and if that is
// taken the counter makes it "Room 1 1". With a limit of 10, "ABCDEFGHIJ" has no room for a
// counter, so its last character gives way to the 1; once 1 to 9 are taken, the counter 10 needs
// two places and leaves "ABCDEFGH10". A character outside ASCII turns into one space, however many
// bytes it has.
INSTANTIATE_TEST_SUITE_P (Rules, UniqueName, ::testing::Values (
    UniqueCase { "FreeNameStays", "Amber", { "Other" }, 58, "Amber" },
    UniqueCase { "ClashGetsASpaceAndOne", "Amber", { "Amber" }, 58, "Amber 1" },
    UniqueCase { "CounterSkipsNamesInUse", "Amber", { "Amber", "Amber 1" }, 58, "Amber 2" },
    UniqueCase { "FilteredCharacterThenClash", "Room#1", { "Room 1" }, 58, "Room 1 1" },
    UniqueCase { "FreeOnceFiltered", "Room#1", { "Room#1" }, 58, "Room 1" },
    UniqueCase { "TrailingSpacesStillClash", "Amber  ", { "Amber" }, 58, "Amber 1" },
    UniqueCase { "LongNameIsCut", "ABCDEFGHIJKL", {}, 10, "ABCDEFGHIJ" },
    UniqueCase { "FullNameLosesItsLastCharacter", "ABCDEFGHIJ", { "ABCDEFGHIJ" }, 10, "ABCDEFGHI1" },
    UniqueCase { "TwoDigitCounterCutsMore", "ABCDEFGHIJ",
                 { "ABCDEFGHIJ", "ABCDEFGHI1", "ABCDEFGHI2", "ABCDEFGHI3", "ABCDEFGHI4", "ABCDEFGHI5",
                   "ABCDEFGHI6", "ABCDEFGHI7", "ABCDEFGHI8", "ABCDEFGHI9" }, 10, "ABCDEFGH10" },
    UniqueCase { "NonAsciiBecomesSpaces", "Caf\xc3\xa9", {}, 58, "Caf " }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (NameRules, FilterKeepsTheLengthAndUnusableNamesAreRefused)
{
    // Each refused character is replaced by one space and not removed, so seven characters stay
    // seven.
    EXPECT_EQ (NameRules::filterName ("a/b.c\\d"), "a b c d");

    for (auto* bad : { "", "   ", ".", "..", "a/b", "tab\there" })
        EXPECT_FALSE (NameRules::isUsableFileName (bad)) << bad;

    // Trailing spaces do not make a name unusable, although a name made of nothing but spaces is
    // refused above.
    EXPECT_TRUE (NameRules::isUsableFileName ("Room 1  "));
}

//==============================================================================
namespace
{
    struct EditCase
    {
        const char* name;
        const char* typed;
        const char* verdict;
        bool yesEnabled;
    };

    class RenameWindowCheck : public ::testing::TestWithParam<EditCase> {};
}

TEST_P (RenameWindowCheck, JudgesEveryEdit)
{
    juce::String result;
    RenameWindow window ("Amber", result, names ({ "Amber", "Blue" }), 58);
    // "Amber" is in use, so the window opens with a free proposal and Yes can be clicked at once.
    EXPECT_EQ (window.mNameEditor.getText(), "Amber 1");
    EXPECT_TRUE (window.mYesButton.isEnabled());

    window.mNameEditor.setText (GetParam().typed, true);

    // The editor posts its change notice instead of calling at once, so the label and the button
    // still show the old verdict until messages are pumped.
    pumpMessages();

    EXPECT_EQ (window.mConfirmLabel.getText(), GetParam().verdict);
    EXPECT_EQ (window.mYesButton.isEnabled(), GetParam().yesEnabled);
}

INSTANTIATE_TEST_SUITE_P (Edits, RenameWindowCheck, ::testing::Values (
    EditCase { "FreeName", "Green", RenameWindow::confirmText, true },
    EditCase { "NameInUse", "Blue", RenameWindow::inUseText, false },
    EditCase { "NameInUseWithTrailingSpaces", "Blue  ", RenameWindow::inUseText, false },
    EditCase { "Empty", "", RenameWindow::invalidText, false },
    EditCase { "OnlySpaces", "   ", RenameWindow::invalidText, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (RenameWindow, YesHandsBackTheTextAsTypedAndNoLeavesItAlone)
{
    juce::String result ("untouched");
    RenameWindow window ("Amber", result, names ({ "Amber" }), 58);
    window.mNameEditor.setText ("Green  ", true);
    pumpMessages();

    EXPECT_EQ (runScripted (window, [] (juce::Component& w) { findButton (w, "Yes")->triggerClick(); }), 1);
    // The trailing spaces come back as typed, even though they are ignored when names are
    // compared. The string is written on Yes; ending with escape below leaves it untouched.
    EXPECT_EQ (result, "Green  ");

    juce::String second ("untouched");
    RenameWindow other ("Amber", second, names ({ "Amber" }), 58);
    EXPECT_EQ (runScripted (other, [] (juce::Component& w) { pressShortcut (w, juce::KeyPress::escapeKey); }), 0);
    EXPECT_EQ (second, "untouched");
}

TEST (RenameWindow, ReturnInAClearedEditorDoesNothingButEscapeStillEnds)
{
    juce::String result;
    RenameWindow window ("Amber", result, names ({ "Amber" }), 58);

    const auto code = runScripted (window, [] (juce::Component& w)
    {
        auto& rename = dynamic_cast<RenameWindow&> (w);
        rename.mNameEditor.setText ({}, true);
        pumpMessages();
        rename.mNameEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // Escape follows 100 ms later to give the return key time to act. If return had ended the
        // window with Yes, the code would be 1 instead of 0.
        juce::Timer::callAfterDelay (100, [&rename] { pressShortcut (rename, juce::KeyPress::escapeKey); });
    });

    EXPECT_EQ (code, 0);
    EXPECT_TRUE (result.isEmpty());
}

TEST (RenameWindow, InputIsRestrictedToTheAllowedCharactersAndLength)
{
    juce::String result;
    RenameWindow window ("X", result, {}, 8);
    window.mNameEditor.setText ({}, false);
    // Inserted at the caret because the editor's input filter works on inserted text and not on
    // setText. The slash, the dot and the # are dropped, leaving "abcd-e f1234", which is then cut
    // to eight characters.
    window.mNameEditor.insertTextAtCaret ("a/b.c#d-e f1234");

    EXPECT_EQ (window.mNameEditor.getText(), "abcd-e f");
}

//==============================================================================
namespace
{
    // The expected code depends on the mode as well as on the button: Yes ends with 1 in a prompt
    // with two buttons but with 0 in one with four.
    struct PromptCase
    {
        const char* name;
        bool fourButtons;
        const char* button;
        int expected;
        bool writesResult;
    };

    class RenamePromptAnswer : public ::testing::TestWithParam<PromptCase> {};

    // Any text other than the three tested gives the "no for all" button. The two for-all buttons
    // are held by pointer, and the table asks for them only with fourButtons set.
    juce::ImageButton* promptButton (RenameDialogComponent& prompt, const juce::String& which)
    {
        if (which == "yes")        return &prompt.mYesButton;
        if (which == "no")         return &prompt.mNoButton;
        if (which == "yesForAll")  return prompt.mYesForAllButton.get();
        return prompt.mNoForAllButton.get();
    }
}

TEST_P (RenamePromptAnswer, EndsWithTheModesCode)
{
    juce::String result ("untouched");
    RenameDialogComponent prompt ("Amber", result, names ({ "Amber" }), 58, GetParam().fourButtons);
    const juce::String which (GetParam().button);

    const auto code = runScripted (prompt, [which] (juce::Component& w)
    {
        promptButton (dynamic_cast<RenameDialogComponent&> (w), which)->triggerClick();
    });

    EXPECT_EQ (code, GetParam().expected);
    // Both Yes answers hand back the proposal "Amber 1", and both No answers leave the string as
    // it was.
    EXPECT_EQ (result, GetParam().writesResult ? juce::String ("Amber 1") : juce::String ("untouched"));
}

// With two buttons the codes are 1 for Yes and 0 for No. With four they run from 0 to 3 as Yes,
// Yes for all, No, No for all, so a 0 or 1 can be read only by a caller who knows the mode.
INSTANTIATE_TEST_SUITE_P (Modes, RenamePromptAnswer, ::testing::Values (
    PromptCase { "TwoButtonsYes", false, "yes", 1, true },
    PromptCase { "TwoButtonsNo", false, "no", 0, false },
    PromptCase { "FourButtonsYes", true, "yes", 0, true },
    PromptCase { "FourButtonsYesForAll", true, "yesForAll", 1, true },
    PromptCase { "FourButtonsNo", true, "no", 2, false },
    PromptCase { "FourButtonsNoForAll", true, "noForAll", 3, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (RenameDialogComponent, EditsDisableBothYesButtonsAndShortNamesGetANarrowEditor)
{
    juce::String result;
    RenameDialogComponent prompt ("Amber", result, names ({ "Amber" }), 58, true);
    prompt.mNameEditor.setText ({}, true);
    pumpMessages();
    EXPECT_FALSE (prompt.mYesButton.isEnabled());
    EXPECT_FALSE (prompt.mYesForAllButton->isEnabled());
    EXPECT_EQ (prompt.mConfirmLabel.getText(), RenameWindow::invalidText);

    prompt.mNameEditor.setText ("Amber   ", true);

    pumpMessages();
    EXPECT_EQ (prompt.mConfirmLabel.getText(), RenameWindow::inUseText);

    prompt.mNameEditor.setText ("Coral", true);

    pumpMessages();
    EXPECT_TRUE (prompt.mYesForAllButton->isEnabled());

    // The editor changes its width between a limit of 15 and one of 16. Both forms are centred on
    // x = 250: 175 + 150 / 2 and 25 + 450 / 2.
    for (auto [maxLength, bounds] : { std::pair { 15, juce::Rectangle<int> (175, 84, 150, 28) },
                                      std::pair { 16, juce::Rectangle<int> (25, 84, 450, 28) } })
    {
        RenameDialogComponent narrow ("Amber", result, {}, maxLength, false);
        EXPECT_EQ (narrow.mNameEditor.getBounds(), bounds) << maxLength;
    }
}

//==============================================================================
class ReplacePromptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.createDirectory();
        existing.replaceWithText ("x");
        folder.getChildFile ("Taken.cvn").replaceWithText ("x");
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Has to stay ahead of existing, whose initialiser uses it; members are initialised in the
    // order of their declaration.
    juce::File folder = TestDataDir::makeUniqueTempFolder ("replace-prompt");
    juce::File existing = folder.getChildFile ("Lead.cvn");
};

TEST_F (ReplacePromptTest, ThreeAnswersEachAlsoForAll)
{
    struct Case { const char* toggle; bool applyToAll; int expected; };

    // Replace, rename and do nothing give 1, 2 and 3, and applying the answer to all files adds
    // 10, so renaming for all is 12.
    for (const auto& c : { Case { "Replace it", false, 1 }, Case { "Rename it", false, 2 },
                           Case { "Do Nothing", false, 3 }, Case { "Replace it", true, 11 },
                           Case { "Rename it", true, 12 }, Case { "Do Nothing", true, 13 } })
    {
        juce::String result;
        ReplaceDialogComponent prompt (existing.getFullPathName(), result);
        const juce::String toggle (c.toggle);
        const auto applyToAll = c.applyToAll;

        const auto code = runScripted (prompt, [toggle, applyToAll] (juce::Component& w)
        {
            auto& p = dynamic_cast<ReplaceDialogComponent&> (w);
            // The notification is sent at once so that the prompt has taken in the choice before
            // OK is clicked. The apply-to-all state needs none, as the codes above 10 show.
            findButton (p, toggle)->setToggleState (true, juce::sendNotificationSync);
            p.mApplyToAllToggle.setToggleState (applyToAll, juce::dontSendNotification);
            p.mOkButton.triggerClick();
        });

        EXPECT_EQ (code, c.expected) << c.toggle;
        // The proposed name is handed back with all three answers, so the code and not the string
        // tells whether to rename.
        EXPECT_EQ (result, "Lead (2)") << c.toggle;
    }
}

TEST_F (ReplacePromptTest, EscapeAnswersDoNothingEvenWhileARenameCannotBeConfirmed)
{
    for (const bool inTheNameField : { false, true })
    {
        juce::String result;
        ReplaceDialogComponent prompt (existing.getFullPathName(), result);

        const auto code = runScripted (prompt, [inTheNameField] (juce::Component& w)
        {
            auto& p = dynamic_cast<ReplaceDialogComponent&> (w);
            p.mRenameToggle.setToggleState (true, juce::sendNotificationSync);
            p.mNameEditor.setText ("Taken", true);
            pumpMessages();
            // Makes sure that OK really is blocked before escape is tried. A failed ASSERT returns
            // from this lambda and not from the test.
            ASSERT_FALSE (p.mOkButton.isEnabled());

            const juce::KeyPress escape (juce::KeyPress::escapeKey);

            // The key is sent once to the editor and once to the prompt, since the one that has
            // the focus gets it first. Both ways have to end with 3, although "Rename it" is the
            // selected answer.
            if (inTheNameField)
                p.mNameEditor.keyPressed (escape);
            else
                p.keyPressed (escape);
        });

        EXPECT_EQ (code, 3) << (inTheNameField ? "in the name field" : "elsewhere");
    }
}

TEST_F (ReplacePromptTest, RenameIsAllowedOnlyForAFreeName)
{
    juce::String result;
    ReplaceDialogComponent prompt (existing.getFullPathName(), result);
    pumpMessages();
    EXPECT_TRUE (prompt.mReplaceToggle.getToggleState());
    EXPECT_FALSE (prompt.mNameEditor.isVisible());
    // "Lead.cvn" exists, so a numbered name is proposed even while the editor is hidden. It is
    // free, which is why OK stays enabled when rename is selected below.
    EXPECT_EQ (prompt.mNameEditor.getText(), "Lead (2)");

    prompt.mRenameToggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (prompt.mOkButton.isEnabled());

    // SetUp made "Taken.cvn", so the name is judged against the files in the folder without the
    // extension being typed.
    prompt.mNameEditor.setText ("Taken", true);

    pumpMessages();
    EXPECT_FALSE (prompt.mOkButton.isEnabled());

    prompt.mNameEditor.setText ({}, true);

    pumpMessages();
    EXPECT_FALSE (prompt.mOkButton.isEnabled());

    prompt.mNameEditor.setText ("Free name", true);

    pumpMessages();
    EXPECT_TRUE (prompt.mOkButton.isEnabled());
}

// No proposal is made for a path at which there is no file.
TEST_F (ReplacePromptTest, MissingFileLeavesTheEditorEmpty)
{
    juce::String result;
    ReplaceDialogComponent prompt (folder.getChildFile ("Nowhere.cvn").getFullPathName(), result);
    EXPECT_TRUE (prompt.mNameEditor.getText().isEmpty());
}

//==============================================================================
class ScaledPromptTest : public ControllerFixture {};

// Prompts follow the UI scale down to 0.75 and no further, so that their 24-pixel
// picture buttons keep readable captions at the smallest UI scale.
TEST_F (ScaledPromptTest, PromptsFollowTheUiScaleDownToThreeQuarters)
{
    struct Case
    {
        float uiScale;
        int width, height, alertHeight;
        juce::Rectangle<int> yesButton, okButton;
        float fontHeight;
    };

    // The first two rows are equal because 0.5 is raised to 0.75. The rest is the full size times
    // 0.75, rounded: 500 gives 375 and a font height of 20 gives 15, while halves go to the even
    // neighbour, so 127.5 becomes 128 but 112.5 becomes 112 and 40.5 becomes 40.
    const Case cases[] = {
        { 0.5f, 375, 165, 150, { 252, 128, 40, 18 }, { 112, 135, 29, 18 }, 15.0f },
        { 0.75f, 375, 165, 150, { 252, 128, 40, 18 }, { 112, 135, 29, 18 }, 15.0f },
        { 1.0f, 500, 220, 200, { 336, 170, 54, 24 }, { 150, 180, 39, 24 }, 20.0f },
    };

    auto& controller = buildController();

    for (const auto& c : cases)
    {
        // Set before the prompts are built, because their sizes are read straight after
        // construction. Each pass builds new ones for its own scale.
        controller.mGuiSize = c.uiScale;
        juce::String result;

        RenameDialogComponent rename ("Amber", result, {}, 58, false);
        ReplaceDialogComponent replace ("/nowhere/Lead.cvn", result);
        CorvaneAlertWindow alert ("Alert", "Erase the selected slots?", 2);

        EXPECT_EQ (rename.getBounds().getWidth(), c.width) << c.uiScale;
        EXPECT_EQ (rename.getHeight(), c.height) << c.uiScale;
        EXPECT_EQ (replace.getWidth(), c.width) << c.uiScale;
        EXPECT_EQ (replace.getHeight(), c.height) << c.uiScale;
        EXPECT_EQ (alert.getWidth(), c.width) << c.uiScale;
        EXPECT_EQ (alert.getHeight(), c.alertHeight) << c.uiScale;

        EXPECT_EQ (rename.mYesButton.getBounds(), c.yesButton) << c.uiScale;
        EXPECT_FLOAT_EQ (rename.mMessageLabel.getFont().getHeight(), c.fontHeight) << c.uiScale;
        EXPECT_EQ (replace.mOkButton.getBounds(), c.okButton) << c.uiScale;
    }
}
