// The Vanta editor's roads in the real window against a simulated Vanta or D.X.R.: the
// cabinet browser right after the link and after a replug, the search, the folder entry
// of the cabinet selector, a value box typed into, broken impulse files picked, each by the
// mouse and the keys (broken preset files: VantaPresetFolderRoadTests).
#include "screens/vanta/VantaWindowFixture.h"
#include "support/CaptionChecks.h"
#include "support/TestImpulseFiles.h"

#include "device/MainTraitement.h"
#include "ui/VeldmarkMessageWindow.h"

TEST_F (VantaWindow, TheBrowserListsTheUnitsCabinetsAfterTheLinkAndAfterAReplug)
{
    for (auto model : { Model::vanta, Model::dxr })
    {
        SCOPED_TRACE (model == Model::vanta ? "Vanta" : "D.X.R.");
        auto& unit = addVanta (model);
        startProgram();

        auto* editor = waitForScreen<VantaComponent>();
        ASSERT_NE (editor, nullptr) << idleText();
        EXPECT_TRUE (listsAll (*editor, factoryNames())) << cabinetItems (*editor).joinIntoString (", ");
        EXPECT_NE (labelText (*editor, "Search Label"), "0 available items");

        ASSERT_TRUE (pullAndWait (unit));
        ASSERT_TRUE (plugBack (unit));
        editor = waitForScreen<VantaComponent>();
        ASSERT_NE (editor, nullptr) << idleText();
        EXPECT_TRUE (listsAll (*editor, factoryNames())) << "after the replug: " << cabinetItems (*editor).joinIntoString (", ");

        closeProgram();
        units.clear();
    }
}

TEST_F (VantaWindow, AnotherUnitNeverShowsTheCabinetsOfTheOneBefore)
{
    auto& first = addVanta (Model::vanta);
    startProgram();
    auto* editor = waitForScreen<VantaComponent>();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (listsAll (*editor, factoryNames()));

    // A D.X.R. that lacks the last five factory cabinets and holds one of its own.
    constexpr int missing = 5;
    ASSERT_TRUE (pullAndWait (first));
    addVanta (Model::dxr, missing, 0);
    editor = waitForScreen<VantaComponent>();
    ASSERT_NE (editor, nullptr) << idleText();

    ASSERT_TRUE (listsAll (*editor, { "FOREIGN" })) << cabinetItems (*editor).joinIntoString (", ");
    const auto items = cabinetItems (*editor);
    const auto names = factoryNames();

    for (int i = names.size() - missing; i < names.size(); ++i)
        EXPECT_FALSE (items.contains (names[i])) << names[i] << " belongs to the unit before";
}

