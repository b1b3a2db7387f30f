// The file choosers in the real window with a simulated KR-404: each is left by the window
// manager's close, Alt+F4 or Escape pressed the moment it shows, with nothing chosen or
// written; the save chooser takes a name typed at once; a name that cannot be written is
// said at once, in a window on top that holds the keys.
#include "KREditorRoadFixture.h"

#include "device/MainTraitement.h"
#include "support/ChooserRoad.h"

namespace
{
    class Choosers : public ChooserRoad<KREditorRoad>
    {
    protected:
        /** The editor of a KR-404, listing the preset files. */
        KRComponent* editorOnFiles()
        {
            returningUser ("0.75");
            addUnit (Model::kr404);
            auto* editor = openEditor();

            if (editor != nullptr)
                listUnitPresets (*editor, false);

            return editor;
        }

        juce::StringArray presetFiles() const
        {
            juce::StringArray names;

            for (const auto& file : presetFolder().findChildFiles (juce::File::findFiles, false))
                names.add (file.getFileName());

            names.sort (true);
            return names;
        }

        /** Each chooser, left each way the moment it shows: cancelled, gone, nothing written. */
        void leaveEachChooser()
        {
            auto* editor = editorOnFiles();
            ASSERT_NE (editor, nullptr);
            auto* controller = MainTraitement::getInstance();

            struct Case { const char* chooser; const char* menuItem; };
            const Case cases[] = { { "save the preset as", nullptr },
                                   { "Select the folder", "Select user impulse directory" },
                                   { "Select the folder", "Select preset directory" } };

            for (const auto& c : cases)
            {
                for (auto way : allChooserLeaves)
                {
                    SCOPED_TRACE (juce::String (c.menuItem != nullptr ? c.menuItem : c.chooser) + ", " + describe (way));
                    const auto impulses = controller->mUserImpulseFolder;
                    const auto presets = controller->mPresetFolder;
                    const auto filesBefore = presetFiles();
                    SavePresetComp* panel = nullptr;

                    if (c.menuItem == nullptr)
                    {
                        panel = openSavePanel (*editor, false);
                        ASSERT_NE (panel, nullptr);
                    }

                    const auto left = leaveChooser (way, [&]
                    {
                        if (panel != nullptr)
                            click (panel->mOkButton);
                        else
                            chooseMenuItem ("Folders", c.menuItem);
                    });

                    EXPECT_TRUE (left.opened);
                    EXPECT_EQ (left.title, c.chooser);
                    EXPECT_TRUE (left.heldKeyboard) << "the chooser's keys needed a click first";
                    EXPECT_TRUE (left.gone);
                    EXPECT_FALSE (left.errors.contains ("ssertion")) << left.errors;

                    // Nothing chosen, nothing written, no window left over the editor, the panel closed.
                    EXPECT_TRUE (waitFor ([] { return topModalWindow() == nullptr; }));
                    EXPECT_TRUE (waitFor ([editor] { return childOfType<SavePresetComp> (*editor) == nullptr
                                                            || ! childOfType<SavePresetComp> (*editor)->isVisible(); }));
                    EXPECT_EQ (presetFiles(), filesBefore);
                    EXPECT_EQ (controller->mUserImpulseFolder, impulses);
                    EXPECT_EQ (controller->mPresetFolder, presets);
                }
            }
        }
    };

    /** The same choosers where a window manager frames and focuses the windows, as users have
        one: its focus moves come on their own time, and its close and Alt+F4 come from it. */
    class ChoosersUnderWindowManager : public Choosers
    {
    protected:
        void SetUp() override
        {
            Choosers::SetUp();
            ASSERT_TRUE (windowManagerRuns()) << "run through scripts/with-display.sh (ctest does)";
            leaveThroughDisplay = true;
        }

        void TearDown() override
        {
            Choosers::TearDown();
            leaveThroughDisplay = false;
        }
    };
}

TEST_F (ChoosersUnderWindowManager, EachChooserLeftWithoutChoosingIsCancelledAndGone)
{
    leaveEachChooser();
}

TEST_F (Choosers, EachChooserLeftWithoutChoosingIsCancelledAndGone)
{
    leaveEachChooser();
}

TEST_F (Choosers, ANameTypedTheMomentTheSaveChooserShowsIsTheFileSaved)
{
    auto* editor = editorOnFiles();
    ASSERT_NE (editor, nullptr);

    for (auto* size : { "S", "M", "XL" })
    {
        SCOPED_TRACE (size);
        ASSERT_TRUE (setScale (size));

        // The proposed file is there: Return with the proposed name would ask to replace it.
        const auto proposed = presetFolder().getChildFile ("PROPOSED.cvn");
        const auto typed = presetFolder().getChildFile (juce::String ("TYPED ") + size + ".cvn");
        ASSERT_TRUE (proposed.replaceWithText ("kept"));
        MainTraitement::getInstance()->mCurrentPresetFile = proposed;
        MainTraitement::getInstance()->mPresetFromUnit = 0;
        auto* panel = openSavePanel (*editor, false);
        ASSERT_NE (panel, nullptr);

        bool heldKeyboard = false;
        juce::String selected;
        UserScript user;
        user.waitUntil ("the save chooser taking the keys without a click", [] { return chooserOnTop() != nullptr && holdsKeyboard (*chooserOnTop()); })
            .then ("a name typed at once, and Return", [&]
            {
                auto& chooser = *chooserOnTop();
                heldKeyboard = holdsKeyboard (chooser);

                if (auto* box = chooser.getNameBox())
                    selected = box->getHighlightedText();

                type (typed.getFileNameWithoutExtension() + "\n");
            })
            .waitUntil ("the chooser gone", [] { return chooserOnTop() == nullptr; });
        user.start (30000);
        click (panel->mOkButton);
        ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

        EXPECT_TRUE (heldKeyboard);
        EXPECT_EQ (selected, "PROPOSED.cvn");
        EXPECT_TRUE (waitFor ([&] { return typed.existsAsFile(); })) << presetFiles().joinIntoString (", ");
        EXPECT_EQ (proposed.loadFileAsString(), "kept");
        EXPECT_EQ (topModalWindow(), nullptr);
    }
}

