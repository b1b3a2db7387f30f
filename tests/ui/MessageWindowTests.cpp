/*
 * Runs the dialog windows through scripted clicks and key presses and checks the code each modal
 * run ends with, along with text, layout, cursors and links. In the table of exit codes a case
 * builds its window, runScripted performs the case's action on it and returns the code. Clicks are
 * posted as messages, so a step that depends on an earlier click is queued behind it with then().
 * Two tests close the window themselves from a delayed call, using a code no button gives, to show
 * that nothing before it did.
 */
#include "DialogTestSupport.h"

#include "support/ControllerFixture.h"
#include "ui/BrowserLauncher.h"
#include "ui/CheckInternetWindow.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/FactoryResetConfirmationWindow.h"
#include "ui/VeldmarkMessageWindow.h"
#include "ui/VeldmarkYesNoMessageWindow.h"
#include "ui/VeldmarkYesNoMessageWindowLongButtons.h"

#include <functional>

using namespace DialogTestSupport;

namespace
{
    // Installs itself as the launcher while it lives and keeps the opened addresses in order. The
    // destructor sets the instance to nullptr, not back to an earlier one, so two recorders must
    // not overlap.
    class RecordingBrowser : public BrowserLauncher
    {
    public:
        RecordingBrowser()  { BrowserLauncher::setInstance (this); }
        ~RecordingBrowser() override { BrowserLauncher::setInstance (nullptr); }

        bool open (const juce::URL& url) override
        {
            pages.add (url.toString (true));
            return false;
        }

        juce::StringArray pages;
    };

    enum class Key { none, enter, escape };

    int keyCode (Key key)
    {
        return key == Key::enter ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey;
    }

    /** Clicks a button by its text, or presses a key as the button's shortcut. */
    std::function<void (juce::Component&)> click (juce::String text)
    {
        return [text] (juce::Component& window)
        {
            auto* button = findButton (window, text);
            ASSERT_NE (button, nullptr) << text;
            // The click is only posted here; the button's handler runs from the message loop after
            // this action has returned.
            button->triggerClick();
        };
    }

    std::function<void (juce::Component&)> press (Key key)
    {
        return [key] (juce::Component& window) { pressShortcut (window, keyCode (key)); };
    }

    // Chains two actions across messages. If the first posts a click, callAsync queues the second
    // behind it, so the second already sees the result, such as OK being enabled once a factory
    // reset choice is made.
    std::function<void (juce::Component&)> then (std::function<void (juce::Component&)> first,
                                                 std::function<void (juce::Component&)> second)
    {
        return [first, second] (juce::Component& window)
        {
            first (window);
            // The window may be gone when the message arrives; the pointer is then null and the
            // second action is dropped.
            juce::Component::SafePointer<juce::Component> safe (&window);
            juce::MessageManager::callAsync ([safe, second] { if (safe != nullptr) second (*safe); });
        };
    }

    // Labels are given from left to right. Any count other than 1 to 3 leaves the window without
    // buttons, which messageWindow (0) relies on.
    std::unique_ptr<VeldmarkMessageWindow> messageWindow (int numButtons)
    {
        auto window = std::make_unique<VeldmarkMessageWindow> ("Message", "Title", "Message text",
                                                               juce::Justification::centred);
        if (numButtons == 1)
            window->setOneButton ("Ok");
        else if (numButtons == 2)
            window->setTwoButtons ("Cancel", "Go");
        else if (numButtons == 3)
            window->setThreeButtons ("Cancel", "Maybe", "Go");

        return window;
    }

    struct ExitCase
    {
        const char* name;
        // A factory rather than a window, so the component is created inside the running test and
        // not while cases are registered.
        std::function<std::unique_ptr<juce::Component>()> makeWindow;
        std::function<void (juce::Component&)> action;
        int expected;
    };

    class MessageWindowExit : public ::testing::TestWithParam<ExitCase> {};
}

TEST_P (MessageWindowExit, EndsWithTheButtonsCode)
{
    auto window = GetParam().makeWindow();
    EXPECT_EQ (runScripted (*window, GetParam().action), GetParam().expected);
}