TEST_F (VantaWindow, ASearchThatMatchesNothingEmptiesTheBrowserAndTheClearButtonBringsItBack)
{
    addVanta();
    startProgram();
    auto* editor = waitForScreen<VantaComponent>();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (listsAll (*editor, factoryNames()));

    auto* search = dynamic_cast<juce::TextEditor*> (findChildNamed (*editor, "Search Field"));
    ASSERT_NE (search, nullptr);
    click (*search);
    type ("zqxwv");
    EXPECT_EQ (search->getText(), "zqxwv");
    EXPECT_TRUE (waitFor ([&] { return labelText (*editor, "Search Label") == "0 available items"; }, 5000))
        << labelText (*editor, "Search Label");
    EXPECT_TRUE (waitFor ([&] { return cabinetItems (*editor).isEmpty(); }, 5000))
        << cabinetItems (*editor).joinIntoString (", ");

    // A word of one cabinet's name keeps that one: typed over the text, picked whole with the keys.
    click (*search);
    press (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ (search->getHighlightedText(), "zqxwv");
    type ("Thunder");
    EXPECT_EQ (search->getText(), "Thunder");
    EXPECT_TRUE (waitFor ([&] { return cabinetItems (*editor) == juce::StringArray { "2x18 Closed Bass Thunder" }; }, 5000))
        << cabinetItems (*editor).joinIntoString (", ");

    auto* clear = findChildNamed (*editor, "clear Button");
    ASSERT_NE (clear, nullptr);
    click (*clear);
    EXPECT_TRUE (search->isEmpty());
    EXPECT_TRUE (listsAll (*editor, factoryNames(), 5000)) << cabinetItems (*editor).joinIntoString (", ");
    EXPECT_EQ (getGlobalFilterThread().getFilterText(), juce::String());
}

TEST_F (VantaWindow, SelectDirectoryInTheCabinetSelectorAsksForTheFolderAndKeepsTheCabinetShown)
{
    const auto other = dataDir.getFolder().getChildFile ("Other impulses");
    ASSERT_TRUE (other.createDirectory());

    addVanta();
    startProgram();
    auto* editor = waitForScreen<VantaComponent>();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (listsAll (*editor, factoryNames()));
    auto* box = dynamic_cast<juce::ComboBox*> (editor->findChild ("Cab Box"));
    const auto shown = box->getText();
    ASSERT_TRUE (shown.isNotEmpty());

    // The library's own chooser on top, its file browser, and the box at its top that shows
    // the folder the chooser is in, where another can be typed.
    static const auto chooserOnTop = [] { return dynamic_cast<juce::FileChooserDialogBox*> (topModalWindow()); };
    static const auto chooserBrowser = [] () -> juce::FileBrowserComponent*
    {
        auto* chooser = chooserOnTop();
        return chooser == nullptr ? nullptr
                                  : dynamic_cast<juce::FileBrowserComponent*> (findChild (*chooser, [] (juce::Component& c)
                                    {
                                        return dynamic_cast<juce::FileBrowserComponent*> (&c) != nullptr;
                                    }));
    };
    static const auto chooserPathBox = [] () -> juce::ComboBox*
    {
        auto* browser = chooserBrowser();
        return browser == nullptr ? nullptr
                                  : dynamic_cast<juce::ComboBox*> (findChild (*browser, [] (juce::Component& c)
                                    {
                                        return dynamic_cast<juce::ComboBox*> (&c) != nullptr && c.isShowing();
                                    }));
    };
    static const auto typingIntoPathBox = []
    {
        auto* box = chooserPathBox();
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return box != nullptr && dynamic_cast<juce::TextEditor*> (focused) != nullptr && box->isParentOf (focused);
    };

    // The folder chooser, as a user takes it: a click on the folder it shows, the other
    // folder's path typed there and Return, which takes the chooser into it, then its button.
    UserScript user;
    user.waitUntil ("the folder chooser", [] { return chooserPathBox() != nullptr; })
        .then ("a click on the folder shown", [] { click (*chooserPathBox(), juce::Point<int> (10, chooserPathBox()->getHeight() / 2)); })
        .waitUntil ("the folder's name open to the keys", [] { return typingIntoPathBox(); })
        .then ("the other folder typed over it, and Return", [other]
        {
            press (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
            type (other.getFullPathName() + "\n");
        })
        .waitUntil ("the chooser in that folder", [other] { return chooserBrowser() != nullptr && chooserBrowser()->getRoot() == other; })
        .then ("its button", [] { clickButton (*chooserOnTop(), "Open"); })
        .waitUntil ("the chooser gone", [] { return chooserOnTop() == nullptr; });
    user.start (30000);

    click (*box);
    ASSERT_TRUE (waitFor ([] { return topTreeMenu() != nullptr; }));
    ASSERT_TRUE (chooseInTreeMenu ({ "User", "Computer", "Select directory..." })) << treeMenuRows().joinIntoString (", ");
    ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

    EXPECT_TRUE (waitFor ([&] { return MainTraitement::getInstance()->mUserImpulseFolder == other; }, 3000))
        << MainTraitement::getInstance()->mUserImpulseFolder.getFullPathName();
    EXPECT_EQ (box->getText(), shown);
}

TEST_F (VantaWindow, TextTypedIntoAValueBoxThatIsNoNumberLeavesTheValueAsItWas)
{
    constexpr int outputLevel = 24;
    auto& unit = addVanta();
    startProgram();
    auto* editor = waitForScreen<VantaComponent>();
    ASSERT_NE (editor, nullptr);
    auto* output = dynamic_cast<juce::Slider*> (editor->getParameterControl (outputLevel));
    ASSERT_NE (output, nullptr);

    auto unitValue = [&unit]
    {
        int value = 0;
        unit.withModel ([&] (SimUnitModel& m) { value = m.parameters[outputLevel]; });
        return value;
    };

    // Each row: what is typed, and whether the knob then shows that number.
    const struct { const char* typed; bool isNumber; double shown; } cases[] = {
        { "-20", true, -20.0 },
        { "abc", false, 0.0 },
        { "-", false, 0.0 },
        { "dB", false, 0.0 },
        { " ", false, 0.0 },
        { "-15", true, -15.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("typed \"") + c.typed + "\"");
        const auto before = output->getValue();
        const auto unitBefore = unitValue();

        // A double click opens the box with the value selected; Return takes what is typed.
        UserScript user;
        user.waitUntil ("the value box", [] { return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr; })
            .then ("type and Return", [&] { type (juce::String (c.typed) + "\n"); });
        user.start (10000);
        const auto knob = MouseDriver::on (*output, output->getLocalBounds().getCentre());
        mouse().doubleClick (knob);
        ASSERT_TRUE (user.finish()) << user.getWaitingFor();

        if (c.isNumber)
        {
            EXPECT_DOUBLE_EQ (output->getValue(), c.shown);
            EXPECT_TRUE (waitFor ([&] { return unitValue() != unitBefore; }, 3000)) << "the unit was not sent the value";
        }
        else
        {
            EXPECT_DOUBLE_EQ (output->getValue(), before);
            ASSERT_TRUE (MouseDriver::letTicksPass (VantaComponent::timerPeriodMs, 3));
            EXPECT_EQ (unitValue(), unitBefore);
        }
    }
}

TEST_F (VantaWindow, ABrokenImpulseFilePickedIsRefusedWithItsReasonAndNothingIsSent)
{
    constexpr int simulationMode = 7;
    constexpr int userFileMode = 5;
    const auto folder = dataDir.getFolder().getChildFile (FileNames::impulsesFolderName);
    ASSERT_TRUE (folder.createDirectory());
    const auto good = TestImpulseFiles::writeRecording (folder.getChildFile ("Good.wav"));
    juce::MemoryBlock goodBytes;
    ASSERT_TRUE (good.loadFileAsData (goodBytes));

    // Each row: the file, what it holds, the reason the memory manager gives for it, and
    // the size of the window it is picked in.
    const struct { const char* name; juce::MemoryBlock bytes; const char* reason; const char* size; } cases[] = {
        { "Notes.wav", juce::MemoryBlock ("my impulse notes\n", 17), "unsupported (no reader accepts it)", "S" },
        { "Cut.wav", juce::MemoryBlock (goodBytes.getData(), 20), "unsupported (no reader accepts it)", "M" },
        { "Empty.wav", juce::MemoryBlock(), "unsupported (no reader accepts it)", "XL" },
    };

    // Nothing to write deletes a file: the empty one is created instead.
    for (const auto& c : cases)
        ASSERT_TRUE (c.bytes.isEmpty() ? folder.getChildFile (c.name).create().wasOk()
                                       : folder.getChildFile (c.name).replaceWithData (c.bytes.getData(), c.bytes.getSize()));

    auto& unit = addVanta();
    startProgram();
    auto* editor = waitForScreen<VantaComponent>();
    ASSERT_NE (editor, nullptr) << idleText();
    ASSERT_TRUE (listsAll (*editor, factoryNames()));
    auto* box = dynamic_cast<juce::ComboBox*> (editor->findChild ("Cab Box"));
    ASSERT_NE (box, nullptr);

    auto unitMode = [&unit]
    {
        int value = 0;
        unit.withModel ([&] (SimUnitModel& m) { value = m.parameters[simulationMode]; });
        return value;
    };

    // The editor's messages open over it, modal.
    auto message = [] { return dynamic_cast<VeldmarkMessageWindow*> (juce::Component::getCurrentlyModalComponent()); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (setScale (c.size));
        const auto shown = box->getText();
        const auto modeBefore = unitMode();
        ASSERT_NE (modeBefore, userFileMode);

        click (*box);
        ASSERT_TRUE (chooseInTreeMenu ({ "User", "Computer", c.name })) << treeMenuRows().joinIntoString (", ");

        // The reason in a window of its own, as the memory manager names the file.
        ASSERT_TRUE (waitFor ([&] { return message() != nullptr; }, 3000)) << "no message";
        const auto text = visibleText (*message());
        EXPECT_TRUE (text.contains ("\"" + juce::String (c.name) + "\" cannot become a user impulse: " + c.reason)) << text;

        // Nothing sent, and the selector goes on showing what the unit plays.
        ASSERT_TRUE (MouseDriver::letTicksPass (VantaComponent::timerPeriodMs, 3));
        EXPECT_EQ (unitMode(), modeBefore);
        EXPECT_EQ (box->getText(), shown);
        EXPECT_NE (editor->mController->mCabinetInfos[0].file, folder.getChildFile (c.name));

        ASSERT_TRUE (clickButton (*message(), "OK"));
        ASSERT_TRUE (waitFor ([&] { return message() == nullptr; }, 3000));
    }

    // A sound file is played: the unit is sent it and the selector names it.
    click (*box);
    ASSERT_TRUE (chooseInTreeMenu ({ "User", "Computer", "Good.wav" })) << treeMenuRows().joinIntoString (", ");
    EXPECT_TRUE (waitFor ([&] { return unitMode() == userFileMode; }, 3000)) << unitMode();
    EXPECT_EQ (box->getText(), "Good.wav");
    EXPECT_EQ (message(), nullptr);
}

TEST_F (VantaWindow, TheEditorsErrorIsAWholeWindowOfItsOwnOverTheEditorAtEveryScale)
{
    const auto folder = dataDir.getFolder().getChildFile (FileNames::presetsFolderName);
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Broken.cvn").replaceWithText ("a text file renamed"));

    addVanta();
    startProgram();
    ASSERT_NE (waitForScreen<VantaComponent>(), nullptr) << idleText();
    auto message = [] { return dynamic_cast<VeldmarkMessageWindow*> (juce::Component::getCurrentlyModalComponent()); };

    for (auto* size : { "S", "M", "XL" })
    {
        SCOPED_TRACE (size);
        ASSERT_TRUE (setScale (size));
        auto* editor = waitForScreen<VantaComponent>();
        ASSERT_NE (editor, nullptr) << idleText();
        auto* box = dynamic_cast<juce::ComboBox*> (editor->findChild ("Preset Combo Box"));
        ASSERT_NE (box, nullptr);

        click (*box);
        ASSERT_TRUE (waitFor ([] { return topTreeMenu() != nullptr; }));
        ASSERT_TRUE (chooseInTreeMenu ({ "Computer", "Broken" })) << treeMenuRows().joinIntoString (", ");
        ASSERT_TRUE (waitFor ([&] { return message() != nullptr; }, 3000)) << "no message";

        // A window of the dialog family: on the desktop, at its one size whatever the editor's
        // scale, centred on the editor as far as the screen lets it (the editor at S is shorter
        // than the message, and may lie near the screen's edge), whole on the screen, its title,
        // text and button in it.
        auto* shown = message();
        EXPECT_EQ (shown->getParentComponent(), nullptr);
        EXPECT_TRUE (shown->isOnDesktop());
        EXPECT_TRUE (shown->getTransform().isIdentity());
        EXPECT_EQ (shown->getWidth(), VeldmarkDialogWindow::contentWidth + 2);
        EXPECT_EQ (shown->getHeight(), VeldmarkDialogWindow::contentHeight + 2);

        const auto area = shown->getScreenBounds();
        const auto editorCentre = editor->getScreenBounds().getCentre();
        EXPECT_LE (std::abs (area.getCentreX() - editorCentre.x), 1) << area.toString() << " over " << editor->getScreenBounds().toString();
        EXPECT_TRUE (area.reduced (0, area.getHeight() / 4).contains (editorCentre)) << area.toString() << " over " << editor->getScreenBounds().toString();
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (area);
        ASSERT_NE (display, nullptr);
        EXPECT_TRUE (display->userArea.contains (area)) << area.toString() << " outside " << display->userArea.toString();

        for (auto* part : { findChildNamed (*shown, "Title"), findChildNamed (*shown, "Label"), (juce::Component*) findButton (*shown, "OK") })
        {
            ASSERT_NE (part, nullptr);
            EXPECT_TRUE (area.contains (part->getScreenBounds())) << part->getName();
        }

        ASSERT_TRUE (clickButton (*shown, "OK"));
        ASSERT_TRUE (waitFor ([&] { return message() == nullptr; }, 3000));
    }
}

TEST_F (VantaWindow, TheKnobCaptionsAndMuteAreAsTallAsTheEditorsSmallTextAtEveryScale)
{
    addVanta();
    startProgram();
    ASSERT_NE (waitForScreen<VantaComponent>(), nullptr) << idleText();

    for (auto* size : { "S", "M", "XL" })
    {
        SCOPED_TRACE (size);
        ASSERT_TRUE (setScale (size));
        auto* editor = waitForScreen<VantaComponent>();
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (MouseDriver::letTicksPass (VantaComponent::timerPeriodMs, 2));

        // The editor's other text: its labels, selectors' and value boxes' texts now shown.
        juce::Array<juce::Label*> captions;
        float smallest = std::numeric_limits<float>::max();

        for (auto* label : visibleLabels (*editor))
        {
            if (label->getName().endsWith (" caption"))
                captions.add (label);
            else
                smallest = juce::jmin (smallest, label->getFont().getHeight());
        }

        ASSERT_EQ (captions.size(), 23);
        ASSERT_LT (smallest, std::numeric_limits<float>::max());

        for (auto* caption : captions)
        {
            const auto& font = caption->getFont();
            EXPECT_GE (font.getHeight(), smallest) << caption->getText();
            // Whole in its box, squeezed no further than the label lets it.
            EXPECT_LE (font.getStringWidthFloat (caption->getText()) * caption->getMinimumHorizontalScale(), (float) caption->getWidth())
                << caption->getText();
            EXPECT_GE ((float) caption->getHeight() + 1.0f, font.getHeight()) << caption->getText();
            EXPECT_TRUE (editor->getLocalBounds().contains (caption->getBounds())) << caption->getText() << " " << caption->getBounds().toString();
        }

        // No caption under a control a user reads or clicks: a knob's dial, a button, a
        // selector, a field or another text. (A knob's value box, shown while the pointer
        // is over the knob, covers its caption then.)
        for (auto* caption : captions)
        {
            for (auto* other : editor->getChildren())
            {
                if (other == caption || ! other->isVisible() || captions.contains (dynamic_cast<juce::Label*> (other)))
                    continue;

                juce::Rectangle<int> drawn;

                // A knob's dial: the square the library draws it in, centred in its area.
                if (auto* knob = dynamic_cast<juce::Slider*> (other))
                {
                    const auto area = knob->getLookAndFeel().getSliderLayout (*knob).sliderBounds + knob->getPosition();
                    const auto side = juce::jmin (area.getWidth(), area.getHeight());
                    drawn = knob->isRotary() ? area.withSizeKeepingCentre (side, side) : area;
                }
                else if (auto* label = dynamic_cast<juce::Label*> (other); label != nullptr && label->getText().isNotEmpty())
                    drawn = label->getBounds();
                else if (dynamic_cast<juce::Button*> (other) != nullptr || dynamic_cast<juce::ComboBox*> (other) != nullptr
                         || dynamic_cast<juce::TextEditor*> (other) != nullptr)
                    drawn = other->getBounds();

                EXPECT_FALSE (drawn.intersects (caption->getBounds()))
                    << caption->getText() << " " << caption->getBounds().toString() << " / " << other->getName() << " " << drawn.toString();
            }
        }

        // MUTE written over its picture at that height too.

        EXPECT_EQ (captionFaults (*dynamic_cast<juce::Button*> (editor->findChild ("Mute")), smallest, 0.5f).joinIntoString ("\n"), "");
    }
}