// The display's focus can leave the new window and come back while its keys settle, as the
// user already types: what was typed stays, and only the proposed name is replaced.
TEST_F (Choosers, WhatIsTypedStaysWhenTheKeysLeaveTheChooserAndComeBack)
{
    auto* editor = editorOnFiles();
    ASSERT_NE (editor, nullptr);
    const auto proposed = presetFolder().getChildFile ("PROPOSED.cvn");
    ASSERT_TRUE (proposed.replaceWithText ("kept"));
    MainTraitement::getInstance()->mCurrentPresetFile = proposed;
    MainTraitement::getInstance()->mPresetFromUnit = 0;
    auto* panel = openSavePanel (*editor, false);
    ASSERT_NE (panel, nullptr);

    UserScript user;
    user.waitUntil ("the save chooser taking the keys", [] { return chooserOnTop() != nullptr && holdsKeyboard (*chooserOnTop()); })
        .then ("the first letters, the keys away and back, the rest and Return", []
        {
            type ("TY");
            auto* peer = chooserOnTop()->getPeer();
            peer->handleFocusLoss();
            MouseDriver::pump();
            peer->handleFocusGain();
            MouseDriver::pump();
            type ("PED\n");
        })
        .waitUntil ("the chooser gone", [] { return chooserOnTop() == nullptr; });
    user.start (30000);
    click (panel->mOkButton);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    EXPECT_TRUE (waitFor ([this] { return presetFolder().getChildFile ("TYPED.cvn").existsAsFile(); }))
        << presetFiles().joinIntoString (", ");
    EXPECT_EQ (proposed.loadFileAsString(), "kept");
}

TEST_F (Choosers, ANameThatCannotBeWrittenIsSaidAtOnceInAWindowOnTopThatTakesTheFirstEscape)
{
    auto* editor = editorOnFiles();
    ASSERT_NE (editor, nullptr);
    auto* panel = openSavePanel (*editor, false);
    ASSERT_NE (panel, nullptr);
    const auto filesBefore = presetFiles();

    // 150 letters of two bytes each: a name longer than the file system takes.
    juce::String tooLong;

    for (int i = 0; i < 150; ++i)
        tooLong << juce::String::charToString ((juce::juce_wchar) 0x0416);

    struct Seen
    {
        bool shown = false, onTop = false, keys = false, chooserGone = false, closedByEscape = false;
        juce::String name, text;
    } seen;

    // The error's own modal loop, as the user meets it: it is looked at, then Escape once.
    DialogRunner::scriptAction ([&seen] (juce::Component& window)
    {
        seen.shown = window.isShowing();
        seen.name = window.getName();
        seen.text = visibleText (window);
        seen.onTop = topModalWindow() == &window;
        auto* peer = window.getPeer();
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        seen.keys = peer != nullptr && peer->isFocused() && (focused == nullptr || focused == &window || window.isParentOf (focused));
        seen.chooserGone = chooserOnTop() == nullptr && findWindow ("save the preset as") == nullptr;
        juce::Component::SafePointer<juce::Component> safe (&window);
        press (juce::KeyPress (juce::KeyPress::escapeKey));
        seen.closedByEscape = safe == nullptr || ! safe->isCurrentlyModal (false);
    });

    UserScript user;
    user.waitUntil ("the save chooser taking the keys", [] { return chooserOnTop() != nullptr && holdsKeyboard (*chooserOnTop()); })
        .then ("the long name typed at once, and Return", [&tooLong] { type (tooLong + "\n"); })
        .waitUntil ("the chooser gone", [] { return chooserOnTop() == nullptr; });
    user.start (30000);
    click (panel->mOkButton);
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    EXPECT_TRUE (waitFor ([] { return DialogRunner::getNumScriptedAnswers() == 0 && topModalWindow() == nullptr; }));
    EXPECT_EQ (seen.name, "Preset");
    EXPECT_TRUE (seen.text.contains ("Cannot write file")) << seen.text;
    EXPECT_TRUE (seen.shown);
    EXPECT_TRUE (seen.onTop);
    EXPECT_TRUE (seen.keys) << "the error's keys went elsewhere";
    EXPECT_TRUE (seen.chooserGone);
    EXPECT_TRUE (seen.closedByEscape);
    EXPECT_EQ (presetFiles(), filesBefore);
}