// Codes do not count from left to right: the left button gives 0, the right 1 and the middle one
// of three gives 2; a single button gives 0. With two buttons, return acts as the right one and
// escape as the left. In the factory reset window OK returns the choice, 1 for yes and 2 for no,
// while return ends with 0 even after yes was picked. The names become part of the test names, so
// they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P (Codes, MessageWindowExit, ::testing::Values (
    ExitCase { "SingleButton", [] { return messageWindow (1); }, click ("Ok"), 0 },
    ExitCase { "SingleButtonReturn", [] { return messageWindow (1); }, press (Key::enter), 0 },
    ExitCase { "TwoButtonsLeft", [] { return messageWindow (2); }, click ("Cancel"), 0 },
    ExitCase { "TwoButtonsRight", [] { return messageWindow (2); }, click ("Go"), 1 },
    ExitCase { "TwoButtonsEscape", [] { return messageWindow (2); }, press (Key::escape), 0 },
    ExitCase { "TwoButtonsReturn", [] { return messageWindow (2); }, press (Key::enter), 1 },
    ExitCase { "ThreeButtonsMiddle", [] { return messageWindow (3); }, click ("Maybe"), 2 },
    ExitCase { "ThreeButtonsRight", [] { return messageWindow (3); }, click ("Go"), 1 },
    ExitCase { "YesNoLeft", [] { return std::make_unique<VeldmarkYesNoMessageWindow> ("q", "T", "M", "No", "Yes"); },
               click ("No"), 0 },
    ExitCase { "YesNoRight", [] { return std::make_unique<VeldmarkYesNoMessageWindow> ("q", "T", "M", "No", "Yes"); },
               click ("Yes"), 1 },
    ExitCase { "LongButtonsToggleDoesNotClose",
               [] { return std::make_unique<VeldmarkYesNoMessageWindowLongButtons> ("q", "T", "M", "Later", "Now"); },
               then (click ("Don't Show again"), click ("Now")), 1 },
    ExitCase { "LongButtonsLeft",
               [] { return std::make_unique<VeldmarkYesNoMessageWindowLongButtons> ("q", "T", "M", "Later", "Now"); },
               click ("Later"), 0 },
    ExitCase { "CheckInternetCancel", [] { return std::make_unique<CheckInternetWindow> (1); }, click ("Cancel"), 0 },
    ExitCase { "FactoryResetReturnIsBack",
               [] { return std::make_unique<FactoryResetConfirmationWindow> ("Corvane KR-404 - Unit"); },
               then (click ("Yes, I want to reset to factory settings."), press (Key::enter)), 0 },
    ExitCase { "FactoryResetYes",
               [] { return std::make_unique<FactoryResetConfirmationWindow> ("Corvane KR-404 - Unit"); },
               then (click ("Yes, I want to reset to factory settings."), click ("OK")), 1 },
    ExitCase { "FactoryResetNo",
               [] { return std::make_unique<FactoryResetConfirmationWindow> ("Corvane KR-404 - Unit"); },
               then (click ("No, I don't want to reset to factory settings."), click ("OK")), 2 }),
    [] (const auto& info) { return std::string (info.param.name); });

// The keys go straight to the editor, not through a button's shortcut. It has to turn them into
// the right button's 1 and the left button's 0, and leave the typed text as it was.
TEST (VeldmarkMessageWindow, EditorReturnAndEscapeClickTheRightAndLeftButtons)
{
    for (auto [key, expected] : { std::pair { Key::enter, 1 }, std::pair { Key::escape, 0 } })
    {
        auto window = messageWindow (2);
        window->addTextEditor ("Name", "typed");

        const auto code = runScripted (*window, [key] (juce::Component& w)
        {
            auto& editor = *findAll<juce::TextEditor> (w).getFirst();
            editor.keyPressed (juce::KeyPress (keyCode (key)));
        });

        EXPECT_EQ (code, expected);
        EXPECT_EQ (window->mTextEditor->getText(), "typed");
    }
}

// With no button to click, neither key may end the modal state. 42 comes only from the delayed
// call, so getting it back shows the window was still open after both keys.
TEST (VeldmarkMessageWindow, EditorWithoutButtonsIgnoresReturnAndEscape)
{
    auto window = messageWindow (0);
    window->addTextEditor ("Name", "typed");

    const auto code = runScripted (*window, [] (juce::Component& w)
    {
        auto& editor = *findAll<juce::TextEditor> (w).getFirst();
        editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        // The delay leaves room for messages the keys may have posted. If the window has already
        // closed, nothing is modal and the call does nothing.
        juce::Timer::callAfterDelay (200, [] { if (auto* m = juce::Component::getCurrentlyModalComponent()) m->exitModalState (42); });
    });

    EXPECT_EQ (code, 42);
}

TEST (VeldmarkMessageWindow, SingleButtonHidesTheWindow)
{
    auto window = messageWindow (1);
    runScripted (*window, click ("Ok"));
    EXPECT_FALSE (window->isVisible());
}

// A repeated builder call must not add a second part: Ok disappears when Close is set, and the
// label keeps only the later text. In a window 612 wide, 206 on both sides leaves 200 for a
// centred label.
TEST (VeldmarkMessageWindow, BuilderCalledTwiceReplacesItsPart)
{
    auto window = messageWindow (1);
    window->setOneButton ("Close");
    window->addLabel ("extra", "one");
    window->addLabel ("extra", "two");

    EXPECT_EQ (findButton (*window, "Ok"), nullptr);
    EXPECT_NE (findButton (*window, "Close"), nullptr);
    EXPECT_EQ (window->mExtraLabel->getText(), "two");
    // Centred on the window's own width, frame border included.
    EXPECT_EQ (window->mExtraLabel->getX(), 206);
}

// A message longer than its label keeps its first and last lines whole: the text is drawn
// smaller instead of running past the label's top and bottom.
TEST (VeldmarkMessageWindow, LongMessageIsDrawnWhole)
{
    struct Case { const char* name; int paragraphs; };
    const Case cases[] = { { "short", 1 }, { "longer than the label", 7 } };

    for (const auto& c : cases)
    {
        juce::String text;

        for (int i = 0; i < c.paragraphs; ++i)
            text << (i > 0 ? "\n\t\t\t" : "")
                 << "Every paragraph of this message is long enough to wrap onto a second line here.";

        VeldmarkMessageWindow window ("Welcome", "Welcome", text, juce::Justification::centredLeft);
        auto& label = window.mMessageLabel;
        label.setLookAndFeel (&CorvaneLookAndFeel::getInstance());
        const auto image = label.createComponentSnapshot (label.getLocalBounds());
        label.setLookAndFeel (nullptr);

        // The range is half open, and the first and last columns are left out.
        auto inkInRows = [&image] (int fromRow, int toRow)
        {
            for (int y = fromRow; y < toRow; ++y)
                for (int x = 1; x < image.getWidth() - 1; ++x)
                    if (image.getPixelAt (x, y).getAlpha() > 0)
                        return true;

            return false;
        };

        const int h = image.getHeight();
        // The middle must hold ink, or a blank picture would pass the next two checks. Those cover
        // rows 1 and 2 and rows h - 3 and h - 2, where text running past the label would show.
        EXPECT_TRUE (inkInRows (3, h - 3)) << c.name;
        EXPECT_FALSE (inkInRows (1, 3)) << c.name;
        EXPECT_FALSE (inkInRows (h - 3, h - 1)) << c.name;
    }
}

TEST (FactoryResetConfirmationWindow, OkIsDisabledUntilAChoiceIsMade)
{
    FactoryResetConfirmationWindow window ("Corvane KR-404 - Unit");
    EXPECT_FALSE (window.mOkButton.isEnabled());
    EXPECT_EQ (window.mMessageLabel.getText(),
               "Please confirm that you want to reset the Corvane KR-404 - Unit to its factory settings.");

    // The synchronous notification runs the toggle's handlers before the next line, so no message
    // loop is needed to see OK enabled.
    window.mNoToggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (window.mOkButton.isEnabled());
}

TEST (CheckInternetWindow, WaitCursorUntilCancel)
{
    CheckInternetWindow window (0);
    EXPECT_EQ (window.mTitleLabel.getText(), "Connection");

    for (auto* component : findAll<juce::Component> (window))
        ASSERT_EQ (component->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::WaitCursor));

    runScripted (window, click ("Cancel"));

    // The test still owns the window after the modal run, so the restored cursors can be read.
    for (auto* component : findAll<juce::Component> (window))
        ASSERT_EQ (component->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST (VeldmarkDialogWindow, FrameLinksOpenInTheBrowserAndNeverCloseTheWindow)
{
    RecordingBrowser browser;
    auto window = messageWindow (1);

    const auto code = runScripted (*window, [] (juce::Component& w)
    {
        // The posted clicks are handled in this order, which fixes the order of the recorded
        // pages. The window must stay open even though the recorder's open returns false.
        for (auto* text : { "Create a support ticket", "Search the Veldmark knowledge base" })
            findButton (w, text)->triggerClick();

        // The social buttons are hidden; the logo still links to the web site.
        auto images = findAll<juce::ImageButton> (w);
        images.getFirst()->triggerClick();

        juce::Timer::callAfterDelay (200, [] { if (auto* m = juce::Component::getCurrentlyModalComponent()) m->exitModalState (7); });
    });

    EXPECT_EQ (code, 7);
    EXPECT_EQ (browser.pages, juce::StringArray::fromLines (juce::String (VeldmarkDialogWindow::supportTicketUrl)
                                                             + "\n" + VeldmarkDialogWindow::knowledgeBaseUrl
                                                             + "\n" + VeldmarkDialogWindow::webSiteUrl));

    for (auto* button : findAll<juce::ImageButton> (*window))
        EXPECT_EQ (button->isVisible(), button == findAll<juce::ImageButton> (*window).getFirst());
}

// Constructing a window sets the button colour again on a look and feel shared between windows.
// Green is put in after the first window, so the second one's constructor has to bring back 65,
// 19, 133.
TEST (VeldmarkDialogWindow, FrameSizeColoursAndVersion)
{
    VeldmarkMessageWindow first ("a", "T", "M", juce::Justification::centred);
    auto& lookAndFeel = first.getLookAndFeel();
    lookAndFeel.setColour (juce::TextButton::buttonColourId, juce::Colours::green);
    VeldmarkMessageWindow second ("b", "T", "M", juce::Justification::centred);

    EXPECT_EQ (second.getWidth(), 612);
    EXPECT_EQ (second.getHeight(), 455);
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::buttonColourId), juce::Colour (65, 19, 133));

    auto labels = findAll<juce::Label> (second);
    auto version = std::find_if (labels.begin(), labels.end(), [] (auto* l) { return l->getName() == "mVersionLabel"; });
    ASSERT_NE (version, labels.end());
    EXPECT_TRUE ((*version)->getText().startsWith ("v.3.2.0"));
}

// The result is not the number of components changed: a child with a grandchild gives 1, though
// the grandchild's cursor changes too. Null and a component without children both give 0.
TEST (VeldmarkDialogWindow, CursorHelpersCoverTheWholeTree)
{
    EXPECT_EQ (setMouseCursorRecursively (nullptr, juce::MouseCursor::WaitCursor), 0);

    juce::Component leaf;
    EXPECT_EQ (setMouseCursorRecursively (&leaf, juce::MouseCursor::WaitCursor), 0);
    EXPECT_EQ (leaf.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::WaitCursor));

    juce::Component parent, child, grandChild;
    // addChildComponent leaves the children invisible, so the walk has to reach hidden components
    // as well.
    parent.addChildComponent (child);
    child.addChildComponent (grandChild);
    EXPECT_EQ (setMouseCursorRecursively (&parent, juce::MouseCursor::CrosshairCursor), 1);
    EXPECT_EQ (grandChild.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::CrosshairCursor));
}

// Answers are used in the order they were queued, one per runModal call: the first runs its action
// and returns 5, the second has no action and returns 9, and then the queue is empty.
TEST (DialogRunner, ScriptedCodeSkipsTheModalLoopAfterItsAction)
{
    VeldmarkYesNoMessageWindow window ("q", "T", "M", "No", "Yes");
    bool actionRan = false;

    DialogRunner::script ({ [&actionRan] (juce::Component&) { actionRan = true; }, 5 });
    DialogRunner::scriptExitCode (9);

    EXPECT_EQ (DialogRunner::runModal (window), 5);
    EXPECT_TRUE (actionRan);
    EXPECT_FALSE (window.isCurrentlyModal());
    EXPECT_EQ (DialogRunner::runModal (window), 9);
    EXPECT_EQ (DialogRunner::getNumScriptedAnswers(), 0);
}

class FactoryResetTitleTest : public ControllerFixture {};

// The window is given no name, so the controller that supplies the title has to be built first.
TEST_F (FactoryResetTitleTest, NamesTheUnitByTheControllersTitle)
{
    auto& controller = buildController();
    FactoryResetConfirmationWindow window;

    EXPECT_EQ (window.mMessageLabel.getText(), "Please confirm that you want to reset the "
                                                   + controller.getDeviceTitle() + " to its factory settings.");
}
